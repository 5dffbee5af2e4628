/*
 * Builds the about dialog and its clickable address labels. The constructor creates both pages and
 * the bottom row, then puts an event filter on the application, so that Escape, Ctrl+W, Enter and
 * F1 work whichever child has the focus. A link label handles its own click, Enter and Space, and
 * the filter lets Enter through to it. Showing the box selects the first page, loads the logo and
 * centres the window. ShowAboutDialog puts the box it runs into the global pointer for the
 * duration of the call.
 */
#include "common/klaCoreHelpAbout.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/FixedDialog.h"

#include "common/klaVer.h"
#include "common/taskdialog/KW.HTML.Render.h"
#include "common/zyembedhelp.h"
#include "platform/desktop/ThemeIcons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QApplication>
#include <QKeyEvent>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TklbHelpAbout *klbHelpAbout = nullptr;

namespace {
// Plain text keeps a "<" in the expanded product texts from being read as markup, and word wrap
// lets long texts fit the fixed dialog width.
QLabel *textLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QString supportForum()
{
    return ExpandProductText(QStringLiteral("%WEBSITE%")) + QStringLiteral("/vbulletin/");
}
}

// The caption is all the label stores: the target is derived from it at the moment of the click,
// so changing the text also changes where the link leads.
TklbLinkLabel::TklbLinkLabel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setForegroundRole(QPalette::Link);
    // A QLabel takes no focus by default; without this, Tab would pass over the link and its keys
    // would not work.
    setFocusPolicy(Qt::StrongFocus);
}

QString TklbLinkLabel::LinkTarget(const QString &caption)
{
    return caption.contains(QLatin1Char('@')) ? QStringLiteral("mailto:") + caption : caption;
}

void TklbLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Acts on the release inside the label, so a press can still be taken back by dragging off
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        // Only web and mail addresses are handed on; the result is of no interest.
        TKWHTMLRender::RunURL(LinkTarget(text()));
}

void TklbLinkLabel::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad comes with the keypad modifier; masking it lets that key count as
    // unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (press && mods == Qt::NoModifier) {
        // Auto-repeat is swallowed without acting, so holding the key opens the address once.
        // Returning without the base class leaves the event accepted, which stops it from
        // travelling on to the parent.
        if (!event->isAutoRepeat())
            TKWHTMLRender::RunURL(LinkTarget(text()));
        return;
    }
    QLabel::keyPressEvent(event);
}

void TklbLinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The focus mark around the text, as a link in a browser has it.
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The label can be wider than its caption, so the frame follows the text size plus 4 by 2
    // pixels, cut to the contents: a caption of 100 by 16 gives 104 by 18 where there is room.
    option.rect = contentsRect().intersected(
        QRect(contentsRect().topLeft(), fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 2)));
    option.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

