#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// True when suffix may be part of a file name on the usual file systems (a backup may go to a
// stick formatted for Windows): no path separators, no * ? : " < > | and no control characters.
bool IsValidBackupSuffix(const QString &suffix);

// "File Already Exists": asks for a suffix that makes a backup archive's name unique.
class TgkjFileBackupExists : public QDialog
{
    Q_OBJECT
public:
    explicit TgkjFileBackupExists(const QString &fileName, QWidget *parent = nullptr);

    QString suffix() const;
    // OK: accepted only with a suffix a file name can hold.
    void btnOKClick();

    QPlainTextEdit *Memo1;
    QLineEdit *edtSuffix;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// Shows the prompt for fileName; true with suffix (possibly empty) when OK was pressed.
bool ShowBackupExists(const QString &FileName, QString &Suffix);
