/*
 * Rotates, shifts and scales stored points of a job from values entered on a dialog of three
 * pages, and can take the last run back. Fields are parsed into members in OnFieldLeft and
 * formatted back by UpdateTexts. OnOK folds the offsets and the direction and distance into one
 * shift, then Transform makes one pass over either the selected grid rows or a range of names.
 * PassPoint saves the old point to m_undo before it stores the new one, so RollBack after a
 * refused write and Undo on request both restore from that list.
 */
#include "cogo/PageRotTrans.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "cogo/CogoHost.h"
#include "cogo/FindDlg.h"
#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "job/TDSRaw.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "platform/mfc/App.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/units/PntRange.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// String ids for CLoadStr. TextNoteOffset0 is the first of three consecutive ids: NoteTexts adds
// the axis position 0 to 2 to it, so 23426, 23427 and 23428 have to stay together as the notes for
// the three offsets.
enum Text {
    TextTitle = 23410,
    TextConfirm = 23411,
    TextUndo = 23412,
    TextRotate = 23415,
    TextTranslate = 23416,
    TextScale = 23417,
    TextAskClear = 23418,
    TextProgressTitle = 23419,
    TextNoteRotCentre = 23420,
    TextNoteAngle = 23421,
    TextNoteFromDir = 23422,
    TextNoteToDir = 23423,
    TextNoteFrom = 23424,
    TextNoteTo = 23425,
    TextNoteOffset0 = 23426,
    TextNoteDirection = 23429,
    TextNoteDistance = 23430,
    TextNoteScaleCentre = 23431,
    TextNoteScale = 23432,
    TextStored = 23433,
    TextTranslating = 23435,
    TextRotating = 23436,
    TextScaling = 23437,
    TextStoring = 23438,
    TextAskRange = 23444,
    TextStationMoved = 23445,
    TextAskUndo = 23446,
    TextUndoing = 23448,
    TextNoteUndo = 23449,
    TextNothingToUndo = 23450,
    TextUndone = 23505,
    TextNoteRun = 23506,
    TextAngle = 15104,
    TextScaleLabel = 15428,
    TextDistance = 15498,
    TextDirectionLabel = 1988,
    TextCentre = 92312,
    TextByAngle = 92313,
    TextByDirections = 92314,
    TextFromLabel = 92315,
    TextToLabel = 92316,
    TextBadScale = 92317,
    TextStoreFailed = 92318,
    TextBusy = 92319,
};

// The page's static texts: control, text (0 for a coordinate label by the
// position in `position`), page and, on page 0, rotation method (-1 both).
struct LabelDef
{
    UINT id;
    int text;
    int page;
    int method;
    int position;
};
// m_labels is filled in this order, and ShowControls and OnPaint pair m_labels[i] with kLabels[i]
// by index. For example, {2736, TextFromLabel, 0, 1, -1} shows on page 0 while the method is 1,
// and {2734, 0, 1, -1, 0} takes its text from the unit settings as the label of coordinate 0.
constexpr LabelDef kLabels[] = {
    {2730, TextRotate, 0, -1, -1},       {2739, TextCentre, 0, -1, -1},      {2733, TextAngle, 0, 0, -1},
    {2736, TextFromLabel, 0, 1, -1},     {2737, TextToLabel, 0, 1, -1},      {2732, TextTranslate, 1, -1, -1},
    {2740, TextFromLabel, 1, -1, -1},    {2741, TextToLabel, 1, -1, -1},     {2734, 0, 1, -1, 0},
    {2735, 0, 1, -1, 1},                 {2801, 0, 1, -1, 2},                {2708, TextDirectionLabel, 1, -1, -1},
    {2709, TextDistance, 1, -1, -1},     {2731, TextScale, 2, -1, -1},       {2742, TextCentre, 2, -1, -1},
    {1049, TextScaleLabel, 2, -1, -1},
};

// Indexed by Field, in step with m_edit and m_text, so the order here has to follow that enum. A
// swapped pair would send one control's text to another field's member.
constexpr UINT kFieldIds[CPageRotTrans::FieldCount] = {
    CPageRotTrans::IdTranslateFrom, CPageRotTrans::IdTranslateTo, CPageRotTrans::IdRotationCentre,
    CPageRotTrans::IdScaleCentre,   CPageRotTrans::IdOffset2,     CPageRotTrans::IdOffset1,
    CPageRotTrans::IdOffset0,       CPageRotTrans::IdDistance,    CPageRotTrans::IdDirection,
    CPageRotTrans::IdScale,         CPageRotTrans::IdAngle,       CPageRotTrans::IdToDirection,
    CPageRotTrans::IdFromDirection,
};

CSurveyUtility* Units() { return cogoHost().Units(); }

// Null while the host has no points, so callers test the result before they use it.
CgPointsQV* Group()
{
    CSvPnts* points = cogoHost().Points();
    return points ? points->GetPointGroup() : nullptr;
}

// Joins the coordinates of p with the attributes of the point now stored under the same name. For
// a moved copy this gives new coordinates with the old role, code and zone. It has to run before
// the store, while the old object can still be looked up. If no JobPoint has that name, the
// attributes keep their defaults.
RotTransUndoPoint AttributesOf(const Pnt& p)
{
    RotTransUndoPoint a;
    a.point = p;
    a.point.SetRef(0);
    CgPointsQV* group = Group();
    if (auto* stored = group ? dynamic_cast<JobPoint*>(group->Lookup(p.GetIdTxt(), NameMapPointRule)) : nullptr) {
        a.role = stored->getRoleValue();
        a.dtm = stored->GetDtmAttribute();
        a.surveyType = stored->hasValue_PntSurv() ? int(stored->getPntSurv()) : 0;
        a.geometry = stored->GetGeometry();
        // A missing or negative zone becomes 0 before the cast, since a negative number would turn
        // into a huge unsigned one.
        a.zone = unsigned(std::max<qint64>(0, stored->hasValue_ZoneNumber() ? stored->getZoneNumber() : 0));
    }
    return a;
}

