// The stake manager's launchers: every stakeout of a point, a line or an
// alignment starts here, and the target point is chosen here when none is
// given.

#include "stakeout/AlignStakeOwned.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeRefOwned.h"
#include "stakeout/StkManager.h"
#include "stakeout/StkLineDlg.h"
#include "stakeout/StkPntDlg.h"

#include "design/AlignmentQV.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "job/points/CSvPnts.h"
#include "menus/Menu1Dlg.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/Prompt.h"

namespace {

int roleOf(const CgPoint* p) { return p && p->hasValue_Role() ? int(p->getRole()) : 0; }
bool neverOffered(int role) { return role == 3 || role == 8; }
bool fromJob(const Pnt& p) { return StkManager::SourceKind(p) <= 1; }
bool hasPosition(const Pnt* p) { return p && p->HasXY(); }

CgPoint* jobPoint(const QString& id)
{
    CSvPnts* points = stakeHost().JobPoints();
    return points && !id.isEmpty() ? points->FindPoint(id) : nullptr;
}

} // namespace

int StkManager::SourceKind(const Pnt& point)
{
    // A point taken from a stored object carries that object as its
    // identity; it is followed only while the object exists.
    const void* ref = reinterpret_cast<const void*>(point.GetRef());
    // The liveness test has to come before the casts, because dynamic_cast reads the object itself
    // and a reference to a destroyed one must not be followed. A point whose object has gone
    // therefore counts as kind 0, like a typed one.
    if (!ref || !IsLiveObject(ref))
        return 0;
    const auto* object = static_cast<const Object*>(ref);
    const auto* stored = dynamic_cast<const CgPoint*>(object);
    if (!stored)
        return 2;
    // Without a job point group there is no parent to compare, and a stored point then counts as
    // kind 1.
    const Object* job = designHost().jobPointGroup();
    return job && stored->getParent() != job ? 3 : 1;
}

bool StkManager::CheckInstrument()
{
    // A nonzero IsConnected or a receiver reporting exactly 1 is enough. The test runs again after
    // the instrument choice, so leaving that without a connection gives false.
    CStakeHost& host = stakeHost();
    auto connected = [&host] { return host.IsConnected() != 0 || host.IsReceiverOnline() == 1; };
    if (connected())
        return true;
    CPrompt prompt(CLoadStr(24886), nullptr, 4);
    prompt.ShowMessage(CLoadStr(24888));
    host.RunInstrumentChoice();
    return connected();
}

bool StkManager::CheckStakeTarget(const Pnt* point, int useList, int showMessages)
{
    if (!point)
        return false;
    if (IsStationSetupPoint(point)) {
        if (showMessages == 1)
            CPrompt(CLoadStr(32140), nullptr, 4).ShowMessage(CLoadStr(32141));
        return false;
    }
    const int kind = SourceKind(*point);
    if (kind == 2 || kind == 3) {
        if (showMessages == 1)
            CPrompt(CLoadStr(32131), nullptr, 4).ShowMessage(CLoadStr(kind == 2 ? 32132 : 32133));
        return false;
    }
    // The lookup goes by ID, so a typed point that shares its ID with a staked job point is
    // treated as staked too. A point unknown to the job skips this test and is accepted.
    const CgPoint* stored = jobPoint(point->GetIdTxt());
    if (stored && stored->IsPointStaked(useList)) {
        if (showMessages != 1)
            return false;
        CPrompt prompt(CLoadStr(32140), nullptr, 4);
        const QString question = CLoadStr(32143).arg(point->GetIdTxt());
        return prompt.AskYesNo(question, 1, QString(), CLoadStr(CPrompt::TextYes), CLoadStr(CPrompt::TextNo)) == 1;
    }
    return true;
}

