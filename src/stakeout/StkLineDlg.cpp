// The stake line dialog: a point at a station and offset along a line of
// the linework, or the whole line, staked through a temporary alignment.

#include "stakeout/StkLineDlg.h"

#include <algorithm>
#include <cmath>

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "platform/mfc/MoreControls.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Ids for CLoadStr. Several of these texts hold placeholders that DescribeLine fills with arg(),
// so the number of arguments there has to match the text: the drawing texts take the figure's
// number, the segment texts a prefix and then one id for each node.
enum Text {
    TextTitle = 22706, TextStakePoint = 22707, TextStakeLine = 22708, TextStation = 22712, TextOffset = 22713,
    TextInterval = 22714, TextModePoint = 22716, TextNoLine = 22718,
    // Figures from drawings: by the second node's arc code, then any other.
    TextDrawingArcEnd = 22765, TextDrawingArcStart = 22766, TextDrawingLine = 22767, TextDrawingOther = 22768,
    TextUnnamed = 22769, TextArcThree = 22770, TextArcTwo = 22771, TextCurveThree = 22772, TextCurveTwo = 22782,
    TextOtherSegment = 27572, TextOneNode = 22774,
    TextStartStation = 92420, TextLine = 92421, TextLineHint = 92422, TextLeft = 92423, TextRight = 92424,
    TextStationUp = 92425, TextStationDown = 92426, TextPickLine = 92427,
};
constexpr int kOkImage = 637;
constexpr unsigned kShowMainMenu = 2589;
// A station this close beyond either end still lies on the line.
constexpr double kEndTolerance = 1e-6;

// Turns typed text into a number and reports through ok whether it could be read. Without a units
// object, blank text counts as a valid 0 and anything else must be a plain number: "12.5" gives
// 12.5, while "12a" clears ok. With one, the text goes through the job's units, and operators is
// passed on unchanged.
double parse(CSurveyUtility* units, const QString& text, int operators, bool* ok)
{
    if (!units) {
        return text.trimmed().isEmpty() ? (*ok = true, 0.0) : text.toDouble(ok);
    }
    return units->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, operators, ok);
}

} // namespace

// The template is chosen once, from the screen's shape at construction. A square screen, or no
// application object yet, gives the portrait one.
CStkLineDlg::CStkLineDlg(StkManager* manager, CWnd* parent)
    : CLayoutDialog(DlgBaseApp() && DlgBaseApp()->GetScreenWidth() > DlgBaseApp()->GetScreenHeight()
                        ? TemplateLandscape
                        : TemplatePortrait,
                    parent),
      m_manager(manager)
{
    // A null manager is allowed: the intervals then keep their initial values and OnFieldLeft
    // changes them for this dialog only.
    if (m_manager) {
        m_stationInterval = m_manager->StationInterval;
        m_offsetInterval = m_manager->OffsetInterval;
    }
}

CStkLineDlg::~CStkLineDlg() = default;

// Returns null for an unknown id and also before OnInitDialog has filled m_buttons, so callers
// test the result.
CBtn* CStkLineDlg::Button(UINT id) const
{
    for (const Entry& e : m_buttons)
        if (e.id == id)
            return e.button.get();
    return nullptr;
}

// Any id outside the four named cases yields the start station field, because a reference can't be
// null. Pass only the five edit ids.
CEditEx& CStkLineDlg::Field(UINT id)
{
    switch (id) {
    case IdOffsetInterval: return m_offsetIntervalEdit;
    case IdOffset: return m_offsetEdit;
    case IdStationInterval: return m_stationIntervalEdit;
    case IdStation: return m_stationEdit;
    default: return m_startEdit;
    }
}

