/*
 * Edits three offset values and their running state on a working copy, with a shared base for a
 * total station and a GNSS dialog. The base reads the fields, handles the state and clear buttons,
 * and leaves parsing, formatting and clearing of a row to the derived class. Texts travel from the
 * fields to m_texts through ReadControls and back through UpdateControls, so a handler has to read
 * before it updates or typed text is lost. The caller's offsets change just when OnOK has parsed
 * the entries successfully.
 */
#include "measure/offsets/OffsetsDlg.h"

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <algorithm>

namespace {

const QString kHelpPage = QStringLiteral("GroupCodes.htm");

// A free function, because the constructors need the template before the base object exists.
// Without an application object it gives the portrait one.
UINT templateFor(UINT portrait, UINT landscape)
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsLandscape() ? landscape : portrait;
}

} // namespace

// ---- shared

COffsetsDlgBase::COffsetsDlgBase(UINT templateId, CWnd* pParent) : CXGDialog(templateId, pParent) {}

COffsetsDlgBase::~COffsetsDlgBase() = default;

// The pointer is kept for OnOK to write to, so the caller's object has to outlive the dialog. With
// null, the working copy stays as it is and OK writes nothing back.
void COffsetsDlgBase::SetOffsets(COffsets* offsets)
{
    m_pCaller = offsets;
    if (offsets)
        m_work = *offsets;
}

// A converter set in m_units takes precedence over the application's. The result can be null,
// which the format methods meet with plain numbers and the ReformatEntry methods by refusing.
CSurveyUtilityBase* COffsetsDlgBase::Units() const
{
    if (m_units)
        return m_units;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString COffsetsDlgBase::FormatLength(double value) const
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatLength(value, 0, UL_Job, UL_Job, -1) : QString::number(value, 'f', 3);
}

// To be called from the derived OnInitDialog before it shows values: this creates the fields and
// runs the base class initialisation, which comes after the fields and before the buttons.
void COffsetsDlgBase::InitCommon(UINT clearIds[3])
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(kHelpPage);
    SetButtonLayout(1);
    for (int i = 0; i < 3; ++i)
        m_edits[i].Create(this, CRect(), IdEdit[i]);
    CXGDialog::OnInitDialog();

    // The order is part of the meaning: the index of a button is the running state it stands for,
    // in UpdateControls as well as in OnCommand.
    const struct
    {
        UINT id;
        int tip, caption;
    } states[] = {{IdEveryShot, TextEveryShotTip, TextEveryShot},
                  {IdNextShot, TextNextShotTip, TextNextShot},
                  {IdOff, TextOff, TextOff}};
    for (int i = 0; i < 3; ++i) {
        m_state[i].Initialize(this, states[i].id, 0, CLoadStr(states[i].tip), 1, 32, 1);
        m_state[i].SetWindowText(CLoadStr(states[i].caption));
        m_clearIds[i] = clearIds[i];
        m_clear[i].Initialize(this, clearIds[i], 0, CLoadStr(TextClear), 0, 32, 1);
    }
    for (CEditEx& e : m_edits) {
        e.EnableWindow(TRUE);
        e.Init(CEditEx::StyleLimit256);
    }
}

// Records a value together with the text that stands for it, in the members alone. The field
// itself changes at the next UpdateControls.
void COffsetsDlgBase::ShowValue(int index, double value, const QString& text)
{
    m_texts[index] = m_shownTexts[index] = text;
    m_shownValues[index] = value;
}

// Gives back the full value behind a text that is still as ShowValue recorded it. For an edited
// text it returns false and leaves *value untouched, which the GNSS ParseEntries relies on.
bool COffsetsDlgBase::UnchangedValue(int index, double* value) const
{
    if (m_texts[index] != m_shownTexts[index])
        return false;
    *value = m_shownValues[index];
    return true;
}

// Returns 0 while a field does not exist yet; callers then stop, so that UpdateControls does not
// write stale texts.
int COffsetsDlgBase::ReadControls()
{
    for (int i = 0; i < 3; ++i) {
        if (!m_edits[i].IsCreated())
            return 0;
        m_texts[i] = m_edits[i].GetWindowText();
    }
    return 1;
}

