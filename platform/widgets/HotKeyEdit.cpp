#include "platform/widgets/HotKeyEdit.h"

#include <QKeyEvent>

namespace {
const int kShift = 0x2000;
const int kCtrl = 0x4000;
const int kAlt = 0x8000;

struct KeyPair
{
    int vk;
    int key;
};
// The keys besides letters, digits and function keys; the global grab knows the same set.
const KeyPair kOtherKeys[] = {
    {0x20, Qt::Key_Space}, {0x21, Qt::Key_PageUp}, {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},  {0x25, Qt::Key_Left},   {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},  {0x2D, Qt::Key_Insert}, {0x2E, Qt::Key_Delete},
};
}

QKeySequence ShortCutToKeySequence(int shortCut)
{
    const int vk = shortCut & 0xFF;
    int key = 0;
    int mods = 0;
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        key = vk;   // digits and letters share their codes with Qt
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70);
    else if (vk >= 0x60 && vk <= 0x69) {
        key = Qt::Key_0 + (vk - 0x60);
        mods |= Qt::KeypadModifier;
    } else {
        for (const KeyPair &p : kOtherKeys)
            if (p.vk == vk)
                key = p.key;
        if (key == 0)
            return {};
    }
    if (shortCut & kShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & kCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & kAlt)
        mods |= Qt::AltModifier;
    return QKeySequence(key | mods);
}

int KeySequenceToShortCut(const QKeySequence &key)
{
    if (key.isEmpty())
        return 0;
    const QKeyCombination combo = key[0];
    const int k = combo.key();
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    if (mods & Qt::MetaModifier)
        return 0;
    int vk = 0;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        vk = 0x41 + (k - Qt::Key_A);
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        vk = (mods & Qt::KeypadModifier ? 0x60 : 0x30) + (k - Qt::Key_0);
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        vk = 0x70 + (k - Qt::Key_F1);
    else {
        for (const KeyPair &p : kOtherKeys)
            if (p.key == k)
                vk = p.vk;
        if (vk == 0)
            return 0;
    }
    if (mods & Qt::ShiftModifier)
        vk |= kShift;
    if (mods & Qt::ControlModifier)
        vk |= kCtrl;
    if (mods & Qt::AltModifier)
        vk |= kAlt;
    return vk;
}

HotKeyEdit::HotKeyEdit(QWidget *parent)
    : QKeySequenceEdit(parent)
{
    setClearButtonEnabled(true);
}

void HotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    QKeySequenceEdit::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Control: case Qt::Key_Shift: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_unknown: case 0:
        return;   // a modifier alone is no key yet
    default:
        break;
    }
    // The key is taken at once, so a further key replaces it rather than following it; one the
    // value cannot hold leaves the box empty.
    const QKeySequence kept = ShortCutToKeySequence(KeySequenceToShortCut(keySequence()));
    clear();
    if (!kept.isEmpty())
        setKeySequence(kept);
}
