/*
 * Runs a modeless dialog that takes three known elements of a triangle, solves for the rest and
 * shows the result as text. WindowProc routes a new case to SetCase and an edit losing focus to
 * ReadInput; both end in ShowInputs, which rewrites the edits from m_values. OnOK reads the
 * focused edit, solves m_values in place and opens the viewer or a notice. The Cases table ties it
 * together: through m_mode it decides which element an edit stands for, its caption and what the
 * schematic draws in red. Sizing only sets m_relayout; the layout itself happens at the next
 * paint.
 */
#include "cogo/TriangleDlg.h"

#include <cmath>

#include "cogo/CogoHost.h"
#include "platform/mfc/DC.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Per case: the element of each edit (0-2 sides a, b, c; 3-5 angles A, B, C)
// and its caption text.
struct CaseRow
{
    int element[3];
    int caption[3];
};
// The row index is the case number, so the rows must stay in the order of TriangleCase, which the
// solver switches on. Row 3, {0, 5, 1}, asks for a, C and b: the two sides and the angle between
// them that TriSAS requires.
constexpr CaseRow Cases[5] = {
    {{0, 1, 2}, {26197, 26198, 26199}},
    {{3, 2, 4}, {26200, 26199, 26202}},
    {{0, 3, 4}, {26197, 26200, 26202}},
    {{0, 5, 1}, {26197, 26207, 26198}},
    {{0, 1, 3}, {26197, 26198, 26200}},
};

constexpr UINT StyleLength = 2304;
constexpr UINT StyleAngle = 256;
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Black = RGB(0, 0, 0);

enum : int {
    TextVertexA = 26191, TextVertexB = 26192, TextVertexC = 26193,
    TextSideA = 26194, TextSideB = 26195, TextSideC = 26196,
    TextTwoSolutions = 26212, TextA = 26213, TextB = 26215, TextC = 26217,
    TextAngleA = 26219, TextAngleB = 26221, TextAngleC = 26223, TextArea = 26225, TextSecond = 26226,
};

// Layout, SchematicVertices and DrawSchematic must agree on this answer, or controls and drawing
// would overlap. Without an application object it is landscape; a square screen counts as
// portrait.
bool ScreenIsLandscape()
{
    CQVBaseApp* app = DlgBaseApp();
    return !app || app->GetScreenWidth() > app->GetScreenHeight();
}

// Looks an element up in the row of the case; DrawSchematic uses it to tell given elements from
// computed ones.
bool IsInput(int mode, int element)
{
    for (const int e : Cases[mode].element)
        if (e == element)
            return true;
    return false;
}

} // namespace

CTriangleDlg::CTriangleDlg(CWnd* parent) : CXGDialog(Template, parent) {}

CTriangleDlg::~CTriangleDlg() = default;

BOOL CTriangleDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextSolve), 0, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QStringLiteral("Triangle.htm"));
    // The height given covers the box and its dropped list.
    m_case.Create(this, CRect(0, 0, DlgScaleX(160), DlgScaleY(120)), IdCase);
    const UINT edits[3] = {IdEdit1, IdEdit2, IdEdit3};
    const UINT captions[3] = {IdCaption1, IdCaption2, IdCaption3};
    for (int i = 0; i < 3; ++i) {
        m_caption[i].Create(this, CRect(), captions[i]);
        m_edit[i].Create(this, CRect(), edits[i]);
        AddControl(captions[i], &m_caption[i]);
        AddControl(edits[i], &m_edit[i]);
    }
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_edit)
        e.Init(StyleAngle, this);
    // A selection message sent while the list is filled must not reach SetCase, so WindowProc
    // skips its own handling as long as m_updating is set.
    m_updating = true;
    m_case.ResetContent();
    for (int i = 0; i < 5; ++i)
        m_case.AddItem(CLoadStr(TextFirstCase + i), i);
    m_case.SetCurSel(0);
    m_updating = false;
    m_mode = 0;
    ShowInputs();
    // The controls were created with empty or provisional rectangles; the first paint gives them
    // their places.
    m_relayout = true;
    return TRUE;
}

