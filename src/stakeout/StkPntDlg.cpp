// The stake points dialog: the target, its offsets, stepping and the
// nearest search, and the hand-over to the staking bar.

#include "stakeout/StkPntDlg.h"

#include <algorithm>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "job/points/CSvPnts.h"
#include "platform/mfc/App.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/DblTol.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/BottomButton.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum Text {
    TextPrevious = 24913, TextNext = 24914, TextNearest = 15505, TextUseListInit = 24768, TextUseList = 24759,
    TextKeep = 16350, TextList = 16349, TextListTip = 24916, TextOk = 24917, TextPoint = 24912,
    TextDontShow = 24915, TextDirection = 24918, TextDistance = 24919,
};
constexpr int kKeepImage = 3516, kListImage = 3517;
constexpr int kKindPointEntry = 312, kKindDirection = 258, kKindDistance = 260;
// Used by OnOK: a coordinate that moved by more than this makes the staked point a position of its
// own.
constexpr double kShiftTolerance = 1e-7;
constexpr unsigned kShowMainMenu = 2589;

bool designated(int source)
{
    return source == 2 || source == 3;
}

// A job point's record with the stored point as its identity.
bool jobRecord(const QString& id, Pnt* out)
{
    // On failure *out is left as it was, so a caller can pass its own target and keep it when the
    // job has no such ID. Setting the reference is what makes SourceKind look at the stored
    // object; with 0 the point would count as typed.
    CSvPnts* points = stakeHost().JobPoints();
    CgPoint* found = points && !id.isEmpty() ? points->FindPoint(id) : nullptr;
    if (!found)
        return false;
    *out = found->getPnt();
    out->SetRef(std::intptr_t(found));
    return true;
}

} // namespace

// A screen of 480 by 640 gets the portrait template, and so does a square one; without an
// application object the landscape template is taken. The manager may be null, which the methods
// test.
CStkPntDlg::CStkPntDlg(StkManager* manager, CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->GetScreenWidth() <= DlgBaseApp()->GetScreenHeight()
                        ? TemplatePortrait
                        : TemplateLandscape,
                    parent),
      m_manager(manager)
{
}

CStkPntDlg::~CStkPntDlg() = default;

int CStkPntDlg::TargetSource() const
{
    return StkManager::SourceKind(m_target);
}

bool CStkPntDlg::HasOffsets() const
{
    // A direction alone counts as an offset, even with distance 0, where the target is not moved.
    // The height offset is not looked at.
    return !DblEqualTol(m_distance, 0.0, kOffsetTolerance) || !DblEqualTol(m_direction, 0.0, kOffsetTolerance);
}

int CStkPntDlg::ShowModeless(int show)
{
    const int mode = m_manager ? m_manager->GetPointStakeMode() : 0;
    SetHelpPage(mode == StkManager::ModeFloor || mode == StkManager::ModeCeiling
                    ? QStringLiteral("Measurement_Mode_AutoLayout_Point-on-floor.htm")
                    : QStringLiteral("stake_points.htm"));
    const int shown = CXGDialog::ShowModeless(show);
    // Staking starts from a menu or the point database, which close and
    // raise the main window once the launch returns: come to the front
    // again after them.
    // The widget alone is captured: a dialog deleted before the call runs
    // leaves its widget to a deferred delete, which comes after it.
    if (show && IsCreated())
        QMetaObject::invokeMethod(
            GetWidget(), [w = QPointer<QWidget>(GetWidget())] { if (w && w->isVisible()) BringToFront(w); },
            Qt::QueuedConnection);
    return shown;
}

