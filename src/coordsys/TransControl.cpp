/*
 * Keeps the list's ownership in order: each stored pointer comes from new here and is deleted
 * once, on removal or clearing.
 */
#include "coordsys/TransControl.h"

#include "coordsys/CtrlPnt.h"

CTransControl::~CTransControl()
{
    RemoveAll();
}

void CTransControl::Add(CCtrlPnt* pair, int kind)
{
    if (!pair)
        return;
    // Set on the caller's own pair before it is copied.
    pair->SourceKind = kind;
    auto* copy = new CCtrlPnt;
    copy->Copy(pair);
    m_Pairs.push_back(copy);
}

void CTransControl::Remove(CCtrlPnt* pair)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end(); ++it) {
        // Matched by address, so a pointer from GetAt finds its pair but the original passed to
        // Add does not.
        if (*it == pair) {
            delete *it;
            m_Pairs.erase(it);
            return;
        }
    }
}

void CTransControl::RemoveAll()
{
    for (CCtrlPnt* p : m_Pairs)
        delete p;
    m_Pairs.clear();
}

void CTransControl::Copy(const CTransControl* source)
{
    if (source == this)
        return;
    RemoveAll();
    if (!source)
        return;
    for (const CCtrlPnt* p : source->m_Pairs) {
        auto* copy = new CCtrlPnt;
        copy->Copy(p);
        m_Pairs.push_back(copy);
    }
}