bool HasId(const Pnt& p) { return !p.GetIdTxt().isEmpty(); }

// Opens the raw file once for many records, and closes what it opened.
// The records of a run meet the disk together at its end, as the point
// database's do, not one by one.
class RawSession
{
public:
    // Sessions may nest, as RollBack's does inside Transform's. The inner one finds the file open
    // and flushing already off, so at its end it puts back "off" and leaves the file open; the
    // outer one restores the first setting and closes.
    RawSession() : m_raw(cogoHost().RawFile())
    {
        m_opened = m_raw && !m_raw->IsOpen() && m_raw->Open(1);
        if (m_raw) {
            m_flushEach = m_raw->GetFlushEachWrite();
            m_raw->SetFlushEachWrite(0);
        }
    }
    // The flush setting is restored before the file is closed, and the close happens just when
    // this session did the opening.
    ~RawSession()
    {
        if (m_raw)
            m_raw->SetFlushEachWrite(m_flushEach);
        if (m_opened)
            m_raw->Close();
    }
    // Not checked for null: test the session with operator bool before using the arrow.
    CTDSRaw* operator->() const { return m_raw; }
    explicit operator bool() const { return m_raw != nullptr; }

private:
    CTDSRaw* m_raw;
    bool m_opened = false;
    int m_flushEach = 1;
};

// Holds back the point database's writes for as long as it lives. Its end switches auto flush on
// outright and does not restore an earlier state, so one inside another would end the outer one's
// hold too soon.
class FlushOff
{
public:
    FlushOff() : m_group(Group())
    {
        if (m_group)
            m_group->SetAutoFlush(0);
    }
    // Switching auto flush on writes what still waits. After a RollBack this is the step that
    // brings the restored points to disk, as no explicit Flush follows it.
    ~FlushOff()
    {
        if (m_group)
            m_group->SetAutoFlush(1);
    }
    // Writes what waits; false when the disk refused it.
    bool Flush()
    {
        if (!m_group)
            return true;
        // Switching on does the writing and reports the result, where 1 is success; switching off
        // again keeps the hold for the points that follow.
        const int ok = m_group->SetAutoFlush(1);
        m_group->SetAutoFlush(0);
        return ok == 1;
    }

private:
    CgPointsQV* m_group;
};

} // namespace

CPageRotTrans::CPageRotTrans(int highResolution, CWnd* parent)
    : CXGDialog(highResolution ? TemplateHD : TemplateLow, parent)
{
    MapCommand(IdPageRotate, [this] { SetPage(0); });
    MapCommand(IdPageTranslate, [this] { SetPage(1); });
    MapCommand(IdPageScale, [this] { SetPage(2); });
    MapCommand(IdByAngle, [this] { SetRotationMethod(0); });
    MapCommand(IdByDirections, [this] { SetRotationMethod(1); });
    MapCommand(IdUndo, [this] { Undo(); });
}

CPageRotTrans::~CPageRotTrans() = default;

// A grid means the points are its selected rows; null means a range of names is asked for in OnOK.
// The grid is taken over even when the user chooses to keep the old values. The first call has
// nothing to clear and so asks nothing.
void CPageRotTrans::Restart(CGridCtrl* grid)
{
    m_grid = grid;
    if (!m_hasData) {
        m_hasData = 1;
        return;
    }
    CPrompt prompt(GetTitle().isEmpty() ? CLoadStr(TextTitle) : GetTitle(), this);
    // Yes ends the question with OK (1), never IDYES.
    if (prompt.AskYesNo(CLoadStr(TextAskClear)) != 1)
        return;
    m_from.InitPnt();
    m_to.InitPnt();
    m_scaleCentre.InitPnt();
    m_rotCentre.InitPnt();
    m_distance = m_direction = 0;
    m_offE = m_offN = m_offZ = 0;
    m_angle = m_fromDir = m_toDir = 0;
    // The neutral factor is 1, not 0: Transform leaves scaling out when the factor does not differ
    // from 1.
    m_scale = 1.0;
    UpdateTexts();
}

void CPageRotTrans::SetPage(int page)
{
    m_page = page;
    UpdatePageButtons();
}

// Method 0 turns by a typed angle, 1 by the difference of two directions. The controls are not
// moved here: m_layout asks the next OnPaint to do it, so this may be called before the window
// exists.
void CPageRotTrans::SetRotationMethod(int method)
{
    m_method = method;
    if (m_byAngle.IsCreated()) {
        m_byAngle.SetCheck(method == 0);
        m_byDirections.SetCheck(method == 1);
    }
    m_layout = true;
    if (IsCreated())
        Invalidate();
}

void CPageRotTrans::UpdatePageButtons()
{
    for (int i = 0; i < 3; ++i)
        if (m_pageButton[i].IsCreated())
            m_pageButton[i].SetCheck(i == m_page ? 1 : 0);
    m_layout = true;
    if (IsCreated())
        Invalidate();
}