BOOL CStkLineDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Stake_Line.htm"));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextStakePoint), kOkImage, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();

    for (UINT id : {IdOffsetInterval, IdOffset, IdStationInterval, IdStation, IdStartStation}) {
        CEditEx& e = Field(id);
        e.Create(this, CRect(), id);
        // The split into station and distance style has to agree with the flag UpdateDisplay gives
        // FormatValue and with the test in OnFieldLeft, or a field would show one notation and be
        // read in another.
        e.Init(id == IdStation || id == IdStartStation ? CEditEx::StyleStation : CEditEx::StyleDistance);
        e.LimitText(MaxText);
    }
    // A text of 0 creates an empty label. The description is such a label, since UpdateDisplay
    // writes its text from the chosen line.
    const struct
    {
        CStatic* label;
        UINT id;
        int text;
    } labels[] = {{&m_stationLabel, IdStationLabel, TextStation},
                  {&m_offsetLabel, IdOffsetLabel, TextOffset},
                  {&m_stationIntervalLabel, IdStationIntervalLabel, TextInterval},
                  {&m_offsetIntervalLabel, IdOffsetIntervalLabel, TextInterval},
                  {&m_startLabel, IdStartLabel, TextStartStation},
                  {&m_leftLabel, IdLeftLabel, TextLeft},
                  {&m_rightLabel, IdRightLabel, TextRight},
                  {&m_lineLabel, IdLineLabel, TextLine},
                  {&m_lineHint, IdLineHint, TextLineHint},
                  {&m_description, IdDescription, 0}};
    for (const auto& l : labels) {
        l.label->Create(this, CRect(), l.id);
        l.label->SetWindowText(l.text ? CLoadStr(l.text) : QString());
    }

    const struct
    {
        UINT id;
        QString text;
        bool check;
    } buttons[] = {{IdModePoint, CLoadStr(TextModePoint), true},
                   {IdModeLine, CLoadStr(TextTitle), true},
                   {IdPickLine, CLoadStr(TextPickLine), false},
                   {IdStationUp, CLoadStr(TextStationUp), false},
                   {IdStationDown, CLoadStr(TextStationDown), false},
                   {IdOffsetDown, QStringLiteral("Prev"), false},
                   {IdOffsetUp, QStringLiteral("Next"), false}};
    // Starting from an empty list keeps a second initialisation from leaving old entries in front,
    // which Button would find first.
    m_buttons.clear();
    for (const auto& b : buttons) {
        Entry e{b.id, std::make_unique<CBtn>()};
        e.button->Initialize(this, b.id, 0, QString(), b.check ? 1 : 0, 32);
        e.button->SetWindowText(b.text);
        if (b.check)
            e.button->SetCheckStyle(true);
        // The entry owns its button through a unique_ptr, so it can only be moved into the list.
        m_buttons.push_back(std::move(e));
    }
    requestLayout();
    // Comes last because it writes to the fields, labels and buttons made above.
    UpdateDisplay();
    return TRUE;
}

// The buttons are cleared while their parent window still exists. The entries stay in m_buttons,
// so Button still finds them afterwards.
BOOL CStkLineDlg::DestroyWindow()
{
    for (Entry& e : m_buttons)
        if (e.button)
            e.button->Clear();
    return CXGDialog::DestroyWindow();
}

// Takes the line to stake and shows the dialog, or goes straight to picking on the map. The
// pointer is kept, not a copy, so the figure must live as long as it is set here. Station, offset
// and start station carry over from the previous line, while the intervals are read again from the
// manager. Returns 1 when picking starts, otherwise what ShowModeless returned.
int CStkLineDlg::SetLine(FigInfo* line, int pick)
{
    m_line = line;
    if (m_manager) {
        m_stationInterval = m_manager->StationInterval;
        m_offsetInterval = m_manager->OffsetInterval;
    }
    // A null line with any other pick value still shows the dialog, with its left button disabled.
    if (!line && pick == 1) {
        PickLine();
        return 1;
    }
    // Showing comes first, since UpdateDisplay does nothing until the window is created.
    const int shown = ShowModeless(1);
    UpdateDisplay();
    return shown;
}

QString CStkLineDlg::FormatValue(double value, bool station) const
{
    CSurveyUtility* units = stakeHost().Units();
    return units ? units->FormatLength(value, station ? 1 : 0, 0, 0, -1) : QString::number(value, 'f', 3);
}