TklbHelpAbout::TklbHelpAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("klbHelpAbout"));
    setWindowTitle(QStringLiteral("About"));
    SetFixedDialogSize(this, QSize(623, 424));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    pgcAbout = new QTabWidget(this);
    pgcAbout->setObjectName(QStringLiteral("pgcAbout"));
    pgcAbout->setAccessibleName(QStringLiteral("About Pages"));

    // About page
    auto *about = new QWidget;
    about->setObjectName(QStringLiteral("tsAbout"));
    lblAbout = textLabel(QStringLiteral("lblAbout"), ExpandProductText(QStringLiteral("%APPNAME%")), about);
    QFont big = lblAbout->font();
    // Relative to the label's own font: 10 points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lblAbout->setFont(big);
    lblVersion = textLabel(QStringLiteral("lblVersion"), VersionText(), about);
    lblCopy2 = textLabel(QStringLiteral("lblCopy2"), CopyrightText(), about);
    lblSystem = textLabel(QStringLiteral("lblSystem"), SystemText(), about);
    imLogo = new QLabel(about);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setAlignment(Qt::AlignCenter);
    imLogo->setToolTip(lblAbout->text());
    // Reserves the logo's place, so the texts beside it stay put even without a picture; showEvent
    // fills it later.
    imLogo->setMinimumSize(160, 160);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lblAbout);
    texts->addWidget(lblVersion);
    texts->addSpacing(12);
    texts->addWidget(lblCopy2);
    texts->addSpacing(12);
    texts->addWidget(lblSystem);
    texts->addStretch(1);
    auto *aboutLayout = new QHBoxLayout(about);
    aboutLayout->setContentsMargins(20, 20, 20, 20);
    aboutLayout->setSpacing(20);
    aboutLayout->addWidget(imLogo, 0, Qt::AlignTop);
    aboutLayout->addLayout(texts, 1);
    // The page was created without a parent; the tab widget takes ownership of it here.
    pgcAbout->addTab(about, QStringLiteral("About"));

    // Contact page
    auto *contact = new QWidget;
    contact->setObjectName(QStringLiteral("tsContact"));
    lblB1 = textLabel(QStringLiteral("lblB1"),
                      QStringLiteral("Before contacting us for Support, be sure you have installed the most current "
                                     "release from our download page at:"),
                      contact);
    lblN1 = new TklbLinkLabel(ExpandProductText(QStringLiteral("%WEBSITEDL%")), contact);
    lblN1->setObjectName(QStringLiteral("lblN1"));
    lblB2 = textLabel(QStringLiteral("lblB2"), QStringLiteral("Also make sure that you've looked for a solution on-line at "), contact);
    lblN2 = new TklbLinkLabel(supportForum(), contact);
    lblN2->setObjectName(QStringLiteral("lblN2"));
    lblB3 = textLabel(QStringLiteral("lblB3"),
                      QStringLiteral("before calling on the phone as if the answer is there, we will send you back "
                                     "to the website."),
                      contact);
    lblB4 = textLabel(QStringLiteral("lblB4"),
                      ExpandProductText(QStringLiteral("The vendor to contact for support is:\n%COMPANY%\n%ADDRESS1%\n"
                                                       "%ADDRESS2%\n%ADDRESS3%\n%ADDRESS4%")),
                      contact);
    lblN4 = new TklbLinkLabel(ExpandProductText(QStringLiteral("%WEBSITE%")), contact);
    lblN4->setObjectName(QStringLiteral("lblN4"));
    lblN3 = new TklbLinkLabel(ExpandProductText(QStringLiteral("%EMAIL%")), contact);
    lblN3->setObjectName(QStringLiteral("lblN3"));
    auto *contactLayout = new QVBoxLayout(contact);
    contactLayout->setContentsMargins(20, 16, 20, 16);
    contactLayout->setSpacing(4);
    contactLayout->addWidget(lblB1);
    contactLayout->addWidget(lblN1);
    contactLayout->addSpacing(8);
    contactLayout->addWidget(lblB2);
    contactLayout->addWidget(lblN2);
    contactLayout->addWidget(lblB3);
    contactLayout->addSpacing(8);
    contactLayout->addWidget(lblB4);
    // Both captions are at least 40 pixels wide, so the links start at the same left edge as long
    // as the captions fit in that.
    for (const auto &[caption, link] : {std::pair{QStringLiteral("URL:"), lblN4}, std::pair{QStringLiteral("Mail:"), lblN3}}) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(caption, contact);
        label->setMinimumWidth(40);
        row->addWidget(label);
        row->addWidget(link, 1);
        contactLayout->addLayout(row);
    }
    contactLayout->addStretch(1);
    pgcAbout->addTab(contact, QStringLiteral("Contact Us"));

    // Bottom panel
    btnWhatsThis = new QToolButton(this);
    btnWhatsThis->setObjectName(QStringLiteral("btnWhatsThis"));
    btnWhatsThis->setIcon(ThemeIcon(QStringLiteral("dialog-question")));
    btnWhatsThis->setAutoRaise(true);
    // A click leaves the focus on the control that had it, and Tab passes over this button.
    btnWhatsThis->setFocusPolicy(Qt::NoFocus);
    btnWhatsThis->setAccessibleName(QStringLiteral("What's This?"));
    SetControlHint(btnWhatsThis, QStringLiteral("Click to show ToolTips"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(88);
    SetControlHint(btnOK, QStringLiteral("Close this dialog box"));
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 8, 12, 8);
    bottom->addWidget(btnWhatsThis);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(pgcAbout, 1);
    layout->addLayout(bottom);

    qvFormHelp = new TqvFormHelp(this);
    qvFormHelp->setObjectName(QStringLiteral("qvFormHelp"));
    QFont helpFont(QStringLiteral("Segoe UI"));
    helpFont.setPixelSize(16);
    qvFormHelp->setFont(helpFont);

    // The form previews its keys, whatever control has the focus.
    qApp->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnWhatsThis, &QToolButton::clicked, qvFormHelp, &TqvFormHelp::InvokeHelpPointer);
}

QString TklbHelpAbout::VersionText()
{
    return QStringLiteral("This product is Version: ") + sVersionText;
}

QString TklbHelpAbout::SystemText()
{
    // qVersion names the Qt library loaded at run time, which can differ from the one the program
    // was built against.
    return QStringLiteral("This product runs under \n%1\nQt %2")
        .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
}

QString TklbHelpAbout::CopyrightText()
{
    // The year is put in after the other placeholders, so this relies on ExpandProductText leaving
    // %YEAR% alone. With an %APPYEAR% of 2010 the text reads "2010-2026".
    return ExpandProductText(QStringLiteral("Copyright \u00A9 %YEAR% %COMPANY%. All rights reserved."))
        .replace(QStringLiteral("%YEAR%"), ExpandProductText(QStringLiteral("%APPYEAR%")) + QStringLiteral("-2026"));
}

// Gets the events of the whole application, so it first passes on everything but key presses for
// this dialog or a widget inside it. True stops a key from reaching the control; false lets it go
// on, which is how Tab and Space keep their usual work.
bool TklbHelpAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The widget test guards the static_cast below, because key events are also delivered to
    // window objects that are not widgets.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w != this && !isAncestorOf(w))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        reject();
    else if (key->key() == Qt::Key_W && mods == Qt::ControlModifier)
        reject();
    else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier
             && !qobject_cast<TklbLinkLabel *>(w))
        btnOK->click();   // a focused link takes its Enter itself
    else if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier)
        qvFormHelp->InvokeHelpPointer();
    else
        return false;
    return true;
}

void TklbHelpAbout::showEvent(QShowEvent *event)
{
    // Each show event goes back to the first page, whichever was open last.
    pgcAbout->setCurrentIndex(0);
    // A logo that cannot be loaded leaves the picture empty.
    const QPixmap logo = QIcon(QStringLiteral(":/images/quillmark-logo.svg")).pixmap(QSize(160, 160));
    imLogo->setPixmap(logo);
    // Centred with its frame, which stays inside a screen hardly larger than the box.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        CentreInArea(this, screen->availableGeometry());
    QDialog::showEvent(event);
}


void ShowAboutDialog()
{
    TklbHelpAbout box;
    // exec returns when the dialog has closed, so the box can live on the stack. The earlier
    // pointer must be put back afterwards, since the global would otherwise hold the address of a
    // destroyed box; nested calls unwind in order the same way.
    TklbHelpAbout *kept = klbHelpAbout;
    klbHelpAbout = &box;
    box.exec();
    klbHelpAbout = kept;
}
