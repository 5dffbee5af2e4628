#pragma once
#include "platform/widgets/RecentEntriesEdit.h"
#include "app/dialogs/qmbWelcomeModel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <functional>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// Two-way bindings between a model's observables and controls: the control takes the model's value
// at once, and from then on a change on either side reaches the other while both live.

// Also unchecks an auto-exclusive radio button, which Qt would otherwise refuse.
void SetCheckedForced(QAbstractButton *button, bool checked);

template <class Model>
void BindChecked(QAbstractButton *button, Model *model, bool (Model::*get)() const,
                 void (Model::*set)(bool), void (Model::*changed)(bool))
{
    SetCheckedForced(button, (model->*get)());
    QObject::connect(button, &QAbstractButton::toggled, model, set);
    QObject::connect(model, changed, button, [button](bool value) {
        if (button->isChecked() != value)
            SetCheckedForced(button, value);
    });
}

template <class Model>
void BindText(RecentEntriesEdit *edit, Model *model, QString (Model::*get)() const,
              void (Model::*set)(const QString &), void (Model::*changed)(const QString &))
{
    edit->setText((model->*get)());
    QObject::connect(edit, &RecentEntriesEdit::textChanged, model, set);
    QObject::connect(model, changed, edit, [edit](const QString &value) {
        if (edit->text() != value)
            edit->setText(value);
    });
}

// The list's entries as one text, a line each.
template <class Model>
void BindItems(RecentEntriesEdit *edit, Model *model, QString (Model::*get)() const,
               void (Model::*set)(const QString &), void (Model::*changed)(const QString &))
{
    edit->setItems(TextToList((model->*get)()));
    QObject::connect(edit, &RecentEntriesEdit::itemsChanged, model,
                     [edit, model, set] { (model->*set)(ListToText(edit->items())); });
    QObject::connect(model, changed, edit,
                     [edit](const QString &value) { edit->setItems(TextToList(value)); });
}

// The form sees its keys before its controls do (on release, as the dialogs act on them). The
// listed keys are taken from the controls altogether, so a default button or Esc does not act on
// the press as well (except F1, which the What's-This component sees first).
class TFormKeyPreview : public QObject
{
    Q_OBJECT
public:
    TFormKeyPreview(QWidget *form, QList<QKeyCombination> keys,
                    std::function<void(QKeyCombination)> onRelease);
    ~TFormKeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    QList<QKeyCombination> m_keys;
    std::function<void(QKeyCombination)> m_onRelease;
    // The combination whose press the form saw: its release counts even when a modifier was let
    // go first (a quick Ctrl+W often lifts Ctrl before W).
    QKeyCombination m_pressed = QKeyCombination(Qt::Key_unknown);
};

// F1, Esc and Ctrl+W: the keys the billing and options forms preview.
QList<QKeyCombination> HelpAndCloseKeys();

// Discards queued keystrokes (six times), around the dialogs a form opens from a key.
void FlushQueuedKeys();

// The two help buttons at the foot of a form, btnWhatsThis and btnHelp: flat, square, never taking
// the focus from the control the help is about.
QToolButton *WhatsThisButton(QWidget *parent = nullptr);
QToolButton *HelpButton(QWidget *parent = nullptr);

// A file dialog of the start and File menu, built around the data-file box edtDBPath: files dropped
// on the form go into the box, and while the mouse is over the box its hint names the box's key
// and shows its text.
class TPathBoxDialog : public QDialog
{
    Q_OBJECT
public:
    // hintPrefix: the hint's first line, before a CR and the box's text.
    TPathBoxDialog(const QString &hintPrefix, QWidget *parent);
    ~TPathBoxDialog() override;

protected:
    // Made by the form where the box stands in its tab order.
    RecentEntriesEdit *makePathBox();
    // The box takes the model's path and list of earlier paths; both stay in step.
    template <class Model>
    void bindPathBox(Model *model)
    {
        BindItems(edtDBPath, model, &Model::dbpathmru, &Model::setDbpathmru, &Model::dbpathmruChanged);
        BindText(edtDBPath, model, &Model::dbpath, &Model::setDbpath, &Model::dbpathChanged);
    }
    // Lays out content above a bottom bar (pnlBottom); returns the bar's row for its buttons.
    QHBoxLayout *layOutWithBottomBar(QVBoxLayout *content);

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    RecentEntriesEdit *edtDBPath = nullptr;

private:
    QString m_hintPrefix;
};
