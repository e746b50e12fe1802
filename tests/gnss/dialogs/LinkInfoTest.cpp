// The correction-link status dialog on the publishing driver: the rows the
// driver's mask and the profile choose, their formats and placeholders, the
// transformation rows from real RTCM 3 frames, writes only on change, and a
// receiver that never answers the status request.
#include <gtest/gtest.h>

#include <condition_variable>
#include <limits>
#include <mutex>

#include "InfoDialogSupport.h"
#include "coordsys/RtcmFrames.h"
#include "gnss/config/CharText.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"
#include "ui/dialogs/Prompt.h"

using namespace infotest;
using L = CGPSDlgLinkInfo;

namespace {

// Fixture on the publishing driver. A test sets mask and change, connects, sends a "P" line to
// have data published, and then ticks the dialog inside run().
class LinkInfo : public InfoTest
{
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        // The mask is copied into the driver when this hook runs, so it must be set before
        // connect(). In contrast, change is looked up at each filling and may be replaced between
        // two sent lines.
        prepare = [this](g2test::PublishingDriver& d) {
            d.linkInfoFields = mask;
            d.fill = [this](G2Data& data) {
                FillLinkRecord(data);
                // Applied after the full record has been written, so a case changes just the
                // members it is about.
                if (change)
                    change(data);
            };
        };
    }
    void TearDown() override
    {
        // Has to come before the base class tears down. If a test ends early, a status request may
        // still be waiting on the latch, and the mutex and condition variable it uses are about to
        // be destroyed with this object.
        release();
        InfoTest::TearDown();
    }
    // Runs the dialog; the body ticks it.
    void run(int linkType, const std::function<void(L&)>& body, int transformationWait = 0)
    {
        L dlg(g2);
        // The body runs as the answer to the modal dialog, and OnOK ends the dialog after it, so
        // no body has to close it.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            body(dlg);
            dlg.OnOK();
            return IDOK;
        });
        dlg.DoModalForLink(linkType, transformationWait);
    }
    // Ticks once and waits until the driver has taken the request.
    void tick(L& dlg)
    {
        // The link type decides which of the three counters goes up, so their sum is watched. This
        // reads the driver, so tick() needs a connection; without one a test calls OnTimer itself.
        const int before = driver()->referenceRequests.load() + driver()->lbandRequests.load() +
                           driver()->serviceRequests.load();
        const int posted = dlg.RequestsPosted();
        dlg.OnTimer(XGDlg::StatusTimerId);
        // Waits just when this tick has really posted a request; otherwise no counter would move
        // and the wait would run out.
        if (dlg.RequestsPosted() > posted) {
            // The request must have been taken and also be finished. If it were still running, the
            // next tick would skip its own request and the counts in the tests would no longer add
            // up.
            EXPECT_TRUE(g2test::waitFor([&] {
                return driver()->referenceRequests.load() + driver()->lbandRequests.load() +
                           driver()->serviceRequests.load() > before && !g2.GetDriver()->IsRequestRunning();
            }));
        }
    }
    // The cast holds because the fixture's connection uses this driver class. The result is null
    // while nothing is connected.
    g2test::PublishingDriver* driver() { return static_cast<g2test::PublishingDriver*>(g2.GetDriver()); }
    // Column 0 holds the labels, column 1 the values.
    QStringList rows(L& dlg, int col) { return column(dlg.Grid(), col); }
    void release()
    {
        // The flag is set under the lock, so a waiter cannot check it and then miss the wake-up.
        // It stays set, and later requests pass straight through.
        std::lock_guard<std::mutex> g(latchLock);
        open = true;
        latch.notify_all();
    }

    unsigned mask = 0x7F;
    std::function<void(G2Data&)> change;
    std::mutex latchLock;
    std::condition_variable latch;
    bool open = false;
};

// A number is taken as the id of a text in the string table, anything else as the text itself:
// Labels({"Radio", 26749}) gives "Radio" followed by the text 26749.
QStringList Labels(std::initializer_list<QVariant> items)
{
    QStringList out;
    for (const QVariant& v : items)
        out << (v.typeId() == QMetaType::Int ? CLoadStr(v.toInt()) : v.toString());
    return out;
}