// Creates the controls with empty rectangles; OnPaint gives them their places once m_layout is
// set. The base class call comes before the first control is made, and the page and method are
// applied after their buttons exist so that the check marks take effect.
BOOL CPageRotTrans::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextConfirm), -1, -1);
    SetMiddleButton(CLoadStr(TextUndo), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QStringLiteral("rotate_translate_scale_points.htm"));
    CXGDialog::OnInitDialog();
    const UINT pageIds[3] = {IdPageRotate, IdPageTranslate, IdPageScale};
    const int pageTexts[3] = {TextRotate, TextTranslate, TextScale};
    for (int i = 0; i < 3; ++i)
        m_pageButton[i].Initialize(this, pageIds[i], 0, CLoadStr(pageTexts[i]), 0, 32, 1);
    UpdatePageButtons();
    m_byAngle.Create(this, CRect(), IdByAngle);
    m_byAngle.SetWindowText(CLoadStr(TextByAngle));
    m_byDirections.Create(this, CRect(), IdByDirections);
    m_byDirections.SetWindowText(CLoadStr(TextByDirections));
    SetRotationMethod(m_method);
    for (int f = 0; f < FieldCount; ++f) {
        UINT flags = 0x100;
        if (f == FFrom || f == FTo || f == FRotCentre || f == FScaleCentre)
            flags = 0x138;
        else if (f == FDirection || f == FFromDir || f == FToDir)
            flags = 0x102;
        else if (f == FDistance)
            flags = 0x104;
        m_edit[f].Create(this, CRect(), kFieldIds[f]);
        m_edit[f].Init(flags, this);
        AddControl(kFieldIds[f], &m_edit[f]);
    }
    CSurveyUtility* u = Units();
    m_labels.clear();
    for (const LabelDef& d : kLabels) {
        auto label = std::make_unique<CStatic>();
        label->Create(this, CRect(), d.id);
        // Without unit settings a coordinate label stays blank.
        label->SetWindowText(d.text ? CLoadStr(d.text) : u ? u->GetCoordLabel(d.position) : QString());
        // m_labels owns the label and the dialog gets the bare pointer, which stays valid after
        // the move below because the object itself does not change its address.
        AddControl(d.id, label.get());
        m_labels.push_back(std::move(label));
    }
    UpdateTexts();
    m_layout = true;
    return TRUE;
}

// The members are the truth and the texts are derived from them, so every field is rewritten,
// including those the user did not touch. Angles are held in decimal degrees and shown in the
// job's unit. Without unit settings plain numbers are shown, offsets in the order east, north,
// height, the same order OnFieldLeft reads them in.
void CPageRotTrans::UpdateTexts()
{
    CSurveyUtility* u = Units();
    m_text[FFrom] = m_from.GetIdTxt();
    m_text[FTo] = m_to.GetIdTxt();
    m_text[FRotCentre] = m_rotCentre.GetIdTxt();
    m_text[FScaleCentre] = m_scaleCentre.GetIdTxt();
    if (u) {
        // The unit object holds the three offsets at once, and positions 0 to 2 are then read back
        // as it orders them. Note that north is passed before east.
        u->SetCoordValue(m_offN, m_offE, m_offZ);
        m_text[FOffset0] = u->GetCoordValue(0);
        m_text[FOffset1] = u->GetCoordValue(1);
        m_text[FOffset2] = u->GetCoordValue(2);
        m_text[FDirection] = u->FormatAngle(m_direction, 1, UA_DecDeg, UA_Job, -1);
        m_text[FFromDir] = u->FormatAngle(m_fromDir, 1, UA_DecDeg, UA_Job, -1);
        m_text[FToDir] = u->FormatAngle(m_toDir, 1, UA_DecDeg, UA_Job, -1);
        m_text[FDistance] = u->FormatLength(m_distance, 0, UL_Job, UL_Job, -1);
        m_text[FAngle] = u->FormatAngle(m_angle, 0, UA_DecDeg, UA_Job, -1);
    } else {
        m_text[FOffset0] = QString::number(m_offE, 'f', 3);
        m_text[FOffset1] = QString::number(m_offN, 'f', 3);
        m_text[FOffset2] = QString::number(m_offZ, 'f', 3);
        m_text[FDirection] = QString::number(m_direction, 'f', 6);
        m_text[FFromDir] = QString::number(m_fromDir, 'f', 6);
        m_text[FToDir] = QString::number(m_toDir, 'f', 6);
        m_text[FDistance] = QString::number(m_distance, 'f', 3);
        m_text[FAngle] = QString::number(m_angle, 'f', 6);
    }
    m_text[FScale] = QString::asprintf("%.6f", m_scale);
    for (int f = 0; f < FieldCount; ++f)
        if (m_edit[f].IsCreated())
            m_edit[f].SetWindowText(m_text[f]);
}

// Sets a field as if it had been typed and left. Before the controls exist the text goes straight
// to m_text, which OnFieldLeft then uses, since it copies from created controls alone.
void CPageRotTrans::EnterField(Field f, const QString& text)
{
    if (m_edit[f].IsCreated())
        m_edit[f].SetWindowText(text);
    else
        m_text[f] = text;
    OnFieldLeft(f);
}