// Copies the members to the controls, never the other way. Text that OnFieldLeft has not yet taken
// over is overwritten, so a changed member must be stored before this is called.
void CStkLineDlg::UpdateDisplay()
{
    if (!IsCreated())
        return;
    m_stationIntervalEdit.SetWindowText(FormatValue(m_stationInterval, false));
    m_offsetIntervalEdit.SetWindowText(FormatValue(m_offsetInterval, false));
    m_offsetEdit.SetWindowText(FormatValue(m_offset, false));
    m_startEdit.SetWindowText(FormatValue(m_startStation, true));
    m_stationEdit.SetWindowText(FormatValue(m_station, true));
    const bool pointMode = m_mode == ModeStationOffset;
    if (CBottomButton* ok = GetLeftButton()) {
        ok->EnableWindow(m_line ? TRUE : FALSE);
        ok->SetWindowText(CLoadStr(pointMode ? TextStakePoint : TextStakeLine));
    }
    if (CBtn* b = Button(IdModePoint))
        b->SetCheck(pointMode ? 1 : 0);
    if (CBtn* b = Button(IdModeLine))
        b->SetCheck(pointMode ? 0 : 1);
    // The description is hidden in point mode, so it is refreshed only for the whole line. SetMode
    // calls this method, which brings it up to date on a switch.
    if (!pointMode)
        m_description.SetWindowText(m_line ? DescribeLine(m_line) : CLoadStr(TextNoLine));
    // layout() puts both groups in the same place, so one must be hidden whenever the other is
    // shown.
    const int showPoint = pointMode ? SW_SHOW : SW_HIDE;
    const int showLine = pointMode ? SW_HIDE : SW_SHOW;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_stationIntervalLabel, &m_offsetIntervalLabel, &m_startLabel,
                                                &m_stationLabel, &m_offsetLabel, &m_startEdit, &m_stationEdit,
                                                &m_stationIntervalEdit, &m_offsetEdit, &m_offsetIntervalEdit,
                                                &m_leftLabel, &m_rightLabel})
        w->ShowWindow(showPoint);
    for (UINT id : {IdStationUp, IdStationDown, IdOffsetDown, IdOffsetUp})
        if (CBtn* b = Button(id))
            b->ShowWindow(showPoint);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_lineLabel, &m_description, &m_lineHint})
        w->ShowWindow(showLine);
    if (CBtn* b = Button(IdPickLine))
        b->ShowWindow(showLine);
}

// Takes over a field's text when the focus leaves it. The value goes to its member, an interval
// also goes to the manager and the saved settings, and UpdateDisplay then rewrites the text in the
// standard format.
void CStkLineDlg::OnFieldLeft(UINT id)
{
    CEditEx& field = Field(id);
    const bool station = id == IdStation || id == IdStartStation;
    bool ok = false;
    const double value = parse(stakeHost().Units(), field.GetWindowText(), station ? 0 : 1, &ok);
    // Unreadable text stays in the field, selected for retyping, and the member keeps its last
    // good value. UpdateDisplay is skipped here because it would replace the text.
    if (!ok) {
        field.SetSel(0, -1);
        return;
    }
    switch (id) {
    case IdOffsetInterval:
        m_offsetInterval = value;
        // Saved at once, and only when it changed.
        if (m_manager && m_manager->OffsetInterval != value) {
            m_manager->OffsetInterval = value;
            stakeHost().SaveProgramSettings();
        }
        break;
    case IdStationInterval:
        m_stationInterval = value;
        if (m_manager && m_manager->StationInterval != value) {
            m_manager->StationInterval = value;
            stakeHost().SaveProgramSettings();
        }
        break;
    case IdOffset: m_offset = value; break;
    case IdStation: m_station = value; break;
    // With start 0 and station 50, entering 100 as the start sets both to 100. Entering 0 again
    // changes nothing, so the station stays at 50.
    default:
        // A new start station is where staking starts.
        if (value != m_startStation)
            m_station = value;
        m_startStation = value;
        break;
    }
    UpdateDisplay();
}

// Any value other than ModeWholeLine selects the station and offset mode, so m_mode holds one of
// the two.
void CStkLineDlg::SetMode(int mode)
{
    m_mode = mode == ModeWholeLine ? ModeWholeLine : ModeStationOffset;
    UpdateDisplay();
    requestLayout();
}

// Moves one interval forward for a positive direction and back for zero or less: from 100 with
// interval 10, to 110 or 90. The ends of the line are not checked until OnOK calls PointOnLine.
void CStkLineDlg::StepStation(int direction)
{
    m_station += direction > 0 ? m_stationInterval : -m_stationInterval;
    UpdateDisplay();
}

// A positive offset lies to the right: IdOffsetUp passes 1, and layout() places the right label
// under that button.
void CStkLineDlg::StepOffset(int direction)
{
    m_offset += direction > 0 ? m_offsetInterval : -m_offsetInterval;
    UpdateDisplay();
}

void CStkLineDlg::PickLine()
{
    HideModeless();
    stakeHost().EnterLineSelection(0);
}

// Finds the point at a distance from the line's start, which is not a station: the caller
// subtracts the start station first. Returns false for a missing argument, a distance off the
// line, or a host result other than 1.
bool CStkLineDlg::PointOnLine(const FigInfo* line, double distance, double offset, Pnt* out)
{
    if (!line || !out)
        return false;
    // The figure store carries the last piece on beyond the end; a station
    // off the line has no point to stake.
    CStakeHost& host = stakeHost();
    const double length = host.FigureLength(line);
    if (distance < -kEndTolerance || distance > length + kEndTolerance)
        return false;
    // Clamping pulls a distance within the tolerance back onto the line. For a length of 100,
    // 100.0000005 is accepted and becomes 100, while 100.1 was refused above.
    return host.FigurePointAt(line, std::clamp(distance, 0.0, length), offset, out) == 1;
}

