// The satellite sky plot, list and system filter on a played receiver: the
// polar mapping, what the plot draws, the list's columns and cells, the
// filter's mask on the wire and the receiver's refusals; the list of a real
// log against gpsd's sky reports; pictures of the three pages at 640x480.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <cmath>
#include <gtest/gtest.h>

#include "SatelliteSupport.h"
#include "gnss/dialogs/GPSDlgSkyPlot.h"
#include "gnss/dialogs/TreePageItems.h"
#include "support/Gpsfake.h"
#include "support/RecordedLogs.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"

using namespace skytest;
using dlgtest::App;

namespace {

using D = CGPSDlgSkyPlot;

// Radius scales the distance from the zenith, 90 minus the elevation, to R pixels at the horizon,
// and Offset turns that radius and the azimuth into a pixel offset. Both work in whole pixels and
// cut instead of rounding. Screen y grows downwards, so north is a negative dy.
TEST(SkyPlotMapping, PolarRowsInWholePixels)
{
    struct Row
    {
        int elevation, azimuth, R;
        int dx, dy;
    };
    const Row rows[] = {
        {90, 0, 100, 0, 0},     // the zenith at the centre
        {90, 237, 100, 0, 0},
        {0, 0, 100, 0, -100},   // north up
        {0, 90, 100, 100, 0},   // east right
        {0, 180, 100, 0, 100},  // south down
        {0, 270, 100, -100, 0}, // west left
        {60, 0, 100, 0, -33},   // 30 x 100 / 90: the product first, then the division
        {30, 90, 100, 66, 0},   // 6000 / 90 = 66.7, cut
        {45, 90, 101, 50, 0},   // 4545 / 90 = 50.5, cut
        {0, 45, 100, 70, -70},  // 70.7 cut towards zero on both axes
        {0, 225, 100, -70, 70},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "el " << r.elevation << " az " << r.azimuth);
        const CPoint o = skyplot::Offset(skyplot::Radius(r.elevation, r.R), r.azimuth);
        EXPECT_EQ(o.x, r.dx);
        EXPECT_EQ(o.y, r.dy);
    }
}

TEST(SkyPlotMapping, SystemColours)
{
    EXPECT_EQ(skyplot::SystemColour(G2SysGps), RGB(0, 170, 0));
    EXPECT_EQ(skyplot::SystemColour(G2SysGlonass), RGB(255, 128, 0));
    EXPECT_EQ(skyplot::SystemColour(G2SysGalileo), RGB(0, 128, 255));
    EXPECT_EQ(skyplot::SystemColour(G2SysBeidou), RGB(255, 0, 0));
    // Systems without a colour of their own, and values that are no known system, share black.
    for (int other : {int(G2SysSbas), int(G2SysQzss), int(G2SysNone), 128, 0})
        EXPECT_EQ(skyplot::SystemColour(other), RGB(0, 0, 0)) << other;
}

// COLORREF keeps red in the low byte and Qt's QRgb keeps it higher up, so expected colours are
// converted here before they are compared with pixels.
QColor Colour(COLORREF c)
{
    return ColorFromRef(c);
}

