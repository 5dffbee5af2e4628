/*
 * Builds the survey window in code: two rich-text tabs above a fixed strip with a Yes and a No
 * button. The constructor resolves the product code once and keeps the results; the name goes into
 * the first page's text, while the address waits for the Yes click, which passes it to
 * openSurveyPage. The No button and an Esc release both close the window, and TuqButton forwards
 * that release when it has the focus.
 */
#include "survey/kluform.h"

#include "survey/klaMenu.h"
#include "survey/kluSurvey.h"
#include "survey/uzButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int clientWidth = 447;
constexpr int clientHeight = 419;
// Margins of 6 above and below a 27-pixel button make 39, which leaves 380 of the 419 pixels for
// the tabs.
constexpr int bottomPanelHeight = 39;

// The label becomes a child of the page and fills it through a layout made here, so the page must
// not have a layout yet.
QLabel *makeHtmlLabel(const QString &name, const QString &text, QWidget *page)
{
    auto *label = new QLabel(page);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(8);
    // Without the automatic fill the Base role would not be painted behind the text.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setForegroundRole(QPalette::Text);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    return label;
}

TuqButton *makeButton(const QString &name, const QString &caption, int width, QWidget *parent)
{
    auto *button = new TuqButton(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    button->setFixedSize(width, 27);
    // Applying a scheme writes the gradient flag itself, and for csNeoSilver the layout and
    // spacing too, so the setters for those follow it. Colours the scheme defines replace the ones
    // the button's constructor chose.
    button->setColorScheme(csNeoSilver);
    button->setGradient(true);
    button->setHotTrack(true);
    button->setGlyphLayout(blGlyphLeft);
    button->setSpacing(0);
    return button;
}

} // namespace

QString feedbackPageText(const QString &productName)
{
    QString text = QStringLiteral(
        "&nbsp;<br>\r\n"
        "Hi,<br>\r\n"
        "We folks at Brix strive to make our applications <br>\r\n"
        "better and better.<br>\r\n"
        "<br>\r\n"
        "If you're unhappy about a certain feature, or <br>\r\n"
        "Have some specific needs you need before you buy, or <br>\r\n"
        "There are some bugs or issues or something,<br>\r\n"
        "<br>\r\n"
        "Would you like to send feedback to us?<br>\r\n"
        "<br>\r\n"
        "When you click \"Yes\", you will be brought to a feedback form. <br>\r\n"
        "You can choose to leave an anonymous message if you wish.<br>\r\n"
        "<br>\r\n"
        "Once again, thank you for evaluating %PRODUCT%");
    // The name lands in rich text, so markup characters in it would be read as HTML. An empty name
    // leaves the last sentence without its ending.
    return text.replace(QLatin1String("%PRODUCT%"), productName, Qt::CaseSensitive);
}

QString whatsNextPageText()
{
    return QStringLiteral(
        "<br><br>\r\n"
        "When Brix receives feedback from this survey form, <br>\r\n"
        "steps are taken to correct or rectify the problem.<br>\r\n"
        "<br>\r\n"
        "While Brix Products work out of the box, some people uninstall our  <br>\r\n"
        "applications when it cannot work on their PCs or require some kind of  <br>\r\n"
        "assistance to get it working.<br>\r\n"
        "<br>\r\n"
        "- Didn't work like I thought it would - we'll take a look at why it didn't  <br>\r\n"
        "work out and make our product better.<br>\r\n"
        "<br>\r\n"
        "- Problems understanding how to use it - can you give your email  <br>\r\n"
        "address so we can contact us?<br>\r\n"
        "<br>\r\n"
        "- If you have a really serious problem and you are a customer,  <br>\r\n"
        "you can use our feedback form to reply to get technical support  <br>\r\n"
        "for your issue.<br>\r\n"
        "<br>\r\n");
}

TUninstall::TUninstall(const QString &productCode, QWidget *applicationWindow, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Uninstall"));
    setWindowTitle(QStringLiteral("Uninstall Feedback"));
    setFixedSize(clientWidth, clientHeight);
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPixelSize(13);
    setFont(formFont);

    m_nb = new QTabWidget(this);
    m_nb->setObjectName(QStringLiteral("nb"));
    m_nb->setDocumentMode(true);
    m_nb->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 22px; padding: 0 10px; }"
                                                 "QTabBar::tab:selected { font-weight: bold; }"));
    auto *ts0 = new QWidget;
    ts0->setObjectName(QStringLiteral("ts0"));
    auto *ts1a = new QWidget;
    ts1a->setObjectName(QStringLiteral("ts1a"));
    m_nb->addTab(ts0, QStringLiteral("Feedback"));
    m_nb->addTab(ts1a, QStringLiteral("What's Next?"));

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFixedHeight(bottomPanelHeight);
    m_btnOK = makeButton(QStringLiteral("btnOK"), QStringLiteral("Yes, launch Brix site to leave feedback"), 253,
                         bottom);
    m_btnOK->setDefault(true);
    m_btnCancel = makeButton(QStringLiteral("btnCancel"), QStringLiteral("No, close this dialog box"), 168, bottom);
    // The buttons and the gap take 253 + 8 + 168 = 429 of the 447 pixels; the two stretches share
    // the other 18, which centres the pair.
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 6, 0, 6);
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_nb);
    layout->addWidget(bottom);

    // Form creation: first page, the system-menu component, the verb, the product.
    m_nb->setCurrentIndex(0);
    m_systemMenu = new TStandardSystemMenu(this, applicationWindow);
    m_systemMenu->loaded();
    m_verb = QStringLiteral("open");
    // An unknown code leaves both strings empty: the window still opens, but Yes opens no page.
    // The lookup has to come before the first page is made, because its text is built once from
    // m_productName.
    if (const auto product = lookupSurveyProduct(productCode)) {
        m_productName = product->name;
        m_surveyAddress = product->address;
    }
    m_html = makeHtmlLabel(QStringLiteral("html"), feedbackPageText(m_productName), ts0);
    m_ts1 = makeHtmlLabel(QStringLiteral("ts1"), whatsNextPageText(), ts1a);

    connect(m_btnOK, &TuqButton::clicked, this, &TUninstall::btnOKClick);
    connect(m_btnCancel, &TuqButton::clicked, this, &QWidget::close);
    // With the focus on Yes, Enter or Space works at once.
    m_btnOK->setFocus();
}

void TUninstall::btnOKClick()
{
    // Whether the browser could take it is not reported; the window stays open.
    openSurveyPage(m_surveyAddress);
}

void TUninstall::showEvent(QShowEvent *event)
{
    // Centring is done for the first show only, so a window the user has moved keeps its place
    // when shown again. Both frameGeometry() and move() count from the outer frame, so the title
    // bar is included in the centring.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void TUninstall::keyReleaseEvent(QKeyEvent *event)
{
    // Acts on the release because that is the half of the key a focused TuqButton sends on.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
