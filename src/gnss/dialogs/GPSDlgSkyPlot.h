#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "gnss/core/G2Data.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "tools/controls/STScreenBuffer.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2Base;

// The plot's arithmetic, kept apart from the widgets.
namespace skyplot {

// Distance from the centre of a satellite at elevation (degrees) on a plot
// of horizon radius R pixels: 90 at the centre, 0 on the horizon, in whole
// pixels with the product taken first.
int Radius(int elevation, int R);
// Screen offset from the centre for a distance r and an azimuth in degrees
// (north up, clockwise).
CPoint Offset(int r, int azimuth);
// The pen and fill of a system bit; anything but GPS, GLONASS, Galileo and
// BDS is black.
COLORREF SystemColour(int system);
// Systems the filter page can show, in its order, and the legend's order.
constexpr int kFilterOrder[5] = {4, 8, 16, 32, 64};
constexpr int kLegendOrder[5] = {64, 8, 16, 32, 4};
// The mask to send from the filter page: the ticked systems among those the
// page shows, every other bit as the receiver reported it.
std::uint32_t FilterMask(std::uint32_t enabled, std::uint32_t shown, std::uint32_t ticked);

} // namespace skyplot

// The satellites the receiver reports, on three pages of one dialog: a polar
// sky plot, a list with the signal values the receiver supplies, and a
// filter page that switches the receiver's satellite systems. The data is
// polled every five seconds.
class CGPSDlgSkyPlot : public CXGDialog
{
public:
    static constexpr UINT Template = 2792;
    static constexpr UINT IdTree = 2578, IdGrid = 1150;
    static constexpr UINT TimerId = 1, TimerMs = 5000;
    static constexpr int TextPlotTitle = 28814, TextToList = 28815, TextListTitle = 28816, TextToPlot = 28817;
    static constexpr int TextSystems = 28818, TextSetRefused = 28819, TextGetRefused = 28820;
    static constexpr int TextPrn = 27005, TextAzimuth = 27006, TextElevation = 27007, TextSignal1 = 27008,
                         TextSystem = 27014;
    static constexpr int ImageList = 430, ImageListHd = 3173, ImageUnused = 12, ImageUsed = 13;
    enum Page { PagePlot = 0, PageList = 1, PageFilter = 2 };

    explicit CGPSDlgSkyPlot(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgSkyPlot() override;

    BOOL OnInitDialog() override;
    // Plot and list swap; the filter page sends its mask and goes back.
    void OnOK() override;
    // The middle button: the receiver's systems, then the filter page.
    void OnSystems();
    // The poll: timer 1 refreshes, then the base's status handling.
    void OnTimer(UINT id) override;
    void Refresh();
    void SetPage(int page);
    void FillList();
    void SetupListColumns();
    void BuildSystemTree();
    void DrawSkyPlot(CDC& dc, const CRect& rect);

    // State, for the opener and the tests.
    int GetPage() const { return m_page; }
    int GetPreviousPage() const { return m_previousPage; }
    std::uint32_t GetEnabledSystems() const { return m_enabledSystems; }
    CGridCtrl& Grid() { return m_grid; }
    COptionTree& Tree() { return m_tree; }
    // 0 the root, 1-5 GPS, GLONASS, Galileo, BDS, SBAS; null when not built.
    COptionTreeItem* SystemItem(int index) const { return index >= 0 && index < 6 ? m_items[index] : nullptr; }
    const CSTScreenBuffer& Background() const { return m_background; }
    const CSTScreenBuffer& Output() const { return m_output; }
    CRect GetPlotRect() const { return m_plotRect; }
    const G2Data& Data() const { return m_data; }
    // The cell writes that changed a cell since the dialog opened.
    int CellWrites() const { return m_cellWrites; }

protected:
    void OnPaint(CDC& dc) override;

private:
    G2Base* Driver() const;
    void SetCellIfChanged(int row, int col, const QString& text, int image);
    void DrawBackground(int w, int h);

    G2& m_g2;
    int m_page = PagePlot;
    int m_previousPage = PagePlot;
    std::uint32_t m_enabledSystems = 0;
    COptionTree m_tree;
    bool m_treeMade = false;
    COptionTreeItem* m_items[6] = {};
    CGridCtrl m_grid;
    CImageList m_images;
    int m_listReady = 0;
    std::uint32_t m_columnsMask = 0;
    G2Data m_data;
    CRect m_plotRect;
    CSTScreenBuffer m_background, m_output;
    int m_backgroundReady = 0;
    QFont m_labelFont;
    bool m_labelFontMade = false;
    int m_textHeight = 0;
    int m_marker = 4;
    int m_cellWrites = 0;
};