// Builds a fresh alignment from m_line, which must not be null. The dialog owns it through
// m_alignment, and the next call destroys it, so pointers handed out by an earlier OnOK end there.
void CStkLineDlg::BuildAlignment()
{
    // Resetting first destroys the old alignment before the new one is constructed. A plain
    // assignment would have both alive for a moment.
    m_alignment.reset();
    LXDocQV* design = stakeHost().JobDesign();
    m_alignment = std::make_unique<AlignmentQV>(design ? design->GetAlignmentsCollection() : nullptr);
    CoordGeomCollectionQV* geoms = m_alignment->GetCoordGeoms();
    // Leaves the figure's geometry as the only entry in the collection.
    geoms->RemoveAll();
    auto* geometry = new CoordGeomQV(geoms);
    geoms->append(geometry);
    geometry->BuildFromFigure(m_line);
    // Gives the alignment the same station origin as the dialog, so m_station means the same place
    // in both.
    m_alignment->setStaStart(m_startStation);
}

// Starts staking in the current mode. Without a line, or in point mode with a station off the
// line, it returns with the dialog still open and the previous alignment untouched. The whole line
// mode ignores station and offset but still uses the start station.
void CStkLineDlg::OnOK()
{
    if (!m_line)
        return;
    CStakeHost& host = stakeHost();
    if (m_mode == ModeStationOffset) {
        Pnt point;
        // With start station 100 and station 150, the point lies 50 along the line. This check
        // comes before BuildAlignment and HideModeless so that a refused station changes nothing.
        if (!PointOnLine(m_line, m_station - m_startStation, m_offset, &point))
            return;
        BuildAlignment();
        HideModeless();
        host.ShowStakePointOnLine(m_alignment.get(), point, m_station, m_offset);
        return;
    }
    BuildAlignment();
    HideModeless();
    host.ShowStakeLineAlignment(m_alignment.get());
}

// Hides the dialog and does not call the base class version, so the members keep their values for
// the next showing.
void CStkLineDlg::OnCancel()
{
    CStakeHost& host = stakeHost();
    host.ForgetStakeLine();
    HideModeless();
    host.PostFrameCommand(kShowMainMenu);
}