// Turns the text of one field into its member, then reformats all fields. What cannot be read ends
// differently by kind: a point is cleared, a direction or angle becomes 0, and a scale factor is
// refused with the old one kept.
void CPageRotTrans::OnFieldLeft(Field f)
{
    for (int i = 0; i < FieldCount; ++i)
        if (m_edit[i].IsCreated())
            m_text[i] = m_edit[i].GetWindowText();
    CSurveyUtility* u = Units();
    const QString text = m_text[f];
    // Lengths are read with the job unit both in and out, so the number is not converted. The
    // scale factor uses this reader too.
    auto length = [u](const QString& t, bool* ok) {
        return u ? u->RecallDistance(t, UL_Job, UL_Job, 0, nullptr, 0, 0, ok) : t.toDouble(ok);
    };
    // Reads in the job's angle unit and returns decimal degrees. plainAngle is 1 for the rotation
    // angle and 0 for the directions.
    auto direction = [u](const QString& t, int plainAngle) {
        bool ok = false;
        const double v = u ? u->RecallDirection(t, UA_Job, UA_DecDeg, 0, nullptr, 0, 0, plainAngle, &ok)
                           : t.toDouble(&ok);
        return ok ? v : 0.0;
    };
    // A value the inverse bar handed back counts in full until typed over.
    auto handedBack = [this](Field field) {
        const int state = m_edit[field].IsCreated() ? m_edit[field].GetReturnState() : CEditEx::ReturnNone;
        return state == CEditEx::ReturnValue || state == CEditEx::ReturnPicked;
    };
    switch (f) {
    case FFrom:
    case FTo:
    case FRotCentre:
    case FScaleCentre: {
        Pnt* target = f == FFrom ? &m_from : f == FTo ? &m_to : f == FRotCentre ? &m_rotCentre : &m_scaleCentre;
        Pnt found;
        // The found point is copied into the member by value. Transform reads its coordinates
        // afresh by name, so a point edited in between is used as it is then stored.
        if (!text.trimmed().isEmpty() && u && u->ResolvePointToPnt(text.trimmed(), &found, 1))
            *target = found;
        else
            target->InitPnt();
        break;
    }
    case FOffset0:
    case FOffset1:
    case FOffset2: {
        bool ok = false;
        // An emptied offset counts as 0 and is not an error.
        const double v = text.trimmed().isEmpty() ? 0.0 : length(text, &ok);
        if (!u) {
            (f == FOffset0 ? m_offE : f == FOffset1 ? m_offN : m_offZ) = v;
        } else if (f == FOffset0) {
            // Each update gets all three offsets, because the unit settings decide which of them
            // the given position stands for.
            u->UpdateCoordValue0(v, &m_offN, &m_offE, &m_offZ);
        } else if (f == FOffset1) {
            u->UpdateCoordValue1(v, &m_offN, &m_offE, &m_offZ);
        } else {
            u->UpdateCoordValue2(v, &m_offN, &m_offE, &m_offZ);
        }
        break;
    }
    case FScale: {
        // An unreadable factor, or one that is not above 0, would collapse
        // the points onto the centre: it is refused and the factor stays.
        bool ok = false;
        const double v = length(text, &ok);
        if (ok && std::isfinite(v) && v > 0)
            m_scale = v;
        else
            CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextBadScale));
        break;
    }
    case FAngle:
        m_angle = direction(text, 1);
        break;
    case FDirection:
    case FFromDir:
    case FToDir: {
        double& target = f == FDirection ? m_direction : f == FFromDir ? m_fromDir : m_toDir;
        target = handedBack(f) ? m_edit[f].GetValue() : direction(text, 0);
        break;
    }
    case FDistance: {
        bool ok = false;
        m_distance = handedBack(f) ? m_edit[f].GetValue() : (ok = false, length(text, &ok));
        break;
    }
    default:
        break;
    }
    UpdateTexts();
}

// Handles the loss of focus for the page's own fields and ends there; other messages, and focus
// losses from other controls, go on to the base class.
LRESULT CPageRotTrans::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        for (int f = 0; f < FieldCount; ++f)
            if (LOWORD(wParam) == kFieldIds[f]) {
                OnFieldLeft(Field(f));
                return 0;
            }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// A label shows when its page is the current one and its method is -1 or the current one. The
// angle and the from direction share a row, so at most one of the two may be visible.
void CPageRotTrans::ShowControls()
{
    auto show = [](CWnd& w, bool on) { w.ShowWindow(on ? SW_SHOW : SW_HIDE); };
    const bool rot = m_page == 0, tr = m_page == 1, sc = m_page == 2;
    show(m_byAngle, rot);
    show(m_byDirections, rot);
    show(m_edit[FRotCentre], rot);
    show(m_edit[FAngle], rot && m_method == 0);
    show(m_edit[FFromDir], rot && m_method == 1);
    show(m_edit[FToDir], rot && m_method == 1);
    for (Field f : {FFrom, FTo, FOffset0, FOffset1, FOffset2, FDirection, FDistance})
        show(m_edit[f], tr);
    show(m_edit[FScaleCentre], sc);
    show(m_edit[FScale], sc);
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const LabelDef& d = kLabels[i];
        show(*m_labels[i], d.page == m_page && (d.method < 0 || d.method == m_method));
    }
}

// Lays the controls out when m_layout is set, not on each paint. The wait for the first edit field
// keeps a paint that comes before OnInitDialog has made them from using missing controls.
void CPageRotTrans::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    if (!m_layout || !m_edit[0].IsCreated())
        return;
    // Cleared before anything is moved, so a paint caused by the moves does not start the layout
    // again.
    m_layout = false;
    CRect rect = GetClientRect();
    LayoutControls(rect);
    const int gap = DlgScaleX(3);
    const int y0 = CFindDlg::PlacePageButtons(m_pageButton, rect) + gap;
    // Page 1 has the most rows (eight); the others share its spacing.
    const int rowH = std::min(DlgScaleY(20), std::max(1, (rect.bottom - y0) / 8 - gap));
    const int left = rect.left + gap, right = rect.right - gap;
    // Fields start at two fifths of the width, but not less than 80 scaled units in. A width of
    // 500 puts the split 200 pixels from the left if 80 units scale to less.
    const int split = rect.left + std::max(rect.Width() * 2 / 5, DlgScaleX(80));
    // Row i starts at i * (rowH + gap), counted from 0: with rows of 20 and a gap of 3, row 3 runs
    // from 69 to 89. The page buttons' height is added later by the shift of y0.
    auto place = [&](CWnd* w, int l, int r, int i) {
        if (w)
            w->MoveWindow(CRect(l, i * (rowH + gap), r, i * (rowH + gap) + rowH));
    };
    auto label = [this](UINT id) -> CWnd* {
        for (size_t i = 0; i < m_labels.size(); ++i)
            if (kLabels[i].id == id)
                return m_labels[i].get();
        return nullptr;
    };
    // Page 0 at its place; pages 1 and 2 from 0, moved onto the shared area.
    place(label(2730), left, right, 0);
    place(label(2739), left, split - gap, 1);
    place(&m_edit[FRotCentre], split, right, 1);
    place(&m_byAngle, left, split - gap, 2);
    place(&m_byDirections, split, right, 2);
    place(label(2733), left, split - gap, 3);
    place(&m_edit[FAngle], split, right, 3);
    place(label(2736), left, split - gap, 3);
    place(&m_edit[FFromDir], split, right, 3);
    place(label(2737), left, split - gap, 4);
    place(&m_edit[FToDir], split, right, 4);
    place(label(2732), left, right, 0);
    place(label(2740), left, split - gap, 1);
    place(&m_edit[FFrom], split, right, 1);
    place(label(2741), left, split - gap, 2);
    place(&m_edit[FTo], split, right, 2);
    const UINT axisLabels[3] = {2734, 2735, 2801};
    const Field offsets[3] = {FOffset0, FOffset1, FOffset2};
    for (int i = 0; i < 3; ++i) {
        place(label(axisLabels[i]), left, split - gap, 3 + i);
        place(&m_edit[offsets[i]], split, right, 3 + i);
    }
    place(label(2708), left, split - gap, 6);
    place(&m_edit[FDirection], split, right, 6);
    place(label(2709), left, split - gap, 7);
    place(&m_edit[FDistance], split, right, 7);
    place(label(2731), left, right, 0);
    place(label(2742), left, split - gap, 1);
    place(&m_edit[FScaleCentre], split, right, 1);
    place(label(1049), left, split - gap, 2);
    place(&m_edit[FScale], split, right, 2);
    // All the labels, the fields and both method buttons were placed from 0, so each of them gets
    // the shift once. A control added to the rows above but left out here would land on the page
    // buttons.
    for (size_t i = 0; i < m_labels.size(); ++i)
        CFindDlg::MoveControlBy(m_labels[i].get(), 0, y0);
    for (CEditEx& e : m_edit)
        CFindDlg::MoveControlBy(&e, 0, y0);
    CFindDlg::MoveControlBy(&m_byAngle, 0, y0);
    CFindDlg::MoveControlBy(&m_byDirections, 0, y0);
    ShowControls();
}