void COffsetsDlgBase::UpdateControls()
{
    const int state = m_work.GetRunningState();
    for (int i = 0; i < 3; ++i)
        m_state[i].SetCheck(state == i ? 1 : 0, TRUE);
    for (int i = 0; i < 3; ++i)
        m_edits[i].SetWindowText(m_texts[i]);
}

BOOL COffsetsDlgBase::OnCommand(UINT id)
{
    const UINT states[3] = {IdEveryShot, IdNextShot, IdOff};
    for (int i = 0; i < 3; ++i) {
        if (id == states[i] || id == m_clearIds[i]) {
            // Typed text is collected first, because UpdateControls rewrites all three fields and
            // not just the row whose button was pressed.
            if (!ReadControls())
                return TRUE;
            if (id == states[i])
                m_work.SetRunningState(i);
            else
                ClearEntry(i);
            UpdateControls();
            return TRUE;
        }
    }
    return CXGDialog::OnCommand(id);
}

LRESULT COffsetsDlgBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        for (int i = 0; i < 3; ++i) {
            if (LOWORD(wParam) != IdEdit[i])
                continue;
            const QString old = m_texts[i];
            if (!ReadControls())
                break;
            // A refused entry stays as typed; OK names it.
            if (m_texts[i] != old)
                ReformatEntry(i);
            UpdateControls();
            break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void COffsetsDlgBase::OnOK()
{
    if (!ReadControls())
        return;
    int failed = 0;
    QString error;
    // ParseEntries works on m_work, so after a failure the caller's offsets are still the old ones
    // and the dialog stays open.
    if (ParseEntries(&failed, &error)) {
        if (m_pCaller)
            *m_pCaller = m_work;
        CXGDialog::OnOK();
        return;
    }
    CPrompt prompt(CLoadStr(TextErrorTitle), this, 4, 0);
    prompt.ShowMessage(error, QString(), QString(), ImageError, ImageErrorDisabled);
    // The reported row is used as an array index, so it is limited to the three that exist.
    CEditEx& edit = m_edits[std::clamp(failed, 0, 2)];
    edit.SetFocus();
    edit.SetSel(0, -1);
    edit.ScrollCaret();
}

void COffsetsDlgBase::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        // Needed at least once: m_relayout forces it for controls that were created with empty
        // rectangles.
        Layout();
        m_relayout = false;
    }
}

void COffsetsDlgBase::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(26);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + DlgScaleY(4);

    // Three buttons and two gaps fill the width: with 308 and a gap of 4, third is 100 and the
    // buttons start at 0, 104 and 208 from left.
    const int third = (width - 2 * gap) / 3;
    for (int i = 0; i < 3; ++i)
        m_state[i].MoveWindow(left + i * (third + gap), top, third, row);
    top += row + DlgScaleY(6);
    // The derived class may put rows of its own here and returns where the entries begin.
    top = LayoutExtraRows(top, left, width, row, gap);

    // Lead (label or direction button), entry, clear button.
    const int leadW = std::min(DlgScaleX(110), width * 2 / 5);
    const int clearW = std::min(DlgScaleX(60), width / 4);
    // The entry takes what lead and clear button leave. At a scale of 1, a width of 308 and a gap
    // of 4 give 110 for the lead, 60 for the button and 130 for the entry; the button then starts
    // at 248 and ends at 308.
    const int editW = width - leadW - clearW - 2 * gap;
    for (int i = 0; i < 3; ++i) {
        // A text label sits level with the entry's text.
        if (dynamic_cast<CStaticEx*>(RowLead(i))) {
            const int labelH = DlgScaleY(15);
            // Half the height difference centres the label: a row of 26 and a label of 15 move it
            // down by 5.
            RowLead(i)->MoveWindow(left, top + (row - labelH) / 2, leadW, labelH);
        } else {
            RowLead(i)->MoveWindow(left, top, leadW, row);
        }
        m_edits[i].MoveWindow(left + leadW + gap, top, editW, row);
        m_clear[i].MoveWindow(left + leadW + editW + 2 * gap, top, clearW, row);
        top += row + DlgScaleY(4);
    }
}

// ---- total station

COffsetsTSDlg::COffsetsTSDlg(CWnd* pParent)
    : COffsetsDlgBase(templateFor(TemplatePortrait, TemplateLandscape), pParent)
{
}

COffsetsTSDlg::~COffsetsTSDlg() = default;