// Compares the label column with the expected rows in order, so a missing, an extra and a
// misplaced row all show up.
TEST_F(LinkInfo, RowsByMaskLinkTypeAndTransformationSwitch)
{
    struct Case
    {
        const char* name;
        unsigned mask;
        int linkType;
        int transformation;
        QStringList labels;
    };
    // Mask 0x7F with link type 4 gives eleven rows; link type 16 drops the last three, 26742 to
    // 26744. The six transformation rows do not depend on the mask, since they also appear with
    // mask 0. The last case shows that rows follow the dialog's own order and not the order of the
    // bits.
    const Case cases[] = {
        {"correction and base", 0x7F, 4, 0,
         Labels({26734, 26735, 26736, 26737, 26738, 26739, 26740, 26741, 26742, 26743, 26744})},
        {"link type 16 drops the base position", 0x7F, 16, 0,
         Labels({26734, 26735, 26736, 26737, 26738, 26739, 26740, 26741})},
        {"mask 0: nothing", 0, 4, 0, {}},
        {"no correction bits: the transformation follows the device group", 0x20000 | 0x1ff00 | 0xe0, 4, 1,
         Labels({26709, 15214, 15215, 16135, 16177, 16648, 16649, 16650, 16651, 26740, 26741, 26742, 26743, 26744,
                 26710, "Radio", "Protocol", "Mode", 26733, 26746, 26749, 26750, 26751, 26752, 26753})},
        {"transformation alone starts the grid", 0, 4, 1, Labels({16135, 16177, 16648, 16649, 16650, 16651})},
        {"0x2000 before 0x1000", 0x3000, 4, 0, Labels({"Radio", 26749, 26750})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before connect(), since the new driver gets its mask when it is prepared.
        mask = c.mask;
        structRTCMTransformationG2& t = g2.GetConfig().WorkingProfile.RTCMTransformation;
        // Both switches are set together, so the cases tell the transformation being on from it
        // being off, not one switch from the other.
        t.Enable = c.transformation;
        t.UseTransformation = c.transformation;
        ASSERT_NE(connect(), nullptr);
        send({"P REF1 32768 1 46.5 7.25"});
        run(c.linkType, [&](L& dlg) {
            tick(dlg);
            EXPECT_TRUE(dlg.RowsBuilt());
            EXPECT_EQ(rows(dlg, 0), c.labels);
            EXPECT_EQ(driver()->referenceRequests.load(), 1);
            // Each group reads the mask again.
            EXPECT_GE(driver()->maskReads.load(), 4);
        });
        // Ends the case's driver, so the next one starts with its own mask and with counters at
        // zero; the check for exactly one request relies on that.
        g2.Disconnect(1, 0);
    }
}

TEST_F(LinkInfo, ValuesTakeTheirFormatsAndPlaceholders)
{
    // Together 0x3ffff, so the groups for correction, base, device and radio are all there and the
    // list below covers each of their values.
    mask = 0x20000 | 0x1ff00 | 0xff;
    struct Case
    {
        const char* name;
        std::function<void(G2Data&)> change;
        QStringList values; // in row order, headers empty
    };
    // The expected angles and lengths go through the same formatter as the dialog, so the test
    // does not fix the units by itself.
    CSurveyUtility& u = units;
    const QString dash = CLoadStr(L::TextPlaceholder);
    const QStringList base = {QString(), "COM3", "2101", QString(), "RTCM 3.2", "1234",
                              G2FillText(CLoadStr(L::TextAge), {{"age", "2.0"}}), "97%", "Connected", QString(),
                              "REF1", u.FormatAngle(47.5, 0, 6, 9, -1), u.FormatAngle(8.25, 0, 6, 10, -1),
                              u.FormatLength(512.25, 0, 1, 0, -1), "Roof", QString(), "Transparent", "Receive",
                              "438.12500 MHz", "12.50 kHz", "-87 dBm", "-111 dBm", "500 mW", "3", "OK"};
    // Copies the full list and replaces single rows, given by their position from 0, headers
    // included: 4 is the format, 11 to 13 are the base position and 18 is the radio frequency.
    auto with = [&](std::initializer_list<std::pair<int, QString>> repl) {
        QStringList v = base;
        for (const auto& [i, s] : repl)
            v[i] = s;
        return v;
    };
    const Case cases[] = {
        {"all given", nullptr, base},
        {"an all-zero base shows the placeholder",
         [](G2Data& d) { d.m_Correction.m_RefPos = G2DataPosGeod(); }, with({{11, dash}, {12, dash}, {13, dash}})},
        {"no age, no count, no percentage",
         [](G2Data& d) {
             // An age of -1 and counts of 0 mean "not given" and show the placeholder, as an empty
             // format does. The empty status is the exception, its cell stays blank.
             d.m_Correction.m_Age = -1.0;
             d.m_Correction.m_Received = 0;
             d.m_Correction.m_LinkValue = 0;
             d.m_Correction.m_Format.clear();
             d.m_Correction.m_Status.clear();
         },
         with({{4, dash}, {5, dash}, {6, dash}, {7, dash}, {8, QString()}})},
        {"a value with directives stays as it came",
         [](G2Data& d) { d.m_Correction.m_Format = QStringLiteral("%s%n{age}"); }, with({{4, "%s%n{age}"}})},
        {"not a number is formatted",
         [](G2Data& d) { d.m_Radio.m_Values[0] = std::numeric_limits<double>::quiet_NaN(); },
         with({{18, "nan MHz"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in each round, also when it is null, so the change of the case before does not
        // linger.
        change = c.change;
        ASSERT_NE(connect(), nullptr);
        send({c.name == QString("all given") || c.change ? "P REF1 32768 1" : "P - 32768 1"});
        run(4, [&](L& dlg) {
            tick(dlg);
            EXPECT_EQ(rows(dlg, 1), c.values);
        });
        g2.Disconnect(1, 0);
    }
}

// Values from a receiver end up in these texts, so percent signs and braces in them must come
// through as plain characters.
TEST_F(LinkInfo, AgeTextIsFilledByItsPlaceholderOnly)
{
    EXPECT_EQ(G2FillText(QStringLiteral("{age} s"), {{"age", "2.5"}}), "2.5 s");
    EXPECT_EQ(G2FillText(QStringLiteral("%s %d {age}"), {{"age", "%n"}}), "%s %d %n");
    // Text that was put in is not searched again: {a} becomes "{b}" and stays so, though {b} has a
    // value of its own. The single brace at the end names nothing and is kept.
    EXPECT_EQ(G2FillText(QStringLiteral("{a}{b}{a}{"), {{"a", "{b}"}, {"b", "x"}}), "{b}x{b}{");
}

TEST_F(LinkInfo, TransformationRowsFromRtcmFrames)
{
    // Leaves the six transformation rows alone in the grid, so the positions used below are fixed.
    mask = 0;
    structRTCMTransformationG2& t = g2.GetConfig().WorkingProfile.RTCMTransformation;
    t.Enable = 1;
    t.UseTransformation = 1;
    ASSERT_NE(connect(), nullptr);
    send({"P REF1 32768 1"});
    run(4, [&](L& dlg) {
        tick(dlg);
        const QStringList before = rows(dlg, 1);
        // An assertion, because the code below indexes into the list and would run past its end on
        // a shorter one.
        ASSERT_EQ(before.size(), 6);
        rtcmtest::DatumRaw datum = rtcmtest::besselShift();
        // A name that does not occur by chance, so finding it in the row proves that the text came
        // from the frame fed here.
        datum.target = "DHDN-Bessel";
        // Feeds the frame straight into the driver's message store, without a new "P" line. The
        // next tick has to pick the change up from there.
        ASSERT_GE(rtcmtest::feed(driver()->RtcmMessages(), rtcmtest::frame(rtcmtest::datumBody(1021, datum))), 1);
        tick(dlg);
        const QStringList after = rows(dlg, 1);
        QString text;
        // Comparing with the store alone would also pass if both texts were empty; the two checks
        // after it rule that out.
        EXPECT_EQ(after[1], driver()->RtcmMessages().GetTargetSystemText(text));
        EXPECT_TRUE(after[1].contains(QStringLiteral("DHDN-Bessel"))) << after[1].toStdString();
        EXPECT_NE(after[1], before[1]);
        EXPECT_EQ(after[2], driver()->RtcmMessages().GetDatumShiftText(text));
        EXPECT_NE(after[2], before[2]);
        // New values are written into the rows that exist; the grid is not built a second time for
        // them.
        EXPECT_EQ(dlg.Builds(), 1);
    });
}

TEST_F(LinkInfo, UnchangedValuesAreWrittenOnceAndTheGridBuiltOnce)
{
    ASSERT_NE(connect(), nullptr);
    send({"P REF1 32768 1"});
    run(4, [&](L& dlg) {
        tick(dlg);
        // The count after the first tick is the base line, as that tick fills the whole grid.
        const int writes = dlg.Writes();
        EXPECT_GT(writes, 0);
        for (int i = 0; i < 10; ++i)
            tick(dlg);
        EXPECT_EQ(dlg.Writes(), writes);
        EXPECT_EQ(dlg.Builds(), 1);
        // One request from the first tick and ten from the loop. The dialog goes on asking even
        // when there is nothing new to write.
        EXPECT_EQ(driver()->referenceRequests.load(), 11);
        send({"P REF2 32768 1"});
        tick(dlg);
        // REF2 in place of REF1 changes a single cell, so exactly one more write is allowed.
        EXPECT_EQ(dlg.Writes(), writes + 1);
        EXPECT_EQ(dlg.Builds(), 1);
    });
}

TEST_F(LinkInfo, NoDataOrAFlagWordOtherThanOneChangesNothing)
{
    run(4, [&](L& dlg) {
        // Called directly because tick() reads the driver's counters and there is no driver yet.
        dlg.OnTimer(XGDlg::StatusTimerId); // no driver
        EXPECT_FALSE(dlg.RowsBuilt());
        EXPECT_EQ(dlg.Grid().GetRowCount(), 0);
    });
    ASSERT_NE(connect(), nullptr);
    // The last number is the flag word. With 0 the three ticks must leave the grid empty; the line
    // with 1 further down fills it in the same open dialog.
    send({"P REF1 32768 0"});
    run(4, [&](L& dlg) {
        for (int i = 0; i < 3; ++i)
            tick(dlg);
        EXPECT_FALSE(dlg.RowsBuilt());
        EXPECT_EQ(dlg.Grid().GetRowCount(), 0);
        send({"P REF1 32768 1"});
        tick(dlg);
        EXPECT_TRUE(dlg.RowsBuilt());
    });
}

// The status request waits for a reply that never comes: the ticks go on,
// no second request is started while it waits, and the dialog closes at once.
TEST_F(LinkInfo, ASilentReceiverNeverHoldsTheDialog)
{
    // The capture copies the hook from SetUp before the assignment replaces it. Calling prepare
    // inside the new hook would make it call itself.
    prepare = [this, base = prepare](g2test::PublishingDriver& d) {
        base(d);
        d.onStatusRequest = [this] {
            std::unique_lock<std::mutex> g(latchLock);
            // The condition is tested before and after each wake-up, so an early wake-up does no
            // harm and a latch that is already open does not block.
            latch.wait(g, [this] { return open; });
        };
    };
    ASSERT_NE(connect(), nullptr);
    send({"P REF1 32768 1"});
    bool closed = false;
    run(4, [&](L& dlg) {
        // Not tick(), which would wait for the request to finish, and here it does not finish
        // until release().
        for (int i = 0; i < 5; ++i)
            dlg.OnTimer(XGDlg::StatusTimerId);
        // The request runs on another thread, so its start has to be waited for.
        EXPECT_TRUE(g2test::waitFor([&] { return driver()->referenceRequests.load() == 1; }));
        // Of five ticks the first posts a request and the other four find it still running and
        // skip theirs.
        EXPECT_EQ(dlg.RequestsPosted(), 1);
        EXPECT_EQ(dlg.RequestsSkipped(), 4);
        // The rows come from the data already published and do not wait for the reply to the
        // status request.
        EXPECT_TRUE(dlg.RowsBuilt());
        closed = true;
    });
    EXPECT_TRUE(closed);
    // The request outlives the dialog: closing has neither waited for it nor ended it.
    EXPECT_TRUE(g2.GetDriver()->IsRequestRunning());
    release();
    // Lets the worker finish before the test object with its latch goes away.
    EXPECT_TRUE(g2test::waitFor([&] { return !g2.GetDriver()->IsRequestRunning(); }));
}

TEST_F(LinkInfo, TransformationWaitShowsTheNoticeFirstAndRearmsTheConversionNotice)
{
    // Passes published positions on to the manager, which sets its "position checked" state from
    // them; the test needs that state to be 1 first.
    driverServices().onPositionPublished = [this](G2Base& d, const G2Data& data, int mode, int notify) {
        g2.OnPositionPublished(d, data, mode, notify);
    };
    ASSERT_NE(connect(), nullptr);
    send({"P REF1 32768 1 46.5 7.25"});
    // Without this the 0 at the end would prove nothing, as the state might have been 0 all along.
    ASSERT_EQ(g2.GetPositionChecked(), 1);
    QStringList notices;
    L dlg(g2);
    // Answers are used in the order they are queued: this one takes the notice, the next one the
    // status dialog. At the time of the notice no row may have been built.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        if (auto* p = dynamic_cast<CPrompt*>(d))
            notices << p->GetMessage();
        EXPECT_FALSE(dlg.RowsBuilt());
        return IDOK;
    });
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        EXPECT_EQ(notices, QStringList{CLoadStr(L::TextTransformationWait)});
        dlg.OnOK();
        return IDOK;
    });
    dlg.DoModalForLink(4, 1);
    // Back to 0, so the manager will check a position anew and can give its conversion notice
    // again.
    EXPECT_EQ(g2.GetPositionChecked(), 0);
}

TEST_F(LinkInfo, TheRequestFollowsTheLinkType)
{
    ASSERT_NE(connect(), nullptr);
    send({"P REF1 32768 1"});
    run(4, [&](L& dlg) { tick(dlg); });
    EXPECT_EQ(driver()->referenceRequests.load(), 1);
    EXPECT_EQ(driver()->lbandRequests.load(), 0);
}

// The satellite-service layouts: the profile's make and HP option choose the
// rows, set after connecting (the test driver stands for every make).
class LBandInfo : public LinkInfo
{
protected:
    void SetUp() override
    {
        LinkInfo::SetUp();
        // Copies record into the data at each filling. A test may therefore edit record while the
        // dialog is open, but the change shows up only after the next sent line.
        change = [this](G2Data& d) {
            d.m_LBand = record;
        };
    }
    // Connects with the test driver's model, then gives the profile the make.
    g2test::PublishingDriver* connectAs(std::uint32_t make, bool hp)
    {
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Model = kModel;
        g2test::PublishingDriver* d = connect();
        // The make is put in after connect(), since the driver is found by the model that was set
        // before it. Make 0x400000, for example, becomes model 0x400001.
        p.Model = make | 0x1;
        // Mode 6 turns the HP option on for these tests, mode 2 leaves it off.
        p.OmniSTAR.Mode = hp ? 6 : 2;
        return d;
    }
    QStringList labels(int linkType)
    {
        QStringList out;
        run(linkType, [&](L& dlg) {
            tick(dlg);
            EXPECT_TRUE(dlg.RowsBuilt());
            out = rows(dlg, 0);
        });
        return out;
    }

    // Starts full; a test that alters it over several cases has to fill it again for each one.
    G2DataLBandInfo record = FullLBandRecord();
};

// Twelve labels numbered from 1 to 12, made from one text with a place for the number.
QStringList Stations()
{
    QStringList out;
    for (int n = 1; n <= 12; ++n)
        out << G2FillText(CLoadStr(L::TextStationN), {{"n", QString::number(n)}});
    return out;
}

TEST_F(LBandInfo, RowsByLinkTypeMakeAndHpOption)
{
    struct Case
    {
        const char* name;
        int linkType;
        std::uint32_t make;
        bool hp;
        QStringList labels;
    };
    // The value in other is a make without rows of its own, so it shows the common layout against
    // which the named makes differ.
    const std::uint32_t other = 0x400000, hemi = L::MakeHemisphere, pir = L::MakePirella, nov = L::MakeNovAtel;
    const QStringList head = Labels({26756, 26757, 26758, 26755, 26761, 26762});
    // Compared with head, 26759 takes the place of 26755, and 26760 is added between 26761 and
    // 26762.
    const QStringList levelHead = Labels({26756, 26757, 26758, 26759, 26761, 26760, 26762});
    // The HP block of the common layout has 22 rows: five, then the twelve stations, then five
    // more. Hemisphere gets the stations too, but with three rows of its own after them.
    const QStringList hpOther = Labels({26767, 26768, 26769, 26770, 26771}) + Stations() +
                                Labels({26773, 26774, 26775, 26776, 26777});
    const Case cases[] = {
        {"32, other make, HP off", 32, other, false, head + Labels({26764, 26765, 26766})},
        {"32, other make, HP on", 32, other, true, head + Labels({26764, 26765, 26766}) + hpOther},
        {"32, Hemisphere, HP off", 32, hemi, false, head + Labels({26764, 35539, 35584, 35579, 35583})},
        {"32, Hemisphere, HP on", 32, hemi, true,
         head + Labels({26764, 35539, 35584, 35579, 35583}) + Stations() + Labels({35585, 35586, 35587})},
        {"32, Pirella, HP off: its rows follow 26766", 32, pir, false,
         levelHead + Labels({26764, 26765, 26766, 26763, 26754})},
        {"32, Pirella, HP on: its rows still come last", 32, pir, true,
         levelHead + Labels({26764, 26765, 26766}) + hpOther + Labels({26763, 26754})},
        {"32, NovAtel, HP on", 32, nov, true, levelHead + Labels({26764, 26765, 26766}) + hpOther},
        {"512, other make (HP ignored)", 512, other, true, head + Labels({35570, 35583})},
        {"512, Pirella", 512, pir, false, levelHead + Labels({35570, 35583, 26763, 26754})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(connectAs(c.make, c.hp), nullptr);
        // The dash stands where other tests send a station name; these layouts take their values
        // from the L-band record.
        send({"P - 32768 1"});
        EXPECT_EQ(labels(c.linkType), c.labels);
        // Only 32 asks the L-band status; 512 asks the reference information.
        EXPECT_EQ(driver()->referenceRequests.load(), c.linkType == 32 ? 0 : 1);
        EXPECT_EQ(driver()->lbandRequests.load(), c.linkType == 32 ? 1 : 0);
        g2.Disconnect(1, 0);
    }
}

TEST_F(LBandInfo, ValuesTakeTheirFormatsAndPlaceholders)
{
    const QString dash = CLoadStr(L::TextPlaceholder);
    // Pirella, HP off: 26756 26757 26758 26759 26761 26760 26762 26764 26765 26766 26763 26754
    const QStringList full = {"1545.5150 MHz", "1545.5200 MHz", "1200 bps", "42.3 dB-Hz", "Locked", "120.0", "OmniSTAR",
                              "SN123", "VBS", "2027-03-01", "3.5", "DGPS"};
    // Positions count from 0 in the row order listed above: 0 is 26756, 9 is 26766 and 11 is
    // 26754.
    auto with = [&](std::initializer_list<std::pair<int, QString>> repl) {
        QStringList v = full;
        for (const auto& [i, s] : repl)
            v[i] = s;
        return v;
    };
    struct Case
    {
        const char* name;
        std::function<void(G2DataLBandInfo&)> change;
        QStringList values;
    };
    const Case cases[] = {
        {"all given", nullptr, full},
        {"0.4 Hz requested is automatic", [](G2DataLBandInfo& l) { l.m_Frequency = 0.4; }, with({{0, "Auto"}})},
        {"an unknown seed state and the reset date show nothing",
         [](G2DataLBandInfo& l) {
             // No text belongs to 7, so the last row stays blank rather than showing a wrong
             // state. The GPS epoch as expiry counts as "no date" and leaves its cell blank as
             // well.
             l.m_SeedKind = 7;
             l.m_Expiry1 = G2DateTime::GpsEpoch();
         },
         with({{9, QString()}, {11, QString()}})},
        {"empty texts with the placeholder",
         [](G2DataLBandInfo& l) {
             // Two of these three rows have a placeholder for an empty text; the serial number in
             // row 7 just stays empty.
             l.m_TrackingState.clear();
             l.m_ServiceName.clear();
             l.m_ServiceSerial.clear();
         },
         with({{4, dash}, {6, dash}, {7, QString()}})},
        {"not a number and a huge value are formatted",
         [](G2DataLBandInfo& l) {
             l.m_Frequency = std::numeric_limits<double>::quiet_NaN();
             // In MHz this is 1e294, a text with almost three hundred digits, which has to come
             // out whole. It would not fit a buffer sized for ordinary frequencies.
             l.m_Frequency2 = 1e300;
             l.m_CN0 = std::numeric_limits<double>::infinity();
         },
         with({{0, "nan MHz"}, {1, QString::number(1e294, 'f', 4) + " MHz"}, {3, "inf dB-Hz"}})},
        {"a text with directives stays as it came",
         [](G2DataLBandInfo& l) { l.m_TrackingState = QStringLiteral("%s%n{mhz}"); }, with({{4, "%s%n{mhz}"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the change of the case before; it must come before the case's own change and
        // before the line is sent.
        record = FullLBandRecord();
        if (c.change)
            c.change(record);
        ASSERT_NE(connectAs(L::MakePirella, false), nullptr);
        send({"P - 32768 1"});
        run(32, [&](L& dlg) {
            tick(dlg);
            EXPECT_EQ(dlg.GetTitle(), QStringLiteral("OmniSTAR Status"));
            EXPECT_EQ(rows(dlg, 1), c.values);
        });
        g2.Disconnect(1, 0);
    }
}

TEST_F(LBandInfo, HpStationsAndCountsOnAnotherMake)
{
    ASSERT_NE(connectAs(0x400000, true), nullptr);
    send({"P - 32768 1"});
    run(32, [&](L& dlg) {
        tick(dlg);
        const QStringList v = rows(dlg, 1);
        // Nine rows of the plain layout, then five, twelve stations and five more, 31 in all. The
        // slices below start at 9, 14 and 26 accordingly.
        ASSERT_EQ(v.size(), 9 + 5 + 12 + 5);
        // 26755 for makes without levels: no decimals.
        EXPECT_EQ(v[3], "42");
        EXPECT_EQ(v.mid(9, 5), QStringList({"HP", "2027-04-02", "Converged", "0.10 m", "5"}));
        // Stations without an entry show an empty text, not a zero: just the first and the last of
        // the twelve are filled.
        QStringList stations(12);
        stations[0] = "16";
        stations[11] = "9";
        EXPECT_EQ(v.mid(14, 12), stations);
        EXPECT_EQ(v.mid(26), QStringList({"Active", "1", "2", "3", QString()}));
    });
}

TEST_F(LBandInfo, Layout64)
{
    // In Hz; this layout shows it with six decimals as 1545.515000 MHz, where link type 32 uses
    // four.
    record.m_Frequency = 1545515000;
    record.m_TextO = QStringLiteral("AORE");
    record.m_CountE = 11;
    record.m_CountF = 12;
    // A count of 0 is a real value here and shows as "0", not as the placeholder.
    record.m_CountG = 0;
    record.m_CountH = 14;
    ASSERT_NE(connect(), nullptr);
    send({"P - 32768 1"});
    run(64, [&](L& dlg) {
        tick(dlg);
        EXPECT_EQ(dlg.GetTitle(), CLoadStr(35562));
        EXPECT_EQ(rows(dlg, 0), Labels({26733, 16682, 16677, 16678, 16679, 16680, 16681}));
        EXPECT_EQ(rows(dlg, 1), QStringList({"1545.515000 MHz", "AORE", "11", "12", "Locked", "0", "14"}));
    });
    EXPECT_EQ(driver()->referenceRequests.load(), 1);
}

TEST_F(LBandInfo, ServiceLayout)
{
    const QString dash = CLoadStr(L::TextPlaceholder);
    const QStringList labels = Labels({25569, 26762, 35537, 35538, 26755, 35540, 35541, 35542, 35543, 35544, 35572,
                                       35545, 35579, 35546, 35547, 35548});
    // The first value is the largest unsigned 32-bit number; treated as signed it would show as
    // -1.
    const QStringList given = {"4294967295", "OmniSTAR", "99.50 %", "12.35 %", "42.34 dB/Hz", "Locked", "2", "A",
                               "Trial", CLoadStr(L::TextFlagOn), "EU", "North", "1999-01-02", "2030-12-31", "Active",
                               G2FillText(CLoadStr(L::TextValuePair), {{"a", "3"}, {"b", "8"}})};
    struct Case
    {
        const char* name;
        std::function<void(G2DataLBandInfo&)> change;
        // Replacements for single rows of the given list, each a position from 0 and its text; an
        // empty list expects the full record unchanged.
        std::initializer_list<std::pair<int, QString>> values;
    };
    const Case cases[] = {
        {"all given", nullptr, {}},
        {"dates at 1999-01-01 or invalid show the placeholder",
         [](G2DataLBandInfo& l) {
             // The limit itself counts as no date, while 1999-01-02 in the full record is shown.
             // The end date has good digits but an invalid status, and the status decides.
             l.m_PeriodStart = G2DateTime(1999, 1, 1, 0, 0, 0);
             l.m_PeriodEnd = G2DateTime(2030, 12, 31, 0, 0, 0);
             l.m_PeriodEnd.SetStatus(G2DateTime::invalid);
         },
         {{12, dash}, {13, dash}}},
        {"a date before 1999 too", [](G2DataLBandInfo& l) { l.m_PeriodStart = G2DateTime(1998, 6, 1, 0, 0, 0); },
         {{12, dash}}},
        {"flag off", [](G2DataLBandInfo& l) { l.m_ServiceFlag = 0; }, {{9, CLoadStr(L::TextFlagOff)}}},
        {"no text K: no flag",
         [](G2DataLBandInfo& l) { l.m_PeriodKind.clear(); }, {{8, dash}, {9, dash}}},
        {"counter 0 and a pair with 0 second",
         [](G2DataLBandInfo& l) {
             // Zero means "not given" for the counter, and a zero in the second half of the pair
             // is enough to drop the whole pair.
             l.m_ServiceCounter = 0;
             l.m_ValuePair[1] = 0;
         },
         {{0, dash}, {15, dash}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record = FullLBandRecord();
        if (c.change)
            c.change(record);
        QStringList values = given;
        for (const auto& [i, s] : c.values)
            values[i] = s;
        ASSERT_NE(connect(), nullptr);
        send({"P - 32768 1"});
        run(2048, [&](L& dlg) {
            tick(dlg);
            EXPECT_EQ(dlg.GetTitle(), CLoadStr(35567));
            EXPECT_EQ(rows(dlg, 0), labels);
            EXPECT_EQ(rows(dlg, 1), values);
        });
        // Link type 2048 asks by the service request and does not use the reference request at
        // all.
        EXPECT_EQ(driver()->serviceRequests.load(), 1);
        EXPECT_EQ(driver()->serviceFlags.load(), 6);
        EXPECT_EQ(driver()->referenceRequests.load(), 0);
        g2.Disconnect(1, 0);
    }
}

TEST_F(LBandInfo, ServiceValuesWrittenOnceOverTenTicks)
{
    ASSERT_NE(connect(), nullptr);
    send({"P - 32768 1"});
    run(2048, [&](L& dlg) {
        tick(dlg);
        const int writes = dlg.Writes();
        for (int i = 0; i < 10; ++i)
            tick(dlg);
        EXPECT_EQ(dlg.Writes(), writes);
        EXPECT_EQ(dlg.Builds(), 1);
        record.m_ServiceName = QStringLiteral("Other");
        // Editing record is not enough, the dialog sees what the driver last published. This line
        // has the data filled again, and then the one changed name costs one write.
        send({"P - 32768 1"});
        tick(dlg);
        EXPECT_EQ(dlg.Writes(), writes + 1);
        EXPECT_EQ(dlg.Builds(), 1);
    });
}

} // namespace
