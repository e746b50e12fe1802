/*
 * Runs the bar in which the user types or picks a from point, a to point and, for arcs, a third
 * point. Leaving a field or picking on the map ends in UpdateSelection, which turns complete
 * entries into records of m_chain, then has m_calc compute the chain and DrawSketch show it.
 * CreateBar makes the controls and StartInverse fills them and resets the state; the first start
 * also adds the two buttons, and before that layOut does nothing. m_updating mutes notifications
 * caused by the bar's own changes, and m_active makes the focus handlers ignore a closed bar.
 */
#include "cogo/InverseToolbar.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "cogo/CogoHost.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/MoreControls.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextLine = 22454,
    TextRadial = 22455,
    TextChained = 22456,
    TextArcRight = 22457,
    TextClose = 22458,
    TextPromptFrom = 22459,
    TextArcLeft = 22460,
    TextPromptMiddle = 22461,
    TextCentreLabel = 22462,
    TextMiddleLabel = 22463,
    TextTitle = 22472,
    TextPromptCentre = 22476,
    TextFromShort = 22511,
    TextToShort = 22512,
    TextFromLabel = 22513,
    TextToLabel = 22514,
    TextArc3 = 22518,
    TextPromptTo = 22519,
    TextWantDirection = 21852,
    TextWantDistance = 32150,
};

constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 75;
constexpr int kTapSelect = 2;

using baraccess::Scaled;

// Asked of the host at each use and not kept; the result can be null, and callers test for that.
CSurveyUtility* units()
{
    return cogoHost().Units();
}

} // namespace

CInverseToolbar::CInverseToolbar(DockEdge edge)
    : CXGToolbar(FrameBar::Inverse, edge),
      m_calc(nullptr, [](const QString& text) { cogoHost().AppendCogoHistory(text); })
{
}

CInverseToolbar::~CInverseToolbar() = default;

BOOL CInverseToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    // The controls start with empty rectangles; layOut gives them their places.
    m_result.Create(this, CRect(), IdResult, CLoadStr(TextTitle));
    m_fromLabel.Create(this, CRect(), IdFromLabel);
    m_toLabel.Create(this, CRect(), IdToLabel);
    m_thirdLabel.Create(this, CRect(), IdThirdLabel);
    m_from.Create(this, CRect(), IdFrom);
    m_to.Create(this, CRect(), IdTo);
    m_third.Create(this, CRect(), IdThird);
    // The height covers the dropped list: the combo's items and two rows more, so 4 for two modes
    // and 6 for four kinds.
    m_modeCombo.Create(this, CRect(0, 0, 100, Scaled(21) * 4), IdMode);
    m_kindCombo.Create(this, CRect(0, 0, 100, Scaled(21) * 6), IdKind);
    AddControl(IdResult, &m_result);
    AddControl(IdFromLabel, &m_fromLabel);
    AddControl(IdToLabel, &m_toLabel);
    AddControl(IdThirdLabel, &m_thirdLabel);
    AddControl(IdFrom, &m_from);
    AddControl(IdTo, &m_to);
    AddControl(IdThird, &m_third);
    AddControl(IdMode, &m_modeCombo);
    AddControl(IdKind, &m_kindCombo);
    // The commands are mapped here, although their buttons are added at the first start.
    MapCommand(IdHistory, [this] { OnHistory(); });
    MapCommand(IdClose, [this] { OnClose(); });
    // Both buttons stay usable whatever the user is typing.
    const auto enabled = [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); };
    MapUpdateCommand(IdHistory, enabled);
    MapUpdateCommand(IdClose, enabled);
    return TRUE;
}

int CInverseToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

CEditEx& CInverseToolbar::Field(int field)
{
    return field == FieldFrom ? m_from : field == FieldTo ? m_to : m_third;
}

QString& CInverseToolbar::textOf(int field)
{
    return field == FieldFrom ? m_fromText : field == FieldTo ? m_toText : m_thirdText;
}

// Returns a reference to the pointer itself, so callers can set it. As in Field and textOf, a
// value other than FieldFrom or FieldTo means the third field.
CgPoint*& CInverseToolbar::pointOf(int field)
{
    return field == FieldFrom ? m_fromPoint : field == FieldTo ? m_toPoint : m_thirdPoint;
}

