/*
 * Lets the user settle which internal station a typed display station stands for.
 * AskStationPosition passes the question in through SetData before running the dialog, because
 * OnInitDialog reads the station and candidates to fill the combo. A new selection updates
 * m_chosen, and ShowChosenRange turns it into a position whose surroundings DescribeRange puts
 * into words. The combo index is used directly as the index into the candidate list, so the
 * entries must stay in the order they were added.
 */
#include "design/StationMultiPrompt.h"

#include <QLabel>

#include "design/AlignmentQV.h"
#include "design/DesignHost.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "ui/dialogs/DialogHost.h"

namespace {

QString stationText(double v)
{
    return AlignmentQV::StationText(v);
}

} // namespace

CStationMultiPrompt::CStationMultiPrompt(CWnd* pParent) : CXGDialog(Template, pParent) {}

CStationMultiPrompt::~CStationMultiPrompt() = default;

void CStationMultiPrompt::SetData(double station, const QList<double>& candidates, AlignmentQV* alignment)
{
    m_station = station;
    m_candidates = &candidates;
    m_alignment = alignment;
}

double CStationMultiPrompt::GetChosenPosition() const
{
    if (!m_candidates || m_chosen < 0 || m_chosen >= m_candidates->size())
        return 0.0;
    return m_candidates->at(m_chosen);
}

int CStationMultiPrompt::DescribeRange(double position, QString* lowerCaption, QString* lowerValue,
                                       QString* upperCaption, QString* upperValue) const
{
    if (!lowerValue || !upperValue || !m_alignment)
        return 0;
    const double tol = m_alignment->GetLinearTol();
    // The first equation at or after the position (within the tolerance)
    // bounds it from above; the one before it from below.
    const StaEquation* lower = nullptr;
    const StaEquation* upper = nullptr;
    // The early break relies on the equations being listed by rising internal station. With
    // equations at 100 and 200 and a tolerance of 0.001, position 150 takes 100 as lower and stops
    // at 200 as upper. Position 200.0005 also gets 200 as upper, since the difference of 0.0005 is
    // below the tolerance.
    for (const Object* o : m_alignment->staequation()->list()) {
        const auto* e = dynamic_cast<const StaEquation*>(o);
        if (!e || !e->hasValue_StaInternal())
            continue;
        if (position - e->getStaInternal() < tol) {
            upper = e;
            break;
        }
        lower = e;
    }
    if (lower) {
        if (lowerCaption)
            *lowerCaption = QStringLiteral("Between Station Equation:");
        *lowerValue = m_alignment->EquationText(lower->getStaInternal());
    } else {
        if (lowerCaption)
            *lowerCaption = QStringLiteral("Between Start of Alignment");
        lowerValue->clear();
    }
    if (upper) {
        if (upperCaption)
            *upperCaption = QStringLiteral("and Station Equation:");
        *upperValue = m_alignment->EquationText(upper->getStaInternal());
    } else {
        if (upperCaption)
            *upperCaption = QStringLiteral("and End of Alignment");
        upperValue->clear();
    }
    // An alignment without equations still counts as described: both captions name its ends and
    // both values are empty.
    return 1;
}

BOOL CStationMultiPrompt::OnInitDialog()
{
    SetTitle(designText(TextTitle));
    SetButtonLayout(5);
    m_combo.Create(this, CRect(), IdCombo);
    m_question.Create(this, CRect(), IdQuestion);
    m_lowerCaption.Create(this, CRect(), IdLowerCaption);
    m_lowerValue.Create(this, CRect(), IdLowerValue);
    m_upperCaption.Create(this, CRect(), IdUpperCaption);
    m_upperValue.Create(this, CRect(), IdUpperValue);
    CXGDialog::OnInitDialog();

    m_question.SetWindowText(designText(TextQuestion).arg(stationText(m_station)));
    m_combo.ResetContent();
    if (m_candidates)
        for (double c : *m_candidates)
            m_combo.AddString(stationText(c));
    m_chosen = 0;
    ShowChosenRange();
    m_relayout = true;
    m_combo.SetFocus();
    // FALSE tells the framework that the focus was already set here, so it leaves it on the combo.
    return FALSE;
}

void CStationMultiPrompt::ShowChosenRange()
{
    m_combo.SetCurSel(m_chosen);
    QString lowerCaption, lowerValue, upperCaption, upperValue;
    const bool known = DescribeRange(GetChosenPosition(), &lowerCaption, &lowerValue, &upperCaption, &upperValue);
    // All four labels are written in both cases, so texts of an earlier choice cannot linger when
    // no range is known.
    m_lowerCaption.SetWindowText(known ? lowerCaption : QString());
    m_lowerValue.SetWindowText(known ? QStringLiteral("  ") + lowerValue : QString());
    m_upperCaption.SetWindowText(known ? upperCaption : QString());
    m_upperValue.SetWindowText(known ? QStringLiteral("  ") + upperValue : QString());
}

void CStationMultiPrompt::OnOK()
{
    // Read before the base class ends the dialog, so the index matches the combo at the moment of
    // confirming.
    m_chosen = m_combo.GetCurSel();
    CXGDialog::OnOK();
}

LRESULT CStationMultiPrompt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdCombo) {
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            m_chosen = m_combo.GetCurSel();
            ShowChosenRange();
        }
        // Other notices of the combo end here too and do not reach the base class.
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CStationMultiPrompt::OnPaint(CDC& dc)
{
    // Taken before the base class paints, so the decision does not depend on what painting does to
    // that state.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CStationMultiPrompt::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(4);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    const int line = DlgScaleY(16);
    int y = client.top + GetHeaderHeight() + vgap;

    // The question may wrap on a narrow screen.
    if (auto* text = qobject_cast<QLabel*>(m_question.GetWidget()))
        text->setWordWrap(true);
    m_question.MoveWindow(left, y, width, 2 * line);
    y += 2 * line + vgap;
    // The combo is placed 90 units high but the flow below moves on by only 22 plus the gaps, so
    // the labels lie inside its rectangle.
    m_combo.PlaceWindow(left, y, width, DlgScaleY(90));
    y += DlgScaleY(22) + 2 * vgap;
    for (CStaticEx* s : {&m_lowerCaption, &m_lowerValue, &m_upperCaption, &m_upperValue}) {
        if (auto* text = qobject_cast<QLabel*>(s->GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        s->MoveWindow(left, y, width, line);
        s->ShowWindow(SW_SHOW);
        // The extra gap after the lower value separates the two caption and value pairs.
        y += line + (s == &m_lowerValue ? 2 * vgap : 0);
    }
    // Keeps the combo above the labels that share its rectangle.
    m_combo.GetWidget()->raise();
}

int AskStationPosition(double display, const QList<double>& internals, AlignmentQV* alignment, double* chosen)
{
    CStationMultiPrompt prompt;
    prompt.SetData(display, internals, alignment);
    // Confirming with no entry chosen settles nothing: position 0 would be
    // taken for a real station.
    if (prompt.DoModal() != IDOK || prompt.GetChosenIndex() < 0 || prompt.GetChosenIndex() >= internals.size())
        return 0;
    // The output is written only on success; a caller's value survives a cancelled question.
    if (chosen)
        *chosen = prompt.GetChosenPosition();
    return 1;
}
