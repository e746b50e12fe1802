/*
 * Manages the targets of a measurement in several sets: a grid lists them with their used readings
 * per face, and the user adds, selects or inspects them. StartMultiSet empties the list and enters
 * the backsight; AddObservation then files shots under a target's name, converted to one face. OK
 * sends the selected target's kind to the instrument, may turn it there and closes; the list stays
 * in the object for the next showing. While turning is on, the instrument's search mode may be
 * borrowed, and m_searchSwitched records that it has to be given back.
 */
#include "setup/MultiSetListDlg.h"

#include <algorithm>
#include <cmath>

#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "setup/MultiSetObsDlg.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "tools/units/CPntNames.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kTextTitle = 23201;
constexpr int kTextOk = 23202;
constexpr int kTextObservations = 23204;
constexpr int kTextAdd = 23205;
constexpr int kHeaders = 23206; // to 23210
constexpr int kTextBacksightRow = 23211;
constexpr int kTextNameTaken = 23212;
constexpr int kAskUnstored = 23213;
constexpr int kTextAzimuthOnly = 23214;
constexpr int kTextNextId = 23216;
constexpr int kTextTurn = 23217;
constexpr int kNoticeSearchBack = 23218;
constexpr int kNoticeSearchNarrow = 23219;
constexpr int kImages = 430;
constexpr int kImagePending = 12;
constexpr int kImageStored = 13;
constexpr int kSearchNarrow = 32;
constexpr double kWrap = 355.0;
constexpr const char* kHelp = "measurement_mode_muti_set.htm";
constexpr UINT kKeyEnter = 13;

using setupcommon::driver;

CSvPnts* pointStore()
{
    TraverseCtrlHost& h = traverseHost();
    return h.pointStore ? h.pointStore() : nullptr;
}

bool isJobPoint(const QString& name)
{
    CSvPnts* points = pointStore();
    return points && points->FindPoint(name) != nullptr;
}

} // namespace

CMultiSetListDlg::CMultiSetListDlg(CWnd* pParent) : CLayoutDialog(Template, pParent)
{
    SetTitle(CLoadStr(kTextTitle));
}

CMultiSetListDlg::~CMultiSetListDlg()
{
    // Leaving the program ends the rounds: the borrowed search mode goes.
    if (m_searchSwitched == 1)
        if (T2* t = driver())
            t->RestoreHeldSearchMode();
}

// m_current and m_backsight point into m_targets, so they are reset with it. An empty name becomes
// the azimuth-only text, the same replacement as in AddObservation, so readings with an empty name
// find this target. Marking it stored keeps it out of the question in OnCancel.
void CMultiSetListDlg::StartMultiSet(const QString& backsightName)
{
    RestoreSearchMode();
    m_targets.clear();
    m_current = nullptr;
    m_backsight = nullptr;
    m_pendingRow = -1;
    const QString name = backsightName.isEmpty() ? CLoadStr(kTextAzimuthOnly) : backsightName;
    if (structMultiSetListRec* bs = AddTarget(name)) {
        bs->kind = QStringLiteral("BS");
        bs->stored = 1;
        m_backsight = bs;
    }
}

structMultiSetListRec* CMultiSetListDlg::FindTarget(const QString& name) const
{
    for (const auto& t : m_targets)
        if (t->name == name)
            return t.get();
    return nullptr;
}

// Returns null for a name already listed. The records are held through unique_ptr, so pointers
// such as m_current stay valid when the vector grows; they end with the clear in StartMultiSet.
structMultiSetListRec* CMultiSetListDlg::AddTarget(const QString& name)
{
    if (FindTarget(name))
        return nullptr;
    auto target = std::make_unique<structMultiSetListRec>();
    target->name = name;
    target->mean.SetHA(NOVALUE);
    target->mean.SetZA(NOVALUE);
    target->mean.SetSD(NOVALUE);
    m_targets.push_back(std::move(target));
    return m_targets.back().get();
}

// Converts a pointing between the two faces and works in both directions: zenith 272 becomes 88,
// and 88 becomes 272. AddObservation uses it towards face 0, OnOK towards face 1.
void CMultiSetListDlg::ToOtherFace(double& hz, double& zenith)
{
    hz = rvrs_azm(hz);
    zenith = 360.0 - zenith;
}

