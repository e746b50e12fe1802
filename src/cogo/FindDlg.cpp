/*
 * Searches the job's points by name range, nearness to a point, coordinate limits and code, then
 * marks the matches: selected grid rows in mode 1, stake orders in mode 2. Setup must come before
 * the dialog is shown, since initialisation already depends on the mode. OK copies the fields into
 * m_c, turns the limits into numbers and runs one of two searches, both of which put their points
 * through MatchesPoint. Criteria on hidden pages count as well. Page changes only raise m_layout;
 * the next paint places the controls and shows the right ones.
 */
#include "cogo/FindDlg.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "cogo/CogoHost.h"
#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "platform/mfc/WaitCursor.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCell.h"
#include "tools/controls/GridCtrl.h"
#include "tools/units/CPntNames.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum Text {
    TextTitle = 28983,
    TextSearch = 28984,
    TextAskClear = 28985,
    TextFound = 28986,
    TextPageIds = 15031,
    TextPageCoords = 15032,
    TextPageCode = 15033,
    TextBadDistance = 15508,
    TextNoNearPoint = 15509,
    TextPoint = 15060,
    TextCode = 16005,
    TextIds = 92300,
    TextIdsHint = 92301,
    TextRange = 92302,
    TextNear = 92303,
    TextAll = 92304,
    TextWithin = 92305,
    TextWindow = 92306,
    TextMinimum = 92307,
    TextMaximum = 92308,
    TextCodeHint = 92309,
    TextMatchCase = 92310,
    TextWholeCode = 92311,
};

enum : UINT { IdIdsLabel = 949, IdIdsHint = 2813, IdNearLabel = 3238, IdWithinLabel = 3239, IdWindowLabel = 2814,
              IdMinLabel = 2809, IdMaxLabel = 905, IdCodeLabel = 1564, IdCodeHint = 2812 };
constexpr UINT IdAxisLabel[3] = {2661, 2662, 884};

CSurveyUtility* Units() { return cogoHost().Units(); }

// Reads a typed length in the job's units. Without the unit helper the text is taken as a plain
// number, and text that is not a number gives 0.
double ReadLength(const QString& text)
{
    CSurveyUtility* u = Units();
    return u ? u->RecallDistance(text, UL_Job, UL_Job, 0, nullptr, 0, 0) : text.toDouble();
}

CgPointsQV* Group()
{
    CSvPnts* points = cogoHost().Points();
    return points ? points->GetPointGroup() : nullptr;
}

} // namespace

CFindDlg::CFindDlg(int highResolution, CWnd* parent) : CXGDialog(highResolution ? TemplateHD : TemplateLow, parent)
{
    MapCommand(IdPageIds, [this] { SetPage(0); });
    MapCommand(IdPageCoords, [this] { SetPage(1); });
    MapCommand(IdPageCode, [this] { SetPage(2); });
    MapCommand(IdRadioRange, [this] { ChooseCriterion(0); });
    MapCommand(IdRadioNear, [this] { ChooseCriterion(1); });
    MapCommand(IdRadioAll, [this] { ChooseCriterion(2); });
}

CFindDlg::~CFindDlg() = default;

// The grid is kept as a bare pointer and must outlive the search. Mode 1 needs a grid and mode 2 a
// positive order; otherwise OK searches nothing and reports 0 found.
void CFindDlg::Setup(int mode, CGridCtrl* grid, long nextStakeOrder)
{
    m_mode = mode;
    m_grid = grid;
    m_nextOrder = nextStakeOrder;
}

// Does not switch the controls itself: the repaint requested by UpdatePageButtons ends in
// ShowPage, which does.
void CFindDlg::SetPage(int page)
{
    m_page = page;
    UpdatePageButtons();
}

// Keeps exactly one of the three flags set. The numbers 0 to 2 are also the indices in m_radio, so
// the order of the radios and of the mapped commands must agree.
void CFindDlg::ChooseCriterion(int which)
{
    m_c.rangeChosen = which == 0;
    m_c.nearChosen = which == 1;
    m_c.allChosen = which == 2;
    for (int i = 0; i < 3; ++i)
        if (m_radio[i].IsCreated())
            m_radio[i].SetCheck(i == which ? 1 : 0);
    ShowPage();
}