BOOL CStkPntDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextOk), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();

    auto label = [this](CStatic& c, UINT id, const QString& text) {
        c.Create(this, CRect(), id);
        c.SetWindowText(text);
    };
    label(m_pointCaption, UINT(-1), CLoadStr(TextPoint));
    label(m_directionCaption, UINT(-1), CLoadStr(TextDirection));
    label(m_distanceCaption, UINT(-1), CLoadStr(TextDistance));
    label(m_label[0], IdLabel0, QString());
    label(m_label[1], IdLabel1, QString());
    label(m_label[2], IdLabel2, QString());
    label(m_value[0], IdValue0, QString());
    label(m_value[1], IdValue1, QString());
    label(m_description, IdDescription, QString());
    m_dontShow.Create(this, CRect(), IdDontShow);
    m_dontShow.SetWindowText(CLoadStr(TextDontShow));

    auto edit = [this](CEditEx& e, UINT id, int kind) {
        e.Create(this, CRect(), id);
        e.Init(UINT(kind), this);
    };
    edit(m_pointEdit, IdPoint, kKindPointEntry);
    edit(m_directionEdit, IdDirection, kKindDirection);
    edit(m_distanceEdit, IdDistance, kKindDistance);
    edit(m_elevationEdit, IdElevation, kKindDistance);

    auto button = [this](std::unique_ptr<CBtn>& b, UINT id, int image, int text, int toggle, int size) {
        b = std::make_unique<CBtn>();
        b->AddButton(this, id, 0, CRect(), image, CLoadStr(text), toggle, size, 1);
        if (!image)
            b->SetWindowText(CLoadStr(text));
        if (toggle)
            b->SetCheckStyle(true);
    };
    button(m_previous, IdPrevious, 0, TextPrevious, 0, 32);
    button(m_next, IdNext, 0, TextNext, 0, 32);
    button(m_nearest, IdNearest, 0, TextNearest, 1, 32);
    button(m_useList, IdUseList, 0, TextUseListInit, 1, 32);
    m_useList->SetWindowText(CLoadStr(TextUseList));
    button(m_keep, IdKeepTarget, kKeepImage, TextKeep, 1, 32);
    m_keep->SetWindowText(CLoadStr(TextKeep));
    m_keep->SetAlign(CBtn::AlignOverlap);
    button(m_list, IdStakeList, kListImage, TextList, 0, 16);
    m_list->SetTooltipText(CLoadStr(TextListTip));
    // The target may have been set before the window existed, so the fields are filled here from
    // the members.
    requestLayout();
    UpdateDisplay();
    return TRUE;
}

BOOL CStkPntDlg::DestroyWindow()
{
    // The button objects are cleared but stay allocated until OnInitDialog replaces them, so code
    // that runs later cannot judge by the pointer alone; UpdateDisplay also tests IsCreated.
    for (auto* b : {&m_previous, &m_next, &m_nearest, &m_useList, &m_keep, &m_list})
        if (*b)
            (*b)->Clear();
    return CXGDialog::DestroyWindow();
}

void CStkPntDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int rowGap = DlgScaleY(3);
    const int width = std::max(1, client.Width() - 2 * gap);
    // With a client width of 320 and a gap of 4 pixels, width is 312, each half 154, and the
    // second column starts at 162 and ends at 316, one gap from the edge.
    const int half = (width - gap) / 2;
    const int caption = std::min(DlgScaleX(80), half / 2);
    const int x0 = client.left + gap, x1 = x0 + half + gap;
    int y = client.top + GetHeaderHeight() + rowGap;
    auto pair = [&](CWnd& left, CWnd& right, int x, int w) {
        left.MoveWindow(x, y, caption, row);
        right.MoveWindow(x + caption + gap, y, std::max(1, w - caption - gap), row);
    };
    const int listW = DlgScaleX(32);
    pair(m_pointCaption, m_pointEdit, x0, half);
    m_description.MoveWindow(x1, y, std::max(1, half - listW - gap), row);
    if (m_list)
        m_list->MoveWindow(client.right - gap - listW, y, listW, row);
    y += row + rowGap;
    pair(m_label[0], m_value[0], x0, half);
    pair(m_label[1], m_value[1], x1, half);
    y += row + rowGap;
    pair(m_directionCaption, m_directionEdit, x0, half);
    pair(m_distanceCaption, m_distanceEdit, x1, half);
    y += row + rowGap;
    pair(m_label[2], m_elevationEdit, x0, half);
    m_dontShow.MoveWindow(x1, y, half, row);
    y += row + rowGap;
    const int buttonH = DlgScaleY(36);
    // Integer division: 312 wide with gaps of 4 gives (312 - 16) / 5 = 59, and the odd pixel stays
    // free at the right. x moves on even for a missing button, so the others keep their columns.
    const int bw = (width - 4 * gap) / 5;
    int x = x0;
    for (CBtn* b : {m_previous.get(), m_next.get(), m_nearest.get(), m_useList.get(), m_keep.get()}) {
        if (b)
            b->MoveWindow(x, y, bw, buttonH);
        x += bw + gap;
    }
}