bool CMultiSetListDlg::AddObservation(const QString& name, const Shot& shot)
{
    const QString id = name.isEmpty() ? CLoadStr(kTextAzimuthOnly) : name;
    structMultiSetListRec* target = FindTarget(id);
    if (!target)
        return false;
    structMultiSetObsRec obs;
    obs.shot = shot;
    obs.used = 1;
    // A zenith of 180 or more means face 1; without a defined zenith the reading counts as face 0.
    // The shot is stored converted to face 0, while obs.face and usedCount keep the face it was
    // measured in.
    obs.face = defined(shot.GetZA()) && shot.GetZA() >= 180.0 ? 1 : 0;
    if (obs.face == 1) {
        double hz = shot.GetHA(), v = shot.GetZA();
        ToOtherFace(hz, v);
        obs.shot.SetHA(hz);
        obs.shot.SetZA(v);
    }
    ++target->usedCount[obs.face];
    // Readings either side of zero are kept on the first one's side, so
    // that their sum means something.
    if (!target->observations.empty()) {
        // With a first reading of 359.999 and a new one of 0.001 the difference exceeds 355, so
        // 360.001 is stored and the mean is 360.000 instead of 180. The other way round, 0.001
        // followed by 359.999 stores -0.001.
        const double first = target->observations.front().shot.GetHA();
        const double hz = obs.shot.GetHA();
        if (defined(first) && defined(hz) && std::fabs(first - hz) > kWrap)
            obs.shot.SetHA(first > 180.0 ? hz + 360.0 : hz - 360.0);
    }
    target->observations.push_back(obs);
    return true;
}

QString CMultiSetListDlg::GetCurrentTargetName() const
{
    if (m_current)
        return m_current->name;
    return m_name.GetWidget() ? m_name.GetWindowText() : m_nameText;
}

// Acts for SearchModel and the two modes tested below, and does nothing otherwise.
// m_searchSwitched tells RestoreSearchMode and the destructor that there is a mode to give back.
void CMultiSetListDlg::SwitchSearchMode()
{
    T2* t = driver();
    if (!t || t->GetModelCode() != SearchModel)
        return;
    const T2SearchSettings s = t->GetSearchSettings();
    if (s.Mode != 1024 && s.Mode != 4096)
        return;
    m_searchSwitched = 1;
    m_savedSearch = s;
    t->HoldSearchMode(kSearchNarrow);
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(CLoadStr(kNoticeSearchNarrow));
}

// Without a driver, with another model or with a held mode that is no longer the narrow one,
// nothing is restored and m_searchSwitched stays 1, so that a later call can try again.
void CMultiSetListDlg::RestoreSearchMode()
{
    if (m_searchSwitched != 1)
        return;
    T2* t = driver();
    if (!t || t->GetModelCode() != SearchModel)
        return;
    // Given back already by a disconnect or a profile save.
    if (!t->IsSearchModeHeld()) {
        m_searchSwitched = 0;
        return;
    }
    if (t->GetSearchSettings().Mode != kSearchNarrow)
        return;
    m_searchSwitched = 0;
    t->RestoreHeldSearchMode();
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(CLoadStr(kNoticeSearchBack));
}

BOOL CMultiSetListDlg::OnInitDialog()
{
    // Kept between showings: the controls of the last one may still be
    // waiting for their deletion.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_name, &m_grid, &m_add, &m_nextId, &m_turn})
        if (w->GetWidget())
            w->DestroyWindow();
    SetHelpPage(QString::fromLatin1(kHelp));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(kTextOk), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(CLoadStr(kTextObservations), 0, 0);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    m_name.Create(this, CRect(), IdName);
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();

    m_add.Initialize(this, IdAdd, 0, CLoadStr(kTextAdd), 0, 32, 1);
    m_add.SetWindowText(CLoadStr(kTextAdd));
    m_nextId.Initialize(this, IdNextId, 0, CLoadStr(kTextNextId), 0, 32, 1);
    m_nextId.SetWindowText(CLoadStr(kTextNextId));
    m_turn.Initialize(this, IdTurn, 0, CLoadStr(kTextTurn), 1, 32, 1);
    m_turn.SetCheckStyle(true);
    m_turn.SetWindowText(CLoadStr(kTextTurn));
    m_turn.SetCheck(TurnToTarget);
    T2* t = driver();
    m_turn.EnableWindow(t && t->CanTurn() ? TRUE : FALSE);
    m_name.Init(CEditEx::StyleLimit256);

    m_images.Create(kImages, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));

    m_grid.SetColumnCount(5);
    m_grid.SetFixedRowCount(1);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(FALSE);
    for (int c = 0; c < 5; ++c) {
        m_grid.SetItemText(0, c, CLoadStr(kHeaders + c));
        m_grid.SetColumnWidth(c, DlgScaleX(40));
    }
    m_grid.SetImageList(&m_images);
    FillGrid();
    m_grid.ExpandColumnsToFit();

    if (m_current) {
        selectCurrent();
    } else {
        if (CBottomButton* left = GetLeftButton())
            left->EnableWindow(FALSE);
        if (CBottomButton* middle = GetMiddleButton())
            middle->EnableWindow(FALSE);
        m_name.SetFocus();
    }
    m_name.SetWindowText(QString());
    relayoutOnNextPaint();
    return TRUE;
}