// Fixture for the dialog on a played receiver. A test prepares the script, connects, publishes a
// sky and then does its checks inside run(), while the dialog is open. Most checks read the output
// buffer or the grid, so a page that has just been changed is painted first where drawing or
// layout matters.
class SkyPlot : public SatelliteTest
{
protected:
    // Runs the dialog; body drives it while it is open.
    void run(const std::function<void(D&)>& body)
    {
        D dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            body(dlg);
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // The picture of the first grab is dropped and the second returned, so anything the first
    // painting sets up is already in place in the result.
    static QImage paint(D& d)
    {
        d.ShowWindow(SW_SHOW);
        d.GetWidget()->grab();
        return d.GetWidget()->grab().toImage();
    }
    // Row 0 is the header row, so satellites start at row 1.
    static QStringList row(D& d, int r)
    {
        QStringList out;
        for (int c = 0; c < d.Grid().GetColumnCount(); ++c)
            out << d.Grid().GetItemText(r, c);
        return out;
    }
    static QStringList headers(D& d) { return row(d, 0); }
    // The plot's centre and horizon radius as the dialog lays them out.
    static void geometry(const D& d, int* x, int* y, int* R)
    {
        // Has to agree with the dialog's own layout, because the pixel tests sample at these
        // places. A buffer of 600 x 400 gives the centre 300, 200 and the radius 0.4 x 400 = 160,
        // which leaves a margin of 40 above and below the horizon circle.
        const CSize s = d.Output().GetSize();
        *x = s.cx / 2;
        *y = s.cy / 2;
        *R = int(0.4 * std::min(s.cx, s.cy));
    }
};

TEST_F(SkyPlot, PagesTitlesButtonsAndHelp)
{
    host.helpFolder = dir.path() + QStringLiteral("/Help/");
    for (const char* page : {"GPS_Satellite_Plot.htm", "GPS_Satellite_List.htm"})
        dir.write(QStringLiteral("Help/") + QLatin1String(page), "<html/>");
    connect();
    // 12 is 4 | 8, GPS and GLONASS enabled.
    reply("SYS?", "S 12");
    run([&](D& d) {
        paint(d);
        EXPECT_EQ(d.GetPage(), D::PagePlot);
        EXPECT_EQ(d.GetTitle(), "Satellite Plot");
        EXPECT_EQ(d.GetHelpPage(), host.helpFolder + "GPS_Satellite_Plot.htm");
        EXPECT_EQ(d.GetButtonLayout(), 3);
        EXPECT_EQ(d.GetLeftButton()->GetWindowText(), "List");
        EXPECT_EQ(d.GetMiddleButton()->GetWindowText(), "Systems");
        EXPECT_EQ(d.GetRightButton()->GetWindowText(), "Back");
        EXPECT_FALSE(d.GetMiddleButton()->GetWidget()->isHidden());
        EXPECT_TRUE(d.Grid().GetWidget()->isHidden());
        EXPECT_TRUE(d.Tree().GetWidget()->isHidden());

        // OnOK is the left button. It switches between plot and list, and on the systems page it
        // confirms and goes back.
        d.OnOK();
        paint(d);
        EXPECT_EQ(d.GetPage(), D::PageList);
        EXPECT_EQ(d.GetTitle(), "Satellite List");
        EXPECT_EQ(d.GetHelpPage(), host.helpFolder + "GPS_Satellite_List.htm");
        EXPECT_EQ(d.GetLeftButton()->GetWindowText(), "Plot");
        EXPECT_FALSE(d.Grid().GetWidget()->isHidden());

        // Opened from the list, not the plot, so that the return below shows that the previous
        // page is remembered.
        d.OnSystems();
        paint(d);
        EXPECT_EQ(d.GetPage(), D::PageFilter);
        EXPECT_EQ(d.GetPreviousPage(), D::PageList);
        EXPECT_EQ(d.GetTitle(), "Systems");
        EXPECT_EQ(d.GetHelpPage(), QString());
        EXPECT_EQ(d.GetButtonLayout(), 5);
        EXPECT_EQ(d.GetLeftButton()->GetWindowText(), d.GetDefaultLeftButtonText());
        EXPECT_TRUE(d.GetMiddleButton()->GetWidget()->isHidden());
        EXPECT_TRUE(d.GetRightButton()->GetWidget()->isHidden());
        EXPECT_FALSE(d.Tree().GetWidget()->isHidden());
        EXPECT_TRUE(d.Grid().GetWidget()->isHidden());

        d.OnOK(); // unchanged: back to the list
        EXPECT_EQ(d.GetPage(), D::PageList);
        d.OnOK();
        EXPECT_EQ(d.GetPage(), D::PagePlot);
    });
    // The trailing space matches the command that sets the systems but not the query "SYS?".
    // Confirming unchanged ticks must send none.
    EXPECT_EQ(seen("SYS ").size(), 0);
}

TEST_F(SkyPlot, NoSwitchableSystemNoMiddleButton)
{
    // With nothing to switch there is no systems page to open, so the middle button has to stay
    // away on both the plot and the list.
    script.switchable = 0;
    connect();
    run([&](D& d) {
        paint(d);
        EXPECT_EQ(d.GetButtonLayout(), 1);
        EXPECT_TRUE(d.GetMiddleButton()->GetWidget()->isHidden());
        d.OnOK();
        paint(d);
        EXPECT_EQ(d.GetButtonLayout(), 1);
        EXPECT_TRUE(d.GetMiddleButton()->GetWidget()->isHidden());
    });
}

TEST_F(SkyPlot, EveryTickPollsAndTheListIsSortedBySystem)
{
    connect();
    G2DataSatelliteList sky;
    // Added out of order on purpose. The list sorts by system and then by number: GPS 3 and 12,
    // GLONASS 5, SBAS 135.
    sky.AddOrUpdate(Sat(135, G2SysSbas, 200, 30), 0);
    // 41.25 lies exactly between two one-decimal values and is shown as 41.2, because the tie goes
    // to the even digit.
    sky.AddOrUpdate(Sat(12, G2SysGps, 10, 45, 1, 41.25), 0);
    sky.AddOrUpdate(Sat(5, G2SysGlonass, 300, 12), 0);
    sky.AddOrUpdate(Sat(3, G2SysGps, 95, -4, 0, 22.0), 0);
    publish(sky);
    run([&](D& d) {
        const int polls = seen("SATS?").size();
        EXPECT_GE(polls, 1); // on opening
        d.OnOK();
        d.OnTimer(D::TimerId);
        // Exactly one more than on opening: the tick polls once, and changing to the list page in
        // between polls nothing.
        EXPECT_EQ(seen("SATS?").size(), polls + 1);
        EXPECT_EQ(headers(d), QStringList({"PRN", "System", "Azimuth", "Elevation", "SNR"}));
        // The header row and four satellites.
        ASSERT_EQ(d.Grid().GetRowCount(), 5);
        EXPECT_EQ(row(d, 1), QStringList({"3", "GPS", "95°", "-4°", "22.0"})); // listed, though below the horizon
        EXPECT_EQ(row(d, 2), QStringList({"12", "GPS", "10°", "45°", "41.2"}));
        EXPECT_EQ(row(d, 3), QStringList({"5", "GLONASS", "300°", "12°", ""}));
        EXPECT_EQ(row(d, 4), QStringList({"135", "SBAS", "200°", "30°", ""}));
        EXPECT_EQ(d.Grid().GetItemImage(1, 0), D::ImageUnused);
        EXPECT_EQ(d.Grid().GetItemImage(2, 0), D::ImageUsed);
        EXPECT_EQ(d.Grid().GetFixedRowCount(), 1);
        EXPECT_EQ(d.Grid().GetFixedColumnCount(), 1);
        EXPECT_FALSE(d.Grid().IsEditable());
    });
}

TEST_F(SkyPlot, ListColumnsFollowTheSignalMask)
{
    struct Case
    {
        // Bit n of the mask shows the column of signal n + 1. 0x24 has bits 2 and 5 set, which
        // gives signals 3 and 6 with the values 3.5 and 6.75.
        std::uint32_t mask;
        QStringList signalHeaders;
        // A value of 0 is an empty cell, not "0.0". Ties go to the even digit, so 1.25 reads 1.2
        // and 6.75 reads 6.8.
        QStringList signalCells; // of a satellite with values 1.25, 0, 3.5, 4, 5, 6.75
    };
    const Case cases[] = {
        {1, {"SNR"}, {"1.2"}},
        {3, {"SNR 1", "SNR 2"}, {"1.2", ""}},
        {0x24, {"SNR 3", "SNR 6"}, {"3.5", "6.8"}},
        {0, {}, {}},
        {63, {"SNR 1", "SNR 2", "SNR 3", "SNR 4", "SNR 5", "SNR 6"}, {"1.2", "", "3.5", "4.0", "5.0", "6.8"}},
    };
    connect();
    run([&](D& d) {
        d.OnOK();
        // All cases run in one open dialog, so the grid has to add and remove columns between
        // ticks: one, two, two, none and then six.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mask);
            G2DataSatelliteList sky;
            G2DataSatellite s = Sat(7, G2SysGps, 120, 33, 1);
            const double values[6] = {1.25, 0, 3.5, 4, 5, 6.75};
            std::copy(values, values + 6, s.m_Signal);
            sky.AddOrUpdate(s, 0);
            sky.m_SignalMask = c.mask;
            publish(sky);
            d.OnTimer(D::TimerId);
            EXPECT_EQ(headers(d), QStringList({"PRN", "System", "Azimuth", "Elevation"}) + c.signalHeaders);
            // Skips the four columns that are there for every mask.
            EXPECT_EQ(row(d, 1).mid(4), c.signalCells);
        }
    });
}

