/*
 * Polls the receiver for its satellites and shows them as a polar plot or a list, with a third
 * page to switch satellite systems. Refresh copies valid data into m_data, and both DrawSkyPlot
 * and FillList work from that copy, so changing pages needs no new reading. SetPage is the one
 * place that changes the page and adjusts titles, buttons and visible controls. The system mask is
 * read in OnSystems, turned into check boxes by BuildSystemTree and sent back in OnOK.
 */
#include "gnss/dialogs/GPSDlgSkyPlot.h"

#include <QPen>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2WaitCursor.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "gnss/dialogs/TreePageItems.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/Prompt.h"

namespace skyplot {

// With R = 100 an elevation of 30 gives 60 * 100 / 90 = 66. Dividing first would give 60 / 90 = 0
// in whole numbers and put the satellite at the centre.
int Radius(int elevation, int R)
{
    return (90 - elevation) * R / 90;
}

// Screen y grows downwards, hence the minus sign: r = 50 gives (0, -50) at azimuth 0 and (50, 0)
// at azimuth 90.
CPoint Offset(int r, int azimuth)
{
    const double a = azimuth * M_PI / 180.0;
    return CPoint(int(r * std::sin(a)), int(-r * std::cos(a)));
}

COLORREF SystemColour(int system)
{
    switch (system) {
    case 4: return RGB(0, 170, 0);
    case 8: return RGB(255, 128, 0);
    case 16: return RGB(0, 128, 255);
    case 32: return RGB(255, 0, 0);
    default: return RGB(0, 0, 0);
    }
}

// With enabled = 76 (4 + 8 + 64), shown = 12 and ticked = 4, bit 64 is kept because the page does
// not show it, bit 8 is dropped, and the result is 68.
std::uint32_t FilterMask(std::uint32_t enabled, std::uint32_t shown, std::uint32_t ticked)
{
    return (enabled & ~shown) | (ticked & shown);
}

} // namespace skyplot

namespace {

constexpr COLORREF kGrey = RGB(180, 180, 180);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Number of signal values looked at per satellite; bit k of the list's signal mask stands for
// m_Signal[k].
constexpr int kSignalSlots = 6;

void Circle(CDC& dc, int cx, int cy, int r)
{
    dc.Ellipse(CRect(cx - r, cy - r, cx + r, cy + r));
}

} // namespace

CGPSDlgSkyPlot::CGPSDlgSkyPlot(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager)
{
    MapCommand(XGDlg::IdMiddle, [this] { OnSystems(); });
}

CGPSDlgSkyPlot::~CGPSDlgSkyPlot() = default;

G2Base* CGPSDlgSkyPlot::Driver() const
{
    return m_g2.GetDriver();
}

BOOL CGPSDlgSkyPlot::OnInitDialog()
{
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    SetButtonLayout(3);
    CXGDialog::OnInitDialog();
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    if (!m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree)) {
        // The filter page cannot work without the tree, so the dialog closes at once.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // SetPage and OnPaint touch the tree only once this is set.
    m_treeMade = true;
    SetPage(m_page);
    Refresh();
    // Takes the place of the base's status timer, which then follows this one.
    SetTimer(TimerId, TimerMs);
    return TRUE;
}

void CGPSDlgSkyPlot::OnTimer(UINT id)
{
    if (id == TimerId)
        Refresh();
    CXGDialog::OnTimer(id);
}

// Asks the driver for satellite data, then takes what the manager holds at present. When that is
// missing or not valid, the last good data stays on display.
void CGPSDlgSkyPlot::Refresh()
{
    if (G2Base* driver = Driver())
        driver->RequestSatelliteInfo();
    G2Data fresh;
    if (m_g2.GetCurrentData(&fresh) != 1 || fresh.m_Valid != 1)
        return;
    m_data = fresh;
    // Sorted once here, so plot and list go through the satellites in the same order.
    m_data.m_Satellites.SortBySystem();
    if (m_page == PagePlot)
        Invalidate(FALSE);
    else if (m_page == PageList)
        FillList();
}