QString CStkPntDlg::Format(double length) const
{
    if (length == NOVALUE)
        return QString();
    CSurveyUtility* units = stakeHost().Units();
    return units ? units->FormatLength(length, 0, UL_Job, UL_Job, -1) : QString::number(length, 'f', 3);
}

void CStkPntDlg::SetTarget(const Pnt* point)
{
    // Null keeps the target already held, so reopening goes on with it. A target from a design
    // object is the exception: it is dropped and the dialog closes.
    if (point) {
        m_target = *point;
        // Only a point without a reference is looked up by ID, and a hit replaces its coordinates
        // with the stored ones. A design point that happens to share an ID with a job point keeps
        // its own identity.
        if (!m_target.GetRef())
            jobRecord(m_target.GetIdTxt(), &m_target);
    } else if (designated(TargetSource())) {
        OnCancel();
        return;
    }
    m_offsetTarget = m_target;
    m_pointId = m_target.GetIdTxt();
    if (m_manager) {
        m_useStakeList = m_manager->UseStakeList;
        m_keepTarget = m_manager->GetKeepCurrentTarget();
    }
    UpdateDisplay();
    if (m_pointEdit.IsCreated()) {
        m_pointEdit.SetFocus();
        m_pointEdit.SetSel(0, -1);
    }
}

