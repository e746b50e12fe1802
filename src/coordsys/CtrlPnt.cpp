/*
 * Clears or copies a pair by whole-object assignment; a null source changes nothing.
 */
#include "coordsys/CtrlPnt.h"

void CCtrlPnt::Reset()
{
    *this = CCtrlPnt();
}

void CCtrlPnt::Copy(const CCtrlPnt* source)
{
    if (source && source != this)
        *this = *source;
}
