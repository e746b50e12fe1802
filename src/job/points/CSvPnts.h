#pragma once

#include <QString>

#include <mutex>

#include "tools/Pnt.h"
#include "tools/lx/LXNameMap.h"
#include "tools/lx/LXObject.h"
#include "ui/units/PointFinder.h"

class CgPoint;
class CgPointsQV;
class JobPoint;
class StakingListQV;

// The job's point store: every part of the program finds, stores, renames,
// deletes and numbers the job's points through it. It sits on the project's
// point group, which mirrors the points in the coordinate database, and keeps
// the staking list and the other neighbours in step.
class CSvPnts : public Object, public IPointFinder
{
public:
    // Name-check error codes set by ValidatePointName.
    enum NameError {
        NameTooLong = 5,
        NameNotDigits = 17,
        NameNotAscii = 18,
        // The name holds a character that would let a file name built from
        // it leave the project folder ('/', '\\', control characters), or is
        // "." or "..".
        NameUnsafe = 19,
        // Blanks at either end (the table drops trailing ones, so "T1 " would
        // come back as "T1"), or a comma (the raw file's field separator).
        NameBlanks = 20,
        NameComma = 21,
    };

    CSvPnts();
    ~CSvPnts() override;

    // Takes ownership of the group; the previous one is detached and deleted.
    void SetPointGroup(CgPointsQV* group);
    CgPointsQV* GetPointGroup() const { return m_group; }
    // The project's staking list (not owned); new points of role 2 join it.
    void SetStakingList(StakingListQV* list) { m_stakingList = list; }
    void ClearRecentNames();
    QString GetRecentName(int i) const { return i >= 0 && i < 10 ? m_recent[i] : QString(); }

    int ValidatePointName(const QString& name);
    int FormatNameError(QString& message, QString& name, QString& third, int* code = nullptr);

    int PointExists(const QString& name, int lookupMode) const;
    CgPoint* FindPoint(const QString& name) override;
    CgPoint* GetPoint(const char* name);
    // The point of the open project's group, exact; needs no store at hand.
    static CgPoint* FindProjectPoint(const QString& name);
    int LookupPnt(Pnt& out, const QString& name);
    virtual CgPoint* GetPointByRef(std::intptr_t ref) const;
    int GetPointCount() const;

    // Stores a Pnt; see the argument list in the code. 1 stored, 0 not.
    int AddPoint(const Pnt* pnt, int updateExisting, int surfaceFlag, int role, int dtmAttribute,
                 int surveyPointType, int geometry, unsigned zone, int lineMode, int remember, int lookupMode);
    // The point the last AddPoint stored (null when it stored none), for a
    // caller that goes on with it without looking its name up again; valid
    // until the next store or deletion.
    CgPoint* LastStoredPoint() const { return m_lastStored; }
    int DeletePoint(CgPoint* point, int ask);
    int RenamePoint(const QString& oldName, const QString& newName);
    QString GetNextFreeName(const QString& start) const;
    int IsNameInRange(const QString& name, const QString& lower, const QString& upper) const;
    CgPoint* FindNearestPoint(double north, double east, const QString& excluded, int roleFilter, int skip) const;

    CgPoint* GetFirstPoint();
    CgPoint* GetLastPoint();
    int GetNextPoint(Pnt& pnt);
    int GetPreviousPoint(Pnt& pnt);

    void UndoLastPoint();
    int StoreComputedPoint(Pnt& pnt, const QString* note = nullptr);
    int CheckNewPointName(QString& name, int* overwrite, int showMessages);
    void DeletePointMedia(const QString& name);

    // Set after a store that could not add a point, for callers that stop a
    // bulk import then; cleared by them. Later stores are still tried.
    int GetAddsRefused() const { return m_addsRefused; }
    void SetAddsRefused(int v) { m_addsRefused = v; }

    // The store-computed-point question is asked once a run; tests reset it.
    static void ResetComputedPointAnswer();

private:
    void DetachGroup();
    void PushRecentName(const QString& name);
    int StepDatabase(Pnt& pnt, bool forward);
    QString FindNextFreeName(const QString& start, int step) const;
    QString ProjectFolder() const;

    int m_addsRefused = 0;
    QString m_errorDetail;
    QString m_errorName;
    int m_errorCode = 0;
    CgPointsQV* m_group = nullptr;
    CgPoint* m_lastStored = nullptr;
    StakingListQV* m_stakingList = nullptr;
    QString m_recent[10];
    // The last next free name found: an open asks for it twice over the same
    // names, and a pass over a large job's names is not free.
    struct FreeNameAnswer
    {
        const CgPointsQV* group = nullptr;
        NameMap::Stamp names;
        bool otherCase = false;
        int step = 0;
        QString start;
        QString next;
    };
    mutable std::mutex m_freeNameLock;
    mutable FreeNameAnswer m_freeName;
};
