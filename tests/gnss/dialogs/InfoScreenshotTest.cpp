// Pictures of the receiver information screens at 640x480, written beside
// the test executable to be looked at: the grid fills the space between the
// header and the button bar.
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

#include "InfoDialogSupport.h"
#include "gnss/dialogs/GPSDlgDatumInfo.h"
#include "gnss/dialogs/GPSDlgInfo.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"

using namespace infotest;
using dlgtest::App;

namespace {

// Saves a picture of each information dialog and checks where its grid lies. A test prepares the
// driver data, connects, and then opens each dialog with a queued answer that calls shoot() while
// DoModal() is still running. The checks are on geometry and row counts, so wrong texts in the
// cells show up in the saved pictures and not as a failed test.
class InfoShots : public InfoTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the screen size has to be in place before a test
        // creates its first dialog, since shoot() expects a picture of exactly 640x480.
        InfoTest::SetUp();
        App().SetScreen(640, 480, true);
        App().landscape = 1;
    }
    // Shows the dialog, saves its picture and checks the grid's place.
    void shoot(CGnssGridDialog& dlg, const QString& name)
    {
        dlg.ShowWindow(SW_SHOW);
        // The picture of this first grab is dropped. Rendering the widget makes Qt settle pending
        // layout and resizing, so the second grab and the geometry read below describe the final
        // arrangement.
        dlg.GetWidget()->grab();
        const QImage img = dlg.GetWidget()->grab().toImage();
        img.save(dlgtest::ScreenshotFolder() + "/" + name + ".png");
        EXPECT_EQ(img.size(), QSize(640, 480));
        // geometry() is relative to the grid's parent widget, so comparing it with the picture's
        // rectangle relies on the parent sharing the dialog's origin.
        const QRect g = dlg.Grid().GetWidget()->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), img.size()).contains(g)) << name.toStdString();
        EXPECT_GE(g.top(), dlg.GetHeaderHeight());
        EXPECT_GT(g.height(), 100);
        EXPECT_GT(dlg.Grid().GetRowCount(), 0);
        // Labels are not cut: column 0 is as wide as its widest text.
        EXPECT_GT(dlg.Grid().GetColumnWidth(0), 40);
        // The values fit across: no sideways scrolling.
        EXPECT_FALSE(dlg.Grid().GetView()->horizontalScrollBar()->isVisible()) << name.toStdString();
    }
};