TEST_F(SkyPlot, CellsAreRewrittenOnlyWhenTheyChange)
{
    connect();
    G2DataSatelliteList sky;
    sky.AddOrUpdate(Sat(7, G2SysGps, 120, 33, 1, 40), 0);
    sky.AddOrUpdate(Sat(9, G2SysGps, 10, 50, 0, 38), 0);
    publish(sky);
    run([&](D& d) {
        d.OnOK();
        const int filled = d.CellWrites();
        EXPECT_GT(filled, 0);
        // The same sky again must not write a single cell.
        d.OnTimer(D::TimerId);
        EXPECT_EQ(d.CellWrites(), filled);
        // Index 1 is satellite 9, shown in row 2, and index 0 is satellite 7 in row 1. One changed
        // signal text and one changed used image make the two writes expected below.
        sky.GetAt(1)->m_Signal[0] = 39;
        sky.GetAt(0)->m_Used = 0;
        // The driver has to be given the changed sky before the tick can show it.
        publish(sky);
        d.OnTimer(D::TimerId);
        EXPECT_EQ(d.CellWrites(), filled + 2);
        EXPECT_EQ(d.Grid().GetItemImage(1, 0), D::ImageUnused);
        EXPECT_EQ(d.Grid().GetItemText(2, 4), "39.0");
    });
}

