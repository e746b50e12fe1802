/*
 * Moves values between a CAlignStakeRefLogic and the form through a middle layer of text members.
 * LoadFromLogic formats the logic's values into these members, writeControls puts them on screen,
 * and ApplyFromControls reads them back and passes on texts that differ. The step buttons and the
 * stake button go through ApplyFromControls first and stop with a message when it refuses a text.
 * Refresh fetches the check boxes and the direction from the logic but not the texts, so code that
 * changes the station or the offset must format the new text into its member before calling
 * Refresh.
 */
#include "roads/AlignStakeRefDlg.h"

#include <algorithm>

#include "design/AlignmentQV.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/StakeHost.h"
#include "roads/RoadsHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

enum Text {
    TextTitle = 16381, TextStake = 16382, TextForward = 16383, TextBackward = 16384, TextRefusalTitle = 92020,
    TextCapStation = 92021, TextCapInterval = 92022, TextCapOffset = 92023, TextCapIncrement = 92024,
    TextCapVertical = 92025, TextAutoAdvance = 92026, TextStopAtBoundaries = 92027, TextCapDirection = 92028,
};
constexpr int kImageStake = 637, kImageStakeDisabled = 3103, kImageOk = 594, kImageOkDisabled = 628;
constexpr unsigned kEditFlags = CEditEx::StyleLimit256;

} // namespace

CAlignStakeRefDlg::CAlignStakeRefDlg(StkManager* manager, CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : TemplatePortrait, parent),
      m_manager(manager)
{
}

// The window is destroyed here rather than in a base destructor, because its messages still reach
// this class's WindowProc and the member controls still exist while this body runs.
CAlignStakeRefDlg::~CAlignStakeRefDlg()
{
    if (IsCreated())
        DestroyWindow();
}

int CAlignStakeRefDlg::ShowFor(CAlignStakeRefLogic* logic)
{
    // Loads before showing, since Refresh, and OnInitDialog when the window is first made, read
    // m_logic.
    LoadFromLogic(logic);
    return ShowModeless(1);
}

void CAlignStakeRefDlg::LoadFromLogic(CAlignStakeRefLogic* logic)
{
    m_logic = logic;
    // With a null logic the texts stay as they were, and ApplyFromControls returns false without
    // reading the controls.
    if (!logic)
        return;
    m_stationText = logic->FormatStation();
    m_intervalText = logic->FormatInterval();
    m_offsetText = logic->FormatOffset();
    m_incrementText = logic->FormatOffsetIncrement();
    m_verticalText = logic->FormatVerticalOffset();
    if (IsCreated()) {
        AlignmentQV* a = logic->GetAlignment();
        SetTitle(CLoadStr(TextTitle) + (a ? a->getName() : QString()));
    }
}

int CAlignStakeRefDlg::ShowModeless(int show)
{
    const int shown = CXGDialog::ShowModeless(show);
    Refresh();
    return shown;
}

void CAlignStakeRefDlg::Refresh()
{
    if (m_logic) {
        m_autoAdvance = m_logic->GetAutoAdvance();
        m_stopAtBoundaries = m_logic->GetStopAtBoundaries();
        m_direction = m_logic->GetDirection() ? 1 : 0;
    }
    writeControls();
}

