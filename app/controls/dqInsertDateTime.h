#pragma once
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QLocale>
#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QListWidget;
class QPushButton;

// The 67 fixed patterns of the list, in list order.
const QStringList &InsertDatePatterns();

// The languages offered: the user's own first, then every language Qt knows once, by name.
QList<QLocale> InstalledLanguages();

// The language list's text for a locale, e.g. "English (United States)".
QString LanguageName(const QLocale &locale);

// "Date and Time": shows one moment in 67 patterns of a chosen language and returns the entry
// the user picks, for insertion into a description.
class TdmqInsertDateTime : public QDialog
{
    Q_OBJECT
public:
    explicit TdmqInsertDateTime(const QList<QLocale> &languages = InstalledLanguages(),
                                QWidget *parent = nullptr);

    // True when the user inserted: sImg gets the entry's text and iLv its index. Otherwise both
    // stay as they were.
    static bool Execute(QString &sImg, int &iLv);

    // The same on a prepared dialog (tests drive it through this).
    bool run(QString &sImg, int &iLv);

    void Refresh();
    int iCode = 0;   // 1 Insert, 2 Cancel
    QString sImg;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void insert();
    void cancel();

    QStringList tsList;
    QList<QLocale> arLCID;
    QDateTimeEdit *dtNow;
    QPushButton *btnNow;
    QPushButton *btnRefresh;
    QComboBox *cbLanguage;
    QListWidget *cbList;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    int m_pressedKey = 0;   // Enter, F11 or Esc pressed in the dialog, acted on at its release
};