BOOL CFindDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextSearch), -1, -1);
    CXGDialog::OnInitDialog();
    const int pageTexts[3] = {TextPageIds, TextPageCoords, TextPageCode};
    const UINT pageIds[3] = {IdPageIds, IdPageCoords, IdPageCode};
    for (int i = 0; i < 3; ++i)
        m_pageButton[i].Initialize(this, pageIds[i], 0, CLoadStr(pageTexts[i]), 0, 32, 1);
    // Controls are created with an empty rectangle here and get their real place in the first
    // paint.
    auto label = [this](CStatic& s, UINT id, int text) {
        s.Create(this, CRect(), id);
        s.SetWindowText(CLoadStr(text));
        AddControl(id, &s);
    };
    label(m_idsLabel, IdIdsLabel, TextIds);
    label(m_idsHint, IdIdsHint, TextIdsHint);
    label(m_nearLabel, IdNearLabel, TextPoint);
    label(m_withinLabel, IdWithinLabel, TextWithin);
    label(m_windowLabel, IdWindowLabel, TextWindow);
    label(m_minLabel, IdMinLabel, TextMinimum);
    label(m_maxLabel, IdMaxLabel, TextMaximum);
    label(m_codeLabel, IdCodeLabel, TextCode);
    label(m_codeHint, IdCodeHint, TextCodeHint);
    const UINT radioIds[3] = {IdRadioRange, IdRadioNear, IdRadioAll};
    const int radioTexts[3] = {TextRange, TextNear, TextAll};
    for (int i = 0; i < 3; ++i) {
        m_radio[i].Create(this, CRect(), radioIds[i]);
        m_radio[i].SetWindowText(CLoadStr(radioTexts[i]));
        AddControl(radioIds[i], &m_radio[i]);
    }
    m_matchCaseBox.Create(this, CRect(), IdMatchCase);
    m_matchCaseBox.SetWindowText(CLoadStr(TextMatchCase));
    m_wholeCodeBox.Create(this, CRect(), IdWholeCode);
    m_wholeCodeBox.SetWindowText(CLoadStr(TextWholeCode));
    auto field = [this](CEditEx& e, UINT id) {
        e.Create(this, CRect(), id);
        e.Init(CEditEx::StyleLimit256, this);
        AddControl(id, &e);
    };
    field(m_codeEdit, IdCode);
    field(m_rangeEdit, IdRange);
    field(m_nearEdit, IdNear);
    field(m_distEdit, IdDistance);
    for (int i = 0; i < 3; ++i) {
        field(m_minEdit[i], IdCoordMin[i]);
        field(m_maxEdit[i], IdCoordMax[i]);
    }
    UpdatePageButtons();
    // Set by an earlier search that found something, so the question comes up when the same dialog
    // object is opened again with its old criteria.
    if (m_askToClear == 1) {
        // The question's Yes ends it with OK (1), never IDYES.
        CPrompt prompt(GetTitle(), this);
        if (prompt.AskYesNo(CLoadStr(TextAskClear)) == 1) {
            const int chosen[3] = {m_c.rangeChosen, m_c.nearChosen, m_c.allChosen};
            m_c = FindCriteria();
            m_c.rangeChosen = chosen[0];
            m_c.nearChosen = chosen[1];
            m_c.allChosen = chosen[2];
        }
    }
    CSurveyUtility* u = Units();
    for (int i = 0; i < 3; ++i) {
        m_axisLabel[i].Create(this, CRect(), IdAxisLabel[i]);
        m_axisLabel[i].SetWindowText(u ? u->GetCoordLabel(i) : QString());
        AddControl(IdAxisLabel[i], &m_axisLabel[i]);
    }
    // Every opening starts from a fixed radio, all points in mode 2 and the name range otherwise,
    // whatever was chosen last time.
    ChooseCriterion(m_mode == 2 ? 2 : 0);
    Exchange(false);
    m_layout = true;
    return TRUE;
}