TEST_F(SkyPlot, ATickWithoutDataKeepsTheScreen)
{
    connect();
    G2DataSatelliteList sky;
    sky.AddOrUpdate(Sat(7, G2SysGps, 120, 33, 1, 40), 0);
    publish(sky);
    run([&](D& d) {
        // The comma expression paints first, so the buffer is filled before it is read. QImage
        // shares its data until one side is written to, so before keeps the old picture when the
        // dialog draws again.
        const QImage before = (paint(d), d.Output().GetImage());
        // A record whose flag word is not 1 is not used.
        G2DataSatelliteList other;
        other.AddOrUpdate(Sat(30, G2SysGps, 200, 60, 1, 45), 0);
        // The second argument is the flag word, 0 here.
        publish(other, 0);
        d.OnTimer(D::TimerId);
        paint(d);
        EXPECT_EQ(d.Output().GetImage(), before);
        d.OnOK();
        EXPECT_EQ(row(d, 1).first(), "7");
        // No driver at all: the list stays as it was.
        g2.Disconnect(1, 0);
        d.OnTimer(D::TimerId);
        EXPECT_EQ(d.Grid().GetRowCount(), 2);
        EXPECT_EQ(row(d, 1).first(), "7");
    });
}

TEST_F(SkyPlot, PlotPixels)
{
    // The systems the receiver can track are the ones the legend lists further down.
    script.trackable = 4 | 8 | 16 | 32 | 64;
    connect();
    driver()->m_ElevationMask = 15;
    G2DataSatelliteList sky;
    sky.AddOrUpdate(Sat(1, G2SysGps, 0, 90, 1), 0);    // used: filled, at the centre
    sky.AddOrUpdate(Sat(2, G2SysGps, 90, 0, 0), 0);    // unused: white, on the horizon to the east
    sky.AddOrUpdate(Sat(3, G2SysGps, 180, -20, 1), 0); // below the horizon: not drawn
    publish(sky);
    run([&](D& d) {
        const QImage shown = paint(d);
        // A reference to the dialog's buffer, so it is taken after painting.
        const QImage& img = d.Output().GetImage();
        int x = 0, y = 0, R = 0;
        geometry(d, &x, &y, &R);
        // Ends the body early on a plot too small for the samples below to be told apart.
        ASSERT_GT(R, 50);
        const QColor green = Colour(RGB(0, 170, 0));
        EXPECT_EQ(img.pixelColor(x, y), green);
        EXPECT_EQ(img.pixelColor(x + 1, y + 1), green);
        // The unused marker: white inside, a green rim on the row through it.
        EXPECT_EQ(img.pixelColor(x + R, y + 1), Colour(RGB(255, 255, 255)));
        int rim = 0;
        // Azimuth 90 at elevation 0 is the offset (R, 0). The scan runs 12 pixels to each side of
        // it, far enough to cross the marker's rim on the left and on the right, hence at least
        // two green pixels.
        for (int dx = -12; dx <= 12; ++dx)
            rim += img.pixelColor(x + R + dx, y + 1) == green;
        EXPECT_GE(rim, 2);
        // Nothing drawn where the satellite below the horizon would be.
        const int below = skyplot::Radius(-20, R);
        for (int dy = -3; dy <= 3; ++dy)
            EXPECT_NE(img.pixelColor(x, y + below + dy), green);

        // The mask ring in dashes: red on part of the circle, gaps between.
        const int r = skyplot::Radius(15, R);
        int red = 0, gaps = 0;
        // Half-degree steps once round the circle, clockwise from north, which is why x uses the
        // sine and y the negative cosine.
        for (int k = 0; k < 720; ++k) {
            // Along the radius only, so a gap between dashes stays a gap.
            const double a = k * M_PI / 360.0;
            bool hit = false;
            // One pixel inwards and outwards allows for the rounding of the drawn circle.
            for (int dr = -1; dr <= 1 && !hit; ++dr) {
                const int px = x + int(std::lround((r + dr) * std::sin(a)));
                const int py = y - int(std::lround((r + dr) * std::cos(a)));
                hit = img.pixelColor(px, py) == Colour(RGB(255, 0, 0));
            }
            (hit ? red : gaps) += 1;
        }
        // The 720 samples divide into red and gaps. A solid ring would fail the second check and a
        // missing ring the first.
        EXPECT_GT(red, 100);
        EXPECT_GT(gaps, 100);

        // The legend from the bottom up: SBAS, GLONASS, Galileo, BDS, GPS.
        const int t = QFontMetrics(d.GetWidget()->font()).height();
        QList<QColor> legend;
        for (int py = img.height() - 1; py >= 0; --py) {
            const QColor c = img.pixelColor(t, py);
            // Background and white are passed over and a run of equal pixels counts once, so each
            // mark adds one colour however tall it is.
            if (c == Colour(DlgBackColour()) || c == Colour(RGB(255, 255, 255)))
                continue;
            if (legend.isEmpty() || legend.last() != c)
                legend << c;
        }
        EXPECT_EQ(legend, QList<QColor>({Colour(RGB(0, 0, 0)), Colour(RGB(255, 128, 0)), Colour(RGB(0, 128, 255)),
                                         Colour(RGB(255, 0, 0)), green}));
        // What is on screen is the output buffer.
        const CRect plot = d.GetPlotRect();
        // shown is a picture of the whole dialog, so buffer coordinates are moved by the corner of
        // the plot rectangle.
        EXPECT_EQ(shown.pixelColor(plot.left + x, plot.top + y), green);
    });
}

