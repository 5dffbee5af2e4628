#pragma once
#include <QWidget>

class QTextBrowser;

// The program's small help viewer: one window for all topics, with Back, Forward and Contents.
// It opens centred on the window the help was asked from (else on the screen) and stays where
// the user then puts it.
class TklbHelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TklbHelpViewer(QWidget *parent = nullptr);

    // Shows `page` (a help page file); returns false when it cannot be read.
    bool ShowPage(const QString &page);
    QString CurrentPage() const;
    QTextBrowser *browser() const { return m_browser; }

    // The one viewer of the program, created on first use.
    static TklbHelpViewer *Instance();

private:
    // The whole frame lies on the available part of the screen.
    void keepOnScreen();
    QTextBrowser *m_browser = nullptr;
    bool m_placed = false;
};