// Takes in the last typed text, forms the shift, finds out which points are meant, runs Transform
// and closes the page. Cancelling the range question, or leaving it blank, returns before any
// point is stored and keeps the page open.
void CPageRotTrans::OnOK()
{
    if (m_busy) {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextBusy));
        return;
    }
    // A field still being typed in counts as left.
    for (int f = 0; f < FieldCount; ++f)
        if (m_edit[f].IsCreated() && m_edit[f].GetWindowText() != m_text[f])
            OnFieldLeft(Field(f));
    // The polar part is added to the offsets, not used in their place: the leg starts at the
    // offset point. With offsets of 10 east and 5 north and a distance of 0, the shift stays 10
    // and 5. The height comes from the offset alone.
    if (defined(m_direction) && defined(m_distance)) {
        Pnt p(QString(), m_offE, m_offN, NOVALUE);
        if (!crds_xyDefined(p))
            p.SetXYZ(0, 0, NOVALUE);
        dcalc_trav(p, m_direction, m_distance, p, 1);
        m_valueTrans.SetXYZ(p.GetX(), p.GetY(), m_offZ);
    } else {
        // No polar part that can be read: the typed offsets alone.
        m_valueTrans.SetXYZ(m_offE, m_offN, m_offZ);
    }
    if (!m_grid) {
        CPrompt prompt(CLoadStr(TextTitle), this);
        if (prompt.AskText(CLoadStr(TextAskRange), m_range, 0) != IDOK)
            return;
        const QString range = prompt.GetInputText().trimmed();
        if (range.isEmpty())
            return;
        m_range = range;
    }
    // Reset for each run. PassPoint sets it when a moved point belongs to the station setup, which
    // is then cleared because its coordinates no longer hold.
    m_stationMoved = 0;
    Transform();
    cogoHost().EndLineCoding();
    if (m_stationMoved) {
        cogoHost().ClearStationSetup();
        CPrompt(CLoadStr(TextTitle), this).ShowNotice(CLoadStr(TextStationMoved));
    }
    cogoHost().ClearMenuPages();
    // Closes the page. This works because Transform has reset m_busy by now; OnCancel does nothing
    // while it is set.
    OnCancel();
}

void CPageRotTrans::OnCancel()
{
    if (m_busy)
        return;
    // The page is hidden, and the user goes back to where the points came from: the point list if
    // a grid was given, else the main menu.
    HideModeless();
    if (m_grid)
        cogoHost().ReturnToPointList();
    else
        cogoHost().PostShowMainMenu();
}

void CPageRotTrans::Refresh(Pnt& centre) const
{
    CSvPnts* points = cogoHost().Points();
    if (!points || !HasId(centre))
        return;
    // A centre no longer stored keeps what the page holds.
    if (CgPoint* p = points->FindPoint(centre.GetIdTxt()))
        centre = p->getPnt();
}

// Adds up the shift from the two points and the typed values. From (100, 200) to (110, 195) with
// typed values of 1 and 2 gives 11 east and -3 north. An axis undefined in either point adds 0.
// The heights of the two points play no part; Z comes from the typed value.
void CPageRotTrans::BuildTranslation(bool byPoints, bool byValues)
{
    m_vector.SetXYZ(0, 0, 0);
    if (byPoints) {
        const bool e = defined(m_to.GetX()) && defined(m_from.GetX());
        const bool n = defined(m_to.GetY()) && defined(m_from.GetY());
        m_vector.SetX(e ? m_to.GetX() - m_from.GetX() : 0);
        m_vector.SetY(n ? m_to.GetY() - m_from.GetY() : 0);
    }
    if (byValues) {
        m_vector.SetX(m_vector.GetX() + m_valueTrans.GetX());
        m_vector.SetY(m_vector.GetY() + m_valueTrans.GetY());
        m_vector.SetZ(m_valueTrans.GetZ());
    }
}