// Records the page being left, fills the new page, and then shows or hides grid and tree to match.
// OnOK on the filter page relies on the recorded page to find its way back.
void CGPSDlgSkyPlot::SetPage(int page)
{
    m_previousPage = m_page;
    m_page = page;
    G2Base* driver = Driver();
    // The button layout of plot and list depends on whether the driver has systems to switch; no
    // driver counts as none.
    const int paired = driver && driver->m_AdditionalSystems != 0 ? 3 : 1;
    switch (page) {
    case PageList:
        SetTitle(CLoadStr(TextListTitle));
        SetLeftButton(CLoadStr(TextToPlot), 0, 0);
        FillList();
        SetHelpPage(QStringLiteral("GPS_Satellite_List.htm"));
        SetButtonLayout(paired);
        break;
    case PageFilter:
        SetTitle(CLoadStr(TextSystems));
        SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        SetHelpPage(QString());
        SetButtonLayout(5);
        BuildSystemTree();
        break;
    default:
        SetTitle(CLoadStr(TextPlotTitle));
        SetLeftButton(CLoadStr(TextToList), 0, 0);
        SetHelpPage(QStringLiteral("GPS_Satellite_Plot.htm"));
        SetButtonLayout(paired);
        break;
    }
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetMiddleButton(CLoadStr(TextSystems), 0, 0);
    RefreshButtons();
    m_grid.ShowWindow(page == PageList ? SW_SHOW : SW_HIDE);
    if (m_treeMade)
        m_tree.ShowWindow(page == PageFilter ? SW_SHOW : SW_HIDE);
    // The grid and the tree are positioned in OnPaint, and only when a layout is due.
    SetLayoutNeeded(true);
    Invalidate(TRUE);
}

void CGPSDlgSkyPlot::OnOK()
{
    if (m_page == PagePlot) {
        SetPage(PageList);
        return;
    }
    if (m_page == PageList) {
        SetPage(PagePlot);
        return;
    }
    // Only systems that have a check box count as shown. Item 0 is the tree's root, so filter
    // entry i sits in m_items[i + 1].
    std::uint32_t shown = 0, ticked = 0;
    for (int i = 0; i < 5; ++i)
        if (const COptionTreeItemCheckBox* check = treepage::Check(m_items[i + 1])) {
            shown |= std::uint32_t(skyplot::kFilterOrder[i]);
            if (check->GetCheck())
                ticked |= std::uint32_t(skyplot::kFilterOrder[i]);
        }
    const std::uint32_t mask = skyplot::FilterMask(m_enabledSystems, shown, ticked);
    // An unchanged selection sends nothing to the receiver.
    if (mask != m_enabledSystems) {
        int accepted = 0;
        {
            // The inner block ends the wait cursor's life before a notice can open.
            G2WaitCursor wait;
            G2Base* driver = Driver();
            accepted = driver ? driver->SetConstellations(int(mask)) : 0;
        }
        // After a refusal m_enabledSystems keeps the receiver's last known state. The page is left
        // either way.
        if (accepted == 0)
            CPrompt(CLoadStr(TextSystems), this).ShowNotice(CLoadStr(TextSetRefused));
        else
            m_enabledSystems = mask;
    }
    SetPage(m_previousPage);
}

void CGPSDlgSkyPlot::OnSystems()
{
    // Entering the filter page from itself would record it as the previous page, and OK would then
    // lead back to it instead of leaving.
    if (m_page == PageFilter)
        return;
    int systems = 0;
    int read = 0;
    {
        G2WaitCursor wait;
        G2Base* driver = Driver();
        read = driver ? driver->GetConstellations(&systems) : 0;
    }
    if (read != 1) {
        CPrompt(CLoadStr(TextSystems), this).ShowNotice(CLoadStr(TextGetRefused));
        return;
    }
    // Must be set before SetPage, which builds the check boxes from it. The mask is read anew on
    // each visit, so the ticks start from what the receiver reports.
    m_enabledSystems = std::uint32_t(systems);
    SetPage(PageFilter);
}