namespace {

// One step of the next/previous rule; forward false is the mirror.
bool stepToTarget(StkManager& manager, const Pnt* from, Pnt* out, int useList, const int* roleFilter, bool forward)
{
    // Works in two stages: a step from the given point, through the layout list or the job's
    // order, and, when that yields nothing, a search from the job's first or last point. With
    // points 1, 2, 3 and from at 3, the forward walk ends and the search starts again at 1.
    if (!out)
        return false;
    CStakeHost& host = stakeHost();
    CSvPnts* points = host.JobPoints();
    auto take = [out](const CgPoint* p) {
        *out = p->getPnt();
        return true;
    };
    if (useList == 1) {
        StakingListQV* list = host.StakingList();
        Pnt listed;
        if (list && (forward ? list->GetNextInList(from, &listed) : list->GetPreviousInList(from, &listed)))
            if (const CgPoint* p = jobPoint(listed.GetIdTxt()))
                return take(p);
    } else if (from && fromJob(*from) && points) {
        // The walk point is cursor and result at once: each call moves it on by one, so a continue
        // goes on from the point just rejected.
        Pnt walk = *from;
        while (forward ? points->GetNextPoint(walk) : points->GetPreviousPoint(walk)) {
            const CgPoint* p = points->FindPoint(walk.GetIdTxt());
            if (!p)
                continue;
            const int role = roleOf(p);
            // Filter 0 takes the very next stored point, whatever its role or staked state. Filter
            // 5, say, takes the next point of role 5, again without CheckStakeTarget.
            if (roleFilter) {
                if (*roleFilter == 0 || role == *roleFilter)
                    return take(p);
                continue;
            }
            if (!neverOffered(role) && manager.CheckStakeTarget(&walk, useList, 0))
                return take(p);
        }
    }
    // Around from the job's first (last) point.
    if (!points)
        return false;
    const CgPoint* p = forward ? points->GetFirstPoint() : points->GetLastPoint();
    Pnt walk;
    while (p) {
        walk = p->getPnt();
        if (p->IsPointStakable(useList) && !neverOffered(roleOf(p)) && !manager.IsStationSetupPoint(&walk))
            return take(p);
        if (!(forward ? points->GetNextPoint(walk) : points->GetPreviousPoint(walk)))
            break;
        p = points->FindPoint(walk.GetIdTxt());
    }
    return false;
}

} // namespace

bool StkManager::GetNextPoint(const Pnt* from, Pnt* out, int useList, const int* roleFilter)
{
    return stepToTarget(*this, from, out, useList, roleFilter, true);
}

bool StkManager::GetPreviousPoint(const Pnt* from, Pnt* out, int useList, const int* roleFilter)
{
    return stepToTarget(*this, from, out, useList, roleFilter, false);
}

bool StkManager::FindNextStakePoint(const Pnt* position, const Pnt* lastTarget, int nearest, int useList,
                                    const int* roleFilter, CgPoint** out)
{
    CStakeHost& host = stakeHost();
    // Pipe layout has no target of its own where the automatic layout
    // follows the pipe: the caller's stays. Without that layout a pipe
    // point is a point to stake like a wall's.
    if (m_pointStakeMode == ModePipe && host.HasAutoLayout())
        return true;
    Pnt station;
    // A position without coordinates is replaced by the station's. The local station is declared
    // outside this block because position keeps pointing at it for the rest of the method.
    if (!hasPosition(position)) {
        if (!host.StationPnt(&station) || !station.HasXY())
            return false;
        position = &station;
    }
    CSvPnts* points = host.JobPoints();
    StakingListQV* list = host.StakingList();
    auto nearestJobPoint = [&]() -> CgPoint* {
        return points ? points->FindNearestPoint(position->GetY(), position->GetX(), position->GetIdTxt(), 0, 1)
                      : nullptr;
    };
    CgPoint* found = nullptr;
    if (useList != 0 && nearest == 1) {
        found = list ? list->FindNearestInList(position->GetY(), position->GetX()) : nullptr;
        if (found && SortStakeListByPath == 1)
            list->RenumberFromNearest(found);
    } else if (useList != 0) {
        Pnt next;
        if (list && list->GetNextInList(lastTarget, &next))
            found = CSvPnts::FindProjectPoint(next.GetIdTxt());
    } else if (nearest == 1) {
        found = nearestJobPoint();
    } else {
        // The start is the last target if it has an ID, else the position if it has one. With last
        // target P7 the search goes on after P7; with both IDs empty the nearest point is taken
        // instead.
        const Pnt* from = lastTarget && !lastTarget->GetIdTxt().isEmpty() ? lastTarget
                          : !position->GetIdTxt().isEmpty()                ? position
                                                                           : nullptr;
        if (from) {
            Pnt next;
            if (!GetNextPoint(from, &next, 0, roleFilter))
                return false;
            found = jobPoint(next.GetIdTxt());
        } else {
            found = nearestJobPoint();
        }
    }
    if (!found)
        return false;
    // *out is written only together with a true result, while pipe mode above returns true without
    // writing it. Callers therefore start with a null pointer and test both.
    if (out)
        *out = found;
    return true;
}