void CInverseToolbar::readTexts()
{
    m_fromText = m_from.GetWindowText().trimmed();
    m_toText = m_to.GetWindowText().trimmed();
    m_thirdText = m_third.GetWindowText().trimmed();
}

void CInverseToolbar::writeTexts()
{
    // The old value is put back at the end, not false: called from UpdateSelection, this must not
    // lift the mute its caller still relies on.
    const bool was = m_updating;
    m_updating = true;
    m_from.SetWindowText(m_fromText);
    m_to.SetWindowText(m_toText);
    m_third.SetWindowText(m_thirdText);
    m_result.SetWindowText(m_resultText);
    m_updating = was;
}

// Makes the field's pointer agree with its text and tells whether there is a point. Empty text
// clears the pointer and fails without a lookup. The text must be current, so callers run
// readTexts first when the user may have typed.
bool CInverseToolbar::resolve(int field, bool message)
{
    const QString& text = textOf(field);
    CgPoint*& point = pointOf(field);
    if (text.isEmpty()) {
        point = nullptr;
        return false;
    }
    CSurveyUtility* u = units();
    // A point already held is kept while its name still matches, so a picked point is not looked
    // up again; edited text fails this test and is searched for.
    if (point && point->getName() == text)
        return true;
    CgPoint* found = nullptr;
    if (u)
        u->ResolvePoint(text, &found, message ? 1 : 0);
    point = found;
    return point != nullptr;
}

void CInverseToolbar::prompt(const QString& text)
{
    IFrameOps* frame = FrameOps();
    if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
        map->SetPromptText(text, 0);
}

// Both go together: if the calculator kept its remembered reports, a new chain whose first segment
// repeats the old one would not reach the history.
void CInverseToolbar::clearChain()
{
    m_chain.clear();
    m_calc.ResetChain();
}

void CInverseToolbar::StartInverse(CgPoint* start, int wantedKind)
{
    CXGToolbar::StartBar();
    // Done once per bar; later starts reuse the buttons and fonts.
    if (m_firstActivation) {
        m_history.AddButton(this, IdHistory, 0, CRect(), 2888, QString(), 0, 16, 1);
        m_history.SetDisabledImage(3218);
        AddControl(IdHistory, &m_history);
        m_close.AddButton(this, IdClose, 0, CRect(), 595, CLoadStr(TextClose), 0, 32, 1);
        m_close.SetWindowText(CLoadStr(TextClose));
        AddControl(IdClose, &m_close);
        RegisterCancelCommand(IdClose);
        ApplyBarFont({&m_close, &m_modeCombo, &m_kindCombo, &m_from, &m_to, &m_third, &m_fromLabel, &m_toLabel,
                      &m_thirdLabel, &m_result});
        for (CWnd* w : std::initializer_list<CWnd*>{&m_history, &m_close, &m_result, &m_fromLabel, &m_toLabel,
                                                     &m_thirdLabel, &m_from, &m_to, &m_third, &m_modeCombo,
                                                     &m_kindCombo})
            w->ShowWindow(SW_SHOW);
        m_firstActivation = false;
    }
    // Filling the combos and fields must not be taken for choices by the user, which would run
    // UpdateSelection on half-reset state.
    m_updating = true;
    m_modeCombo.ResetContent();
    m_modeCombo.AddItem(CLoadStr(TextChained), 1);
    m_modeCombo.AddItem(CLoadStr(TextRadial), 0);
    // The mode chosen earlier survives a restart, whereas the kind goes back to 1, the line.
    m_modeCombo.SelectByData(m_mode, 1);
    m_kindCombo.ResetContent();
    m_kindCombo.AddItem(CLoadStr(TextLine), 1);
    m_kindCombo.AddItem(CLoadStr(TextArcRight), 2);
    m_kindCombo.AddItem(CLoadStr(TextArcLeft), 3);
    m_kindCombo.AddItem(CLoadStr(TextArc3), 4);
    m_kind = 1;
    m_kindCombo.SelectByData(m_kind, 1);
    for (CEditEx* f : {&m_from, &m_to, &m_third})
        f->Init(CEditEx::StyleLimit256 | CEditEx::StylePoint, this);
    m_result.SetBold(1);

    if (NDCModel* model = cogoHost().Model())
        model->ClearSketch(QStringLiteral("*"));
    clearChain();
    m_fromText.clear();
    m_toText.clear();
    m_thirdText.clear();
    m_fromPoint = m_toPoint = m_thirdPoint = nullptr;
    // Makes GetResult return 0 until this run has computed a line.
    m_calc.ClearLastLine();
    if (start) {
        m_fromPoint = start;
        m_fromText = start->getName();
    }
    // 2048 asks for a distance, 1024 and 2 for a direction. The first two hide the combos, so the
    // user cannot change mode or kind there.
    switch (wantedKind) {
    case 2048: m_resultText = CLoadStr(TextWantDistance); m_combosShown = false; break;
    case 1024: m_resultText = CLoadStr(TextWantDirection); m_combosShown = false; break;
    case 2: m_resultText = CLoadStr(TextWantDirection); m_combosShown = true; break;
    default: m_resultText = CLoadStr(TextTitle); m_combosShown = true; break;
    }
    m_modeCombo.ShowWindow(m_combosShown ? SW_SHOW : SW_HIDE);
    m_kindCombo.ShowWindow(m_combosShown ? SW_SHOW : SW_HIDE);
    // Has to be set before the focus calls below, since OnSetFocusField returns at once while the
    // bar is inactive.
    m_active = true;
    m_layoutPending = true;
    writeTexts();
    m_updating = false;
    layOut();
    // With a start point given, UpdateSelection opens the chain with it and moves on to the to
    // field; otherwise the user begins at the from field.
    if (start) {
        UpdateSelection();
    } else {
        focusField(FieldFrom);
        // The frame shows the bar after this start; the field can take the
        // keys only then.
        if (QWidget* w = GetWidget())
            QTimer::singleShot(0, w, [this] {
                if (m_active && m_activeField == FieldFrom)
                    m_from.SetFocus();
            });
    }
}