BOOL COffsetsTSDlg::OnInitDialog()
{
    UINT clear[3] = {IdClear[0], IdClear[1], IdClear[2]};
    InitCommon(clear);
    m_fromInst.Initialize(this, IdFromInstrument, 0, CLoadStr(TextFromInstrument), 1, 32, 1);
    m_fromInst.SetWindowText(CLoadStr(TextFromInstrument));
    m_fromTarget.Initialize(this, IdFromTarget, 0, CLoadStr(TextFromTarget), 1, 32, 1);
    m_fromTarget.SetWindowText(CLoadStr(TextFromTarget));
    for (int i = 0; i < 3; ++i)
        m_direction[i].Initialize(this, IdDirection[i], 0, CLoadStr(TextDirectionTip[i]), 0, 32, 1);

    // As the user sees them: magnitude in the entry, sign on the button.
    double magnitude[3] = {0.0, 0.0, 0.0};
    m_work.GetFwdBack(&magnitude[0], &m_flags[0]);
    m_work.GetRightLeft(&magnitude[1], &m_flags[1]);
    m_work.GetUpDown(&magnitude[2], &m_flags[2]);
    // ShowValue keeps the unrounded magnitude beside its text, and UpdateControls then fills the
    // fields.
    for (int i = 0; i < 3; ++i)
        ShowValue(i, magnitude[i], FormatLength(magnitude[i]));
    UpdateControls();
    return TRUE;
}

// Extends the base version, which the shared handlers call too, so the direction captions follow
// m_flags after each change.
void COffsetsTSDlg::UpdateControls()
{
    m_fromInst.SetCheck(m_work.GetFromInst() == 1 ? 1 : 0, TRUE);
    m_fromTarget.SetCheck(m_work.GetFromInst() == 1 ? 0 : 1, TRUE);
    for (int i = 0; i < 3; ++i)
        m_direction[i].SetWindowText(CLoadStr(m_flags[i] ? TextDirectionOn[i] : TextDirectionOff[i]));
    COffsetsDlgBase::UpdateControls();
}

BOOL COffsetsTSDlg::OnCommand(UINT id)
{
    const bool reckoning = id == IdFromInstrument || id == IdFromTarget;
    // The position found doubles as the row index; an id that is neither here nor a reckoning
    // button goes to the base class.
    const UINT* direction = std::find(std::begin(IdDirection), std::end(IdDirection), id);
    if (!reckoning && direction == std::end(IdDirection))
        return COffsetsDlgBase::OnCommand(id);
    if (!ReadControls())
        return TRUE;
    // Neither choice touches the typed magnitudes. A direction button flips the flag of its row,
    // so 1.5 one way becomes 1.5 the other way, and ParseEntries applies the sign at OK.
    if (reckoning)
        m_work.SetFromInst(id == IdFromInstrument ? 1 : 0);
    else
        m_flags[direction - std::begin(IdDirection)] ^= 1;
    UpdateControls();
    return TRUE;
}

// Replaces a typed text by its formatted form and keeps the value as parsed, so OK does not depend
// on the rounding of the text. On failure nothing changes.
bool COffsetsTSDlg::ReformatEntry(int index)
{
    CSurveyUtilityBase* u = Units();
    if (!u)
        return false;
    QString error;
    bool ok = false;
    const double value = u->RecallDistance(m_texts[index], UL_Job, UL_Job, 0, &error, 0, 0, &ok);
    if (!ok || !error.isEmpty())
        return false;
    ShowValue(index, value, FormatLength(value));
    // Typing an offset while the state is Off would have no effect, so it is switched on for the
    // next shot. A state already chosen is left alone.
    if (m_work.GetRunningState() == COffsets::Off)
        m_work.SetRunningState(COffsets::NextShotOnly);
    return true;
}

int COffsetsTSDlg::ParseEntries(int* failed, QString* error)
{
    if (!m_work.ParseTsOffsets(m_texts[0], m_texts[1], m_texts[2], m_flags[0], m_flags[1], m_flags[2], failed, error,
                               Units()))
        return 0;
    // Entries left as shown keep their full value: a rounded text (feet and
    // eighths of an inch) read back would move the offsets at every OK.
    double v[3] = {m_work.StoredFwdBack(), m_work.StoredRightLeft(), m_work.StoredUpDown()};
    for (int i = 0; i < 3; ++i) {
        double magnitude = 0.0;
        if (!UnchangedValue(i, &magnitude))
            continue;
        // The flag gives the sign, and reckoning from the target turns it round for the first two
        // rows. A magnitude of 2 with flag 1 is stored as 2 from the instrument and as -2 from the
        // target; the up and down row keeps its sign in both cases.
        v[i] = m_flags[i] ? magnitude : -magnitude;
        if (i < 2 && !m_work.GetFromInst())
            v[i] = -v[i];
    }
    m_work.SetTsValues(v[0], v[1], v[2]);
    return 1;
}