// Moves the criteria between fields and m_c: true saves, false fills the fields. The radio flags
// are left out because ChooseCriterion keeps them current. Before the fields exist the call
// changes nothing, so stored criteria survive.
void CFindDlg::Exchange(bool save)
{
    if (!m_rangeEdit.IsCreated())
        return;
    if (save) {
        m_c.range = m_rangeEdit.GetWindowText();
        m_c.nearPoint = m_nearEdit.GetWindowText();
        m_c.distance = m_distEdit.GetWindowText();
        m_c.code = m_codeEdit.GetWindowText();
        for (int i = 0; i < 3; ++i) {
            m_c.coordMin[i] = m_minEdit[i].GetWindowText();
            m_c.coordMax[i] = m_maxEdit[i].GetWindowText();
        }
        m_c.matchCase = m_matchCaseBox.GetCheck() ? 1 : 0;
        m_c.wholeCode = m_wholeCodeBox.GetCheck() ? 1 : 0;
        return;
    }
    m_rangeEdit.SetWindowText(m_c.range);
    m_nearEdit.SetWindowText(m_c.nearPoint);
    m_distEdit.SetWindowText(m_c.distance);
    m_codeEdit.SetWindowText(m_c.code);
    for (int i = 0; i < 3; ++i) {
        m_minEdit[i].SetWindowText(m_c.coordMin[i]);
        m_maxEdit[i].SetWindowText(m_c.coordMax[i]);
    }
    m_matchCaseBox.SetCheck(m_c.matchCase);
    m_wholeCodeBox.SetCheck(m_c.wholeCode);
}

void CFindDlg::UpdatePageButtons()
{
    for (int i = 0; i < 3; ++i)
        if (m_pageButton[i].IsCreated())
            m_pageButton[i].SetCheck(i == m_page ? 1 : 0);
    m_layout = true;
    if (IsCreated())
        Invalidate();
}

// Shows the controls of the current page and hides the rest, then enables only the fields that
// belong to the chosen radio. It can be called before the controls exist and then does nothing.
void CFindDlg::ShowPage()
{
    if (!m_rangeEdit.IsCreated())
        return;
    auto show = [](CWnd& w, bool on) { w.ShowWindow(on ? SW_SHOW : SW_HIDE); };
    const bool ids = m_page == 0, coords = m_page == 1, code = m_page == 2;
    for (CWnd* w : std::initializer_list<CWnd*>{&m_idsLabel, &m_rangeEdit, &m_idsHint, &m_radio[0], &m_radio[1],
                                                &m_nearEdit, &m_distEdit, &m_withinLabel})
        show(*w, ids);
    // A grid search has no choice of all points, so mode 1 never shows this radio.
    show(m_radio[2], ids && m_mode != 1);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_windowLabel, &m_minLabel, &m_maxLabel})
        show(*w, coords);
    for (int i = 0; i < 3; ++i) {
        show(m_axisLabel[i], coords);
        show(m_minEdit[i], coords);
        show(m_maxEdit[i], coords);
    }
    for (CWnd* w : std::initializer_list<CWnd*>{&m_codeLabel, &m_codeHint, &m_codeEdit, &m_matchCaseBox,
                                                &m_wholeCodeBox})
        show(*w, code);
    m_rangeEdit.EnableWindow(m_c.rangeChosen ? TRUE : FALSE);
    m_nearEdit.EnableWindow(m_c.nearChosen ? TRUE : FALSE);
    m_distEdit.EnableWindow(m_c.nearChosen ? TRUE : FALSE);
}

// Shifts a control relative to where it stands, so calling it twice moves it twice.
void CFindDlg::MoveControlBy(CWnd* control, int dx, int dy)
{
    QWidget* w = control ? control->GetWidget() : nullptr;
    if (!w)
        return;
    w->move(w->x() + dx, w->y() + dy);
    w->update();
}

// Splits the width into three buttons and returns their lower edge, where the page area starts.
// With left 0 and width 240 they span 1 to 80, 82 to 160 and 163 to 239; what the division by
// three leaves over goes to the last.
int CFindDlg::PlacePageButtons(CBtn* buttons, const CRect& rect)
{
    const int top = rect.top + DlgScaleY(2);
    const int bottom = top + DlgScaleY(20);
    const int third = rect.Width() / 3;
    buttons[0].MoveWindow(CRect(rect.left + 1, top, rect.left + third, bottom));
    buttons[1].MoveWindow(CRect(rect.left + third + 2, top, rect.left + 2 * third, bottom));
    buttons[2].MoveWindow(CRect(rect.left + 2 * third + 3, top, rect.right - 1, bottom));
    return bottom;
}

void CFindDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    if (!m_layout || !m_rangeEdit.IsCreated())
        return;
    // Cleared before the controls move, so that a paint caused by the moves does not lay
    // everything out again.
    m_layout = false;
    CRect rect = GetClientRect();
    LayoutControls(rect);
    const int gap = DlgScaleX(3);
    const int y0 = CFindDlg::PlacePageButtons(m_pageButton, rect) + gap;
    // Page 0 has the most rows, six, and sets the row height for all pages. With 120 left and a
    // gap of 3, a row gets 120 / 6 - 3 = 17, unless the scaled 22 is less; the last row then
    // starts at 100 and ends at 117. A tiny window still gets height 1.
    const int rowH = std::min(DlgScaleY(22), std::max(1, (rect.bottom - y0) / 6 - gap));
    const int left = rect.left + gap, right = rect.right - gap;
    const int split = rect.left + std::max(rect.Width() * 2 / 5, DlgScaleX(90));
    auto row = [&](int y, int i) { return y + i * (rowH + gap); };
    auto place = [&](CWnd& w, int l, int r, int y) { w.MoveWindow(CRect(l, y, r, y + rowH)); };
    // Page 0.
    place(m_idsLabel, left, right, row(y0, 0));
    place(m_radio[0], left, split - gap, row(y0, 1));
    place(m_rangeEdit, split, right, row(y0, 1));
    place(m_idsHint, split, right, row(y0, 2));
    place(m_radio[1], left, split - gap, row(y0, 3));
    // The near radio names the field; its own label stays hidden.
    m_nearLabel.ShowWindow(SW_HIDE);
    place(m_nearEdit, split, right, row(y0, 3));
    place(m_withinLabel, left + DlgScaleX(16), split - gap, row(y0, 4));
    place(m_distEdit, split, right, row(y0, 4));
    place(m_radio[2], left, split - gap, row(y0, 5));
    // Pages 1 and 2 are laid out from 0 and moved onto the shared area.
    const int colW = (right - split) / 2;
    // The axis names need less room than the radio texts, so this column is capped and the two
    // limit fields share the rest.
    const int axisR = std::min(split, left + DlgScaleX(60));
    place(m_windowLabel, left, right, row(0, 0));
    place(m_minLabel, axisR, axisR + (right - axisR) / 2 - gap, row(0, 1));
    place(m_maxLabel, axisR + (right - axisR) / 2, right, row(0, 1));
    for (int i = 0; i < 3; ++i) {
        place(m_axisLabel[i], left, axisR - gap, row(0, 2 + i));
        place(m_minEdit[i], axisR, axisR + (right - axisR) / 2 - gap, row(0, 2 + i));
        place(m_maxEdit[i], axisR + (right - axisR) / 2, right, row(0, 2 + i));
    }
    (void)colW;
    place(m_codeLabel, left, split - gap, row(0, 0));
    place(m_codeEdit, split, right, row(0, 0));
    place(m_codeHint, left, right, row(0, 1));
    place(m_matchCaseBox, left, right, row(0, 2));
    place(m_wholeCodeBox, left, right, row(0, 3));
    // A control placed from 0 above must be in this list, or it stays at the top of the window
    // instead of below the page buttons.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_windowLabel, &m_minLabel, &m_maxLabel, &m_axisLabel[0],
                                                &m_axisLabel[1], &m_axisLabel[2], &m_minEdit[0], &m_minEdit[1],
                                                &m_minEdit[2], &m_maxEdit[0], &m_maxEdit[1], &m_maxEdit[2],
                                                &m_codeLabel, &m_codeEdit, &m_codeHint, &m_matchCaseBox,
                                                &m_wholeCodeBox})
        MoveControlBy(w, 0, y0);
    // Placing covers the controls of all pages, so visibility is settled last.
    ShowPage();
}

