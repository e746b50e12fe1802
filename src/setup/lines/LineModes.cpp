/*
 * Maps an instrument bar mode to its dialog, hands that dialog a shot or a stored point, runs it
 * modally and turns the way it ended into the answer for the bar. Start empties the slots first
 * and Continue keeps them; both then go through run. From there the perpendicular point can leave
 * for the map and come back through Continue with the picked point.
 */
#include "setup/lines/LineModes.h"

#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "setup/lines/LineAngOffsetDlg.h"
#include "setup/lines/LineDistOffsetDlg.h"
#include "setup/lines/LineIntersectDlg.h"
#include "setup/lines/LineModeDlg.h"
#include "setup/lines/LinePerpPntDlg.h"
#include "tools/base/QVBaseApp.h"

namespace {

constexpr int kPickPrompt = 25983;

int quickMeasure()
{
    CQVBaseApp* app = QVGetBaseApp();
    auto* ctrl = app ? dynamic_cast<TraverseCtrl*>(app->GetTraverseCtrlBase()) : nullptr;
    return ctrl ? ctrl->QuickMeasureMode : 0;
}

} // namespace

CLineModes::CLineModes() = default;
CLineModes::~CLineModes() = default;

CLineModeDlg* CLineModes::Dialog(int barMode, CWnd* parent)
{
    // The slot's own type decides which class is built, so one lambda serves the four pointers.
    // Once a slot is filled, the parent argument has no effect.
    auto make = [parent](auto& slot) -> CLineModeDlg* {
        if (!slot)
            slot = std::make_unique<typename std::decay_t<decltype(slot)>::element_type>(parent);
        return slot.get();
    };
    switch (barMode) {
    case 11: return make(m_intersect);
    case 12: return make(m_angOffset);
    case 13: return make(m_distOffset);
    case 14: return make(m_perp);
    default: return nullptr;
    }
}

int CLineModes::Start(int barMode, CWnd* parent)
{
    CLineModeDlg* dlg = Dialog(barMode, parent);
    if (!dlg)
        return 0;
    dlg->SetShot(nullptr, 1);
    return run(barMode, *dlg);
}

int CLineModes::Continue(int barMode, const Shot* shot, const Pnt* stored, CWnd* parent)
{
    CLineModeDlg* dlg = Dialog(barMode, parent);
    if (!dlg)
        return 0;
    // Only this class has the overload with a stored point. With shot and stored both null it
    // changes no slot.
    if (barMode == 14)
        static_cast<CLinePerpPntDlg*>(dlg)->SetShot(shot, stored, 0);
    else
        dlg->SetShot(shot, 0);
    return run(barMode, *dlg);
}

int CLineModes::run(int barMode, CLineModeDlg& dlg)
{
    const int result = int(dlg.DoModal());
    TraverseCtrlHost& h = traverseHost();
    if (result == IDCANCEL) {
        if (h.restoreBarMode)
            h.restoreBarMode();
        return 0;
    }
    if (result == CLinePerpPntDlg::EndPick && barMode == 14) {
        if (!h.pickPoint) {
            // No map to pick on: the dialog comes back as it was.
            return Continue(barMode, nullptr, nullptr);
        }
        // The callback holds this, so the object must outlive a pending pick. A null pick reopens
        // the dialog with its slots unchanged.
        h.pickPoint(CLoadStr(kPickPrompt), [this](const Pnt* picked) { Continue(14, nullptr, picked); });
        return 1;
    }
    if (quickMeasure() == 1 && h.postMeasure)
        h.postMeasure();
    return 1;
}
