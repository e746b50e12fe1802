/*
 * Shows the observations of one averager in a grid, lets the user switch each on or off, and keeps
 * the mean, its spread and the residuals up to date. SetAverager has to run before the window
 * opens, because the columns, the buttons and the starting weighting depend on it. A grid click or
 * the weighting box changes the averager or the flag, then Refresh recomputes the figures, fills
 * the rows and the title, and lays the window out again. OK and Apply close the dialog only when a
 * mean exists, and GetResult then tells the two apart.
 */
#include "measure/averaging/dialog/CoordAveragerDlg.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "job/SaveRawHelper.h"
#include "measure/averaging/CoordAverager.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Units.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/StaticEx.h"

namespace {

// The two column sets share cells 0, 2 and 3. The header order has to match the cell numbers
// FillRow writes, so a new column means changing the count, the header list and FillRow together.
constexpr int kColumnsWithPoint = 12;
constexpr int kColumnsAdHoc = 5;
constexpr int kHeadersWithPoint[kColumnsWithPoint] = {23245, 16237, 15511, 15513, 16238, 15709,
                                                       15220, 16248, 26502, 26503, 26504, 16249};
constexpr int kHeadersAdHoc[kColumnsAdHoc] = {23245, 22339, 15511, 15513, 15076};
constexpr int kResultLabels[6] = {15514, 15515, 15516, 16220, 16221, 16222};
constexpr int kTextOk = 16245;
constexpr int kTextApply = 16246;
constexpr int kTextStore = 24610;
constexpr int kImageApply = 3055;
constexpr int kImageApplyDisabled = 3204;
constexpr int kBitmapLegacy = 3173;
constexpr int kBitmapMarks = 430;

bool isGnss(const CCoordAv_Point* o)
{
    return o && o->GetSource() == AvgSourceGnss;
}

// The two marks the grid shows, drawn when the language module has no strip
// of them: a green tick for a used observation, a red cross for an excluded one.
QImage drawnMarks()
{
    // Fourteen cells of 16 pixels, so cell indexes run from 0 to 13. The marks are drawn at their
    // own image index times 16 because the grid picks images by cell; an index above 13 would fall
    // outside the strip.
    QImage strip(16 * 14, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 2.5));
    const int x12 = 16 * CCoordAveragerDlg::ImageExcluded;
    p.drawLine(x12 + 4, 4, x12 + 12, 12);
    p.drawLine(x12 + 12, 4, x12 + 4, 12);
    p.setPen(QPen(QColor(0, 140, 0), 2.5));
    const int x13 = 16 * CCoordAveragerDlg::ImageUsed;
    p.drawLine(x13 + 3, 8, x13 + 7, 12);
    p.drawLine(x13 + 7, 12, x13 + 13, 3);
    return strip;
}

} // namespace

CCoordAveragerDlg::CCoordAveragerDlg(CWnd* pParent)
    : CLayoutDialog(QVGetBaseApp() && QVGetBaseApp()->IsLandscape() ? TemplateLandscape : Template, pParent)
{
}

CCoordAveragerDlg::~CCoordAveragerDlg() = default;

// The dialog edits this averager in place, so toggles and the method stay in it even after a
// cancel. A caller that must be able to discard them passes a copy, and keeps it alive as long as
// the dialog uses it.
void CCoordAveragerDlg::SetAverager(CCoordAverager* averager)
{
    m_averager = averager;
    m_weighted = averager ? averager->ValidateObservations() : 0;
    m_apply = 0;
}

// The apply flag is 0 after OK and also after a cancel, so the caller needs the dialog's own
// result to tell those two apart. A null argument skips the weighting.
int CCoordAveragerDlg::GetResult(int* weighted) const
{
    if (weighted)
        *weighted = m_weighted;
    return m_apply;
}

bool CCoordAveragerDlg::HasPointColumns() const
{
    return m_averager && m_averager->GetPoint();
}