// Gives the direction for which = 0 and the distance for other values. Either output pointer may
// be null.
int CInverseToolbar::GetResult(int which, QString* text, double* value) const
{
    const QString& t = which == 0 ? m_calc.DirectionText() : m_calc.DistanceText();
    if (t.isEmpty())
        return 0; // no line computed: the field keeps what it had
    if (text)
        *text = t;
    if (value)
        *value = which == 0 ? m_calc.Direction() : m_calc.Distance();
    return 1;
}

void CInverseToolbar::focusField(int field)
{
    // Moving the focus would send kill and set notices, and the kill notice would run
    // UpdateSelection, which itself calls this method. They are muted, and OnSetFocusField is
    // called directly so that prompt and pick target still follow.
    const bool was = m_updating;
    m_updating = true;
    Field(field).SetFocus();
    m_updating = was;
    OnSetFocusField(field);
}

void CInverseToolbar::OnSetFocusField(int field)
{
    if (!m_active)
        return;
    // Decides which field the next map pick fills.
    m_activeField = field;
    if (field == FieldFrom)
        prompt(CLoadStr(TextPromptFrom));
    else if (field == FieldTo)
        prompt(CLoadStr(TextPromptTo));
    else if (m_kind == 2 || m_kind == 3)
        prompt(CLoadStr(TextPromptCentre));
    else if (m_kind == 4)
        prompt(CLoadStr(TextPromptMiddle));
    // Makes this bar the receiver of map picks; they arrive in OnPickNotify.
    if (IFrameOps* frame = FrameOps())
        frame->SetMapOperator(kTapSelect, this);
}

void CInverseToolbar::OnKillFocusField(int field)
{
    if (!m_active)
        return;
    readTexts();
    // An unknown id is told, and the field emptied.
    if (!textOf(field).isEmpty() && !resolve(field, true)) {
        textOf(field).clear();
        pointOf(field) = nullptr;
        writeTexts();
    }
    // Runs for an emptied field too: clearing the from field has to drop the chain and its sketch.
    UpdateSelection();
}

int CInverseToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != PickNotice || !item || kind != 2)
        return 0;
    auto* object = static_cast<Object*>(const_cast<void*>(item));
    // The object is checked to be alive before the cast, because a dynamic_cast on a deleted
    // object is undefined. Whatever is not a point is refused with 0.
    auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!point)
        return 0;
    // Needed before writeTexts, which writes all three fields and would otherwise overwrite what
    // the user has typed in the others.
    readTexts();
    const int field = m_activeField;
    textOf(field) = point->getName();
    // The third field's point is looked up by its id again.
    pointOf(field) = field == FieldThird ? nullptr : point;
    writeTexts();
    prompt(QString());
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
    // From here a pick is handled just as if the user had typed the id and left the field.
    OnKillFocusField(field);
    return 1;
}

// Turns the fields into chain records. Chained, from 1 to 2 gives [1, 2]; the from field becomes
// 2, and a to point 3 then gives [1, 2, 3]. In mode 0 the from point stays 1, so the same entries
// give [1, 2] and then [1, 3].
void CInverseToolbar::UpdateSelection()
{
    const bool was = m_updating;
    m_updating = true;
    bool changed = false;
    if (!resolve(FieldFrom, false)) {
        clearChain();
    } else {
        CgPoint* anchor = nullptr;
        // The from point must equal the first record in mode 0 and the last one when chained. If
        // the user has entered another, a new chain starts there.
        if (!m_chain.isEmpty())
            anchor = m_mode == 0 ? m_chain.first().point : m_chain.last().point;
        if (anchor != m_fromPoint) {
            clearChain();
            m_chain.append(InverseSelect{0, m_fromPoint, nullptr});
            changed = true;
        }
        const bool needsThird = m_kind != 1;
        if (resolve(FieldTo, false)) {
            // An arc waits here until its third point is known; the to point stays in its field
            // meanwhile.
            if (!needsThird || resolve(FieldThird, false)) {
                CgPoint* extra = needsThird ? m_thirdPoint : nullptr;
                if (m_mode == 0) {
                    // Cut back to the start record, so the new ray is segment 0 again and reaches
                    // the history if its report differs from the previous ray's.
                    while (m_chain.size() > 1)
                        m_chain.removeLast();
                    m_chain.append(InverseSelect{m_kind, m_toPoint, extra});
                } else {
                    m_chain.append(InverseSelect{m_kind, m_toPoint, extra});
                    // The end of this segment becomes the start of the next, which keeps the
                    // anchor test above true on the following call.
                    m_fromText = m_toText;
                    m_fromPoint = m_toPoint;
                }
                m_toText.clear();
                m_thirdText.clear();
                m_toPoint = m_thirdPoint = nullptr;
                writeTexts();
                changed = true;
            }
        } else if (m_mode == 0) {
            CSurveyUtility* u = units();
            // A third point entered without a to point takes the previous ray away, leaving the
            // start record.
            if (!m_thirdText.isEmpty() && u && u->PointExists(m_thirdText, 0)) {
                while (m_chain.size() > 1)
                    m_chain.removeLast();
                changed = true;
            }
        } else if (resolve(FieldThird, false)) {
            changed = true;
        }
        if (changed) {
            // After an arc is added its third field is empty again, so the focus goes there for
            // the next arc; once that is filled, or for a line, it goes to the to field.
            if (m_kind == 1 || resolve(FieldThird, false))
                focusField(FieldTo);
            else
                focusField(FieldThird);
        }
    }
    m_updating = was;
    // Also run after the chain was cleared, so that the old sketch disappears.
    Recompute();
    DrawSketch();
}

void CInverseToolbar::Recompute()
{
    m_calc.SetUnits(units());
    const QString shortResult = m_calc.Recompute(m_chain);
    // An empty result leaves the line as it is, so the title or request set by StartInverse stays
    // until a segment is computed.
    if (!shortResult.isEmpty() && shortResult != m_resultText) {
        m_resultText = shortResult;
        m_result.SetWindowText(m_resultText);
    }
}