void CGPSDlgSkyPlot::BuildSystemTree()
{
    if (!m_treeMade)
        return;
    m_tree.DeleteAllItems();
    // The pointers refer to items of the tree just emptied. Clearing them also leaves null for the
    // systems that get no box this time.
    for (COptionTreeItem*& item : m_items)
        item = nullptr;
    G2Base* driver = Driver();
    const std::uint32_t switchable = driver ? std::uint32_t(driver->m_AdditionalSystems) : 0;
    m_items[0] = treepage::Insert(m_tree, COptionTreeItem::KindPlain, nullptr, QStringLiteral("System"));
    for (int i = 0; i < 5; ++i) {
        const int bit = skyplot::kFilterOrder[i];
        // With switchable = 72 (8 + 64) only m_items[2] and m_items[5] are made.
        if ((switchable & std::uint32_t(bit)) == 0)
            continue;
        m_items[i + 1] =
            treepage::Insert(m_tree, COptionTreeItem::KindCheckBox, m_items[0], G2DataSatellite::GetSystemName(bit));
        if (COptionTreeItemCheckBox* check = treepage::Check(m_items[i + 1]))
            check->SetCheck((m_enabledSystems & std::uint32_t(bit)) != 0 ? TRUE : FALSE);
    }
    m_tree.ExpandAll();
    m_tree.PostUpdate();
}

// Rebuilds the grid from nothing for the current signal mask: four fixed columns plus one for each
// mask bit set. A mask of 5 gives six columns, the last two for signals 0 and 2.
void CGPSDlgSkyPlot::SetupListColumns()
{
    const std::uint32_t mask = m_data.m_Satellites.m_SignalMask;
    // The image strip is loaded until it succeeds once; later rebuilds reuse it. If the
    // high-resolution strip is missing, the normal one takes its place.
    if (m_images.GetImageCount() == 0) {
        QImage strip = LoadDlgImage(DlgIsHD() ? ImageListHd : ImageList);
        if (strip.isNull())
            strip = LoadDlgImage(ImageList);
        if (!strip.isNull() && m_images.Create(strip, strip.height(), kWhite))
            m_images.ScaleTo(DlgScaleX(16));
        m_grid.SetImageList(&m_images);
    }
    m_grid.DeleteAllItems();
    int columns = 4;
    for (int k = 0; k < kSignalSlots; ++k)
        if (mask & (1u << k))
            ++columns;
    m_grid.SetColumnCount(columns);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetListMode(FALSE);
    m_grid.SetSelectedRange(-1, -1, -1, -1);
    m_grid.SetEditable(FALSE);
    m_grid.SetItemText(0, 0, CLoadStr(TextPrn));
    m_grid.SetItemText(0, 1, CLoadStr(TextSystem));
    m_grid.SetItemText(0, 2, CLoadStr(TextAzimuth));
    m_grid.SetItemText(0, 3, CLoadStr(TextElevation));
    int col = 4;
    // The heading texts are numbered by signal slot k, not by column, so a gap in the mask does
    // not shift them. A mask of 1, the first signal alone, gets the general heading instead.
    for (int k = 0; k < kSignalSlots; ++k)
        if (mask & (1u << k))
            m_grid.SetItemText(0, col++, mask == 1 ? QStringLiteral("SNR") : CLoadStr(TextSignal1 + k));
    if (QTableView* view = m_grid.GetView()) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A display only: no cell takes the focus or a selection.
        view->setFocusPolicy(Qt::NoFocus);
    }
    if (columns > 5) {
        // Sized with a PRN image in view, so the PRN column fits it.
        m_grid.SetItemImage(0, 0, ImageUsed);
        m_grid.AutoSizeColumns();
        m_grid.SetItemImage(0, 0, -1);
    } else {
        m_grid.ExpandColumnsToFit();
    }
    // FillList compares this with the mask of later data to notice when the columns no longer fit.
    m_columnsMask = mask;
    m_listReady = 1;
}

// The list is filled again with every poll; skipping equal cells avoids needless writes to the
// grid. Text and image both have to match.
void CGPSDlgSkyPlot::SetCellIfChanged(int row, int col, const QString& text, int image)
{
    if (m_grid.GetItemText(row, col) == text && m_grid.GetItemImage(row, col) == image)
        return;
    m_grid.SetItemText(row, col, text);
    m_grid.SetItemImage(row, col, image);
    ++m_cellWrites;
}