// A unit object set on the dialog wins over the application's. The result can be null, and the
// formatting helpers then fall back to three plain decimals.
CSurveyUtilityBase* CCoordAveragerDlg::Units() const
{
    if (m_units)
        return m_units;
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString CCoordAveragerDlg::length(double value) const
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatLength(value, 0, UL_Job, UL_Job, -1) : QString::number(value, 'f', 3);
}

// For the GNSS sigmas, which are held in metres; coordinates and residuals are already in the
// job's unit and go through length().
QString CCoordAveragerDlg::lengthFromMetres(double value) const
{
    CSurveyUtilityBase* u = Units();
    return u ? u->FormatLength(value, 0, UL_Metre, UL_Job, -1) : QString::number(value, 'f', 3);
}

QString CCoordAveragerDlg::GetTitleText() const
{
    QString title = CLoadStr(TextTitle);
    QString id;
    if (m_averager && m_averager->GetPointId(&id))
        title += QLatin1Char(' ') + id;
    return title;
}

void CCoordAveragerDlg::buildImages()
{
    m_images = CImageList();
    CQVBaseApp* app = QVGetBaseApp();
    const int bitmap = app && app->IsLargeFont() ? kBitmapLegacy : kBitmapMarks;
    // The count must exceed ImageUsed, since a strip that loads but is too short would leave the
    // used mark without a picture. Scaling comes last so that it covers the loaded and the drawn
    // strip alike.
    if (!m_images.Create(bitmap, 16, RGB(255, 255, 255)) || m_images.GetImageCount() <= ImageUsed) {
        m_images = CImageList();
        m_images.Create(drawnMarks(), 16, RGB(255, 255, 255));
    }
    m_images.ScaleTo(DlgScaleX(16));
}