// Records the page's settings in the raw file as the user saw them. Transform calls it before the
// pass, so the notes stand ahead of the point records they explain.
void CPageRotTrans::NoteTexts(bool, bool)
{
    RawSession raw;
    if (!raw)
        return;
    raw->WriteNote(CLoadStr(TextNoteRun));
    if (HasId(m_rotCentre)) {
        raw->WriteNote(CLoadStr(TextNoteRotCentre) + m_rotCentre.GetIdTxt());
        if (m_method == 1) {
            raw->WriteNote(CLoadStr(TextNoteFromDir) + m_text[FFromDir]);
            raw->WriteNote(CLoadStr(TextNoteToDir) + m_text[FToDir]);
        } else {
            raw->WriteNote(CLoadStr(TextNoteAngle) + m_text[FAngle]);
        }
    }
    if (HasId(m_from) && HasId(m_to)) {
        raw->WriteNote(CLoadStr(TextNoteFrom) + m_from.GetIdTxt());
        raw->WriteNote(CLoadStr(TextNoteTo) + m_to.GetIdTxt());
    }
    if (m_offE != 0 || m_offN != 0 || m_offZ != 0) {
        if (CSurveyUtility* u = Units()) {
            for (int pos = 0; pos < 3; ++pos) {
                u->SetCoordValue(m_offN, m_offE, m_offZ);
                raw->WriteNote(CLoadStr(TextNoteOffset0 + pos) + u->GetCoordLabel(pos, 1, 1, 19) + " "
                               + u->GetCoordValue(pos));
            }
        }
    }
    if (m_distance != 0) {
        raw->WriteNote(CLoadStr(TextNoteDirection) + m_text[FDirection]);
        raw->WriteNote(CLoadStr(TextNoteDistance) + m_text[FDistance]);
    }
    if (HasId(m_scaleCentre)) {
        raw->WriteNote(CLoadStr(TextNoteScaleCentre) + m_scaleCentre.GetIdTxt());
        raw->WriteNote(CLoadStr(TextNoteScale) + m_text[FScale]);
    }
}

// Runs the whole change: decides which steps apply, brings the centres up to date, makes one
// storing pass and rolls it back if a write is refused. The old undo list is dropped first, so
// Undo reaches back one run and no further.
void CPageRotTrans::Transform()
{
    if (m_busy) {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextBusy));
        return;
    }
    m_vector.InitPnt();
    ClearUndo();
    if (m_method == 1)
        // The angle that turns the from direction onto the to direction.
        m_angle = difazm(m_toDir, m_fromDir);
    // A step counts when its value is beyond rounding noise and its centre has a name. A factor of
    // 1.000001 differs from 1 by 0.000001, which is over the limit of 0.00000001, so it scales.
    // Shifting by points needs two different names.
    const bool rotate = std::fabs(m_angle) > 0.00001 && HasId(m_rotCentre);
    const bool scale = std::fabs(1.0 - m_scale) > 0.00000001 && HasId(m_scaleCentre);
    const bool byPoints = HasId(m_from) && HasId(m_to) && m_from.GetIdTxt() != m_to.GetIdTxt();
    const bool byValues = std::fabs(m_valueTrans.GetX()) > 0.000001 || std::fabs(m_valueTrans.GetY()) > 0.000001
                          || (defined(m_valueTrans.GetZ()) && std::fabs(m_valueTrans.GetZ()) > 0.000001);
    if (!rotate && !scale && !byPoints && !byValues)
        return;
    m_busy = true;
    m_failed.clear();
    m_changed.clear();
    NoteTexts(rotate, scale);
    int count = 0;
    {
        FlushOff flush;
        // Declared after flush, so it ends first: the raw file is settled before the point
        // database goes back to writing at once.
        RawSession raw;
        // Stores wait in the database until a flush; each pass is flushed
        // so a refused write is found before the next pass builds on it.
        auto pass = [this, &flush](int t, int r, int s, int keep, int log) {
            m_passNames.clear();
            const int n = m_grid ? TransformGridRows(t, r, s, keep, log) : TransformRange(t, r, s, keep, log);
            if (m_failed.isEmpty() && !flush.Flush())
                m_failed = FirstUnwritten();
            return n;
        };
        // One pass does what rotating, translating and scaling in turn
        // would: each later centre is where the earlier steps put it when
        // it is among the moved points, so every point is stored once.
        const QSet<QString> moved = TargetNames();
        auto afterEarlierSteps = [&](Pnt& p, bool translated) {
            if (!moved.contains(p.GetIdTxt()))
                return;
            if (rotate)
                RotatePoint(p);
            if (translated)
                TranslatePoint(p);
        };
        // The order from here matters: the rotation centre is refreshed before RotatePoint uses
        // it, and the vector is built before TranslatePoint moves the scale centre with it.
        Refresh(m_rotCentre);
        Refresh(m_to);
        Refresh(m_from);
        // Both ends of the shift are turned first, if they are among the moved points. Turn From
        // at (10, 0) by 180 degrees about (0, 0) and it lies at (-10, 0); with To unmoved at (5,
        // 0) the shift is 15, which brings From onto To. The unturned -5 would miss.
        afterEarlierSteps(m_to, false);
        afterEarlierSteps(m_from, false);
        BuildTranslation(byPoints, byValues);
        Refresh(m_scaleCentre);
        afterEarlierSteps(m_scaleCentre, byPoints || byValues);
        count = pass(byPoints || byValues, rotate, scale, 1, 1);
        // Still inside the block, so the restored points share the held writes and the open raw
        // file.
        if (!m_failed.isEmpty())
            RollBack();
    }
    m_busy = false;
    if (!m_failed.isEmpty()) {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextStoreFailed).arg(m_failed));
        return;
    }
    CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextStored).replace("%d", QString::number(count)));
}