BOOL CAlignStakeRefDlg::OnInitDialog()
{
    AlignmentQV* a = m_logic ? m_logic->GetAlignment() : nullptr;
    SetTitle(CLoadStr(TextTitle) + (a ? a->getName() : QString()));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextStake), kImageStake, kImageStakeDisabled);
    SetHelpPage(QStringLiteral("StakeRefAlign.htm"));
    CXGDialog::OnInitDialog();

    // The edits must exist before the Refresh at the end, as writeControls does nothing without
    // the station edit.
    for (auto [e, id] : {std::pair{&m_stationEdit, IdStation}, {&m_intervalEdit, IdInterval}, {&m_offsetEdit, IdOffset},
                         {&m_incrementEdit, IdIncrement}, {&m_verticalEdit, IdVertical}}) {
        e->Create(this, CRect(), id);
        e->Init(kEditFlags, this);
    }
    const int captions[6] = {TextCapStation, TextCapInterval, TextCapOffset, TextCapIncrement, TextCapVertical,
                             TextCapDirection};
    for (int i = 0; i < 6; ++i) {
        m_caption[i].Create(this, CRect(), UINT(-1));
        m_caption[i].SetWindowText(CLoadStr(captions[i]));
    }
    m_autoAdvanceCheck.Create(this, CRect(), IdAutoAdvance);
    m_autoAdvanceCheck.SetWindowText(CLoadStr(TextAutoAdvance));
    m_stopCheck.Create(this, CRect(), IdStopAtBoundaries);
    m_stopCheck.SetWindowText(CLoadStr(TextStopAtBoundaries));
    m_directionCombo.Create(this, CRect(), IdDirection);
    m_directionCombo.ResetContent();
    m_directionCombo.AddItem(CLoadStr(TextForward), 0);
    m_directionCombo.AddItem(CLoadStr(TextBackward), 1);

    auto button = [this](std::unique_ptr<CBtn>& b, UINT id, const char* text) {
        b = std::make_unique<CBtn>();
        b->AddButton(this, id, 0, CRect(), 0, QString(), 0, 32, 1);
        b->SetWindowText(QString::fromLatin1(text));
    };
    // The step buttons come last: layout takes m_prevStation as the sign that the edits, captions,
    // check boxes and combo box are there, so a layout before this point returns early.
    button(m_prevStation, IdPrevStation, "<");
    button(m_nextStation, IdNextStation, ">");
    button(m_decrement, IdDecrementOffset, "-");
    button(m_increment, IdIncrementOffset, "+");
    requestLayout();
    Refresh();
    return TRUE;
}

CBtn* CAlignStakeRefDlg::Button(UINT id) const
{
    for (const auto* b : {&m_prevStation, &m_nextStation, &m_decrement, &m_increment})
        if (*b && (*b)->GetDlgCtrlID() == int(id))
            return b->get();
    return nullptr;
}

// ---------------------------------------------------------------- controls

void CAlignStakeRefDlg::writeControls()
{
    if (!m_stationEdit.IsCreated())
        return;
    // While this is set WindowProc leaves commands to the base class, so a notification caused by
    // these writes cannot run ApplyFromControls on half-written controls.
    m_updating = true;
    m_stationEdit.SetWindowText(m_stationText);
    m_intervalEdit.SetWindowText(m_intervalText);
    m_offsetEdit.SetWindowText(m_offsetText);
    m_incrementEdit.SetWindowText(m_incrementText);
    m_verticalEdit.SetWindowText(m_verticalText);
    m_autoAdvanceCheck.SetCheck(m_autoAdvance ? 1 : 0);
    m_stopCheck.SetCheck(m_stopAtBoundaries ? 1 : 0);
    m_directionCombo.SelectByDataOrFirst(m_direction);
    m_updating = false;
}

void CAlignStakeRefDlg::readControls()
{
    if (!m_stationEdit.IsCreated())
        return;
    m_stationText = m_stationEdit.GetWindowText();
    m_intervalText = m_intervalEdit.GetWindowText();
    m_offsetText = m_offsetEdit.GetWindowText();
    m_incrementText = m_incrementEdit.GetWindowText();
    m_verticalText = m_verticalEdit.GetWindowText();
    m_autoAdvance = m_autoAdvanceCheck.GetCheck() == 1 ? 1 : 0;
    m_stopAtBoundaries = m_stopCheck.GetCheck() == 1 ? 1 : 0;
}

