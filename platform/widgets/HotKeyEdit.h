#pragma once
#include <QKeySequence>
#include <QKeySequenceEdit>

// A shortcut value as the settings keep it: the Windows virtual key in the low byte, Shift $2000,
// Ctrl $4000, Alt $8000; 0 is no key.

// The key of a shortcut value; 0, or a key the program cannot grab, gives an empty sequence.
// Number-pad digits keep the keypad modifier so that they come back as the same value.
QKeySequence ShortCutToKeySequence(int shortCut);
// The shortcut value of the first key of a sequence; 0 for no key, or for a key or modifier
// (Meta) the value cannot express.
int KeySequenceToShortCut(const QKeySequence &key);

// The hot-key box: records one key with its modifiers. Any key the value can express is taken as
// it is (a plain letter too); a key it cannot express leaves the box empty, so what the box shows
// is what gets stored.
class HotKeyEdit : public QKeySequenceEdit
{
    Q_OBJECT
public:
    explicit HotKeyEdit(QWidget *parent = nullptr);

    int shortCut() const { return KeySequenceToShortCut(keySequence()); }
    void setShortCut(int shortCut) { setKeySequence(ShortCutToKeySequence(shortCut)); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