// When several steps run in the one pass, a single name is shown: translating goes before
// rotating, and rotating before scaling.
QString CPageRotTrans::MakeProgressText(int translate, int rotate, int scale, int count) const
{
    const int text = translate ? TextTranslating : rotate ? TextRotating : scale ? TextScaling : TextStoring;
    return CLoadStr(text).replace("%d", QString::number(count));
}

// Moves one point and returns false when the store refuses it, which ends the caller's loop. The
// steps run in the order rotate, translate, scale, which the centres prepared in Transform rely
// on. Logging uses the raw file that Transform's session holds open.
bool CPageRotTrans::PassPoint(const CgPoint& stored, int translate, int rotate, int scale, int keepOld,
                              int logPoint, bool store, int& count)
{
    // Works on a copy, so the stored object stays as it was until StorePoint. The undo entry is
    // taken from the still unmoved copy.
    Pnt copy = stored.getPnt();
    copy.SetRef(0);
    if (keepOld)
        AddUndoPoint(&copy);
    if (rotate)
        RotatePoint(copy);
    if (translate)
        TranslatePoint(copy);
    if (scale)
        ScalePoint(copy);
    if (store) {
        if (StorePoint(copy, AttributesOf(copy)) != 1) {
            // The name both marks the run as failed and tells RollBack to restore this point as
            // well as those in m_changed.
            m_failed = copy.GetIdTxt();
            return false;
        }
        m_changed.insert(copy.GetIdTxt());
        m_passNames.append(copy.GetIdTxt());
    }
    if (logPoint)
        if (CTDSRaw* raw = cogoHost().RawFile())
            raw->WriteAPRecord(copy);
    if (cogoHost().IsSetupPoint(copy.GetIdTxt()))
        m_stationMoved = 1;
    ++count;
    return true;
}

// Must pick the same points as TransformGridRows and TransformRange do. If the rules differed, a
// centre could be shifted ahead although its point stays, or the other way round.
QSet<QString> CPageRotTrans::TargetNames() const
{
    QSet<QString> names;
    CgPointsQV* group = Group();
    if (!group)
        return names;
    if (m_grid) {
        for (int row = 1; row < m_grid->GetRowCount(); ++row)
            if (m_grid->IsCellSelected(row, 1))
                if (const CgPoint* p = group->GetRowPoint(row))
                    names.insert(p->getPnt().GetIdTxt());
        return names;
    }
    const CPntRange range(m_range);
    for (auto it = group->GetNameMap().map().cbegin(); it != group->GetNameMap().map().cend(); ++it)
        if (auto* p = dynamic_cast<CgPoint*>(it.value()); p && range.Contains(p->getName()))
            names.insert(p->getPnt().GetIdTxt());
    return names;
}

int CPageRotTrans::TransformGridRows(int translate, int rotate, int scale, int keepOld, int logPoint)
{
    CgPointsQV* group = Group();
    if (!m_grid || !group)
        return 0;
    const int rows = m_grid->GetRowCount();
    CProgressWnd progress(nullptr, CLoadStr(TextProgressTitle), FALSE, FALSE);
    progress.SetRange(0, rows);
    progress.SetStep(1);
    progress.SetText(MakeProgressText(translate, rotate, scale, rows));
    int count = 0;
    // Row 0 is never taken. Rows that are not selected still step the progress bar, as its range
    // is the row count.
    for (int row = 1; row < rows; ++row) {
        progress.StepIt();
        if (!m_grid->IsCellSelected(row, 1))
            continue;
        CgPoint* stored = group->GetRowPoint(row);
        if (stored && !PassPoint(*stored, translate, rotate, scale, keepOld, logPoint, true, count))
            break;
    }
    return count;
}

int CPageRotTrans::TransformRange(int translate, int rotate, int scale, int keepOld, int logPoint)
{
    CgPointsQV* group = Group();
    if (!group)
        return 0;
    // The names first: storing a point may put a new object in the map.
    const CPntRange range(m_range);
    QStringList names;
    for (auto it = group->GetNameMap().map().cbegin(); it != group->GetNameMap().map().cend(); ++it) {
        auto* p = dynamic_cast<CgPoint*>(it.value());
        if (p && range.Contains(p->getName()))
            names.append(p->getName());
    }
    CProgressWnd progress(nullptr, CLoadStr(TextProgressTitle), FALSE, FALSE);
    progress.SetRange(0, int(names.size()));
    progress.SetStep(1);
    progress.SetText(MakeProgressText(translate, rotate, scale, int(names.size())));
    const bool changes = translate || rotate || scale;
    int count = 0;
    for (const QString& name : std::as_const(names)) {
        progress.StepIt();
        // Only a pass that changes something stores the points of a range.
        CgPoint* stored = group->Lookup(name, NameMapExact);
        if (stored && !PassPoint(*stored, translate, rotate, scale, keepOld, logPoint, changes, count))
            break;
    }
    return count;
}

// Works by bearing and distance from the centre: a point at bearing 30 with an angle of 15 is laid
// off again at 45, at the same distance. The centre itself is skipped, having no bearing to
// itself, and so is a point without a name or with undefined coordinates.
void CPageRotTrans::RotatePoint(Pnt& p) const
{
    const Pnt& c = m_rotCentre;
    if (!HasId(p) || p.GetIdTxt() == c.GetIdTxt())
        return;
    const double a = azm(c, p);
    const double d = dist(c, p, 1);
    if (!defined(a) || !defined(d))
        return;
    dcalc_trav(c, normang(a + m_angle), d, p, 1);
}

// An undefined coordinate stays undefined and does not become the bare shift. Unlike rotating and
// scaling, no point is exempt here.
void CPageRotTrans::TranslatePoint(Pnt& p) const
{
    if (defined(p.GetX()))
        p.SetX(p.GetX() + m_vector.GetX());
    if (defined(p.GetY()))
        p.SetY(p.GetY() + m_vector.GetY());
    if (defined(p.GetZ()) && defined(m_vector.GetZ()))
        p.SetZ(p.GetZ() + m_vector.GetZ());
}