int StkManager::StakePoint(const Pnt* point, int barFlag)
{
    CStakeHost& host = stakeHost();
    if (!CheckInstrument() || host.CheckStationSetup() != 1)
        return 0;
    Pnt target;
    bool haveTarget = false;
    if (point) {
        if (!CheckStakeTarget(point, UseStakeList, 1))
            return 0;
        target = *point;
        haveTarget = true;
    } else {
        Pnt last;
        const bool barExists = host.StakeBarTarget(&last);
        // Only the coordinates are taken afresh from the job, so that a point edited since is
        // staked at its current place; the rest of the kept target stays as the bar had it. A
        // target whose ID the job does not hold is kept whole.
        if (m_keepCurrentTarget == 1 && barExists && last.IsDefined()) {
            if (const CgPoint* p = jobPoint(last.GetIdTxt())) {
                const Pnt fresh = p->getPnt();
                last.SetXYZ(fresh.GetX(), fresh.GetY(), fresh.GetZ());
            }
            target = last;
            haveTarget = true;
        }
        // The result is not tested: a position left without coordinates makes FindNextStakePoint
        // fall back on the station.
        Pnt position;
        GetCurrentPosition(&position);
        if (!haveTarget) {
            CgPoint* found = nullptr;
            const Pnt* lastTarget = barExists ? &last : nullptr;
            // True with a point gives the target; true without one is pipe mode and goes on with
            // no target. False asks the user, unless barFlag is 1 and a bar exists, which then
            // opens without a target.
            bool ok = FindNextStakePoint(&position, lastTarget, FindNextNearest, UseStakeList, nullptr, &found);
            if (ok && found) {
                target = found->getPnt();
                haveTarget = true;
            } else if (!ok && !(barFlag == 1 && barExists)) {
                auto pick = [&]() -> CgPoint* {
                    CPrompt(CLoadStr(15589), nullptr, 4).ShowMessage(CLoadStr(15507));
                    return host.PickPoint();
                };
                if (UseStakeList == 1) {
                    CPrompt prompt(CLoadStr(15589), nullptr, 4);
                    prompt.ShowMessage(CLoadStr(15334), QStringLiteral("Turn off 'Use Layout List' option."));
                    // Without the tick the layout list is shown and this launch ends. With it the
                    // list is switched off for later launches as well, since UseStakeList is the
                    // shared setting.
                    if (prompt.GetCheck() != 1) {
                        host.ShowStakeList();
                        return 0;
                    }
                    UseStakeList = 0;
                    ok = FindNextStakePoint(&position, lastTarget, FindNextNearest, 0, nullptr, &found);
                    if (!ok || !found)
                        found = ok ? nullptr : pick();
                } else {
                    found = pick();
                }
                if (!found && !ok)
                    return 0;
                if (found) {
                    target = found->getPnt();
                    haveTarget = true;
                    host.SetPointToolPoint(found);
                }
            }
        }
    }
    const Pnt* given = haveTarget ? &target : nullptr;
    const bool layout = host.IsLaserLayoutMode();
    const int mode = m_pointStakeMode;
    const bool wallOrPipe = mode == ModeWall || mode == ModePipe;
    // Example: with ShowPointLayoutDlg 1, floor mode gives the dialog while laser layout is off
    // and the target bar while it is on. Wall mode gets the target bar with layout off and the
    // point bar with it on.
    if (ShowPointLayoutDlg == 1 && !wallOrPipe && !layout) {
        CStkPntDlg* dialog = GetPointDlg();
        // Shown before the target is set, because the dialog's UpdateDisplay does nothing until
        // its controls exist.
        dialog->ShowModeless(1);
        dialog->SetTarget(given);
    } else if ((ShowPointLayoutDlg == 0 || wallOrPipe) && layout) {
        host.ShowStakePointBar(given);
    } else {
        host.ShowStakeTargetBar(given);
    }
    return 1;
}

int StkManager::StakeLine(void* line, int flag)
{
    if (!CheckInstrument())
        return 0;
    const int setup = stakeHost().CheckStationSetup();
    if (setup != 1)
        return setup;
    CStkLineDlg* dialog = GetLineDlg();
    if (!dialog)
        return 0;
    dialog->ShowModeless(1);
    return dialog->SetLine(static_cast<FigInfo*>(line), flag);
}

