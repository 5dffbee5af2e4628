#pragma once

#include "survey/klaWindow.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the application window's system menu a copy of the form's: the window commands in it are
// enabled as the two windows' states allow, the commands chosen there act on the form (or on the
// minimised application window), and the form follows the application window's moves.
class TStandardSystemMenu : public QObject
{
    Q_OBJECT

public:
    TStandardSystemMenu(QWidget *owner, QWidget *applicationWindow);
    ~TStandardSystemMenu() override;

    // The start step: copies the menu, puts the two window procedures and the hook in place.
    void loaded();

    bool minimised() const { return m_minimised; }
    bool maximised() const { return m_maximised; }

    // The identifier an item of the form's menu gets in the application window's menu.
    static uint applicationMenuId(uint formMenuId);

private:
    enum class Shown { Maximised, Minimised, Restored };

    void copyMenu();
    void show(Shown shown);
    void reportRestored(bool byForm);
    void sizeChanged(quintptr kind, bool byForm);
    void forward(uint command, qintptr lParam);
    qintptr formProc(kla::WindowMessage &message);
    qintptr applicationProc(kla::WindowMessage &message);
    bool applicationHook(kla::WindowMessage &message);
    void release();

    QWidget *m_owner;
    QPointer<QWidget> m_applicationWidget;
    QPointer<kla::SystemWindow> m_form;
    QPointer<kla::SystemWindow> m_application;
    kla::WindowProc m_formPrevious;
    kla::WindowProc m_applicationPrevious;
    int m_hookId = 0;
    bool m_installed = false;
    bool m_minimised = false;
    bool m_maximised = false;
};