void CPageRotTrans::ScalePoint(Pnt& p) const
{
    const Pnt& c = m_scaleCentre;
    if (!HasId(p) || p.GetIdTxt() == c.GetIdTxt() || !crds_xyDefined(c) || !crds_xyDefined(p))
        return;
    // Stretches the difference to the centre: with the centre at 100, the point at 110 and a
    // factor of 2, 100 - (100 - 110) * 2 gives 120. The height is left alone.
    p.SetY(c.GetY() - (c.GetY() - p.GetY()) * m_scale);
    p.SetX(c.GetX() - (c.GetX() - p.GetX()) * m_scale);
}

// The single way to the store for runs, rollback and undo. Callers take 1 as success; 0 is
// returned when the job has no points.
int CPageRotTrans::StorePoint(const Pnt& p, const RotTransUndoPoint& a)
{
    CSvPnts* points = cogoHost().Points();
    if (!points)
        return 0;
    return points->AddPoint(&p, 1, 1, a.role, a.dtm, a.surveyType, a.geometry, a.zone, 0, 1, NameMapPointRule);
}

// Changes a point that is already stored and returns 0 for an unknown name, so it does not add new
// points.
int CPageRotTrans::StoreMovedPoint(const Pnt& moved)
{
    CgPointsQV* group = Group();
    if (!group || !dynamic_cast<JobPoint*>(group->Lookup(moved.GetIdTxt(), NameMapPointRule)))
        return 0;
    return StorePoint(moved, AttributesOf(moved));
}

// Restores the points of a failed run with the attributes saved before it, and logs each one so
// the raw file ends with the old coordinates. m_undo may hold more than was changed, hence the
// test by name. The list is then emptied, as nothing of the run is left to undo.
void CPageRotTrans::RollBack()
{
    RawSession raw;
    for (const auto& entry : m_undo) {
        // The refused point is put back too: the store changes the job's
        // point before its record is written.
        const QString& id = entry->point.GetIdTxt();
        if (!m_changed.contains(id) && id != m_failed)
            continue; // never touched by this run
        Pnt p = entry->point;
        if (StorePoint(p, *entry) == 1 && raw)
            raw->WriteAPRecord(p);
    }
    ClearUndo();
}

// Finds which point of the pass did not reach the disk, by comparing the record there with the
// point in memory. A name without a record, or one that differs by more than 0.000001 in easting
// or northing, is returned.
QString CPageRotTrans::FirstUnwritten() const
{
    CgPointsQV* group = Group();
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;
    for (const QString& name : m_passNames) {
        CgPoint* stored = group->Lookup(name, NameMapExact);
        long record = -1;
        JobPoint onDisk;
        if (!stored || !db || !db->RecFind(name, &record) || !db->RelateGoto(record) || !db->RecGet(&onDisk))
            return name;
        if (std::fabs(onDisk.getEasting() - stored->getEasting()) > 1e-6
            || std::fabs(onDisk.getNorthing() - stored->getNorthing()) > 1e-6)
            return name;
    }
    // With no difference found it still returns a text that is not empty, since an empty m_failed
    // would count as success and skip the rollback.
    return m_passNames.isEmpty() ? QStringLiteral("?") : m_passNames.last();
}

void CPageRotTrans::ClearUndo() { m_undo.clear(); }

// Has to be called before the point is stored, because the attributes are read from the stored
// object at this moment.
void CPageRotTrans::AddUndoPoint(const Pnt* point)
{
    if (!point)
        return;
    cogoHost().CheckLowMemory();
    m_undo.push_back(std::make_unique<RotTransUndoPoint>(AttributesOf(*point)));
}

// Puts back the points of the last run. It returns 0 when busy, when there is nothing to undo or
// when the user declines, and 1 after it has run.
int CPageRotTrans::Undo()
{
    const QString title = CLoadStr(TextTitle);
    if (m_busy) {
        CPrompt(title, this).ShowMessage(CLoadStr(TextBusy));
        return 0;
    }
    if (m_undo.empty()) {
        CPrompt(title, this).ShowNotice(CLoadStr(TextNothingToUndo));
        return 0;
    }
    if (CPrompt(title, this).AskYesNo(CLoadStr(TextAskUndo)) != 1)
        return 0;
    // Messages are let through between points: nothing that comes in then
    // may start another run or end the project under the undo.
    m_busy = true;
    AfxBusySection hold;
    std::vector<std::unique_ptr<RotTransUndoPoint>> list;
    // The list is taken out of m_undo first, so a second Undo finds nothing and the loop works on
    // entries that no one else can change.
    list.swap(m_undo);
    int count = 0;
    {
        FlushOff flush;
        RawSession raw;
        CProgressWnd progress(nullptr, CLoadStr(TextProgressTitle), FALSE, FALSE);
        progress.SetRange(0, int(list.size()));
        progress.SetStep(1);
        progress.SetText(CLoadStr(TextUndoing));
        if (raw)
            raw->WriteNote(CLoadStr(TextNoteUndo));
        for (auto& entry : list) {
            progress.StepIt();
            // This lets messages in, so the user may press a button here; m_busy makes OnOK,
            // OnCancel, Transform and Undo turn back.
            progress.PeekAndPump(FALSE);
            Pnt p = entry->point;
            if (StorePoint(p, *entry) == 1) {
                if (raw)
                    raw->WriteAPRecord(p);
                ++count;
            }
            // Frees each entry as soon as it is used, so memory falls while the undo goes on.
            entry.reset();
        }
    }
    list.clear();
    // Reset after the inner block has ended, so the waiting points are written and the raw file is
    // settled before the figures are redrawn and the result is shown.
    m_busy = false;
    cogoHost().RedrawFigures();
    CPrompt(title, this).ShowNotice(CLoadStr(TextUndone).replace("%d", QString::number(count)));
    return 1;
}