TEST_F(InfoShots, PositionSensorAndLinkStatus)
{
    prepare = [](g2test::PublishingDriver& d) {
        d.infoResult = 1;
        d.hardware.m_Battery[0] = QStringLiteral("5417-00123");
        for (int i = 0; i < 10; ++i)
            d.hardware.m_Info[i] = QStringLiteral("Info %1").arg(i + 1);
        // Odd entries get Yes and even ones No, so both texts occur among the options.
        for (int i = 0; i < 15; ++i)
            d.hardware.m_Options[i] = i % 2 ? QStringLiteral("Yes") : QStringLiteral("No");
        d.linkInfoFields = 0x3ffff;
        d.fill = [](G2Data& data) {
            FillLinkRecord(data);
            G2DataCorrection& c = data.m_Correction;
            G2DataPosition& p = data.m_Position;
            p.m_Geod.m_Height = 455.3;
            p.m_Geod.m_SdLat = 0.008;
            p.m_Geod.m_SdLon = 0.006;
            p.m_Geod.m_SdHeight = 0.015;
            p.m_Cart.m_North = 1247811.25;
            p.m_Cart.m_East = 2683104.5;
            p.m_Cart.m_Elev = 407.9;
            p.m_Cart.m_ConvertResult = 0;
            p.m_Time = G2DateTime(2026, 12, 20, 1, 45, 12);
            p.m_TimeBase = 1;
            data.m_Satellites.m_Pdop = 1.42;
            data.m_Satellites.m_SatsUsed = 23;
            c.m_BaselineLength = 3.25;
            c.m_BaselineLengthValid = 1;
        };
    };
    // The row is copied, relabelled and put back with ReplaceCatalogueRow(), because the loop only
    // has const access to the catalogue. If no row had kModel, the labels would go into a default
    // row.
    G2ReceiverModel row;
    for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
        if (r.ModelId == kModel)
            row = r;
    row.IdentityLabels[0] = QStringLiteral("Serial number");
    row.InfoLabels[0] = QStringLiteral("Firmware");
    row.InfoLabels[1] = QStringLiteral("Board");
    row.OptionLabels[0] = QStringLiteral("RTK rover");
    row.OptionLabels[1] = QStringLiteral("GLONASS");
    row.OptionLabels[2] = QStringLiteral("Galileo");
    g2.GetConfig().ReplaceCatalogueRow(row);
    structRTCMTransformationG2& t = g2.GetConfig().WorkingProfile.RTCMTransformation;
    t.Enable = 1;
    t.UseTransformation = 1;
    gnssInfoHost().jobCoordSysName = [] { return QStringLiteral("CH1903+ / LV95"); };
    ASSERT_NE(connect(), nullptr);
    send({"P REF7 32768 1 47.37691 8.54175"});

    {
        CGPSDlgDatumInfo dlg(g2);
        // The answer is queued before DoModal() and captures dlg by reference, so both must stay
        // in the same scope. Its return value ends the dialog.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            shoot(dlg, QStringLiteral("gnss_position_info_640x480"));
            return IDOK;
        });
        dlg.DoModal();
    }
    {
        CGPSDlgInfo dlg(g2);
        dlg.SetPauseMs(0);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.OnRequestInfo();
            // The information arrives after the request, so events are pumped until the grid is
            // filled; a picture taken earlier would fail the row count check in shoot().
            EXPECT_TRUE(qvtest::PumpUntil([&] { return dlg.Filled(); }));
            shoot(dlg, QStringLiteral("gnss_sensor_info_640x480"));
            return IDOK;
        });
        dlg.DoModal();
    }
    {
        CGPSDlgLinkInfo dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // The timer handler is called directly, which builds the rows at once instead of
            // waiting for the status timer.
            dlg.OnTimer(XGDlg::StatusTimerId);
            EXPECT_TRUE(dlg.RowsBuilt());
            shoot(dlg, QStringLiteral("gnss_link_status_640x480"));
            // The second picture shows the end of the list after scrolling to the last row; it is
            // only saved, without the checks of shoot().
            dlg.Grid().EnsureVisible(dlg.Grid().GetRowCount() - 1, 0);
            dlg.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/gnss_link_status_640x480_end.png");
            dlg.OnOK();
            return IDOK;
        });
        dlg.DoModalForLink(4, 0);
    }
}

TEST_F(InfoShots, LBandAndServiceStatus)
{
    prepare = [](g2test::PublishingDriver& d) {
        d.fill = [](G2Data& data) {
            data.m_LBand = FullLBandRecord();
            data.m_LBand.m_PeriodStart = G2DateTime(1999, 1, 1, 0, 0, 0);
        };
    };
    ASSERT_NE(connect(), nullptr);
    send({"P - 32768 1"});
    structProfileG2& p = g2.GetConfig().WorkingProfile;
    // The model is changed after connect(), so the connection is made with the fixture's model and
    // only the dialogs below see this one.
    p.Model = CGPSDlgLinkInfo::MakeNovAtel | 1;
    p.OmniSTAR.Mode = 6;
    struct Shot
    {
        int linkType;
        const char* name;
    };
    // Both dialogs show the same published record and differ only in the link type. A new dialog
    // is made for each pass, so no rows carry over.
    for (const Shot& s : {Shot{32, "gnss_lband_status_640x480"}, Shot{2048, "gnss_service_status_640x480"}}) {
        CGPSDlgLinkInfo dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.OnTimer(XGDlg::StatusTimerId);
            EXPECT_TRUE(dlg.RowsBuilt());
            shoot(dlg, QString::fromLatin1(s.name));
            dlg.Grid().EnsureVisible(dlg.Grid().GetRowCount() - 1, 0);
            dlg.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/" + s.name + "_end.png");
            dlg.OnOK();
            return IDOK;
        });
        dlg.DoModalForLink(s.linkType, 0);
    }
}

} // namespace