void COffsetsTSDlg::ClearEntry(int index)
{
    // Recorded as shown, the zero counts as unchanged at OK and is stored without parsing. The
    // running state is not altered by clearing.
    ShowValue(index, 0.0, FormatLength(0.0));
}

int COffsetsTSDlg::LayoutExtraRows(int top, int left, int width, int row, int gap)
{
    const int half = (width - gap) / 2;
    m_fromInst.MoveWindow(left, top, half, row);
    m_fromTarget.MoveWindow(left + half + gap, top, half, row);
    // The return value is the top of the first entry row, just below the two reckoning buttons.
    return top + row + DlgScaleY(6);
}

// ---- GNSS

COffsetsGNSSDlg::COffsetsGNSSDlg(CWnd* pParent)
    : COffsetsDlgBase(templateFor(TemplatePortrait, TemplateLandscape), pParent)
{
}

COffsetsGNSSDlg::~COffsetsGNSSDlg() = default;

// Takes decimal degrees and shows them in the job's angle unit; without a converter it falls back
// to four decimals of degrees.
QString COffsetsGNSSDlg::FormatDirection(double degrees) const
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString::number(degrees, 'f', 4);
}

BOOL COffsetsGNSSDlg::OnInitDialog()
{
    UINT clear[3] = {IdClear[0], IdClear[1], IdClear[2]};
    // The labels are made before InitCommon, which runs the base class initialisation.
    for (int i = 0; i < 3; ++i)
        m_labels[i].Create(this, CRect(), IdLabel[i], CLoadStr(TextLabel[i]));
    InitCommon(clear);
    ShowValue(0, m_work.GetDirection(), FormatDirection(m_work.GetDirection()));
    ShowValue(1, m_work.GetHzDist(), FormatLength(m_work.GetHzDist()));
    ShowValue(2, m_work.GetVtDist(), FormatLength(m_work.GetVtDist()));
    UpdateControls();
    return TRUE;
}

bool COffsetsGNSSDlg::ReformatEntry(int index)
{
    CSurveyUtilityBase* u = Units();
    if (!u)
        return false;
    QString error;
    bool ok = false;
    // Row 0 is a direction, converted from the job's unit to decimal degrees; the other two rows
    // are distances in the job's unit.
    const double value = index == 0 ? u->RecallDirection(m_texts[0], UA_Job, UA_DecDeg, 0, &error, 0, 0, 0, &ok)
                                    : u->RecallDistance(m_texts[index], UL_Job, UL_Job, 0, &error, 0, 0, &ok);
    if (!ok || !error.isEmpty())
        return false;
    ShowValue(index, value, index == 0 ? FormatDirection(value) : FormatLength(value));
    // A direction alone moves nothing, so it does not switch the offset on.
    if (index != 0 && m_work.GetRunningState() == COffsets::Off)
        m_work.SetRunningState(COffsets::NextShotOnly);
    return true;
}

int COffsetsGNSSDlg::ParseEntries(int* failed, QString* error)
{
    if (!m_work.ParseGnssOffsets(m_texts[0], m_texts[1], m_texts[2], failed, error, Units()))
        return 0;
    double v[3] = {m_work.GetDirection(), m_work.GetHzDist(), m_work.GetVtDist()};
    // The result can be ignored: v starts with the values just parsed, and a row still as shown
    // has its own replaced by the full value behind the text.
    for (int i = 0; i < 3; ++i)
        UnchangedValue(i, &v[i]);
    m_work.SetGnssValues(v[0], v[1], v[2]);
    return 1;
}

void COffsetsGNSSDlg::ClearEntry(int index)
{
    // Row 0 needs the angle format, so that the text matches what ReformatEntry would show for a
    // zero direction.
    ShowValue(index, 0.0, index == 0 ? FormatDirection(0.0) : FormatLength(0.0));
}
