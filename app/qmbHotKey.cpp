/*
 * Splits a stored shortcut into key and modifier bits: 0x6041 gives key 0x41, modifiers 6.
 */
#include "app/qmbHotKey.h"

void ShortCutToHotKey(quint16 shortCut, quint16 &key, int &modifiers)
{
    key = shortCut & 0xFF;
    modifiers = 0;
    if (shortCut & 0x2000)
        modifiers |= 4;
    if (shortCut & 0x8000)
        modifiers |= 1;
    if (shortCut & 0x4000)
        modifiers |= 2;
}