BOOL CCoordAveragerDlg::OnInitDialog()
{
    const bool withPoint = HasPointColumns();
    SetTitle(GetTitleText());
    if (withPoint) {
        SetButtonLayout(3);
        SetLeftButton(CLoadStr(kTextOk), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetMiddleButton(CLoadStr(kTextApply), kImageApply, kImageApplyDisabled);
    } else {
        SetButtonLayout(1);
        SetLeftButton(CLoadStr(kTextStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    }
    SetHelpPage(QStringLiteral("Point_Averaging.htm"));

    m_grid = std::make_unique<CGridCtrl>();
    m_check = std::make_unique<CCheckBox>();
    m_grid->Create(this, CRect(), IdGrid);
    // Rows toggle by the dialog's own click handling, never by editing.
    m_grid->SetEditable(FALSE);
    m_check->Create(this, CRect(), IdWeighted);
    m_check->SetWindowText(CLoadStr(TextWeighted));
    for (int i = 0; i < 6; ++i) {
        m_labels[i] = std::make_unique<CStaticEx>();
        m_labels[i]->Create(this, CRect(), IdResult[i]);
    }
    SetMainGrid(m_grid.get());
    m_bGridAutoFit = 0;
    buildImages();
    m_grid->SetImageList(&m_images);
    CXGDialog::OnInitDialog();

    const int count = m_averager ? m_averager->GetCount() : 0;
    const int columns = withPoint ? kColumnsWithPoint : kColumnsAdHoc;
    m_grid->SetColumnCount(columns);
    // Row 0 holds the headers, so observation i sits in row i + 1. FillRow and OnGridClick rely on
    // this shift.
    m_grid->SetRowCount(count + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    for (int c = 0; c < columns; ++c)
        m_grid->SetItemText(0, c, CLoadStr(withPoint ? kHeadersWithPoint[c] : kHeadersAdHoc[c]));

    // Starting from count > 0 keeps an empty list from passing as all GNSS. Weighting needs
    // sigmas, so one observation from another source disables the box.
    bool allGnss = count > 0;
    for (int i = 0; i < count; ++i)
        allGnss = allGnss && isGnss(m_averager->GetObservation(i));
    m_check->EnableWindow(withPoint && allGnss);
    m_check->ShowWindow(withPoint ? SW_SHOW : SW_HIDE);
    m_grid->ShowWindow(SW_SHOW);
    for (auto& l : m_labels)
        l->ShowWindow(SW_SHOW);
    relayoutOnNextPaint();
    // Fills the cells and labels first, because layout() measures their text to set the column and
    // line widths.
    Refresh();
    layout();
    return TRUE;
}

// True reads the box into m_weighted and nothing else; false writes the flag and the six texts to
// the controls. Before the controls exist it does nothing, which lets Refresh run without a
// window.
void CCoordAveragerDlg::UpdateData(bool fromControls)
{
    if (!m_check)
        return;
    if (fromControls) {
        m_weighted = m_check->GetCheck() ? 1 : 0;
        return;
    }
    m_check->SetCheck(m_weighted);
    for (int i = 0; i < 6; ++i)
        if (m_labels[i])
            m_labels[i]->SetWindowText(m_texts[i]);
}

void CCoordAveragerDlg::Refresh()
{
    // Each pass starts again from the bare captions, so figures don't pile up and a missing mean
    // leaves the captions alone.
    for (int i = 0; i < 6; ++i)
        m_texts[i] = CLoadStr(kResultLabels[i]);
    if (!m_averager)
        return;
    // Stores the current choice in the averager too, so that whoever reads it afterwards gets the
    // method that matches the figures shown.
    m_averager->SetMethod(m_weighted);
    Pnt average;
    const int used = m_weighted ? m_averager->ComputeWeightedAverage(&average) : m_averager->ComputeAverage(&average);
    const bool defined = used > 0;
    if (defined) {
        m_texts[0] += length(average.GetY());
        m_texts[1] += length(average.GetX());
        m_texts[2] += length(average.GetZ());
        double dn = 0, de = 0, dz = 0;
        m_averager->ComputeDeviations(average, &dn, &de, &dz);
        m_texts[3] += length(dn);
        m_texts[4] += length(de);
        m_texts[5] += length(dz);
    }
    if (m_grid) {
        for (int i = 0; i < m_averager->GetCount(); ++i)
            FillRow(i, defined ? &average : nullptr);
        m_grid->Refresh();
    }

    QString title = GetTitleText();
    // An asterisk before the title marks a stored point that differs from the mean by more than
    // the tolerance in at least one coordinate. NOVALUE on either side counts as a difference,
    // even when both sides have it.
    if (CgPoint* point = m_averager->GetPoint(); point && defined) {
        const Pnt stored = point->getPnt();
        const auto differs = [](double a, double b) {
            return a == NOVALUE || b == NOVALUE || std::fabs(a - b) > MarkerTolerance;
        };
        if (differs(average.GetX(), stored.GetX()) || differs(average.GetY(), stored.GetY())
            || differs(average.GetZ(), stored.GetZ()))
            title = QStringLiteral("* ") + title;
    }
    SetTitle(title);
    UpdateData(false);
    // The figures' widths decide where the result lines go.
    if (IsInitialised())
        layout();
}

void CCoordAveragerDlg::FillRow(int index, const Pnt* average)
{
    const CCoordAv_Point* o = m_averager ? m_averager->GetObservation(index) : nullptr;
    if (!o || !m_grid)
        return;
    const int r = index + 1;
    m_grid->SetItemImage(r, 0, o->IsUsed() ? ImageUsed : ImageExcluded);
    QString distance, height;
    Pnt residual;
    // Residuals are shown only for observations in use and only against a defined mean. The
    // distance comes from the X slot and the height difference from the Z slot, which may be
    // NOVALUE and then stays blank.
    if (o->IsUsed() && average && m_averager->GetResidual(*average, index, &residual) == 1) {
        distance = length(residual.GetX());
        if (residual.GetZ() != NOVALUE)
            height = length(residual.GetZ());
    }
    // Written even when empty, to wipe the residual left from before the observation was excluded
    // or the mean was lost.
    m_grid->SetItemText(r, 2, distance);
    m_grid->SetItemText(r, 3, height);
    if (!HasPointColumns()) {
        m_grid->SetItemText(r, 1, o->GetPnt().GetIdTxt());
        m_grid->SetItemText(r, 4, o->GetPnt().GetDesc());
        return;
    }
    // Numbered from 0, the same index the averager uses, so the first data row reads 0.
    m_grid->SetItemText(r, 1, QString::asprintf("%d", index));
    m_grid->SetItemText(r, 4, o->GetText());
    m_grid->SetItemText(r, 5, CCoordAv_CollectionManager::GetSourceText(o->GetSource()));
    // Other sources get blank cells here, since their zero defaults would look like measured
    // values.
    const bool gnss = isGnss(o);
    m_grid->SetItemText(r, 6, gnss ? QString::asprintf("%.2f", o->GetPdop()) : QString());
    m_grid->SetItemText(r, 7, gnss ? QString::asprintf("%d", o->GetSatellites()) : QString());
    m_grid->SetItemText(r, 8, gnss ? lengthFromMetres(o->GetSigmaNorth()) : QString());
    m_grid->SetItemText(r, 9, gnss ? lengthFromMetres(o->GetSigmaEast()) : QString());
    m_grid->SetItemText(r, 10, gnss ? lengthFromMetres(o->GetSigmaHeight()) : QString());
    m_grid->SetItemText(r, 11, gnss ? o->GetSolutionText() : QString());
}

void CCoordAveragerDlg::ToggleObservation(int index)
{
    if (m_averager && index >= 0 && index < m_averager->GetCount())
        m_averager->SetObservationUsed(index, m_averager->IsObservationUsed(index) ? 0 : 1);
}

// A click on row 3 toggles observation 2; the header row toggles nothing. The selection starts at
// column 1, leaving out the fixed column with the mark.
void CCoordAveragerDlg::OnGridClick(int row, int col)
{
    (void)col;
    if (m_grid && row > 0 && row < m_grid->GetRowCount()) {
        ToggleObservation(row - 1);
        m_grid->SetSelectedRange(row, 1, row, m_grid->GetColumnCount() - 1);
    }
    Refresh();
}

void CCoordAveragerDlg::OnWeightedClicked()
{
    // The box has to be read before Refresh, which ends by writing m_weighted back to it and would
    // undo the click.
    UpdateData(true);
    Refresh();
}

// Uses the same method as the display. A weighted mean can be missing although observations are
// switched on, because those with a zero sigma are left out. Without a mean the user gets a
// message and the dialog stays open.
bool CCoordAveragerDlg::CheckAverage()
{
    Pnt average;
    const int used = !m_averager ? 0
                     : m_weighted ? m_averager->ComputeWeightedAverage(&average)
                                  : m_averager->ComputeAverage(&average);
    if (used > 0)
        return true;
    CQVBaseApp* app = QVGetBaseApp();
    CPrompt prompt(app ? app->GetProductTitle() : QString(), this);
    prompt.ShowMessage(CLoadStr(TextNoAverage));
    return false;
}

void CCoordAveragerDlg::OnOK()
{
    if (!CheckAverage())
        return;
    m_apply = 0;
    CXGDialog::OnOK();
}

void CCoordAveragerDlg::OnApply()
{
    if (!CheckAverage())
        return;
    // Set only after the check has passed. Closing through the base OnOK gives the same dialog
    // result as OK, so this flag alone carries the difference.
    m_apply = 1;
    CXGDialog::OnOK();
}

BOOL CCoordAveragerDlg::OnCommand(UINT id)
{
    // Without a point there is no Apply button, and the command goes on to the base class.
    if (id == IdApply && HasPointColumns()) {
        OnApply();
        return TRUE;
    }
    if (id == IdWeighted) {
        OnWeightedClicked();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CCoordAveragerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam != 0) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == IdGrid && hdr->code == NM_CLICK) {
            const auto* gv = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            OnGridClick(gv->iRow, gv->iColumn);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CCoordAveragerDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // Size messages can arrive before OnInitDialog has made the labels and the box, which layout()
    // uses without testing them.
    if (IsInitialised())
        layout();
}

// The grid takes the upper half of the free area; the mean and its spread
// sit below it in two columns, the check box under them.
void CCoordAveragerDlg::layout()
{
    if (!m_grid)
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight() + DlgScaleY(1);
    const int bottom = client.bottom - GetButtonBarHeight();
    const int free = std::max(1, bottom - top);
    const int gridH = std::max(1, free / 2);
    m_grid->MoveWindow(client.left + DlgScaleX(1), top, client.Width() - DlgScaleX(2), gridH);
    // Each column as wide as its widest cell ("2026-12-30 ..." and the
    // sigmas were cut at the program's font); the table scrolls sideways
    // where they do not all fit.
    m_grid->AutoSizeColumns();
    // Least widths for the first five columns, applied after the automatic sizing because that
    // would overwrite them. Zero leaves the two residual columns at their automatic width.
    const int least[] = {DlgScaleX(40), DlgScaleX(40), 0, 0, DlgScaleX(80)};
    for (int c = 0; c < std::min(m_grid->GetColumnCount(), 5); ++c)
        m_grid->SetColumnWidth(c, std::max(m_grid->GetColumnWidth(c), least[c]));

    // The result lines and the check box share what the grid leaves: the
    // mean and its spread side by side while both figures fit on their
    // line, else one under the other where the height allows. A line too
    // narrow for its figure would wrap it out of sight: a job's northings
    // have seven digits before the point, its spread one.
    const int textTop = top + gridH + DlgScaleY(4);
    const int left = client.left + DlgScaleX(4);
    const int gap = DlgScaleX(4);
    const int width = client.Width() - DlgScaleX(8);
    int need[2] = {0, 0};
    int textH = 0;
    for (int i = 0; i < 6; ++i) {
        const CSize extent = m_labels[i]->GetTextExtent();
        need[i / 3] = std::max(need[i / 3], int(extent.cx) + DlgScaleX(2));
        textH = std::max(textH, int(extent.cy));
    }
    const int room = std::max(0, bottom - textTop - DlgScaleY(4));
    // Shares the height among the lines, capped at 16 scaled units and never below 1. With 70
    // pixels of room and a cap of 16, four lines get 16 each and seven get 10.
    const auto lineFor = [&](int lines) { return std::max(1, std::min(DlgScaleY(16), room / lines)); };
    const bool fits = need[0] + gap + need[1] <= width;
    // Two columns are also used when the figures don't fit side by side but seven stacked lines
    // would be too low for the text. The 2 units added are the gap taken off each label's height
    // below.
    const bool sideBySide = fits || lineFor(7) < textH + DlgScaleY(2);
    // Three rows or six, plus one line for the check box.
    const int lines = sideBySide ? 4 : 7;
    const int lineH = lineFor(lines);
    int first = width;
    // Splits the width evenly, then shifts the split towards the group that needs more. With width
    // 200, gap 4 and needs of 120 and 50, half is 98, the limits are 120 and 146, so the columns
    // become 120 and 76. The clamp is valid only because fits guarantees that the lower limit
    // doesn't exceed the upper.
    if (fits)
        first = std::clamp((width - gap) / 2, need[0], width - gap - need[1]);
    else if (sideBySide)
        first = (width - gap) / 2;
    // Side by side, label 4 lands in column 1, row 1; stacked, it takes row 4 at the full width.
    for (int i = 0; i < 6; ++i) {
        const int col = sideBySide ? i / 3 : 0;
        const int row = sideBySide ? i % 3 : i;
        const int x = left + col * (first + gap);
        const int w = col == 0 ? first : width - first - gap;
        m_labels[i]->MoveWindow(x, textTop + row * lineH, std::max(1, w), lineH - DlgScaleY(2));
    }
    m_check->MoveWindow(left, textTop + (lines - 1) * lineH, width, lineH - DlgScaleY(1));
}
