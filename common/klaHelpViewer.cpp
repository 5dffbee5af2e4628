#include "common/klaHelpViewer.h"
#include "common/klaVer.h"
#include "platform/desktop/FontStandIns.h"
#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

TklbHelpViewer::TklbHelpViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("klbHelpViewer"));
    setWindowTitle(ApplicationTitle() + tr(" Help"));
    resize(720, 560);

    auto *back = new QPushButton(tr("&Back"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    auto *forward = new QPushButton(tr("&Forward"), this);
    forward->setObjectName(QStringLiteral("btnForward"));
    auto *contents = new QPushButton(tr("&Contents"), this);
    contents->setObjectName(QStringLiteral("btnContents"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("tbHelp"));
    m_browser->setAccessibleName(tr("Help Page"));
    m_browser->setOpenExternalLinks(true);
    // The pages name no font: they take the family every other text of the program maps to.
    QFont pageFont = m_browser->font();
    pageFont.setFamilies(FontStandInFamilies(QStringLiteral("sans-serif")));
    m_browser->setFont(pageFont);

    auto *bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(contents);
    bar->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser);

    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(contents, &QPushButton::clicked, this, [this] {
        const QString index = QFileInfo(CurrentPage()).absolutePath() + QStringLiteral("/index.html");
        if (QFileInfo::exists(index))
            m_browser->setSource(QUrl::fromLocalFile(index));
    });
}

bool TklbHelpViewer::ShowPage(const QString &page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    // Resource pages are addressed as qrc URLs so their links to each other resolve.
    const QUrl url = page.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + page)
                                                          : QUrl::fromLocalFile(page);
    m_browser->setSource(url);
    // A modal dialog blocks every window but its own: the viewer becomes one of the dialog's windows
    // so help opened from it can be read and clicked.
    QWidget *owner = QApplication::activeModalWidget();
    if (owner == this || (owner && owner->window() == this))
        owner = nullptr;
    if (parentWidget() != owner) {
        const QRect keep = geometry();
        setParent(owner, windowFlags() | Qt::Window);
        setGeometry(keep);
    }
    if (!m_placed) {
        // Opened over the window the user works in (or the middle of the screen), never where the
        // window system happens to put a new window.
        QWidget *over = owner ? owner->window() : QApplication::activeWindow();
        if (over == this)
            over = nullptr;
        const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
        const QRect on = over ? over->frameGeometry() : screen ? screen->availableGeometry() : QRect();
        if (on.isValid())
            move(on.center() - QPoint(width() / 2, height() / 2));
        m_placed = true;
    }
    show();
    keepOnScreen();
    raise();
    activateWindow();
    return true;
}

void TklbHelpViewer::keepOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // Right after show the window manager may not have told the frame yet: a title bar's worth.
    const QSize margins = FrameExtra(this);
    QSize size = this->size().boundedTo(area.size() - margins);
    QPoint at = frame.topLeft();
    at.setX(qBound(area.left(), at.x(), area.right() + 1 - size.width() - margins.width()));
    at.setY(qBound(area.top(), at.y(), area.bottom() + 1 - size.height() - margins.height()));
    resize(size);
    move(at);
}

QString TklbHelpViewer::CurrentPage() const
{
    const QUrl url = m_browser->source();
    return url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
}

TklbHelpViewer *TklbHelpViewer::Instance()
{
    static QPointer<TklbHelpViewer> viewer;
    if (!viewer) {
        viewer = new TklbHelpViewer;
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    return viewer;
}