// Finds changed fields by comparing the texts from before and after reading. The two flags and the
// direction go to the logic first, so they hold even when a text is then refused. The first
// refusal ends the call, while texts accepted before it stay set.
bool CAlignStakeRefDlg::ApplyFromControls(QString* stationError, QString* intervalError, QString* incrementError,
                                          CEditEx** failed)
{
    if (!m_logic)
        return false;
    // These copies must be taken before readControls overwrites the members, or the comparisons
    // below would find no change. If a field shows 12.35 for a stored 12.3456 and the user leaves
    // it alone, both texts are 12.35 and the stored value is not touched.
    const QString station = m_stationText, interval = m_intervalText, offset = m_offsetText,
                  increment = m_incrementText, vertical = m_verticalText;
    readControls();
    // A negative selection value is taken as 0, which is forward.
    m_direction = std::max(0, m_directionCombo.GetSelData());
    m_logic->SetAutoAdvance(m_autoAdvance);
    m_logic->SetStopAtBoundaries(m_stopAtBoundaries);
    m_logic->SetDirection(m_direction);
    auto fail = [failed](CEditEx* edit) {
        if (failed)
            *failed = edit;
        return false;
    };
    if (stationError) {
        if (m_stationText != station && !m_logic->SetStationText(m_stationText, stationError))
            return fail(&m_stationEdit);
        if (m_offsetText != offset && !m_logic->SetOffsetText(m_offsetText, stationError))
            return fail(&m_offsetEdit);
        if (m_verticalText != vertical && !m_logic->SetVerticalOffsetText(m_verticalText, stationError))
            return fail(&m_verticalEdit);
    }
    QString ignored;
    // The setter runs for a changed text whether or not the caller wants the error. With a null
    // intervalError the message goes to ignored and a refusal does not stop the call.
    if (m_intervalText != interval && !m_logic->SetIntervalText(m_intervalText, intervalError ? intervalError : &ignored)
        && intervalError)
        return fail(&m_intervalEdit);
    if (m_incrementText != increment
        && !m_logic->SetOffsetIncrementText(m_incrementText, incrementError ? incrementError : &ignored) && incrementError)
        return fail(&m_incrementEdit);
    return true;
}

void CAlignStakeRefDlg::refuse(const QString& error, CEditEx* failed)
{
    CPrompt prompt(CLoadStr(TextRefusalTitle), nullptr, 4, 0);
    prompt.ShowMessage(error, QString(), QString(), kImageOk, kImageOkDisabled);
    if (failed && failed->IsCreated()) {
        failed->SetFocus();
        failed->SetSel(0, -1);
    }
}

// ---------------------------------------------------------------- buttons

void CAlignStakeRefDlg::OnSettingsChanged()
{
    // With four null pointers no text can be refused, so false here means that there is no logic
    // to refresh from.
    if (ApplyFromControls(nullptr, nullptr, nullptr, nullptr))
        Refresh();
}

void CAlignStakeRefDlg::stepStation(bool next)
{
    QString stationError, intervalError;
    CEditEx* failed = nullptr;
    if (!ApplyFromControls(&stationError, &intervalError, nullptr, &failed)) {
        // The station group is checked before the interval, so its message comes first and the
        // interval's is used when it is empty.
        refuse(stationError.isEmpty() ? intervalError : stationError, failed);
        return;
    }
    if (next)
        m_logic->NextStation();
    else
        m_logic->PreviousStation();
    // Refresh does not fetch texts, so the new station is formatted here. The text is also the
    // base of the next comparison, so another press does not send a rounded station back to the
    // logic.
    m_stationText = m_logic->FormatStation();
    Refresh();
}

void CAlignStakeRefDlg::stepOffset(bool up)
{
    QString incrementError;
    CEditEx* failed = nullptr;
    if (!ApplyFromControls(nullptr, nullptr, &incrementError, &failed)) {
        refuse(incrementError, failed);
        return;
    }
    if (up)
        m_logic->IncrementOffset();
    else
        m_logic->DecrementOffset();
    m_offsetText = m_logic->FormatOffset();
    Refresh();
}

void CAlignStakeRefDlg::OnPreviousStation() { stepStation(false); }
void CAlignStakeRefDlg::OnNextStation() { stepStation(true); }
void CAlignStakeRefDlg::OnDecrementOffset() { stepOffset(false); }
void CAlignStakeRefDlg::OnIncrementOffset() { stepOffset(true); }