namespace {
AlignStakeMaker& alignStakeMaker()
{
    // A static inside the function exists from the first call on, so a maker can be set at any
    // time during start-up, whatever the order in which the files' globals are initialised.
    static AlignStakeMaker maker;
    return maker;
}

StakeRefMaker& stakeRefMaker()
{
    static StakeRefMaker maker;
    return maker;
}

// Ready to stake by itself: a horizontal length and, by the road choice,
// a template or a vertical profile with its name.
bool completeVertically(const AlignmentQV* a)
{
    if (!a || a->GetLength() <= 0.0)
        return false;
    // In template mode the name alone decides. Otherwise profile and name may each come from the
    // road fields or from the alignment: a length of 120 with only the alignment's own named
    // profile passes, and the same without any name fails.
    const RoadStakeFields& f = a->RoadStaking();
    if (f.templateMode)
        return !f.templateName.isEmpty();
    return (f.profile || a->GetCurrentProfile()) && !(f.profileName.isEmpty() && a->GetCurrentProfileName().isEmpty());
}
} // namespace

void StkManager::SetAlignStakeMaker(AlignStakeMaker maker) { alignStakeMaker() = std::move(maker); }

int StkManager::StakeAlignment(void* designObject, int renew)
{
    AlignmentQV* alignment = nullptr;
    if (designObject) {
        // The void pointer must have been made from an Object pointer, as it is cast back to one
        // before its type is tested. An object that is not an alignment gives null and ends in 0
        // below.
        alignment = dynamic_cast<AlignmentQV*>(static_cast<Object*>(designObject));
    } else {
        auto* working = dynamic_cast<AlignmentQV*>(GetWorkingAlignment());
        if (!completeVertically(working)) {
            if (stakeHost().IsLaserLayoutMode())
                return 1;
            return ShowAlignmentDlg();
        }
        alignment = working;
    }
    if (!alignment)
        return 0;
    if (m_alignStakeDlg && renew == 1)
        m_alignStakeDlg.reset();
    if (!m_alignStakeDlg && alignStakeMaker())
        m_alignStakeDlg = alignStakeMaker()();
    if (!m_alignStakeDlg)
        return 0;
    return m_alignStakeDlg->ShowFor(alignment, renew);
}

void StkManager::SetStakeRefMaker(StakeRefMaker maker) { stakeRefMaker() = std::move(maker); }

int StkManager::ShowStakeRefDlg(AlignmentQV* alignment, FigInfo* referenceLine)
{
    // The logic is bound before the dialog is made, so the binding stands even when no dialog can
    // be made and 0 is returned. The dialog gets a bare pointer; the manager stays the owner.
    m_refLineLogic->SetAlignment(stakeHost().Units(), alignment, referenceLine);
    if (!m_stakeRefDlg && stakeRefMaker())
        m_stakeRefDlg = stakeRefMaker()();
    if (!m_stakeRefDlg)
        return 0;
    return m_stakeRefDlg->ShowFor(m_refLineLogic.get());
}

int StkManager::ShowStakingMenu()
{
    CStakeHost& host = stakeHost();
    if (!host.IsLaserLayoutMode()) {
        ResetPointStakeMode();
        return 1;
    }
    CMenu1Dlg menu;
    menu.SetTitle(CLoadStr(19026));
    menu.SetHelpPage(QStringLiteral("Staking_Menu.htm"));
    menu.SetRightButton(QString(), 2922, 0);
    const struct
    {
        // The row number is the menu item's ID and leads back to the mode: the second row has ID 1
        // and gives ModeWall. The count in the loop and the upper bound 4 have to change with the
        // rows.
        int text, bitmap, mode;
    } items[] = {{19027, 2943, ModePoint},
                 {15585, 3318, ModeWall},
                 {15653, 3351, ModePipe},
                 {15586, 3319, ModeFloor},
                 {15587, 3317, ModeCeiling}};
    for (int i = 0; i < 5; ++i)
        menu.AddItem(CLoadStr(items[i].text), i, items[i].bitmap);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return 0;
    const int chosen = menu.GetChosenId();
    if (chosen < 0 || chosen > 4)
        return 0;
    // Point mode switches the layout mode off (where the build has the
    // automatic layout) and refreshes the bar.
    SetPointStakeMode(items[chosen].mode);
    return 1;
}