// Works on the texts in m_c, not on the fields, so Exchange(true) has to run first. A blank text
// stays NOVALUE and does not become 0, which would be a real limit.
void CFindDlg::ReadWindow()
{
    // Each limit goes to the axis that its display position shows.
    double lo[3] = {NOVALUE, NOVALUE, NOVALUE}, hi[3] = {NOVALUE, NOVALUE, NOVALUE}; // n, e, z
    CSurveyUtility* u = Units();
    for (int pos = 0; pos < 3; ++pos) {
        const QString* texts[2] = {&m_c.coordMin[pos], &m_c.coordMax[pos]};
        double* corners[2] = {lo, hi};
        for (int k = 0; k < 2; ++k) {
            const double v = texts[k]->trimmed().isEmpty() ? NOVALUE : ReadLength(*texts[k]);
            double* c = corners[k];
            if (!u) {
                // Without the unit helper, position 0 is east, 1 is north and 2 is z, while the
                // array holds n, e, z; hence the indices 1, 0, 2.
                c[pos == 0 ? 1 : pos == 1 ? 0 : 2] = v;
                continue;
            }
            if (pos == 0)
                u->UpdateCoordValue0(v, &c[0], &c[1], &c[2]);
            else if (pos == 1)
                u->UpdateCoordValue1(v, &c[0], &c[1], &c[2]);
            else
                u->UpdateCoordValue2(v, &c[0], &c[1], &c[2]);
        }
    }
    // The pairs are not sorted: a minimum of 10 with a maximum of 5 matches no point.
    m_minN = lo[0], m_maxN = hi[0], m_minE = lo[1], m_maxE = hi[1], m_minZ = lo[2], m_maxZ = hi[2];
}

bool CFindDlg::IsWithinDistance(const Pnt* centre, const Pnt* point, double distance, QString* error)
{
    if (!centre || !point || distance == NOVALUE)
        return false;
    if (!(distance > 0.001)) {
        if (error)
            *error = CLoadStr(TextBadDistance);
        return false;
    }
    const double d = dist(*centre, *point, 1);
    // A value just below zero passes as rounding and is judged by its size.
    if (d == NOVALUE || d < -0.001)
        return false;
    // Up to 0.001 beyond the distance still matches; the last term takes
    // up the rounding of the two coordinates' difference.
    return std::fabs(d) <= distance + 0.001 + 1e-9;
}

// The tests are joined by "and", and an empty criterion tests nothing, so with no criteria every
// point matches. A failed range or distance test does not return at once; the later tests still
// run. The limits and the code apply whichever radio is chosen.
bool CFindDlg::MatchesPoint(const CgPoint& point, QString* error) const
{
    bool result = true;
    if (!m_c.range.isEmpty() && m_c.rangeChosen)
        result = CPntNames::IsInRange(point.getName(), m_c.range);
    const Pnt p = point.getPnt();
    if (!m_c.nearPoint.isEmpty() && !m_c.distance.isEmpty() && m_c.nearChosen) {
        // A name that is not found sets the error as well as failing the point, so the caller
        // stops at once instead of reporting 0 matches.
        CgPoint* centre = CSvPnts::FindProjectPoint(m_c.nearPoint);
        if (!centre) {
            if (error)
                *error = CLoadStr(TextNoNearPoint);
            result = false;
        } else {
            const Pnt c = centre->getPnt();
            if (!IsWithinDistance(&c, &p, ReadLength(m_c.distance), error))
                result = false;
        }
    }
    // A limit pair with one side missing is no test. The limits match,
    // with room for the rounding of a stored coordinate.
    auto outside = [](double v, double lo, double hi) {
        constexpr double slack = 1e-9;
        // With both limits set, a point that lacks the coordinate fails; with only one set, it
        // passes.
        return lo != NOVALUE && hi != NOVALUE && (v == NOVALUE || v < lo - slack || v > hi + slack);
    };
    // Y is the northing and X the easting here, so Y goes with the N limits.
    if (outside(p.GetY(), m_minN, m_maxN) || outside(p.GetX(), m_minE, m_maxE) || outside(p.GetZ(), m_minZ, m_maxZ))
        result = false;
    // With both boxes clear, "TREE" finds the code "tree2"; ticking either box rules it out. The
    // text is compared as typed, spaces included.
    if (!m_c.code.isEmpty()) {
        const QString code = point.getCode();
        const Qt::CaseSensitivity cs = m_c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const bool ok = m_c.wholeCode ? code.compare(m_c.code, cs) == 0 : code.contains(m_c.code, cs);
        if (!ok)
            return false;
    }
    return result;
}

