#pragma once

#include "platform/mfc/DocView.h"

class CEdFcfDoc;
class CFigures;
class CSvPnts;
class LXDocQV;
class CgPointsQV;

// Document base of the tools library: keeps the four parts of the project
// document and makes each through the program's factory the first time it is
// asked for. The program's document owns the parts and deletes them in its
// own order; the base only hands them out.
class CQVBaseDoc : public CDocument
{
public:
    ~CQVBaseDoc() override = default;

    CEdFcfDoc* GetFeatDocBase()
    {
        if (!m_pFeatDoc)
            CreateFeatDoc();
        return m_pFeatDoc;
    }
    CFigures* GetFiguresBase()
    {
        if (!m_pFigures)
            CreateFigures();
        return m_pFigures;
    }
    CSvPnts* GetPntsBase()
    {
        if (!m_pPnts)
            CreatePnts();
        return m_pPnts;
    }
    LXDocQV* GetLXDocBase()
    {
        if (!m_pLXDoc)
            CreateLXDoc();
        return m_pLXDoc;
    }

    // The project's point group over the point database; null before a load.
    virtual CgPointsQV* GetCgPoints() { return nullptr; }

protected:
    // Factories, in this order: each makes its part only when it is missing.
    virtual void CreateFeatDoc() {}
    virtual void CreateFigures() {}
    virtual void CreatePnts() {}
    virtual void CreateLXDoc() {}

    CEdFcfDoc* m_pFeatDoc = nullptr;
    CFigures* m_pFigures = nullptr;
    CSvPnts* m_pPnts = nullptr;
    LXDocQV* m_pLXDoc = nullptr;
};