// Applies the texts, checks the instrument and the station setup, then asks the logic for the
// design point. An interval or increment that the logic refuses does not hold this up, as their
// error pointers are null.
void CAlignStakeRefDlg::OnOK()
{
    QString error;
    CEditEx* failed = nullptr;
    if (!ApplyFromControls(&error, nullptr, nullptr, &failed)) {
        refuse(error, failed);
        return;
    }
    roadsHost().LeaveMapViewBar();
    if (CRoadDialogsOwned* roads = m_manager ? m_manager->GetRoadDialogsIfMade() : nullptr)
        roads->HideAlignmentList();
    // The tests run left to right, so the station setup is checked only when there is a manager
    // and its instrument check has passed. A failed test hides the dialog and shows no message
    // from here.
    if (!m_manager || !m_manager->CheckInstrument() || stakeHost().CheckStationSetup() != 1) {
        HideModeless();
        return;
    }
    HideModeless();
    Pnt design;
    double station = 0.0, offset = 0.0;
    error.clear();
    if (m_logic->GetDesignPoint(&design, &station, &offset, &error)) {
        roadsHost().ShowStakePointBar(m_logic->GetAlignment(), design, station, offset, m_logic);
        return;
    }
    CPrompt prompt(QString(), nullptr, 4, 0);
    prompt.ShowMessage(error);
    // Staking did not start: the user goes on from here.
    ShowModeless(1);
}

LRESULT CAlignStakeRefDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && !m_updating) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case IdAutoAdvance:
        case IdStopAtBoundaries:
            if (code == BN_CLICKED)
                OnSettingsChanged();
            return 0;
        case IdDirection:
            if (code == CBN_SELCHANGE)
                OnSettingsChanged();
            return 0;
        case IdPrevStation: OnPreviousStation(); return 0;
        case IdNextStation: OnNextStation(); return 0;
        case IdDecrementOffset: OnDecrementOffset(); return 0;
        case IdIncrementOffset: OnIncrementOffset(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CAlignStakeRefDlg::layout()
{
    if (!m_prevStation)
        return;
    CRect rect = GetClientRect();
    if (rect.Width() > DlgScaleX(400))
        rect.right = rect.left + DlgScaleX(400);
    const int gap = DlgScaleX(3), rowGap = DlgScaleY(3), step = DlgScaleX(26);
    const int top = rect.top + GetHeaderHeight() + rowGap;
    const int bottom = rect.bottom - DlgScaleY(1) - DlgScaleY(32);
    // Eight rows share the height: five edits, the direction and two check boxes. At a scale of 1
    // a free height of 160 gives 160 / 8 - 3 = 17, and 240 gives 27, which is cut to 24. The lower
    // limit of 1 prevents a zero or negative height in a tiny window.
    const int row = std::max(1, std::min(DlgScaleY(24), (bottom - top) / 8 - rowGap));
    const int x0 = rect.left + gap, caption = DlgScaleX(90);
    const int valueX = x0 + caption + gap;
    // At a scale of 1 and a width of 400 from a left edge of 0, valueX is 96 and this gives 400 -
    // 96 - 52 - 6 = 246. The step buttons then stand at 345 and 371 and end at 397, one gap from
    // the edge.
    const int valueW = std::max(1, int(rect.right) - valueX - 2 * step - 2 * gap);
    int y = top;
    // Places one row and moves y on, so the calls below must stay in screen order. Rows without
    // step buttons keep the same value width, which lines the edits up.
    auto line = [&](CWnd* cap, CWnd* value, CWnd* b1, CWnd* b2) {
        cap->MoveWindow(x0, y, caption, row);
        value->MoveWindow(valueX, y, valueW, row);
        if (b1)
            b1->MoveWindow(valueX + valueW + gap, y, step, row);
        if (b2)
            b2->MoveWindow(valueX + valueW + gap + step, y, step, row);
        y += row + rowGap;
    };
    line(&m_caption[0], &m_stationEdit, m_prevStation.get(), m_nextStation.get());
    line(&m_caption[1], &m_intervalEdit, nullptr, nullptr);
    line(&m_caption[2], &m_offsetEdit, m_decrement.get(), m_increment.get());
    line(&m_caption[3], &m_incrementEdit, nullptr, nullptr);
    line(&m_caption[4], &m_verticalEdit, nullptr, nullptr);
    m_caption[5].MoveWindow(x0, y, caption, row);
    m_directionCombo.PlaceWindow(valueX, y, valueW, row);
    y += row + rowGap;
    const int checkW = int(rect.right) - x0 - gap;
    m_autoAdvanceCheck.MoveWindow(x0, y, checkW, row);
    y += row + rowGap;
    m_stopCheck.MoveWindow(x0, y, checkW, row);
}
