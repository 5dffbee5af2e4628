#pragma once
#include <QDialog>
#include <QLabel>

class QPushButton;
class QTabWidget;
class QToolButton;
class TqvFormHelp;

// A label whose caption is a web or mail address; a click opens it, and so do Enter and Space
// while it holds the focus (Tab reaches it).
class TklbLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TklbLinkLabel(const QString &caption, QWidget *parent = nullptr);

    // The address a click opens: "mailto:" in front of a caption with '@'.
    static QString LinkTarget(const QString &caption);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The about box: product, version, system and logo on the first page, support contacts on the
// second.
class TklbHelpAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TklbHelpAbout(QWidget *parent = nullptr);

    QTabWidget *pgcAbout = nullptr;
    QLabel *lblAbout = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopy2 = nullptr;
    QLabel *lblSystem = nullptr;
    QLabel *imLogo = nullptr;
    QLabel *lblB1 = nullptr;
    QLabel *lblB2 = nullptr;
    QLabel *lblB3 = nullptr;
    QLabel *lblB4 = nullptr;
    TklbLinkLabel *lblN1 = nullptr;
    TklbLinkLabel *lblN2 = nullptr;
    TklbLinkLabel *lblN3 = nullptr;
    TklbLinkLabel *lblN4 = nullptr;
    QPushButton *btnOK = nullptr;
    QToolButton *btnWhatsThis = nullptr;
    TqvFormHelp *qvFormHelp = nullptr;

    // The texts the form shows on this system, placeholders replaced.
    static QString VersionText();
    static QString SystemText();
    static QString CopyrightText();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The about box made at start-up and kept for the whole run; never shown.
extern TklbHelpAbout *klbHelpAbout;

// Shows a fresh about box modally and frees it.
void ShowAboutDialog();
