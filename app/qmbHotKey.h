#pragma once
#include <QtGlobal>

// A stored shortcut value (virtual key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000) as
// key and hot-key modifier bits (Alt 1, Ctrl 2, Shift 4).
void ShortCutToHotKey(quint16 shortCut, quint16 &key, int &modifiers);