// Selects the matching rows and returns their number. Row 0 and column 0 are left alone, and a
// grid row is taken to have the same number as the point's row in the group. The error pointer
// must not be null, because it is checked after each row.
int CFindDlg::SearchGrid(QString* error)
{
    CgPointsQV* group = Group();
    if (!m_grid || !group)
        return 0;
    int count = 0;
    bool first = true;
    const int cols = m_grid->GetColumnCount();
    for (int row = 1; row < m_grid->GetRowCount(); ++row) {
        CgPoint* p = group->GetRowPoint(row);
        const bool match = p && MatchesPoint(*p, error);
        if (!error->isEmpty())
            break;
        // Only the selection bit changes. Rows that do not match lose it, so a new search replaces
        // the old selection instead of adding to it.
        for (int col = 1; col < cols; ++col) {
            const UINT state = m_grid->GetItemState(row, col);
            m_grid->SetItemState(row, col, match ? (state | GVIS_SELECTED) : (state & ~GVIS_SELECTED));
        }
        if (match) {
            ++count;
            // Scrolling happens for the first match only, otherwise the view would end at the last
            // one.
            if (first)
                m_grid->EnsureVisible(row, 0);
            first = false;
        }
    }
    return count;
}

// Gives each new match the next stake order and returns how many were added. As in the grid
// search, the error pointer must not be null.
int CFindDlg::SearchStakeList(QString* error)
{
    CgPointsQV* group = Group();
    if (!group)
        return 0;
    // Marks are written only once every point has been tested, so an error
    // part way leaves the list as it was.
    QList<JobPoint*> matches;
    for (Object* o : group->GetNameMap().map()) {
        auto* p = dynamic_cast<JobPoint*>(o);
        // Points that already have an order are passed over, so a repeated search neither
        // renumbers nor counts them.
        if (!p || p->GetStakeOrder() != 0)
            continue;
        const bool match = MatchesPoint(*p, error);
        if (!error->isEmpty())
            return 0;
        if (match)
            matches.append(p);
    }
    // No return may come between this and the matching call below, or automatic flushing stays
    // off.
    group->SetAutoFlush(0);
    for (JobPoint* p : matches) {
        const int role = p->getRoleValue();
        // Roles 3 and 8 are kept; any other becomes 2.
        if (role != 3 && role != 8)
            p->setRoleValue(2);
        // Starting from 5, three matches get 5, 6 and 7 in the order of the name map, and the
        // counter stands at 8.
        p->SetStakeOrder(m_nextOrder++);
        group->UpdatePoint(p);
    }
    group->SetAutoFlush(1);
    return int(matches.size());
}

// Closes the dialog only when something was found or all points were chosen. After an error or a
// count of 0 it stays open, with the criteria ready to be changed.
void CFindDlg::OnOK()
{
    Exchange(true);
    ReadWindow();
    QString error;
    int count = 0;
    {
        // The inner block ends the wait cursor before a prompt comes up.
        CWaitCursor wait;
        if (m_mode == 1 && m_grid) {
            count = SearchGrid(&error);
        } else if (m_mode == 2 && m_nextOrder > 0) {
            // Nothing is tested or marked here, so limits and code on the other pages have no
            // effect. The choice is left in m_allPoints, and the dialog closes without a notice.
            if (m_c.allChosen) {
                m_allPoints = 1;
                m_found = 0;
                EndDialog(IDOK);
                return;
            }
            m_allPoints = 0;
            count = SearchStakeList(&error);
        }
    }
    m_found = count;
    if (!error.isEmpty()) {
        CPrompt(GetTitle(), this).ShowMessage(error, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        return;
    }
    CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextFound).arg(count), QString(), QString(), XGDlg::ImageOk,
                                         XGDlg::ImageOkDisabled);
    if (count >= 1) {
        // Makes the next opening offer to clear the criteria.
        m_askToClear = 1;
        EndDialog(IDOK);
    }
}

// Cancelling keeps the typed criteria too, so they are back at the next opening. An empty range
// text also drops the offer to clear them, even if other criteria are filled in.
void CFindDlg::OnCancel()
{
    Exchange(true);
    if (m_c.range.isEmpty())
        m_askToClear = 0;
    EndDialog(IDCANCEL);
}
