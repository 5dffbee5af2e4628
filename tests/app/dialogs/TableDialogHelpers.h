#pragma once
// Shared by the tests of the company, customer, category and priority dialogs.
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>

// Types into a box as the user would (so the box reports an edit); an empty text clears it.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // QTest knows key codes for ASCII only; other letters go as text.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// With QM_SCREENSHOTS set, saves the widget as /tmp/qm-<name>.png to be looked at.
inline void maybeScreenshot(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOTS"))
        return;
    widget->grab().save(QStringLiteral("/tmp/qm-%1.png").arg(name));
}