// Routes field exits and button clicks to their handlers. Those return 0 and stop here; everything
// else goes on to the base class.
LRESULT CStkLineDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        // Typed text takes effect only when its field loses the focus. Until then the step methods
        // and OnOK work with the member's older value.
        if (HIWORD(wParam) == EN_KILLFOCUS) {
            switch (id) {
            case IdOffsetInterval:
            case IdOffset:
            case IdStationInterval:
            case IdStation:
            case IdStartStation: OnFieldLeft(id); return 0;
            default: break;
            }
        } else if (HIWORD(wParam) == BN_CLICKED) {
            switch (id) {
            case IdStationUp: StepStation(1); return 0;
            case IdStationDown: StepStation(-1); return 0;
            case IdOffsetUp: StepOffset(1); return 0;
            case IdOffsetDown: StepOffset(-1); return 0;
            case IdModePoint: SetMode(ModeStationOffset); return 0;
            case IdModeLine: SetMode(ModeWholeLine); return 0;
            case IdPickLine: PickLine(); return 0;
            default: break;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// Places the controls of both modes at once, in one shared area below the mode buttons, so
// switching mode only needs showing and hiding.
void CStkLineDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int rowGap = DlgScaleY(3);
    const int width = std::max(1, client.Width() - 2 * gap);
    const int x0 = client.left + gap;
    int y = client.top + GetHeaderHeight() + rowGap;
    // Six rows between the header and the bottom buttons.
    const int free = client.bottom - GetButtonBarHeight() - y;
    // The rows shrink when space is short. Unscaled, with a rowGap of 3, 120 free pixels give (120
    // - 24) / 6 = 16, while 200 would give 29 and is held to 24. The lower limit of 1 keeps the
    // height positive in a tiny window.
    const int row = std::max(1, std::min(DlgScaleY(24), (free - 8 * rowGap) / 6));
    const int half = (width - gap) / 2;
    if (CBtn* b = Button(IdModePoint))
        b->MoveWindow(x0, y, half, row);
    // Takes what the first button left, so an odd pixel is not lost: width 101 and gap 4 give 48
    // and 49.
    if (CBtn* b = Button(IdModeLine))
        b->MoveWindow(x0 + half + gap, y, width - half - gap, row);
    y += row + 2 * rowGap;
    const int top = y;
    // Caption, field, and two step buttons on each row.
    const int caption = std::min(DlgScaleX(110), width / 3);
    const int step = std::min(DlgScaleX(70), width / 6);
    // The field gets the remainder. Unscaled, a width of 300 with gap 4 gives caption 100, steps
    // of 50 and a field of 88, which with three gaps fills the 300.
    const int field = std::max(1, width - caption - 2 * step - 3 * gap);
    const int xField = x0 + caption + gap;
    const int xStep1 = xField + field + gap, xStep2 = xStep1 + step + gap;
    // Lays out one row and moves y, captured by reference, to the next, so the order of the calls
    // is the order on screen. An id of 0 means the row has no such button.
    auto line = [&](CStatic& label, CEditEx& edit, UINT down, UINT up) {
        label.MoveWindow(x0, y, caption, row);
        edit.MoveWindow(xField, y, field, row);
        if (CBtn* b = down ? Button(down) : nullptr)
            b->MoveWindow(xStep1, y, step, row);
        if (CBtn* b = up ? Button(up) : nullptr)
            b->MoveWindow(xStep2, y, step, row);
        y += row + rowGap;
    };
    line(m_startLabel, m_startEdit, 0, 0);
    line(m_stationLabel, m_stationEdit, IdStationDown, IdStationUp);
    line(m_stationIntervalLabel, m_stationIntervalEdit, 0, 0);
    line(m_offsetLabel, m_offsetEdit, IdOffsetDown, IdOffsetUp);
    // The sides that the offset buttons step towards, under them.
    m_leftLabel.MoveWindow(xStep1, y, step, row);
    // Both side labels go in before the next line() call, which would move y on. They share the
    // offset interval's row, whose step columns are free.
    m_rightLabel.MoveWindow(xStep2, y, step, row);
    line(m_offsetIntervalLabel, m_offsetIntervalEdit, 0, 0);

    // The whole line's controls take the same place.
    y = top;
    const int pick = std::min(DlgScaleX(110), width / 3);
    m_lineLabel.MoveWindow(x0, y, std::max(1, width - pick - gap), row);
    if (CBtn* b = Button(IdPickLine))
        b->MoveWindow(x0 + width - pick, y, pick, row);
    y += row + rowGap;
    // Two rows high, to leave room for text with a name and up to three point ids.
    m_description.MoveWindow(x0, y, width, 2 * row);
    y += 2 * row + rowGap;
    m_lineHint.MoveWindow(x0, y, width, row);
}

// Describes a figure by its kind, or else by its name and its first segment. At most three nodes
// are looked at, however long the figure is. A null line and a line without nodes give the same
// "no line" text.
QString CStkLineDlg::DescribeLine(const FigInfo* line)
{
    const SegmentPnt* first = line ? line->first : nullptr;
    if (!first)
        return CLoadStr(TextNoLine);
    const SegmentPnt* second = first->next;
    const SegmentPnt* third = second ? second->next : nullptr;
    if (line->kind == 6) {
        // A missing second node counts as code 0, and so gets the plain line text.
        const int code = second ? second->arc : 0;
        const int text = code == 2 ? TextDrawingArcEnd : code == 1 ? TextDrawingArcStart : TextDrawingLine;
        return CLoadStr(text).arg(line->number);
    }
    if (line->kind == 7)
        return CLoadStr(TextDrawingOther);
    // The feature code stands in for an empty name. A name "EP" with number 12 gives "EP:12"; with
    // neither, the unnamed text carries the number.
    const QString name = !line->name.isEmpty() ? line->name : line->FeatureCode();
    const QString prefix = name.isEmpty() ? CLoadStr(TextUnnamed).arg(line->number)
                                          : QStringLiteral("%1:%2").arg(name).arg(line->number);
    auto id = [](const SegmentPnt* n) { return n->pnt.GetIdTxt(); };
    // Must come before the switch, which reads second->type.
    if (!second)
        return CLoadStr(TextOneNode).arg(prefix, id(first));
    // The type is read from the second node, the one that ends the first segment. Types 1 and 2
    // share their texts, and a missing third node selects the two-point wording, so third is never
    // read when null.
    switch (second->type) {
    case 3:
        return third ? CLoadStr(TextArcThree).arg(prefix, id(first), id(second), id(third))
                     : CLoadStr(TextArcTwo).arg(prefix, id(first), id(second));
    case 1:
    case 2:
        return third ? CLoadStr(TextCurveThree).arg(prefix, id(first), id(second), id(third))
                     : CLoadStr(TextCurveTwo).arg(prefix, id(first), id(second));
    default: return CLoadStr(TextOtherSegment).arg(prefix, id(first), id(second));
    }
}
