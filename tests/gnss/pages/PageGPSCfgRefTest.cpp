// The reference-limit and automatic-recording pages through their fields:
// the limits' boundaries and the order of their messages, Escape held to the
// same checks, the kinds of automatic recording keeping both thresholds and
// a distance typed in feet.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "PageShots.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/config/structToleranceG2.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

using namespace dlgtest;

namespace {

// Sets the text and then reports the loss of focus, since the pages read an edit when it is left.
// The page is passed as a plain CWnd, so both page types can use it.
void Type(CWnd& page, CEditEx& edit, UINT id, const QString& text)
{
    edit.SetWindowText(text);
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
}

// Holds one configuration that the pages edit in place, so a test can read results from config
// while the page is still open. App() borrows units, and TearDown() withdraws the pointer before
// units is destroyed.
class PageGPSCfgRefTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        App().SetUtility(&units);
    }
    void TearDown() override
    {
        App().SetUtility(nullptr);
        DialogTest::TearDown();
    }
    CSurveyUtility units;
    structToleranceG2& limits() { return config.WorkingProfile.Tolerance[0]; }
    CGPSConfig config;
};

TEST_F(PageGPSCfgRefTest, ReferenceLimitsRefuseTheFirstBadValueInOrder)
{
    struct Case
    {
        const char* what;
        const char* elevation;
        const char* pdop;
        const char* satellites;
        int message; // 0: the page closes
        UINT focus;
    };
    // Pins the edges: elevation 0 to 89, PDOP from 1.00, satellites from 3. When several values
    // are bad, the first in the order elevation, PDOP, satellites is told: 95 / 0.5 / 1 gives the
    // elevation message alone.
    const Case cases[] = {
        {"all at their lowest", "0", "1.00", "3", 0, 0},
        {"elevation 89", "89", "4", "5", 0, 0},
        {"elevation 90", "90", "4", "5", CPageGPSCfgRef::TextBadElevation, CPageGPSCfgRef::IdElevation},
        {"elevation below 0", "-1", "4", "5", CPageGPSCfgRef::TextBadElevation, CPageGPSCfgRef::IdElevation},
        {"PDOP 0.99", "10", "0.99", "5", CPageGPSCfgRef::TextBadPdop, CPageGPSCfgRef::IdPdop},
        {"2 satellites", "10", "4", "2", CPageGPSCfgRef::TextBadSatellites, CPageGPSCfgRef::IdSatellites},
        {"PDOP and satellites bad: PDOP told", "10", "0.5", "1", CPageGPSCfgRef::TextBadPdop,
         CPageGPSCfgRef::IdPdop},
        {"all bad: elevation told", "95", "0.5", "1", CPageGPSCfgRef::TextBadElevation,
         CPageGPSCfgRef::IdElevation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // config outlasts a case, so the values refused in the previous one are cleared first.
        limits() = structToleranceG2();
        CPageGPSCfgRef page(config);
        QStringList shown;
        UINT focused = 0;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto& p = *static_cast<CPageGPSCfgRef*>(d);
            Type(p, p.ElevationEdit(), CPageGPSCfgRef::IdElevation, QString::fromLatin1(c.elevation));
            Type(p, p.PdopEdit(), CPageGPSCfgRef::IdPdop, QString::fromLatin1(c.pdop));
            Type(p, p.SatellitesEdit(), CPageGPSCfgRef::IdSatellites, QString::fromLatin1(c.satellites));
            // Once for the check asked here, once for the close that follows.
            for (int i = 0; c.message && i < 2; ++i)
                ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                    shown << text;
                    return 0;
                });
            // Validate() returns the first edit with a bad value, or null when all three are good;
            // 0 then matches the focus column of the good cases.
            CEditEx* bad = p.Validate();
            focused = bad ? bad->GetDlgCtrlID() : 0;
            return IDOK;
        });
        page.DoModal();
        EXPECT_EQ(shown, (c.message ? QStringList{CLoadStr(c.message), CLoadStr(c.message)} : QStringList()));
        EXPECT_EQ(focused, c.focus);
        // Refused values stay stored until corrected.
        EXPECT_EQ(limits().SVElevation, QString::fromLatin1(c.elevation).toInt());
        EXPECT_DOUBLE_EQ(limits().PDOP, QString::fromLatin1(c.pdop).toDouble());
        EXPECT_EQ(limits().SVComputed, QString::fromLatin1(c.satellites).toInt());
    }
}

TEST_F(PageGPSCfgRefTest, ReferenceLimitsShownWithTheirFormatsAndEscapeChecksToo)
{
    // All three start inside the limits, so the message below can come only from the 2 satellites
    // typed later.
    limits().SVElevation = 15;
    limits().PDOP = 3.5;
    limits().SVComputed = 6;
    CPageGPSCfgRef page(config);
    QStringList shown;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& p = *static_cast<CPageGPSCfgRef*>(d);
        EXPECT_EQ(p.ElevationEdit().GetWindowText(), QStringLiteral("15 °"));
        EXPECT_EQ(p.PdopEdit().GetWindowText(), QStringLiteral("3.50"));
        EXPECT_EQ(p.SatellitesEdit().GetWindowText(), QStringLiteral("6"));
        // The degree sign shown may be typed back; 12.7 is cut to 12.
        Type(p, p.ElevationEdit(), CPageGPSCfgRef::IdElevation, QStringLiteral("12.7 °"));
        EXPECT_EQ(limits().SVElevation, 12);
        // Unreadable text changes nothing.
        Type(p, p.PdopEdit(), CPageGPSCfgRef::IdPdop, QStringLiteral("abc"));
        EXPECT_DOUBLE_EQ(limits().PDOP, 3.5);
        EXPECT_EQ(p.PdopEdit().GetWindowText(), QStringLiteral("3.50"));

        Type(p, p.SatellitesEdit(), CPageGPSCfgRef::IdSatellites, QStringLiteral("2"));
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            shown << text;
            return 0;
        });
        // Cancel runs the same check as OK, so the 2 satellites bring up the message and the page
        // stays open.
        p.OnCancel(); // Escape
        EXPECT_EQ(shown, QStringList{CLoadStr(CPageGPSCfgRef::TextBadSatellites)});
        // Corrected, the page may be left.
        Type(p, p.SatellitesEdit(), CPageGPSCfgRef::IdSatellites, QStringLiteral("3"));
        return IDCANCEL;
    });
    page.DoModal();
    // Still one message: with 3 satellites, the cancel that ends the run finds nothing to refuse.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(limits().SVComputed, 3);
}

