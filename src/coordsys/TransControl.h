/*
 * Holds control-point pairs through raw owning pointers, which is why plain copying is deleted and
 * Copy duplicates the pairs; a pointer from GetAt lasts until its pair is removed or the list
 * cleared.
 */
#pragma once

#include <cstddef>
#include <vector>

class CCtrlPnt;

// The control-point pairs the transformation is solved from; owns copies.
class CTransControl
{
public:
    CTransControl() = default;
    CTransControl(const CTransControl&) = delete;
    CTransControl& operator=(const CTransControl&) = delete;
    virtual ~CTransControl();

    void Add(CCtrlPnt* pair, int kind);
    void Remove(CCtrlPnt* pair);
    void RemoveAll();
    void Copy(const CTransControl* source);

    int GetCount() const { return static_cast<int>(m_Pairs.size()); }
    CCtrlPnt* GetAt(int i) const { return m_Pairs.at(static_cast<size_t>(i)); }

private:
    std::vector<CCtrlPnt*> m_Pairs;
};
