#pragma once
#include "app/dialogs/qmbFormBinding.h"

#include <QPointer>

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class TqvFormHelp;
class TWelcomeModel;

// The welcome dialog of the start: a new data file, an existing one or the demo file. Its choices
// live in TWelcomeModel ("lqz-first.js"), read when the form is made and written when it goes,
// whatever button closed it.
class TqmsFileFirst : public TPathBoxDialog
{
    Q_OBJECT
public:
    enum Result { ResultCancel = 0, ResultNew = 1, ResultOpen = 2, ResultView = 3 };

    explicit TqmsFileFirst(QWidget *parent = nullptr);
    ~TqmsFileFirst() override;

    // Shows the dialog when "Show on startup" is on; see the result codes. sOpen: in, a path named
    // on the command line (shown when the file exists); out, the file box's text after OK. bNew:
    // "Force New Demo Database" after OK, else false. Without the dialog: 2, sOpen unchanged.
    static int Execute(QString &sOpen, bool &bNew);

    TWelcomeModel *model() const { return m_model; }
    bool confirmed() const { return m_confirmed; }
    // The chosen action as a result code (0 when no choice is made).
    int chosenResult() const;

    void btnOKClick();
    void btnCancelClick();
    // Esc, the window's close button and Cancel all cancel.
    void reject() override;
    void btnHelpClick();
    void btnWhatsThisClick();
    // The file box's "..." button: the browse dialog.
    void edtDBPathButtonClick();
    // A file chosen in the browse dialog.
    void acceptChosenFile(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onKey(QKeyCombination key);

    TWelcomeModel *m_model;
    bool m_confirmed = false;
    TqvFormHelp *qvFormHelp;
    QRadioButton *rbNew;
    QRadioButton *rbOpen;
    QRadioButton *rbView;
    QCheckBox *cbCheck;
    QCheckBox *cbShowOnStartup;
    QToolButton *btnWhatsThis;
    QToolButton *btnHelp;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

// The global form variable: the welcome dialog while Execute runs.
extern QPointer<TqmsFileFirst> qmsFileFirst;