void CGPSDlgSkyPlot::FillList()
{
    const G2DataSatelliteList& list = m_data.m_Satellites;
    // The columns must suit the mask before any row is written, because the signal values below
    // are placed by counting its set bits.
    if (m_listReady == 0 || list.m_SignalMask != m_columnsMask)
        SetupListColumns();
    const int count = list.GetCount(G2SysAll);
    // One row more than there are satellites, for the heading in row 0.
    m_grid.SetRowCount(count + 1);
    const int columns = m_grid.GetColumnCount();
    for (int i = 0; i < count; ++i) {
        const G2DataSatellite* sat = list.GetAt(i);
        if (!sat)
            continue;
        const int row = i + 1;
        SetCellIfChanged(row, 0, QString::number(sat->m_Prn), sat->m_Used ? ImageUsed : ImageUnused);
        SetCellIfChanged(row, 1, G2DataSatellite::GetSystemName(sat->m_System), -1);
        SetCellIfChanged(row, 2, QStringLiteral("%1°").arg(sat->m_Azimuth), -1);
        SetCellIfChanged(row, 3, QStringLiteral("%1°").arg(sat->m_Elevation), -1);
        int col = 4;
        // Has to skip the same mask bits as SetupListColumns, or values would land under the wrong
        // heading.
        for (int k = 0; k < kSignalSlots && col < columns; ++k) {
            if ((list.m_SignalMask & (1u << k)) == 0)
                continue;
            const double value = sat->m_Signal[k];
            // A value of exactly zero is shown as an empty cell.
            SetCellIfChanged(row, col++, value == 0.0 ? QString() : g2ref::FixedText(value, 1), -1);
        }
    }
}

void CGPSDlgSkyPlot::OnPaint(CDC& dc)
{
    // Taken before the base paints, as the layout below depends on the flag as it was then.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout) {
        const CRect client = GetClientRect();
        const int top = client.top + GetHeaderHeight();
        // Down to the buttons' top edge, which sits a pixel above the bar.
        const int bottom = client.bottom - GetButtonBarHeight() - DlgScaleY(1);
        // The height never goes below zero, even when header and buttons leave no room.
        m_plotRect = CRect(client.left, top, client.right, std::max(top, bottom));
        const int w = m_plotRect.Width(), h = m_plotRect.Height();
        m_grid.MoveWindow(m_plotRect.left + 1, m_plotRect.top + 1, std::max(0, w - 2), std::max(0, h - 2));
        // Fitted again to the width the grid has now: fitting only widens.
        if (m_listReady && m_grid.GetColumnCount() <= 5) {
            m_grid.AutoSizeColumns();
            m_grid.ExpandColumnsToFit();

        }
        if (m_treeMade)
            m_tree.MoveWindow(m_plotRect.left + 1, m_plotRect.top + 1, std::max(0, w - 2), std::max(0, h - 3));
    }
    if (m_page == PagePlot)
        DrawSkyPlot(dc, m_plotRect);
}

// Draws what does not change from poll to poll: rings, axes, compass letters and the legend. It
// also measures the text and sets m_marker, which DrawSkyPlot uses for the satellites.
void CGPSDlgSkyPlot::DrawBackground(int w, int h)
{
    CDC* dc = m_background.GetDC();
    if (!dc)
        return;
    dc->SelectFont(m_labelFont);
    const int x = w / 2, y = h / 2;
    // DrawSkyPlot repeats this centre and radius formula; change both together or the satellites
    // drift off the rings. A 480 by 600 area gives R = 192.
    const int R = int(0.4 * std::min(w, h));
    const CSize X = dc->GetTextExtent(QStringLiteral("X"));
    m_textHeight = X.cy;
    // Markers grow with the font but have a radius of at least 4 pixels: a text height of 24 gives
    // 7, and one of 10 gives 4 instead of 3.
    m_marker = std::max(4, int(0.3 * m_textHeight));
    const int t = m_textHeight, m = m_marker;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kBlack);

    dc->SetPen(kGrey);
    dc->SetBrush(kWhite);
    Circle(*dc, x, y, R);
    dc->SetNullBrush();
    // The inner rings mark elevations 30 and 60. For R = 192 they have radii 128 and 64, the same
    // as skyplot::Radius returns.
    Circle(*dc, x, y, int(R * 2.0 / 3.0));
    Circle(*dc, x, y, int(R * 1.0 / 3.0));
    const CPoint ends[4] = {CPoint(x - R, y), CPoint(x + R, y), CPoint(x, y - R), CPoint(x, y + R)};
    for (const CPoint& e : ends) {
        dc->MoveTo(x, y);
        dc->LineTo(e.x, e.y);
    }

    auto letter = [&](const char* text, int left, int topEdge) { dc->TextOut(left, topEdge, QString::fromLatin1(text)); };
    const CSize n = dc->GetTextExtent(QStringLiteral("N")), s = dc->GetTextExtent(QStringLiteral("S"));
    const CSize e = dc->GetTextExtent(QStringLiteral("E")), wl = dc->GetTextExtent(QStringLiteral("W"));
    letter("N", x - n.cx / 2, y - R - n.cy);
    letter("S", x - s.cx / 2, y + R);
    letter("E", x + R + 2, y - e.cy / 2);
    letter("W", x - R - 2 - wl.cx, y - wl.cy / 2);

    G2Base* driver = Driver();
    const std::uint32_t trackable = driver ? std::uint32_t(driver->m_SupportedSystems) : 0;
    const int step = int(1.4 * t);
    // The legend is built from the bottom upwards, so the first system in kLegendOrder takes the
    // lowest line. Systems the driver does not support leave no gap, since cy moves only after a
    // line is drawn.
    int cy = h - t;
    for (int bit : skyplot::kLegendOrder) {
        if ((trackable & std::uint32_t(bit)) == 0)
            continue;
        const COLORREF colour = skyplot::SystemColour(bit);
        dc->SetPen(colour);
        dc->SetBrush(colour);
        Circle(*dc, t, cy, m);
        const QString name = G2DataSatellite::GetSystemName(bit);
        dc->TextOut(t + 2 * m, cy - dc->GetTextExtent(name).cy / 2, name);
        cy -= step;
    }
    m_background.ReleaseDC();
}