TEST_F(SkyPlot, NoMaskNoRingAndAnUnknownSystemInBlack)
{
    // Only GPS in the legend. BDS would bring its own red into the picture and spoil the count of
    // red pixels below, which has to mean the mask ring alone.
    script.trackable = 4;
    connect();
    driver()->m_ElevationMask = 0;
    G2DataSatelliteList sky;
    // System 128 is not a known one. At elevation 90 its marker sits exactly on the centre.
    sky.AddOrUpdate(Sat(77, 128, 0, 90, 1), 0);
    // Spreads 99 GPS satellites over the plot. The one with i = 89 stands at elevation 89, only a
    // pixel or two from the centre, so its green marker would cover the black one if it were drawn
    // later.
    for (int i = 0; i < 99; ++i)
        sky.AddOrUpdate(Sat(i + 1, G2SysGps, (i * 37) % 360, i % 90, i % 2), 0);
    publish(sky);
    run([&](D& d) {
        paint(d);
        const QImage& img = d.Output().GetImage();
        int x = 0, y = 0, R = 0;
        geometry(d, &x, &y, &R);
        int red = 0;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px)
                red += img.pixelColor(px, py) == Colour(RGB(255, 0, 0));
        EXPECT_EQ(red, 0);
        // The unknown system's marker, last in the sorted list, drawn last.
        EXPECT_EQ(img.pixelColor(x, y), Colour(RGB(0, 0, 0)));
        d.OnOK();
        // The header row and 100 satellites, so row 100 is the last one.
        ASSERT_EQ(d.Grid().GetRowCount(), 101);
        EXPECT_EQ(row(d, 100).mid(0, 2), QStringList({"77", "Unknown"}));
    });
}

