#pragma once
// PROJ's own operation on the very PROJ text our coordinate-system library
// holds for a system: the yardstick of a conversion of ours, so that only
// what we add around PROJ is measured.

#include <proj.h>

#include <algorithm>

#include "platform/csmap/CsMap.h"

class LibraryProjText
{
public:
    // The dictionaries must be open.
    explicit LibraryProjText(const char* key)
        : m_prm(CS_csloc(key)), m_ctx(proj_context_create()),
          m_op(m_prm ? proj_create(m_ctx, m_prm->proj.opText) : nullptr)
    {
    }
    ~LibraryProjText()
    {
        proj_destroy(m_op);
        proj_context_destroy(m_ctx);
        CS_free(m_prm);
    }
    LibraryProjText(const LibraryProjText&) = delete;
    LibraryProjText& operator=(const LibraryProjText&) = delete;

    // Null when the system is unknown or PROJ refuses its text.
    PJ* op() const { return m_op; }
    const char* why() const { return !m_prm ? "the system is not in the dictionary" : "PROJ refuses the library's text"; }

    // The largest of difference(i) over every 97th of count positions: ours
    // and PROJ must agree.
    template <class Difference>
    static double Worst(int count, Difference difference)
    {
        double worst = 0.0;
        for (int i = 0; i < count; i += 97)
            worst = std::max(worst, difference(i));
        return worst;
    }

private:
    CsCsprm* m_prm;
    PJ_CONTEXT* m_ctx;
    PJ* m_op;
};
