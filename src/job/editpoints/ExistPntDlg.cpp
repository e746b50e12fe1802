/*
 * Shows the clash between a stored point and a new one and returns the user's choice as the dialog
 * result. SetPoints must come before the dialog opens, because OnInitDialog builds the message and
 * the three difference rows from the values it copies. RowText picks label and axis, Difference
 * supplies the number, and DoDataExchange moves the finished texts into the controls. Positions
 * are set later, in the first paint.
 */
#include "job/editpoints/ExistPntDlg.h"

#include <QLabel>

#include "job/editpoints/EditPointsHost.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

namespace {

UINT ExistTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    // Landscape is also the choice when there is no application object to ask.
    return (!app || app->IsLandscape()) ? CExistPntDlg::TemplateLandscape : CExistPntDlg::TemplatePortrait;
}

const QString kGap = QStringLiteral("     ");

} // namespace

CExistPntDlg::CExistPntDlg(CWnd* pParent) : CXGDialog(ExistTemplate(), pParent)
{
}

CExistPntDlg::~CExistPntDlg() = default;

void CExistPntDlg::SetPoints(const QString& pointId, Pnt stored, Pnt added, const QString& suggestedId,
                             int averagingAllowed)
{
    m_caption = CLoadStr(TextAverage) + QLatin1Char(' ') + pointId;
    m_pointId = pointId;
    m_stored = stored;
    m_added = added;
    m_suggestedId = suggestedId;
    m_averagingAllowed = averagingAllowed;
}

QString CExistPntDlg::Difference(int axis) const
{
    // North is read from Y and east from X, so axis 0 must not be taken for X.
    const auto value = [axis](const Pnt& p) { return axis == 0 ? p.GetY() : axis == 1 ? p.GetX() : p.GetZ(); };
    const double a = value(m_added);
    const double b = value(m_stored);
    // A missing coordinate has no difference: subtracting the no-value mark
    // would show a number of a hundred million.
    if (a == NOVALUE || b == NOVALUE)
        return QString();
    CSurveyUtility* util = editPointsHost().Utility();
    // The sign shows the direction from stored to new: 100.000 stored and 100.250 added give 0.250
    // in the fallback format of three decimals.
    return util ? util->FormatLength(a - b, 0, 0, 0, -1) : QString::number(a - b, 'f', 3);
}

QString CExistPntDlg::RowText(int row, int coordinateOrder) const
{
    // Label text and axis (0 north, 1 east, 2 elevation) of each row.
    struct Row
    {
        int text;
        int axis;
    };
    // Label and axis stay paired so that a changed order cannot put a value beside the wrong name.
    // Order 2, row 0 gives text 16403 with axis 1, the east difference.
    static const Row table[5][3] = {
        {{16402, 0}, {16403, 1}, {16404, 2}},
        {{16403, 1}, {16402, 0}, {16404, 2}},
        {{16408, 1}, {16409, 0}, {16410, 2}},
        {{16405, 1}, {16406, 0}, {16407, 2}},
        {{16406, 0}, {16405, 1}, {16407, 2}},
    };
    // Orders count from 1 and rows from 0; this check keeps both indices inside the table.
    if (coordinateOrder < 1 || coordinateOrder > 5 || row < 0 || row > 2)
        return kGap;
    const Row& r = table[coordinateOrder - 1][row];
    return CLoadStr(r.text) + kGap + Difference(r.axis);
}

BOOL CExistPntDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextReplace), 0, 0);
    SetMiddleButton(CLoadStr(TextNextFreeId), -1, -1);
    SetRightButton(CLoadStr(TextDoNotStore), -1, -1);
    m_bHelpArea = 0;

    for (int i = 0; i < 3; ++i)
        m_rowLabel[i].Create(this, CRect(), IdRow1 + UINT(i));
    m_messageLabel.Create(this, CRect(), IdMessage);
    CXGDialog::OnInitDialog();

    m_average.Initialize(this, IdAverage, 0, m_caption, 0, 32);
    m_average.SetWindowText(m_caption);

    // Both values go in with one arg call, so a point ID that itself contains %2 is not replaced
    // by the suggested ID.
    m_message = CLoadStr(TextMessage).arg(m_pointId, m_suggestedId);
    CSurveyUtility* util = editPointsHost().Utility();
    // Without the utility the rows fall back to order 1: north, east, elevation.
    const int order = util ? util->GetCoordinateOrder() : 1;
    for (int i = 0; i < 3; ++i)
        m_rows[i] = RowText(i, order);
    // The rows are hidden but still filled, so GetRow gives their texts even when averaging is not
    // offered.
    if (!m_averagingAllowed) {
        for (CStaticEx& r : m_rowLabel)
            r.ShowWindow(SW_HIDE);
        m_average.ShowWindow(SW_HIDE);
    }
    DoDataExchange(false);
    m_relayout = true;
    return TRUE;
}

void CExistPntDlg::DoDataExchange(bool save)
{
    if (save) {
        m_caption = m_average.GetWindowText();
        for (int i = 0; i < 3; ++i)
            m_rows[i] = m_rowLabel[i].GetWindowText();
        m_message = m_messageLabel.GetWindowText();
        return;
    }
    m_average.SetWindowText(m_caption);
    for (int i = 0; i < 3; ++i)
        m_rowLabel[i].SetWindowText(m_rows[i]);
    m_messageLabel.SetWindowText(m_message);
}

BOOL CExistPntDlg::OnCommand(UINT id)
{
    // These IDs serve directly as the dialog results; the average button's control ID is itself
    // ResultAverage, 3573. Other commands take the base class's path.
    if (id == UINT(ResultNextFreeId) || id == UINT(ResultAverage)) {
        StopStatusTimer();
        EndDialog(int(id));
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

void CExistPntDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, since that call may itself settle the pending layout and
    // change the answer.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutRows();
        m_relayout = false;
    }
}

void CExistPntDlg::LayoutRows()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(6);
    const int vgap = DlgScaleY(4);
    const int width = client.Width() - 2 * gap;
    int y = client.top + GetHeaderHeight() + vgap;
    const int line = DlgScaleY(18);
    if (auto* text = qobject_cast<QLabel*>(m_messageLabel.GetWidget())) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Before scaling, the message starts 4 below the header and takes 36, the rows start at 44, 62
    // and 80, and the button follows at 102. Hidden rows keep their space.
    m_messageLabel.MoveWindow(client.left + gap, y, width, 2 * line);
    y += 2 * line + vgap;
    for (CStaticEx& r : m_rowLabel) {
        r.MoveWindow(client.left + gap, y, width, line);
        y += line;
    }
    y += vgap;
    m_average.MoveWindow(client.left + gap, y, qMin(width, DlgScaleX(200)), DlgScaleY(36));
}