TEST_F(PageGPSCfgRefTest, AutoRecordingKindsKeepBothThresholds)
{
    units.SetUnitLen(UL_UsFoot);
    // Mode 1 records by distance and 0 by time. Each has its own stored threshold, and the page's
    // single edit shows the one for the current kind.
    config.WorkingProfile.AutoRecord.Mode = 1;
    config.WorkingProfile.AutoRecord.Distance = 5.0;
    config.WorkingProfile.AutoRecord.Time = 30;
    CPageGPSCfgAuto page(config);
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& p = *static_cast<CPageGPSCfgAuto*>(d);
        EXPECT_EQ(ComboData(p.KindList()), (QList<int>{1, 0}));
        EXPECT_EQ(p.ThresholdLabel().GetWindowText(), CLoadStr(CPageGPSCfgAuto::TextDistanceLabel));
        // 10 US survey feet, stored in metres and shown back in feet.
        Type(p, p.ThresholdEdit(), CPageGPSCfgAuto::IdThreshold, QStringLiteral("10"));
        // A US survey foot is 1200/3937 m, so 10 feet are stored as about 3.048006 m. Storing the
        // 10 unconverted, or using the international foot, would miss the 1e-9 tolerance.
        EXPECT_NEAR(config.WorkingProfile.AutoRecord.Distance, 10.0 * 1200.0 / 3937.0, 1e-9);
        EXPECT_TRUE(p.ThresholdEdit().GetWindowText().startsWith(QStringLiteral("10.0")));

        ChooseInList(p, p.KindList(), CPageGPSCfgAuto::IdKind, 0);
        EXPECT_EQ(config.WorkingProfile.AutoRecord.Mode, 0);
        EXPECT_EQ(p.ThresholdLabel().GetWindowText(), CLoadStr(CPageGPSCfgAuto::TextTimeLabel));
        EXPECT_EQ(p.ThresholdEdit().GetWindowText(), QStringLiteral("30"));
        Type(p, p.ThresholdEdit(), CPageGPSCfgAuto::IdThreshold, QStringLiteral("2.5"));
        // The time is a whole number, so 2.5 is cut to 2, not rounded up.
        EXPECT_EQ(config.WorkingProfile.AutoRecord.Time, 2);

        ChooseInList(p, p.KindList(), CPageGPSCfgAuto::IdKind, 1);
        // Coming back to distance finds the value typed earlier, untouched by the 2.5 entered for
        // the time.
        EXPECT_NEAR(config.WorkingProfile.AutoRecord.Distance, 10.0 * 1200.0 / 3937.0, 1e-9);
        EXPECT_TRUE(p.ThresholdEdit().GetWindowText().startsWith(QStringLiteral("10.0")));
        return IDOK;
    });
    page.DoModal();
    EXPECT_EQ(config.WorkingProfile.AutoRecord.Time, 2);
}

TEST_F(PageGPSCfgRefTest, Screenshot)
{
    struct Shot
    {
        int w, h;
        const char* name;
    };
    for (const Shot shot : {Shot{640, 480, "reference_limits_640x480"}, Shot{480, 640, "reference_limits_480x640"},
                            Shot{640, 480, "auto_record_640x480"}, Shot{480, 640, "auto_record_480x640"}}) {
        SCOPED_TRACE(shot.name);
        App().SetScreen(shot.w, shot.h, true);
        App().landscape = shot.w > shot.h;
        // The start of the name chooses the page, so renaming a shot can change which page is
        // opened.
        const bool reference = QByteArray(shot.name).startsWith("reference");
        // Owns the page through its base type. The typed pointer p is needed just to collect the
        // controls, and the addresses in fields stay good while page lives.
        std::unique_ptr<CXGDialog> page;
        std::vector<CWnd*> fields;
        if (reference) {
            auto* p = new CPageGPSCfgRef(config);
            fields = {&p->ElevationEdit(), &p->PdopEdit(), &p->SatellitesEdit()};
            page.reset(p);
        } else {
            auto* p = new CPageGPSCfgAuto(config);
            fields = {&p->KindList(), &p->ThresholdLabel(), &p->ThresholdEdit()};
            page.reset(p);
        }
        QImage img;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            img = pageshots::ShootAndCheck(*page, shot.name, fields);
            // One row each: no control lies on another.
            for (size_t i = 1; i < fields.size(); ++i)
                EXPECT_FALSE(fields[i]->GetWidget()->geometry().intersects(fields[i - 1]->GetWidget()->geometry()));
            return IDOK;
        });
        page->DoModal();
        // The picture is taken inside the answer. A null QImage has size 0 x 0, so this also fails
        // when the answer never ran.
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
    }
}

} // namespace