void CMultiSetListDlg::FillGrid()
{
    if (!m_grid.GetWidget())
        return;
    m_grid.SetRowCount(1 + int(m_targets.size()));
    for (int i = 0; i < int(m_targets.size()); ++i) {
        const structMultiSetListRec& t = *m_targets[size_t(i)];
        const int row = i + 1;
        m_grid.SetItemText(row, 0, t.name);
        m_grid.SetItemText(row, 1, t.kind);
        m_grid.SetItemText(row, 2, QString::number(t.usedCount[0]));
        m_grid.SetItemText(row, 3, QString::number(t.usedCount[1]));
        // Text and image are both written in either case, because a grid row can show a different
        // target after the list has been rebuilt.
        if (&t == m_backsight) {
            m_grid.SetItemText(row, 4, CLoadStr(kTextBacksightRow));
            m_grid.SetItemImage(row, 4, -1);
        } else {
            m_grid.SetItemText(row, 4, QString());
            m_grid.SetItemImage(row, 4, t.stored == 1 ? kImageStored : kImagePending);
        }
    }
    m_grid.Refresh();
}

void CMultiSetListDlg::enableButtons()
{
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(m_current && m_current->canMeasure == 1 ? TRUE : FALSE);
    if (CBottomButton* middle = GetMiddleButton())
        middle->EnableWindow(m_current ? TRUE : FALSE);
}

// m_pendingRow counts from 0 while the grid has its header at 0: the third target is grid row 3
// and pending row 2. The next layout() scrolls to it.
void CMultiSetListDlg::selectCurrent()
{
    const auto it = std::find_if(m_targets.begin(), m_targets.end(),
                                 [this](const auto& t) { return t.get() == m_current; });
    if (it == m_targets.end())
        return;
    const int row = int(it - m_targets.begin()) + 1;
    m_grid.SetSelectedRange(row, 0, row, 4);
    m_pendingRow = row - 1;
    enableButtons();
}

void CMultiSetListDlg::OnAdd()
{
    const QString name = m_name.GetWindowText();
    if (name.isEmpty())
        return;
    // A job point's name and a name already listed are refused with the same notice; the text is
    // then selected so that typing replaces it.
    structMultiSetListRec* target = isJobPoint(name) ? nullptr : AddTarget(name);
    if (!target) {
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowNotice(CLoadStr(kTextNameTaken));
        m_name.SetSel(0, -1);
        m_name.SetFocus();
        return;
    }
    m_current = target;
    FillGrid();
    m_name.SetWindowText(QString());
    selectCurrent();
    m_grid.EnsureVisible(m_pendingRow + 1, 0);
    m_name.SetFocus();
}

// Proposes a name without adding it. From 101 with step 1, if 101 is a job point and 102 is
// listed, the field gets 103. The loop also ends when the name stops changing or after 100000
// steps; the proposal may then be taken, and OnAdd refuses it.
void CMultiSetListDlg::OnNextId()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    QString name = ctrl ? ctrl->GetNextPointIdText() : QString();
    const int step = pointStoreHost().PointIdIncrement();
    // The backsight target is always in the list, so an empty start moves on.
    for (int guard = 0; (isJobPoint(name) || FindTarget(name)) && guard < 100000; ++guard) {
        const QString next = CPntNames::IncrementName(name, step);
        if (next == name)
            break;
        name = next;
    }
    m_name.SetWindowText(name);
}

// Unticking leaves the narrowed search mode in place; giving it back is left to OnCancel,
// StartMultiSet or the destructor.
void CMultiSetListDlg::OnTurnChanged()
{
    TurnToTarget = m_turn.GetCheck() ? 1 : 0;
    if (TurnToTarget == 1)
        SwitchSearchMode();
}

void CMultiSetListDlg::OnGridClick(int row, bool doubleClick)
{
    if (row < 1 || row > int(m_targets.size()))
        return;
    m_current = m_targets[size_t(row - 1)].get();
    enableButtons();
    m_name.SetWindowText(QString());
    if (doubleClick)
        OnObservations();
}