// Goes from edit to element to field. In case 3, edit 1 has element 5, so the result is
// &m_values.C. The array order a, b, c, A, B, C is the element numbering of Cases, and edit must
// be 0 to 2.
double* CTriangleDlg::Member(int edit)
{
    double* members[6] = {&m_values.a, &m_values.b, &m_values.c, &m_values.A, &m_values.B, &m_values.C};
    return members[Cases[m_mode].element[edit]];
}

// Elements 0 to 2 are sides and 3 to 5 angles, so a single comparison decides the units, style and
// check for the edit.
bool CTriangleDlg::IsAngleInput(int edit) const
{
    return Cases[m_mode].element[edit] >= 3;
}

// A case outside 0 to 4 is ignored. The values are kept, and since Solve works in place they
// include computed ones: after case 1 has solved for a and b, switching to case 0 shows them as
// inputs.
void CTriangleDlg::SetCase(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    m_mode = mode;
    m_updating = true;
    m_case.SelectByData(mode, 1);
    m_updating = false;
    ShowInputs();
    Invalidate();
}

// Formats the three members of the current case; a member without a value leaves its edit blank.
// Without a units object an angle gets six decimals and a length three. It always ends with
// m_updating false, so a caller must finish its own guarded section before calling it.
void CTriangleDlg::ShowInputs()
{
    CSurveyUtility* u = cogoHost().Units();
    m_updating = true;
    for (int i = 0; i < 3; ++i) {
        const double v = *Member(i);
        const bool angle = IsAngleInput(i);
        QString text;
        if (v != NOVALUE)
            text = !u ? QString::number(v, 'f', angle ? 6 : 3)
                   : angle ? u->FormatAngle(v, 0, UA_Radian, 0, -1)
                           : u->FormatLength(v, 0, UL_Job, UL_Job, -1);
        // Values can be set before the dialog is initialised, so controls that do not exist yet
        // are passed over.
        if (m_caption[i].IsCreated())
            m_caption[i].SetWindowText(CLoadStr(Cases[m_mode].caption[i]));
        if (m_edit[i].IsCreated()) {
            // The same edit holds a length in one case and an angle in another, so its style is
            // set again before the text.
            m_edit[i].Init(angle ? StyleAngle : StyleLength, this);
            m_edit[i].SetWindowText(text);
        }
    }
    m_updating = false;
}

// Takes the number the field itself returned, if there is one, and otherwise parses the typed
// text. Blank or unreadable text becomes no value, and so does an out-of-range number. ShowInputs
// then blanks the edit: a length of -5 disappears as soon as the edit is left.
void CTriangleDlg::ReadInput(int edit)
{
    if (edit < 0 || edit > 2)
        return;
    CEditEx& field = m_edit[edit];
    const bool angle = IsAngleInput(edit);
    double v = NOVALUE;
    if (field.GetReturnState() == CEditEx::ReturnValue || field.GetReturnState() == CEditEx::ReturnPicked) {
        v = field.GetValue();
    } else if (const QString text = field.GetWindowText().trimmed(); !text.isEmpty()) {
        CSurveyUtility* u = cogoHost().Units();
        bool ok = false;
        if (u)
            v = angle ? u->RecallDirection(text, 0, UA_Radian, 1, nullptr, 0, 0, 0, &ok)
                      : u->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok);
        else
            v = text.toDouble(&ok);
        if (!ok)
            v = NOVALUE;
    }
    *Member(edit) = angle ? triangle::CheckAngle(v) : triangle::CheckLength(v);
    ShowInputs();
    Invalidate();
}

