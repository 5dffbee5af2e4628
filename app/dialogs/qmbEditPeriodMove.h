#pragma once
#include "app/dialogs/qmbRecordDialog.h"

class QComboBox;
class QPushButton;

// "Period - Change Task": moves one period to another task, possibly of another project.
class TqmsEditPeriodMove : public TqmsRecordDialog
{
    Q_OBJECT
public:
    TqmsEditPeriodMove(const TRecordContext &context, qint64 iNoP, qint64 iNoT, qint64 iNoC,
                       const QString &taskText, QWidget *parent = nullptr);

    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // False when the file refused the move (the user was told); *moved says whether it moved.
    bool move(qint64 taskCode, bool *moved);

    qint64 iNoP, iNoT, iNoC;
    QLineEdit *edtName;
    QComboBox *cbProject;
    QPushButton *btnOK, *btnCancel;
};

// The period list's Move command; true when the period moved (false: cancelled or refused).
bool MovePeriod(const TRecordContext &context, qint64 iNoP, qint64 iNoT, qint64 iNoC,
                const QString &TaskText);