void CGPSDlgSkyPlot::DrawSkyPlot(CDC& dc, const CRect& rect)
{
    if (!m_backgroundReady) {
        // A plot without area leaves m_backgroundReady unset, so a later paint tries again.
        if (rect.Width() <= 0 || rect.Height() <= 0)
            return;
        m_background.Create(rect.Width(), rect.Height(), DlgBackColour());
        m_output.Create(rect.Width(), rect.Height(), DlgBackColour());
        if (!m_labelFontMade) {
            m_labelFont = GetWidget() ? GetWidget()->font() : QFont();
            m_labelFontMade = true;
        }
        DrawBackground(rect.Width(), rect.Height());
        m_backgroundReady = 1;
    }
    const CSize size = m_output.GetSize();
    const int w = size.cx, h = size.cy;
    const int x = w / 2, y = h / 2;
    const int R = int(0.4 * std::min(w, h));
    const int m = m_marker;
    CDC* out = m_output.GetDC();
    if (!out)
        return;
    // Each frame starts from the finished background, which wipes the previous satellites without
    // drawing rings and legend again.
    m_background.Draw(*out, CPoint(0, 0));
    out->SelectFont(m_labelFont);
    out->SetBkMode(TRANSPARENT);
    out->SetTextColor(kBlack);

    G2Base* driver = Driver();
    const int mask = driver ? driver->m_ElevationMask : 0;
    if (mask != 0) {
        QPainter* p = out->GetPainter();
        p->setPen(QPen(ColorFromRef(RGB(255, 0, 0)), 1, Qt::DashLine));
        // Without a fill the ring leaves the background inside it visible. A mask of 10 degrees
        // with R = 180 gives a ring of radius 160.
        out->SetNullBrush();
        Circle(*out, x, y, skyplot::Radius(mask, R));
    }
    const G2DataSatelliteList& list = m_data.m_Satellites;
    for (int i = 0; i < list.GetCount(G2SysAll); ++i) {
        const G2DataSatellite* sat = list.GetAt(i);
        // A satellite below the horizon would land outside the plot: elevation -5 with R = 180
        // gives radius 190.
        if (!sat || sat->m_Elevation < 0)
            continue;
        const CPoint o = skyplot::Offset(skyplot::Radius(sat->m_Elevation, R), sat->m_Azimuth);
        const int px = x + o.x, py = y + o.y;
        const COLORREF colour = skyplot::SystemColour(sat->m_System);
        out->SetPen(colour);
        // Filled when the satellite is in use, otherwise white with a coloured outline.
        out->SetBrush(sat->m_Used ? colour : kWhite);
        Circle(*out, px, py, m);
        const QString prn = QString::number(sat->m_Prn);
        out->TextOut(px + m, py - m - out->GetTextExtent(prn).cy, prn);
    }
    m_output.ReleaseDC();
    // The frame reaches the screen in one copy, so a half-drawn plot is not seen.
    m_output.Draw(dc, rect.TopLeft());
}