// Builds the text from m_values as they stand and does not test for missing values, so it belongs
// after a Solve that returned 1.
QString CTriangleDlg::ResultText() const
{
    CSurveyUtility* u = cogoHost().Units();
    auto len = [u](double v) { return u ? u->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v, 'f', 3); };
    auto ang = [u](double v) { return u ? u->FormatAngle(v, 0, UA_Radian, 0, -1) : QString::number(v, 'f', 6); };
    // The sides are in the job's length unit, so the area is in its square.
    auto area = [u](double v) { return u ? u->FormatArea(v, u->GetUnitAreaCalc(), UAR_Job) : QString::number(v, 'f', 3); };
    auto solution = [&](double a, double b, double c, double A, double B, double C, double s) {
        return CLoadStr(TextA) + len(a) + "\r\n" + CLoadStr(TextB) + len(b) + "\r\n" + CLoadStr(TextC) + len(c)
               + "\r\n\r\n" + CLoadStr(TextAngleA) + ang(A) + "\r\n" + CLoadStr(TextAngleB) + ang(B) + "\r\n"
               + CLoadStr(TextAngleC) + ang(C) + "\r\n\r\n" + CLoadStr(TextArea) + area(s);
    };
    const TriangleValues& v = m_values;
    QString text;
    // Only the valid solutions: a second one with an angle of 0 or less is left out.
    if (m_mode == TriSSA && v.solutions == 2)
        text += CLoadStr(TextTwoSolutions);
    text += solution(v.a, v.b, v.c, v.A, v.B, v.C, v.area);
    // Side a = 6, side b = 10 and A = 30 degrees give B = 56.4 and C = 93.6, and also B = 123.6
    // and C = 26.4. All the angles are above zero, so solutions is 2 and both triangles are
    // printed.
    if (m_mode == TriSSA && v.solutions == 2)
        text += CLoadStr(TextSecond) + solution(v.a2, v.b2, v.c2, v.A2, v.B2, v.C2, v.area2);
    return text;
}

void CTriangleDlg::OnOK()
{
    // A value typed and not yet left counts.
    if (CWnd* focus = CWnd::GetFocus()) {
        for (int i = 0; i < 3; ++i)
            if (focus == &m_edit[i])
                ReadInput(i);
    }
    // Solve returns 0 for a missing input as well as for an impossible triangle, so the notice
    // covers both. Sides 1, 2 and 5 give a cosine of 1.4, whose acos is not a number.
    if (Solve()) {
        CTextDlg viewer(this);
        viewer.ShowText(GetTitle(), ResultText(), 0, QString());
    } else {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowNotice(CLoadStr(TextNoSolution), QString(), QString(), 594, 628);
    }
}

// The window is hidden and the object lives on, so the case and the values are still there the
// next time it is shown.
void CTriangleDlg::OnCancel()
{
    HideModeless();
    cogoHost().PostShowMainMenu();
}

LRESULT CTriangleDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && !m_updating) {
        const UINT id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == IdCase && code == CBN_SELCHANGE) {
            SetCase(m_case.GetSelData());
            return 0;
        }
        // Leaving an edit commits it. Messages caused by the dialog's own rewriting are kept out
        // by the m_updating test above.
        if (code == EN_KILLFOCUS) {
            const int edit = id == IdEdit1 ? 0 : id == IdEdit2 ? 1 : id == IdEdit3 ? 2 : -1;
            if (edit >= 0) {
                ReadInput(edit);
                return 0;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTriangleDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    m_relayout = true;
}

// Stacks the case list and the three caption and edit pairs from the top. In landscape the column
// ends at 170 scaled units, clear of the schematic, whose vertex A is at 180.
void CTriangleDlg::Layout()
{
    if (!m_case.IsCreated())
        return;
    CRect rect = GetClientRect();
    LayoutControls(rect);
    const bool landscape = ScreenIsLandscape();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(22);
    // Landscape: the controls keep left of the schematic; portrait: above it.
    const int right = landscape ? std::min(rect.right, DlgScaleX(170)) : rect.right;
    const int width = right - rect.left - 2 * gap;
    int y = rect.top + gap;
    m_case.SetWindowPos(rect.left + gap, y, width, row);
    y += row + gap;
    const int labelW = std::min(DlgScaleX(70), width / 2);
    for (int i = 0; i < 3; ++i) {
        m_caption[i].MoveWindow(rect.left + gap, y, labelW, row);
        m_edit[i].MoveWindow(rect.left + gap + labelW, y, width - labelW, row);
        y += row + gap;
    }
}

// The landscape triangle is 120 wide and 90 high, the portrait one 100 by 75. DrawSchematic
// repeats the half base and the height as constants, so a change here has to be made there too.
void CTriangleDlg::SchematicVertices(CPoint* a, CPoint* b, CPoint* c) const
{
    const bool landscape = ScreenIsLandscape();
    *a = landscape ? CPoint(DlgScaleX(180), DlgScaleY(180)) : CPoint(DlgScaleX(60), DlgScaleY(215));
    *c = landscape ? CPoint(DlgScaleX(300), DlgScaleY(180)) : CPoint(DlgScaleX(160), DlgScaleY(215));
    *b = landscape ? CPoint(DlgScaleX(240), DlgScaleY(90)) : CPoint(DlgScaleX(110), DlgScaleY(140));
}

void CTriangleDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    // Layout runs before the drawing, so the controls are in place for the current size and
    // orientation.
    if (m_relayout) {
        Layout();
        m_relayout = false;
    }
    DrawSchematic(dc);
}