void CMultiSetListDlg::OnObservations()
{
    if (!m_current)
        return;
    CMultiSetObsDlg dlg(this);
    dlg.SetTargets(m_current, m_backsight);
    dlg.DoModal();
    FillGrid();
    enableButtons();
}

// Nothing happens without a selected target. The borrowed search mode is not given back here, so
// it stays in force after the dialog has closed.
void CMultiSetListDlg::OnOK()
{
    if (!m_current)
        return;
    T2* t = driver();
    if (t)
        t->SendTarget(m_current->kind == QLatin1String("BS") ? 2 : 1, 0, nullptr);
    TurnToTarget = m_turn.GetWidget() ? (m_turn.GetCheck() ? 1 : 0) : TurnToTarget;
    if (t && t->CanTurn() && !m_current->observations.empty() && TurnToTarget == 1) {
        const auto used = std::find_if(m_current->observations.begin(), m_current->observations.end(),
                                       [](const structMultiSetObsRec& o) { return o.used == 1; });
        if (used != m_current->observations.end()) {
            double hz = used->shot.GetHA(), v = used->shot.GetZA();
            // Stored shots are in face 0. When more used readings come from face 0 than from face
            // 1, the aim is converted to face 1 to even them out: counts 2 and 1 aim at face 1,
            // counts 1 and 1 at face 0.
            if (m_current->usedCount[0] > m_current->usedCount[1])
                ToOtherFace(hz, v);
            SwitchSearchMode();
            t->TurnTo(hz, v, 1);
        }
    }
    CXGDialog::OnOK();
}

// The backsight is marked stored and so does not raise the question. An answer other than 1 keeps
// the dialog open and the search mode as it is.
void CMultiSetListDlg::OnCancel()
{
    const auto unstored = std::count_if(m_targets.begin(), m_targets.end(),
                                        [](const auto& t) { return t->stored == 0; });
    if (unstored > 0) {
        CPrompt prompt(GetTitle(), this, 4);
        if (prompt.AskYesNo(CLoadStr(kAskUnstored)) != 1)
            return;
    }
    RestoreSearchMode();
    CXGDialog::OnCancel();
}

BOOL CMultiSetListDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdAdd: OnAdd(); return TRUE;
    case IdNextId: OnNextId(); return TRUE;
    case IdTurn: OnTurnChanged(); return TRUE;
    case XGDlg::IdMiddle: OnObservations(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CMultiSetListDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == IdGrid && (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK)) {
            OnGridClick(reinterpret_cast<const NM_GRIDVIEW*>(lParam)->iRow, hdr->code == NM_DBLCLK);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

BOOL CMultiSetListDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter in the name field means Add. The key is consumed here, so the base class does not get
    // it and cannot treat it as a dialog key.
    if (pMsg->message == WM_KEYDOWN && UINT(pMsg->wParam) == kKeyEnter && CWnd::GetFocus() == &m_name) {
        PostMessage(WM_COMMAND, IdAdd, 0);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CMultiSetListDlg::layout()
{
    const CRect client = GetClientRect();
    const int band = DlgScaleY(30);
    const int gap = DlgScaleX(2);
    const int top = client.top + GetHeaderHeight();
    const int bottom = setupcommon::freeBottom(*this);
    const int width = client.Width();
    const int row = band - 2 * DlgScaleY(2);
    const int buttonW = std::min(DlgScaleX(70), width / 5);
    const int turnW = std::min(DlgScaleX(90), width / 4);
    int x = client.left + gap;
    const int y = top + DlgScaleY(2);
    // The five gaps are the two margins and the three spaces between controls. Width 400 with
    // unscaled sizes gives buttons of 70, a turn box of 90 and an edit of 400 - 140 - 90 - 10 =
    // 160.
    const int editW = std::max(DlgScaleX(40), width - 2 * buttonW - turnW - 5 * gap);
    m_name.MoveWindow(x, y, editW, row);
    x += editW + gap;
    m_add.MoveWindow(x, y, buttonW, row);
    x += buttonW + gap;
    m_nextId.MoveWindow(x, y, buttonW, row);
    x += buttonW + gap;
    m_turn.MoveWindow(x, y, client.right - gap - x, row);
    m_grid.MoveWindow(client.left + 1, top + band, width - 2, std::max(0, bottom - top - band));
    m_grid.ExpandColumnsToFit();
    // Scrolling waits until the grid has its new height, and happens once, so that later layouts
    // leave the user's scroll position alone.
    if (m_pendingRow >= 0) {
        m_grid.EnsureVisible(m_pendingRow + 1, 0);
        m_pendingRow = -1;
    }
}