void CStkPntDlg::UpdateDisplay()
{
    if (!m_previous || !m_previous->IsCreated())
        return;
    // While this is set, WindowProc leaves commands to the base class. Without it the texts
    // written below could come back as edit notifications, and OnPointChanged would call this
    // method again. There must be no return before it is cleared.
    m_updating = true;
    // Worked out anew from the target each time, so repeated calls do not add up the offsets: a
    // target at elevation 100 with height offset 0.5 gives 100.5 however often this runs.
    m_offsetTarget = m_target;
    if (m_distance != 0.0)
        dcalc_trav(m_target, m_direction, m_distance, m_offsetTarget, 1);
    // No height offset on a target without elevation: the typed elevation,
    // or none.
    if (m_target.HasZ())
        m_offsetTarget.SetZ(m_target.GetZ() + m_heightOffset);
    else
        m_offsetTarget.SetZ(m_enteredElevation);

    CSurveyUtility* units = stakeHost().Units();
    for (int i = 0; i < 3; ++i)
        m_label[i].SetWindowText(units ? units->GetCoordLabel(i) : QString());
    QString values[2];
    QString description;
    if (m_target.HasXY()) {
        if (units) {
            // The formatter holds the point between calls, so it has to be set before the two
            // values are read.
            units->SetCoordValue(m_offsetTarget);
            values[0] = units->GetCoordValue(0);
            values[1] = units->GetCoordValue(1);
        }
        description = m_target.GetDesc();
    }
    m_value[0].SetWindowText(values[0]);
    m_value[1].SetWindowText(values[1]);
    m_description.SetWindowText(description);
    m_distanceEdit.SetWindowText(Format(m_distance));
    m_elevationEdit.SetWindowText(m_target.HasXY() ? Format(m_offsetTarget.GetZ()) : QString());
    m_directionEdit.SetWindowText(units ? units->FormatAngle(m_direction, 1, UA_DecDeg, UA_Job, -1)
                                        : QString::number(m_direction, 'f', 4));
    // The text is written only when it differs, so normal typing is not disturbed. The ID is
    // trimmed, so a blank at either end counts as a difference.
    if (m_pointEdit.GetWindowText() != m_pointId)
        m_pointEdit.SetWindowText(m_pointId);

    const bool other = designated(TargetSource());
    m_previous->EnableWindow(!other);
    m_next->EnableWindow(!other);
    m_list->ShowWindow(other ? SW_HIDE : SW_SHOW);
    m_useList->ShowWindow(other ? SW_HIDE : SW_SHOW);
    bool okEnabled = !m_pointId.isEmpty();
    // A job target can be confirmed only if its ID is in the job; for a design point a nonempty ID
    // is enough, since the job is not where it comes from.
    if (!other) {
        CSvPnts* points = stakeHost().JobPoints();
        okEnabled = points && !m_pointId.isEmpty() && points->FindPoint(m_pointId);
    }
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(okEnabled);
    // With an offset the tick is removed and locked, so OnOK cannot switch the dialog off while an
    // offset is in use.
    if (HasOffsets()) {
        m_dontShow.SetCheck(0);
        m_dontShow.EnableWindow(FALSE);
    } else {
        m_dontShow.EnableWindow(TRUE);
    }
    m_nearest->SetCheck(m_manager && m_manager->FindNextNearest ? 1 : 0);
    m_useList->SetCheck(m_useStakeList);
    m_keep->SetCheck(m_keepTarget);
    m_updating = false;
}

void CStkPntDlg::ReadPointId()
{
    m_pointId = m_pointEdit.GetWindowText().trimmed();
}

void CStkPntDlg::OnPointChanged(bool focusLost)
{
    // Runs on each change of the text, so half-typed IDs matter. If the job holds 12 but not 1,
    // typing 1 clears the target and disables OK, and typing the 2 finds the point. m_pointId
    // keeps the typed text meanwhile, or UpdateDisplay would wipe the field.
    ReadPointId();
    Pnt found;
    // On leaving, the field's own point wins if it still fits the text, which also admits a point
    // the job does not hold; a job point of that ID then replaces it.
    if (focusLost && m_pointEdit.GetPoint().IsDefined() && m_pointEdit.GetPoint().GetIdTxt() == m_pointId) {
        m_target = m_pointEdit.GetPoint();
        jobRecord(m_target.GetIdTxt(), &m_target);
        m_pointId = m_target.GetIdTxt();
    } else if (jobRecord(m_pointId, &found)) {
        m_target = found;
    } else if (!designated(TargetSource()) || m_target.GetIdTxt() != m_pointId) {
        // A design target stays as long as its ID is unchanged; any other unknown ID empties the
        // target.
        m_target = Pnt();
    }
    UpdateDisplay();
    if (!focusLost)
        m_pointEdit.SetFocus();
}

void CStkPntDlg::OnDirectionLeft()
{
    CSurveyUtility* units = stakeHost().Units();
    const QString text = m_directionEdit.GetWindowText().trimmed();
    bool ok = true;
    double v = 0.0;
    // Empty, unreadable and NOVALUE all end as 0, that is no offset. The direction is kept in
    // decimal degrees, whatever the job's angle unit.
    if (!text.isEmpty())
        v = units ? units->RecallDirection(text, UA_Job, UA_DecDeg, 1, nullptr, 0, 0, 0, &ok) : text.toDouble(&ok);
    m_direction = ok && v != NOVALUE ? v : 0.0;
    UpdateDisplay();
}