void CTriangleDlg::DrawSchematic(CDC& dc)
{
    CPoint A, B, C;
    SchematicVertices(&A, &B, &C);
    // The base angle from the unscaled shape, in single precision as drawn.
    const bool landscape = ScreenIsLandscape();
    const float height = landscape ? 90.0f : 75.0f;
    const float halfBase = landscape ? 60.0f : 50.0f;
    // Both shapes have a height of 1.5 times the half base, so m is about 56.3 degrees in either
    // orientation.
    const float m = float(std::atan(height / halfBase) * 57.29577951);
    const int radius = DlgScaleX(15);
    const int labelDistance = DlgScaleX(17);
    // Side labels sit on the middle of their lines; an opaque background would wipe out part of
    // the line.
    dc.SetBkMode(TRANSPARENT);
    // Sets the pen and the text colour together. It has to run before the arc, line or label it is
    // meant for, as those use whatever the DC holds.
    auto style = [&](bool input) {
        dc.SetPen(input ? Red : Black, input ? 2 : 1);
        dc.SetTextColor(input ? Red : Black);
    };
    // An arc about the vertex from start over sweep degrees, in chords of at
    // most 5 degrees; counter-clockwise with the screen's y downwards.
    auto arc = [&](CPoint v, double start, double sweep) {
        // The base arcs of 56.3 degrees take 12 chords and the top arc of 67.4 degrees takes 14.
        // At least one step keeps the division below valid.
        const int steps = std::max(1, int(std::ceil(std::fabs(sweep) / 5.0)));
        for (int i = 0; i <= steps; ++i) {
            const double t = (start + sweep * i / steps) * M_PI / 180.0;
            const int x = v.x + int(std::lround(radius * std::cos(t)));
            const int y = v.y - int(std::lround(radius * std::sin(t)));
            if (i == 0)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
        }
    };
    // The rectangle is one pixel in size, so with DT_NOCLIP the format flags alone decide on which
    // side of the point the text falls.
    auto label = [&](CPoint at, int text, UINT format) {
        dc.DrawText(CLoadStr(text), CRect(at.x, at.y, at.x + 1, at.y + 1), format | DT_SINGLELINE | DT_NOCLIP);
    };
    auto towards = [&](CPoint v, double degrees) {
        const double t = degrees * M_PI / 180.0;
        return CPoint(v.x + int(std::lround(labelDistance * std::cos(t))),
                      v.y - int(std::lround(labelDistance * std::sin(t))));
    };
    style(IsInput(m_mode, 3));
    arc(A, 0.0, m);
    label(towards(A, 0.3 * m), TextVertexA, DT_VCENTER);
    style(IsInput(m_mode, 4));
    // The sides leave B at 180 + m and 360 - m degrees, about 236.3 and 303.7, so the sweep
    // between them is 180 - 2m.
    arc(B, 180.0 + m, 180.0 - 2.0 * m);
    label(towards(B, 270.0), TextVertexB, DT_CENTER);
    style(IsInput(m_mode, 5));
    arc(C, 180.0 - m, m);
    label(towards(C, 180.0 - 0.3 * m), TextVertexC, DT_VCENTER | DT_RIGHT);
    // The element number has to match the numbering in Cases, so that a side turns red when the
    // case asks for it.
    auto side = [&](CPoint p, CPoint q, int element, int text, UINT format) {
        style(IsInput(m_mode, element));
        dc.MoveTo(p.x, p.y);
        dc.LineTo(q.x, q.y);
        label(CPoint((p.x + q.x) / 2, (p.y + q.y) / 2), text, format);
    };
    side(B, C, 0, TextSideA, DT_VCENTER);
    side(C, A, 1, TextSideB, DT_CENTER);
    side(A, B, 2, TextSideC, DT_VCENTER | DT_RIGHT);
}
