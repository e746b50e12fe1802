/*
 * Holds the boundary of the area calculation, draws it on the map and shows its figures. Changes
 * to the boundary go to m_elements and then to DrawArea, which rebuilds the whole drawing from the
 * records. The figures wait for ComputeArea, which stores area, perimeter and m_valid and has
 * showResults turn them into texts. New texts set m_relayout, and the next OnPaint places the rows
 * to fit them. OnOK goes back to the area bar and OnCancel to the main menu; both only hide the
 * dialog.
 */
#include "cogo/AreaCalcDlg.h"

#include <QWidget>

#include <algorithm>

#include "cogo/CogoHost.h"
#include "tools/Cogo.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextTitle = 20516,
    TextDefine = 20517,
    TextNoArea = 20534,
    TextNoPerimeter = 20535,
    TextStart = 20538,
    TextEnd = 20539,
    TextStartOver = 20543,
    TextAreaLabel = 91940,
    TextOrLabel = 91941,
    TextPerimeterLabel = 91942,
};

} // namespace

CAreaCalcDlg::CAreaCalcDlg(int landscape, CWnd* parent)
    : CXGDialog(landscape ? TemplateLandscape : TemplatePortrait, parent)
{
}

CAreaCalcDlg::~CAreaCalcDlg() = default;

BOOL CAreaCalcDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextDefine), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QStringLiteral("area.htm"));
    CXGDialog::OnInitDialog();
    // One index ties these arrays to m_label, m_resultCtrl and m_results: 0 and 1 are the two
    // areas, 2 is the perimeter.
    const UINT labels[3] = {IdAreaLabel, IdOrLabel, IdPerimeterLabel};
    const int labelTexts[3] = {TextAreaLabel, TextOrLabel, TextPerimeterLabel};
    const UINT results[3] = {IdArea1, IdArea2, IdPerimeter};
    for (int i = 0; i < 3; ++i) {
        m_label[i].Create(this, CRect(), labels[i]);
        m_label[i].SetWindowText(CLoadStr(labelTexts[i]));
        m_resultCtrl[i].Create(this, CRect(), results[i]);
        AddControl(labels[i], &m_label[i]);
        AddControl(results[i], &m_resultCtrl[i]);
    }
    // A new window starts without records, so ComputeArea finds no area here and the rows open
    // with the no-result texts.
    ClearElements();
    ComputeArea();
    return TRUE;
}

void CAreaCalcDlg::AddElement(const Pnt* a, const Pnt* b, const Pnt* c, int kind)
{
    if (!a)
        return;
    m_elements.AddElement(a, b, c, kind);
    DrawArea(0);
}

void CAreaCalcDlg::RemoveLast()
{
    m_elements.RemoveLast();
    DrawArea(0);
}

void CAreaCalcDlg::ReverseLastSegment()
{
    m_elements.ReverseLastSegment();
    DrawArea(0);
}

// Empties the records alone. The map drawing and the stored figures stay as they were until
// DrawArea or ComputeArea runs.
void CAreaCalcDlg::ClearElements()
{
    m_elements.Clear();
}

void CAreaCalcDlg::ComputeArea()
{
    // With fewer than two records both figures come back as 0, so no earlier result lingers in
    // GetArea or GetPerimeter.
    m_valid = m_elements.ComputeArea(&m_area, &m_perimeter) ? 1 : 0;
    showResults();
}

void CAreaCalcDlg::showResults()
{
    CSurveyUtility* u = cogoHost().Units();
    if (m_valid && u) {
        // The calculation unit selects a pair of its own family, the smaller unit first:
        // UAR_Hectare gives UAR_SqMetre, then UAR_Hectare. A unit outside the three families
        // leaves both rows in GetUnitArea.
        const int unit = u->GetUnitAreaCalc();
        int first = u->GetUnitArea(), second = u->GetUnitArea();
        if (unit == UAR_SqMetre || unit == UAR_Hectare) {
            first = UAR_SqMetre;
            second = UAR_Hectare;
        } else if (unit == UAR_SqIntlFoot || unit == UAR_AcreIntl) {
            first = UAR_SqIntlFoot;
            second = UAR_AcreIntl;
        } else if (unit == UAR_SqUsFoot || unit == UAR_AcreUs) {
            first = UAR_SqUsFoot;
            second = UAR_AcreUs;
        }
        m_results[0] = u->FormatArea(m_area, unit, first);
        m_results[1] = u->FormatArea(m_area, unit, second);
        m_results[2] = u->FormatLength(m_perimeter, 0, 0, 0, -1);
    } else if (m_valid) {
        // Without a units object the bare numbers are shown with three decimals, 1234.5 as
        // 1234.500, and the second area stays blank.
        m_results[0] = QString::number(m_area, 'f', 3);
        m_results[1].clear();
        m_results[2] = QString::number(m_perimeter, 'f', 3);
    } else {
        m_results[0] = CLoadStr(TextNoArea);
        m_results[1].clear();
        m_results[2] = CLoadStr(TextNoPerimeter);
    }
    for (int i = 0; i < 3; ++i) {
        if (m_resultCtrl[i].IsCreated())
            m_resultCtrl[i].SetWindowText(m_results[i]);
    }
    m_relayout = true;
    if (IsCreated())
        Invalidate();
}

void CAreaCalcDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    // An early return leaves m_relayout set, so the layout is done by a later paint, once the
    // controls exist.
    if (!m_relayout || !IsCreated() || !m_label[0].IsCreated())
        return;
    CRect rect = GetClientRect();
    LayoutControls(rect);
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(22);
    const int labelWidth = std::min(DlgScaleX(90), rect.Width() / 3);
    const int valueWidth = rect.Width() - 2 * gap - labelWidth;
    int y = rect.top + gap;
    for (int i = 0; i < 3; ++i) {
        // A value longer than its row (the hint shown without a boundary)
        // wraps onto lines of its own rather than running off the dialog.
        QWidget* value = m_resultCtrl[i].GetWidget();
        // heightForWidth gives -1 for a widget whose height does not depend on its width; the
        // maximum then keeps the plain row height.
        const int height = std::max(row, value ? value->heightForWidth(valueWidth) : row);
        m_label[i].MoveWindow(rect.left + gap, y, labelWidth, row);
        m_resultCtrl[i].MoveWindow(rect.left + gap + labelWidth, y, valueWidth, height);
        m_label[i].ShowWindow(SW_SHOW);
        m_resultCtrl[i].ShowWindow(SW_SHOW);
        y += height + (i == 1 ? 2 * gap : gap);
    }
    m_relayout = false;
}

// Nothing is drawn incrementally: the old lines and markers go first, then the records are walked
// again. A non-zero clearOnly stops after the clearing and leaves the records alone.
void CAreaCalcDlg::DrawArea(int clearOnly)
{
    NDCModel* model = cogoHost().Model();
    if (!model)
        return;
    model->ClearConstructionLines(0);
    model->ClearConstructionLines(1);
    model->ClearWorkAreaMarkers(0);
    model->ClearWorkAreaMarkers(1);
    const QList<structAreaRec>& records = m_elements.Records();
    if (!clearOnly && !records.isEmpty()) {
        const Pnt* arcStart = nullptr;
        // Each step looks at a record and the one before it. For vertex, arc record, vertex, the
        // first step only remembers the start in arcStart and the second draws the arc.
        for (qsizetype i = 1; i < records.size(); ++i) {
            const structAreaRec& previous = records[i - 1];
            const structAreaRec& current = records[i];
            if (previous.kind == 0 && current.kind == 0) {
                model->DrawConstructionLine(&previous.point, &current.point, 1, 1, 0);
            } else if (previous.kind == 0) {
                arcStart = &previous.point;
            } else if (arcStart && (previous.kind == 1 || previous.kind == 2)) {
                // The drawing's flag is the turning; the arc drawn is the one
                // the area takes: the short way for kind 1, the long way for 2.
                const int shortSense = crvdir(*arcStart, previous.point, current.point);
                // The long way turns against the short way: if crvdir gives 1, kind 1 is drawn
                // with the flag 1 and kind 2 with 0.
                const int clockwise = previous.kind == 1 ? shortSense == 1 : shortSense == -1;
                model->DrawConstructionArc(arcStart, &previous.point, &current.point, clockwise ? 1 : 0, 1, 1, 0);
            } else if (arcStart && previous.kind == 3) {
                model->DrawConstructionArc3Pnt(arcStart, &previous.point, &current.point, 1, 1, 0);
            }
        }
        model->DrawConstructionLine(&records.last().point, &records.first().point, 1, 1, 0);
        const QString start = CLoadStr(TextStart), end = CLoadStr(TextEnd);
        model->DrawWorkAreaMarker(records.first().point, 2742, 0, 1, &start, 0, 0, 0);
        model->DrawWorkAreaMarker(records.last().point, 2743, 0, 1, &end, 0, 0, 0);
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
}

void CAreaCalcDlg::OnOK()
{
    if (HasElements()) {
        CPrompt prompt(GetTitle(), this);
        // The question's Yes ends it with OK (1), never IDYES.
        if (prompt.AskYesNo(CLoadStr(TextStartOver), 1) == 1)
            ClearElements();
    }
    // Needed after either answer: with the records cleared it wipes the old boundary from the map,
    // otherwise it draws the boundary again.
    DrawArea(0);
    cogoHost().ShowAreaToolbar(1);
    HideModeless();
}

void CAreaCalcDlg::OnCancel()
{
    // Only the drawing goes; the records remain, so a later OnOK still finds them and asks about
    // starting over.
    DrawArea(1);
    HideModeless();
    cogoHost().PostShowMainMenu();
}