void CStkPntDlg::OnDistanceLeft()
{
    CSurveyUtility* units = stakeHost().Units();
    const QString text = m_distanceEdit.GetWindowText().trimmed();
    bool ok = true;
    double v = 0.0;
    if (!text.isEmpty())
        v = units ? units->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok) : text.toDouble(&ok);
    m_distance = ok && v != NOVALUE ? v : 0.0;
    UpdateDisplay();
}

void CStkPntDlg::OnElevationLeft()
{
    const QString text = m_elevationEdit.GetWindowText().trimmed();
    // An empty field is no height offset, not elevation 0.
    if (text.isEmpty()) {
        ResetHeight();
        UpdateDisplay();
        return;
    }
    CSurveyUtility* units = stakeHost().Units();
    bool ok = true;
    const double v = units ? units->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok) : text.toDouble(&ok);
    if (ok && v != NOVALUE) {
        // Against a target with elevation the entry is kept as a difference: 101.5 typed over 100
        // gives 1.5. Without one there is nothing to measure from, so the value itself is kept.
        // The other member is reset each time; an unreadable text changes neither, and
        // UpdateDisplay puts the old value back.
        if (m_target.HasZ()) {
            m_heightOffset = v - m_target.GetZ();
            m_enteredElevation = NOVALUE;
        } else {
            m_heightOffset = 0.0;
            m_enteredElevation = v;
        }
    }
    UpdateDisplay();
}

void CStkPntDlg::ResetHeight()
{
    m_heightOffset = 0.0;
    m_enteredElevation = NOVALUE;
}

void CStkPntDlg::Step(bool forward)
{
    if (!m_manager)
        return;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    (forward ? m_previous : m_next)->EnableWindow(TRUE);
    // Stepping by hand ends the nearest search, also for StakePoint, which reads the same setting.
    m_manager->SetFindNextNearest(0);
    Pnt out;
    const bool found = forward ? m_manager->GetNextPoint(&m_target, &out, m_useStakeList, nullptr)
                               : m_manager->GetPreviousPoint(&m_target, &out, m_useStakeList, nullptr);
    // With nothing found the target stays, though the height entry is still reset below. The copy
    // from the search gets its reference from jobRecord.
    if (found) {
        m_target = out;
        jobRecord(m_target.GetIdTxt(), &m_target);
    }
    m_pointId = m_target.GetIdTxt();
    m_offsetTarget = m_target;
    ResetHeight();
    UpdateDisplay();
    if (app)
        app->EndWaitCursor();
}

void CStkPntDlg::OnPrevious()
{
    Step(false);
}

void CStkPntDlg::OnNext()
{
    Step(true);
}

void CStkPntDlg::OnToggleNearest()
{
    if (!m_manager)
        return;
    m_manager->SetFindNextNearest(m_manager->FindNextNearest ? 0 : 1);
    if (m_manager->FindNextNearest)
        FindNearestToPosition();
    ResetHeight();
    UpdateDisplay();
}

void CStkPntDlg::FindNearestToPosition()
{
    if (!m_manager)
        return;
    // The total station's position when one is connected (else the
    // receiver's); a total station without one stands at the set-up.
    CStakeHost& host = stakeHost();
    Pnt position;
    m_manager->GetCurrentPosition(&position);
    if (!position.HasXY() && host.IsConnected())
        host.StationPnt(&position);
    if (!position.HasXY())
        return;
    CWinApp* app = AfxGetApp();
    if (app)
        app->BeginWaitCursor();
    CgPoint* found = nullptr;
    // The search is told nearest 1 outright, so the last target is not needed. The pointer is
    // tested along with the result because pipe mode returns true without a point.
    const bool ok = m_manager->FindNextStakePoint(&position, nullptr, 1, m_useStakeList, nullptr, &found);
    if (app)
        app->EndWaitCursor();
    if (ok && found) {
        m_target = found->getPnt();
        m_target.SetRef(std::intptr_t(found));
        m_offsetTarget = m_target;
        m_pointId = m_target.GetIdTxt();
        return;
    }
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(CLoadStr(m_useStakeList == 1 ? TextNoListPoint : TextNoPoint));
}