void CInverseToolbar::DrawSketch()
{
    NDCModel* model = cogoHost().Model();
    if (!model)
        return;
    // Cleared before the mode is tested, so leaving the pick mode removes the drawing.
    model->ClearSketch(QString::fromLatin1(Sketch));
    IFrameOps* frame = FrameOps();
    if (frame && frame->GetMode() == FrameModes::PickIntoEdit && !m_chain.isEmpty()) {
        const hk::Key segment = model->ResetSketchSegment(QString::fromLatin1(Sketch));
        const QString symbol = QStringLiteral("(*)");
        const QString pattern = QStringLiteral("----");
        // With at most one segment the start marker has colour 1 like the newest segment,
        // otherwise 20 like the older ones.
        model->InsertSketchMarkerAtCgPoint(segment, m_chain.first().point, m_chain.size() < 3 ? 1 : 20, symbol, 4, 0, 0);
        // Record 0 is the start and has no segment. With four records, segments 1 and 2 are drawn
        // in colour 20 without an arrow and segment 3 in colour 1 with one.
        for (int i = 1; i < m_chain.size(); ++i) {
            const InverseSelect& r = m_chain[i];
            const CgPoint* from = m_chain[i - 1].point;
            const bool last = i == m_chain.size() - 1;
            const int colour = last ? 1 : 20;
            const int arrow = last ? 1 : 0;
            if (r.kind == 1)
                model->InsertStyledLineAtCgPoints(segment, from, r.point, colour, pattern, 2, arrow);
            else if (r.kind == 2 || r.kind == 3)
                model->InsertStyledArcByCentreAtCgPoints(segment, from, r.point, r.extra, r.kind == 2 ? 0 : 1, colour,
                                                         pattern, 2, arrow);
            else if (r.kind == 4)
                model->InsertStyledArc3PntAtCgPoints(segment, from, r.point, r.extra, colour, pattern, 2, arrow);
        }
        // resolve sets m_thirdPoint when it succeeds, so the marker below has a point in both
        // cases.
        if (m_thirdPoint || (!m_thirdText.isEmpty() && resolve(FieldThird, false)))
            model->InsertSketchMarkerAtCgPoint(segment, m_thirdPoint, 3, symbol, 4, 0, 0);
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
}

void CInverseToolbar::OnSelChangeKind()
{
    prompt(QString());
    // The chain is left alone, so lines and arcs can follow each other in one chain.
    m_kind = m_kindCombo.GetSelData();
    if (m_kind < 1 || m_kind > 4)
        m_kind = 1;
    // An arc needs the third field and a line hides it, so the rows are divided anew.
    m_layoutPending = true;
    layOut();
    Invalidate();
    readTexts();
    if (resolve(FieldFrom, false))
        focusField(m_kind == 1 ? FieldTo : FieldThird);
}

void CInverseToolbar::OnSelChangeMode()
{
    prompt(QString());
    m_mode = m_modeCombo.GetSelData() == 0 ? 0 : 1;
    // The two modes anchor the from point at opposite ends of the chain, so the old records cannot
    // be carried over; UpdateSelection starts again from the from field.
    clearChain();
    readTexts();
    UpdateSelection();
    if (resolve(FieldFrom, false))
        focusField(FieldTo);
}

void CInverseToolbar::OnHistory()
{
    cogoHost().ShowCogoHistory(CLoadStr(TextTitle));
}

void CInverseToolbar::OnClose()
{
    prompt(QString());
    if (NDCModel* model = cogoHost().Model())
        model->ClearSketch(QString::fromLatin1(Sketch));
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
    // Set before the host takes the bar away, so that focus notices sent on the way out are
    // ignored.
    m_active = false;
    cogoHost().LeaveInverse();
}

LRESULT CInverseToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // Notices of the combos and fields end here, whether acted on or muted; other commands,
        // such as the buttons, go on to the base class.
        if (id == IdKind || id == IdMode) {
            if (code == CBN_SELCHANGE && !m_updating)
                id == IdKind ? OnSelChangeKind() : OnSelChangeMode();
            return 0;
        }
        if (id == IdFrom || id == IdTo || id == IdThird) {
            const int field = id == IdFrom ? FieldFrom : id == IdTo ? FieldTo : FieldThird;
            if (!m_updating) {
                if (code == EN_SETFOCUS)
                    OnSetFocusField(field);
                else if (code == EN_KILLFOCUS)
                    OnKillFocusField(field);
            }
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CInverseToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_layoutPending)
        layOut();
}

void CInverseToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    layOut();
}

void CInverseToolbar::layOut()
{
    // Both early returns leave m_layoutPending as it was, so a pending layout is tried again at
    // the next paint or size change.
    if (m_firstActivation)
        return; // the buttons come with the first activation
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int bottom = client.Height();
    // Two equal upper rows, with the rest for the bottom one. Unscaled, a height of 75 gives (75 -
    // 33) / 2 - 1 = 20; the middle row starts at 22 and the bottom row at 43.
    const int h = (bottom - Scaled(33)) / 2 - Scaled(1);
    const int one = Scaled(1);
    // Top row: the result line and the history button.
    const int historyX = w - one - h;
    m_result.MoveWindow(Scaled(5), one, std::max(0, historyX - Scaled(2) - Scaled(5)), h);
    m_history.MoveWindow(historyX, one, h, h);
    // Middle row: the point fields with their labels.
    const int y = h + Scaled(2);
    const auto label = [&](CStatic& l, int x, int cw) { l.MoveWindow(x, y + Scaled(2), cw, h - Scaled(2)); };
    if (m_kind == 1) {
        // Four columns: at width 400 c is 99 and the to field starts at 300.
        const int c = w / 4 - one;
        label(m_fromLabel, 0, c);
        m_from.MoveWindow(c + one, y, c, h);
        label(m_toLabel, 2 * (c + one), c);
        const int toX = 3 * (c + one);
        m_to.MoveWindow(toX, y, w - toX, h);
        m_thirdLabel.ShowWindow(SW_HIDE);
        m_third.ShowWindow(SW_HIDE);
        m_fromLabel.SetWindowText(CLoadStr(TextFromLabel));
        m_toLabel.SetWindowText(CLoadStr(TextToLabel));
    } else {
        // Six columns with the third field in the middle: at width 400 c is 65 and the to field
        // starts at 330. It takes the remaining 70, so the remainder of the division leaves no
        // gap.
        const int c = w / 6 - one;
        label(m_fromLabel, 0, c);
        m_from.MoveWindow(c + one, y, c, h);
        label(m_thirdLabel, 2 * (c + one), c);
        m_third.MoveWindow(3 * (c + one), y, c, h);
        label(m_toLabel, 4 * (c + one), c);
        const int toX = 5 * (c + one);
        m_to.MoveWindow(toX, y, w - toX, h);
        m_thirdLabel.ShowWindow(SW_SHOW);
        m_third.ShowWindow(SW_SHOW);
        m_fromLabel.SetWindowText(CLoadStr(TextFromShort));
        m_toLabel.SetWindowText(CLoadStr(TextToShort));
        m_thirdLabel.SetWindowText(CLoadStr(m_kind == 4 ? TextMiddleLabel : TextCentreLabel));
    }
    // Bottom row: the two combos and the close button.
    const int rowY = 2 * h + Scaled(3);
    // At width 400 each combo gets 163 and the close button starts at 327, with 72 left for it.
    const int comboW = (w - Scaled(74)) / 2;
    m_modeCombo.SetWindowPos(0, rowY + Scaled(6), comboW, bottom - Scaled(7) - (rowY + Scaled(6)));
    m_kindCombo.SetWindowPos(comboW, rowY + Scaled(6), comboW, bottom - Scaled(7) - (rowY + Scaled(6)));
    const int closeX = 2 * comboW + one;
    m_close.MoveWindow(closeX, rowY, std::max(0, w - one - closeX), bottom - one - rowY);
    m_layoutPending = false;
}

// Registers how to make the bar; nothing is created until the maker is called with an edge.
void InstallInverseToolbar()
{
    RegisterToolbarMaker(FrameBar::Inverse,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CInverseToolbar(edge); });
}

// Replaces the maker with an empty one; bars already made are not touched here.
void RemoveInverseToolbar()
{
    RegisterToolbarMaker(FrameBar::Inverse, nullptr);
}