// Background and output buffer are made once, at the size of the first painting. After a resize
// only the plot rectangle grows, so buffer pixels and screen pixels no longer match one to one.
TEST_F(SkyPlot, AResizeKeepsTheFirstBackground)
{
    connect();
    run([&](D& d) {
        paint(d);
        const CSize first = d.Background().GetSize();
        ASSERT_GT(first.cx, 0);
        App().SetScreen(800, 600, true);
        d.MoveWindow(0, 0, 800, 600);
        paint(d);
        EXPECT_EQ(d.Background().GetSize(), first);
        EXPECT_EQ(d.Output().GetSize(), first);
        EXPECT_GT(d.GetPlotRect().Width(), first.cx);
    });
}

// The mask sent is the reported one with only the rows on the page changed. Bits the page does not
// show go back as the receiver reported them: 4 + 8 + 256 = 268 with BDS (32) ticked becomes 300.
TEST_F(SkyPlot, FilterSendsTheTickedSystemsAndKeepsTheOthers)
{
    struct Case
    {
        const char* name;
        // Decides which systems get a row. Bits in reported but not in here must survive the round
        // trip.
        int switchable;
        int reported;
        QStringList labels;
        QList<int> ticksBefore;        // the reported state, in row order
        QList<QPair<int, bool>> ticks; // system bit, ticked
        QByteArray sent;               // empty: nothing sent
    };
    const Case cases[] = {
        {"QZSS kept", 4 | 8 | 32 | 64, 4 | 8 | 256, {"System", "GPS", "GLONASS", "BDS", "SBAS"}, {1, 1, 0, 0},
         {{32, true}}, "SYS 300"},
        {"an enabled system the page does not show", 4 | 8, 4 | 8 | 16, {"System", "GPS", "GLONASS"}, {1, 1},
         {{8, false}}, "SYS 20"},
        {"a bit outside the switchable mask", 4 | 128, 4 | 128, {"System", "GPS"}, {1}, {{4, false}}, "SYS 128"},
        {"everything switchable", 4 | 8 | 16 | 32 | 64, 4, {"System", "GPS", "GLONASS", "Galileo", "BDS", "SBAS"},
         {1, 0, 0, 0, 0}, {{16, true}, {64, true}, {4, false}}, "SYS 80"},
        {"unchanged", 4 | 8 | 32 | 64, 4 | 8, {"System", "GPS", "GLONASS", "BDS", "SBAS"}, {1, 1, 0, 0},
         {{32, true}, {32, false}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before connecting, and the case disconnects at its end, so that every case starts
        // with a connection made under its own mask.
        script.switchable = c.switchable;
        connect();
        reply("SYS?", "S " + QByteArray::number(c.reported));
        // Commands of earlier cases can still be in the record, so only those after this count
        // belong to the case.
        const int earlier = seen("SYS ").size();
        run([&](D& d) {
            d.OnSystems();
            ASSERT_EQ(d.GetPage(), D::PageFilter);
            EXPECT_EQ(d.GetEnabledSystems(), std::uint32_t(c.reported));
            EXPECT_EQ(treepage::ShownLabels(d.Tree()), c.labels);
            QList<int> before;
            // Items 1 to 5 are the systems in filter order, after the heading. A system without a
            // row gives no check box and is left out, which is why ticksBefore can be shorter than
            // five.
            for (int i = 1; i < 6; ++i)
                if (auto* check = treepage::Check(d.SystemItem(i)))
                    before << (check->GetCheck() ? 1 : 0);
            EXPECT_EQ(before, c.ticksBefore);
            for (const auto& [bit, on] : c.ticks) {
                // Turns a system bit into its place in the filter order. BDS, 32, is at index 3
                // and so is item 4, because the heading comes first.
                const int index = int(std::find(std::begin(skyplot::kFilterOrder), std::end(skyplot::kFilterOrder), bit) -
                                      std::begin(skyplot::kFilterOrder));
                auto* check = treepage::Check(d.SystemItem(index + 1));
                ASSERT_NE(check, nullptr) << bit;
                check->SetCheck(on ? TRUE : FALSE);
            }
            d.OnOK();
            // The systems page was opened from the plot, so OnOK leads back there.
            EXPECT_EQ(d.GetPage(), D::PagePlot);
        });
        const QList<QByteArray> sent = seen("SYS ").mid(earlier);
        if (c.sent.isEmpty())
            EXPECT_TRUE(sent.isEmpty());
        else
            EXPECT_EQ(sent, QList<QByteArray>({c.sent}));
        g2.Disconnect(1, 0);
    }
}

TEST_F(SkyPlot, RefusedGetAndSet)
{
    connect();
    reply("SYS?", "ERR");
    run([&](D& d) {
        // One notice for the refused query and one for the refused command; their texts are
        // compared at the end.
        expectNotices(2);
        d.OnOK();
        d.OnSystems();
        EXPECT_EQ(d.GetPage(), D::PageList); // the list stays
        // The query now succeeds while the command that sets the systems is refused. The two
        // replies are kept apart by "?" and the space after SYS.
        reply("SYS?", "S 12");
        reply("SYS ", "ERR");
        d.OnSystems();
        ASSERT_EQ(d.GetPage(), D::PageFilter);
        // Item 4 is BDS: 12 | 32 = 44 is the mask the receiver refuses.
        treepage::Check(d.SystemItem(4))->SetCheck(TRUE);
        d.OnOK();
        EXPECT_EQ(d.GetPage(), D::PageList); // the page still returns
        // A refused command must not change what the dialog takes as enabled, so the 32 is not
        // added.
        EXPECT_EQ(d.GetEnabledSystems(), 12u);
    });
    EXPECT_EQ(notices, QStringList({"The receiver could not report its satellite systems.",
                                    "The receiver did not accept the satellite systems."}));
    EXPECT_EQ(seen("SYS "), QList<QByteArray>({"SYS 44"}));
}

// ------------------------------------------------- the list against gpsd

namespace {

// "prn:az:el:snr:used" of every satellite, sorted: one sky.
QString signature(QStringList sats)
{
    sats.sort();
    return sats.join(u' ');
}

} // namespace

TEST_F(SkyPlot, ListOfARealLogMatchesGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx"));
    if (path.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList sentences = qvtest::NmeaSentencesOf(f.readAll(), 400);
    ASSERT_EQ(sentences.size(), 400);

    // Ours: the list page after each published sky.
    QSet<QString> ours;
    connect();
    run([&](D& d) {
        d.OnOK();
        for (const QString& s : sentences) {
            // Only the satellites in view (GSV) and the satellites used (GSA) are streamed; the
            // other sentences are left out.
            if (!s.startsWith(u"$GPGSV") && !s.startsWith(u"$GPGSA"))
                continue;
            // A sky spans several sentences. The counter tells when the driver has published one,
            // and only then is the page ticked and read.
            const int before = driver()->published.load();
            stream({s.toLatin1()});
            if (driver()->published.load() == before)
                continue;
            d.OnTimer(D::TimerId);
            QStringList sats;
            for (int r = 1; r < d.Grid().GetRowCount(); ++r) {
                QStringList cells = row(d, r);
                // Going through a number turns "41.0" into "41", the form the gpsd side produces
                // below. An empty cell stands for a signal of 0.
                const QString snr = cells[4].isEmpty() ? QStringLiteral("0") : QString::number(cells[4].toDouble());
                sats << QStringLiteral("%1:%2:%3:%4:%5")
                            .arg(cells[0], cells[2].chopped(1), cells[3].chopped(1), snr)
                            .arg(d.Grid().GetItemImage(r, 0) == D::ImageUsed ? 1 : 0);
            }
            ours.insert(signature(sats));
        }
    });
    ASSERT_FALSE(ours.isEmpty());

    qvtest::TempFolder dir;
    // The same sentences, so both sides decode the same input.
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.005, 45000,
                                              [](const QByteArray& o) { return o.contains("\"class\":\"SKY\""); });
    QSet<QString> theirs;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Lines that are not JSON parse to an empty object and drop out here, as do reports with
        // no satellite in use.
        if (o.value(u"class").toString() != u"SKY" || o.value(u"uSat").toInt() == 0)
            continue;
        QStringList sats;
        for (const QJsonValue v : o.value(u"satellites").toArray()) {
            const QJsonObject s = v.toObject();
            // For gnssid 1, SBAS, the number to compare is in svid and not in PRN.
            const int prn = s.value(u"gnssid").toInt() == 1 ? s.value(u"svid").toInt() : s.value(u"PRN").toInt();
            sats << QStringLiteral("%1:%2:%3:%4:%5")
                        .arg(prn)
                        .arg(int(s.value(u"az").toDouble()))
                        .arg(int(s.value(u"el").toDouble()))
                        .arg(QString::number(s.value(u"ss").toDouble()))
                        .arg(s.value(u"used").toBool() ? 1 : 0);
        }
        theirs.insert(signature(sats));
    }
    ASSERT_FALSE(theirs.isEmpty()) << "gpsfake gave no sky reports";
    // Checked in one direction only: every sky gpsd reports has to appear on the page, while the
    // page may show further ones.
    for (const QString& sky : theirs)
        EXPECT_TRUE(ours.contains(sky)) << "gpsd sky not on our list page: " << sky.toStdString();
}

// ------------------------------------------------- pictures

TEST_F(SkyPlot, PicturesOfThePages)
{
    script.trackable = 4 | 8 | 16 | 32 | 64;
    connect();
    driver()->m_ElevationMask = 10;
    reply("SYS?", "S 12");
    G2DataSatelliteList sky;
    // The columns follow the arguments of Sat: number, system bit, azimuth, elevation, used,
    // signal. Satellite 29 at elevation 8 lies outside the mask ring at 10 but still above the
    // horizon.
    const int sats[][6] = {{5, 4, 40, 62, 1, 45}, {12, 4, 130, 35, 1, 41}, {25, 4, 250, 18, 0, 33},
                           {29, 4, 310, 8, 0, 28},  {3, 8, 75, 50, 1, 43},  {14, 8, 200, 25, 1, 38},
                           {11, 16, 160, 70, 1, 47}, {19, 32, 280, 40, 0, 36}, {135, 64, 190, 30, 0, 31}};
    for (const auto& s : sats)
        sky.AddOrUpdate(Sat(s[0], s[1], s[2], s[3], s[4], s[5]), 0);
    publish(sky);
    run([&](D& d) {
        const QImage plot = dlgtest::Shoot(&d, QStringLiteral("gnss_sky_plot_640x480"));
        EXPECT_EQ(plot.size(), QSize(640, 480));
        EXPECT_TRUE(dlgtest::LayoutFaults(&d).isEmpty()) << dlgtest::LayoutFaults(&d).join(", ").toStdString();
        d.OnOK();
        paint(d);
        QCoreApplication::processEvents(); // the view's header and scroll bars follow its columns late
        dlgtest::Shoot(&d, QStringLiteral("gnss_sky_list_640x480"));
        EXPECT_TRUE(dlgtest::LayoutFaults(&d).isEmpty()) << dlgtest::LayoutFaults(&d).join(", ").toStdString();
        // All columns have to fit the width of the 640 pixel screen.
        EXPECT_FALSE(d.Grid().GetView()->horizontalScrollBar()->isVisible());
        d.OnSystems();
        dlgtest::Shoot(&d, QStringLiteral("gnss_sky_systems_640x480"));
        EXPECT_TRUE(dlgtest::LayoutFaults(&d).isEmpty()) << dlgtest::LayoutFaults(&d).join(", ").toStdString();
        // Nothing was ticked, so this only leaves the systems page.
        d.OnOK();
    });
}

} // namespace