void CStkPntDlg::OnUseStakeList()
{
    m_useStakeList = m_useList && m_useList->GetCheck() ? 1 : 0;
    // Written through to the manager at once, so it holds for the next launch even if this dialog
    // is cancelled.
    if (m_manager && m_manager->UseStakeList != m_useStakeList)
        m_manager->UseStakeList = m_useStakeList;
    UpdateDisplay();
}

void CStkPntDlg::OnKeepTarget()
{
    m_keepTarget = m_keep && m_keep->GetCheck() ? 1 : 0;
    if (m_manager && m_manager->GetKeepCurrentTarget() != m_keepTarget)
        m_manager->SetKeepCurrentTarget(m_keepTarget);
    UpdateDisplay();
}

void CStkPntDlg::OnStakeList()
{
    // The list shows this dialog again when it closes, on the target's row.
    HideModeless();
    stakeHost().ShowStakeListFor(this, m_target.GetIdTxt().isEmpty() ? nullptr : &m_target);
}

LRESULT CStkPntDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The point field reacts to each change, the number fields only when left: UpdateDisplay
    // rewrites them in full format, which would interfere with a number still being typed.
    if (message == WM_COMMAND && !m_updating) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdPoint:
            if (code == EN_CHANGE || code == EN_KILLFOCUS)
                OnPointChanged(code == EN_KILLFOCUS);
            return 0;
        case IdDirection:
            if (code == EN_KILLFOCUS)
                OnDirectionLeft();
            return 0;
        case IdDistance:
            if (code == EN_KILLFOCUS)
                OnDistanceLeft();
            return 0;
        case IdElevation:
            if (code == EN_KILLFOCUS)
                OnElevationLeft();
            return 0;
        case IdPrevious: OnPrevious(); return 0;
        case IdNext: OnNext(); return 0;
        case IdNearest: OnToggleNearest(); return 0;
        case IdUseList: OnUseStakeList(); return 0;
        case IdKeepTarget: OnKeepTarget(); return 0;
        case IdStakeList: OnStakeList(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CStkPntDlg::OnOK()
{
    // A text still in a field counts as left.
    if (m_directionEdit.IsCreated()) {
        OnDirectionLeft();
        OnDistanceLeft();
        OnElevationLeft();
    }
    // NOVALUE is a marker, so it is compared as such: two missing elevations are equal, and a
    // missing and a real one differ, whatever the numbers.
    const auto differs = [](double a, double b) {
        if (a == NOVALUE || b == NOVALUE)
            return a != b;
        return std::fabs(a - b) > kShiftTolerance;
    };
    Pnt staked = m_offsetTarget;
    if (differs(staked.GetX(), m_target.GetX()) || differs(staked.GetY(), m_target.GetY())
        || differs(staked.GetZ(), m_target.GetZ()))
        staked.SetRef(0); // the staked position no longer names the stored point
    // A tick turns the dialog off for later launches; a missing tick changes nothing, so it cannot
    // turn it on again.
    if (m_dontShow.IsCreated() && m_dontShow.GetCheck() == 1 && m_manager)
        m_manager->ShowPointLayoutDlg = 0;
    // Target and offsets are left in place, so the offsets apply again to the next target the
    // dialog is given; OnCancel is what clears them.
    HideModeless();
    stakeHost().ShowStakeTargetBar(&staked);
}

void CStkPntDlg::OnCancel()
{
    // SetTarget also comes here when it drops a design target. Offsets, height and target are all
    // cleared, so a later start does not pick up the old point or its shift.
    m_direction = m_distance = 0.0;
    ResetHeight();
    m_target = Pnt();
    m_offsetTarget = Pnt();
    m_pointId.clear();
    HideModeless();
    stakeHost().PostFrameCommand(kShowMainMenu);
}
