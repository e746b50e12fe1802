// The position and sensor information dialogs on the publishing driver:
// the sensor rows by the model's labels, the one request and its notice;
// the position rows, their colours, dates and the writes only on change.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "InfoDialogSupport.h"
#include "gnss/config/CharText.h"
#include "gnss/dialogs/GPSDlgDatumInfo.h"
#include "gnss/dialogs/GPSDlgInfo.h"
#include "ui/dialogs/Prompt.h"

using namespace infotest;

namespace {

// Tests here shape the model's labels in the catalogue and the strings the driver holds, then
// compare the grid's two columns with the combination of both.
class SensorInfo : public InfoTest
{
protected:
    // Sets the label texts of the test's model. The lists may be short: value() gives an empty
    // string past the end, so labelModel({}, {}, {}) blanks all 28 labels.
    void labelModel(const QStringList& identity, const QStringList& info, const QStringList& options)
    {
        G2ReceiverModel row;
        // The existing row is copied and changed, so its name and other fields survive when it is
        // put back whole.
        for (const G2ReceiverModel& r : g2.GetConfig().GetCatalogue())
            if (r.ModelId == kModel)
                row = r;
        for (int i = 0; i < 3; ++i)
            row.IdentityLabels[i] = identity.value(i);
        for (int i = 0; i < 10; ++i)
            row.InfoLabels[i] = info.value(i);
        for (int i = 0; i < 15; ++i)
            row.OptionLabels[i] = options.value(i);
        g2.GetConfig().ReplaceCatalogueRow(row);
    }
    // Runs the dialog; the posted request is handled twice, as later size
    // changes post it again. Gives the notices shown.
    QStringList run(CGPSDlgInfo& dlg)
    {
        QStringList notices;
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // Queued from inside the running dialog, so this answer is meant for the notice that a
            // request may open on top. It records title and message joined by a bar, then closes
            // the notice.
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                if (auto* p = dynamic_cast<CPrompt*>(d))
                    notices << p->GetTitle() + u'|' + p->GetMessage();
                return IDOK;
            });
            dlg.SetPauseMs(0);
            dlg.OnRequestInfo();
            dlg.OnRequestInfo();
            // Events are pumped until the dialog reports itself filled; leaving earlier could
            // compare a grid without its rows.
            EXPECT_TRUE(qvtest::PumpUntil([&] { return dlg.Filled(); }));
            return IDOK;
        });
        dlg.DoModal();
        // The notice's answer stays queued when no notice came.
        if (notices.isEmpty() && ModalScript::PendingAnswers() == 1)
            ModalScript::Clear();
        return notices;
    }
};

// A row needs a non-empty label and takes the string at the same index. Identity labels 0 and 2,
// info labels 1 and 9 and option labels 0 and 14 give six rows below the model row; the
// 60-character label is cut to 50.
TEST_F(SensorInfo, RowsFollowTheNonEmptyLabelsWithTheDriversStrings)
{
    labelModel({QStringLiteral("Serial"), QString(), QStringLiteral("Board")},
               {QString(), QStringLiteral("Firmware"), QString(), QString(), QString(), QString(), QString(),
                QString(), QString(), QStringLiteral("Boot")},
               {QStringLiteral("RTK"), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                QString(), QString(), QString(), QString(), QString(), QString(), QString(QStringLiteral("x").repeated(60))});
    // Must be set before connect(), since the factory calls it while making the driver.
    prepare = [](g2test::PublishingDriver& d) {
        d.infoResult = 1;
        d.hardware.m_Battery[0] = QStringLiteral("S-1234");
        // Index 1 has no label, so this string must not reach the grid.
        d.hardware.m_Battery[1] = QStringLiteral("skipped");
        d.hardware.m_Battery[2] = QStringLiteral("B7");
        d.hardware.m_Info[1] = QStringLiteral("4.2.1");
        d.hardware.m_Info[9] = QStringLiteral("1.0");
        d.hardware.m_Options[0] = QStringLiteral("on");
        d.hardware.m_Options[14] = QStringLiteral("last");
    };
    g2test::PublishingDriver* d = connect();
    ASSERT_NE(d, nullptr);
    CGPSDlgInfo dlg(g2);
    EXPECT_TRUE(run(dlg).isEmpty());
    // run() handles the posted request twice, yet the driver is asked once.
    EXPECT_EQ(d->infoRequests.load(), 1);
    const QString model = g2.GetConfig().GetCurrentModel().Name;
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(column(dlg.Grid(), 0),
              (QStringList{CLoadStr(CGPSDlgInfo::TextModel), "Serial", "Board", "Firmware", "Boot", "RTK",
                           QStringLiteral("x").repeated(50)}));
    EXPECT_EQ(column(dlg.Grid(), 1), (QStringList{model, "S-1234", "B7", "4.2.1", "1.0", "on", "last"}));
    for (int r = 0; r < dlg.Grid().GetRowCount(); ++r)
        EXPECT_FALSE(dlg.Grid().IsCellEditable(r, 1)) << r;
}

// With infoResult 0 the request fails: one notice appears, the driver is not asked again on the
// second handling, and the dialog still fills. The blank labels leave the model row alone in the
// grid.
TEST_F(SensorInfo, ARefusingDriverGivesTheNoticeThenTheModelRow)
{
    labelModel({}, {}, {});
    prepare = [](g2test::PublishingDriver& d) {
        d.infoResult = 0;
        d.hardware.m_Info[0] = QStringLiteral("never copied");
    };
    g2test::PublishingDriver* d = connect();
    ASSERT_NE(d, nullptr);
    CGPSDlgInfo dlg(g2);
    const QStringList notices = run(dlg);
    EXPECT_EQ(notices, QStringList{CLoadStr(CGPSDlgInfo::TextTitle) +
                                   "|An error occured while requesting information from the sensor."});
    EXPECT_EQ(d->infoRequests.load(), 1);
    EXPECT_EQ(column(dlg.Grid(), 0), QStringList{CLoadStr(CGPSDlgInfo::TextModel)});
}

// connect() is not called, so the manager has no driver. The catalogue's own labels are in use
// here, so the row count is left open and each value below the model row must be empty.
TEST_F(SensorInfo, NoDriverGivesTheNoticeAndTheModelRow)
{
    CGPSDlgInfo dlg(g2);
    EXPECT_EQ(run(dlg).size(), 1);
    // The selected model's labels with nothing the receiver said.
    ASSERT_GE(dlg.Grid().GetRowCount(), 1);
    EXPECT_EQ(dlg.Grid().GetItemText(0, 0), CLoadStr(CGPSDlgInfo::TextModel));
    for (int r = 1; r < dlg.Grid().GetRowCount(); ++r)
        EXPECT_EQ(dlg.Grid().GetItemText(r, 1), QString()) << r;
}

// ---------------------------------------------------------------- position

enum { Lat, Lon, Height, Antenna, Baseline, C0, C1, C2, System, Geoid, Solution, HPrec, VPrec, Pdop, Sats, Date, Time };

// A complete epoch with a valid solution, grid position and baseline. Tests change single fields
// of it, so that a differing row comes from that one change.
G2Data Epoch(int solution = G2SolRtkFixed)
{
    G2Data d;
    G2DataPosition& p = d.m_Position;
    p.m_SolutionType = solution;
    p.m_Geod.m_Lat = 47.123456789;
    p.m_Geod.m_Lon = -8.5;
    p.m_Geod.m_Height = 432.1;
    // Chosen for an exact horizontal value: the root of 0.003² + 0.004² is 0.005, which the HPrec
    // row must show.
    p.m_Geod.m_SdLat = 0.003;
    p.m_Geod.m_SdLon = 0.004;
    p.m_Geod.m_SdHeight = 0.02;
    p.m_Cart.m_North = 1000;
    p.m_Cart.m_East = 2000;
    p.m_Cart.m_Elev = 300;
    // With 0 the grid coordinates are shown; the rule table below uses 4 for a failed conversion.
    p.m_Cart.m_ConvertResult = 0;
    p.m_Time = G2DateTime(2024, 3, 9, 7, 5, 3);
    p.m_TimeBase = 1;
    d.m_Satellites.m_Pdop = 1.234;
    d.m_Satellites.m_SatsUsed = 14;
    d.m_Correction.m_BaselineLength = 12.5;
    d.m_Correction.m_BaselineLengthValid = 1;
    return d;
}

// Tests here mostly hand epochs straight to Fill() and read back the text, colour and state of the
// rows; the timer test takes the path through the played receiver instead.
class PositionInfo : public InfoTest
{
protected:
    // Runs the dialog with the body inside its modal run.
    void run(const std::function<void(CGPSDlgDatumInfo&)>& body)
    {
        CGPSDlgDatumInfo dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            body(dlg);
            return IDOK;
        });
        dlg.DoModal();
    }
    static COLORREF colour(CGPSDlgDatumInfo& dlg, int row)
    {
        const CGridCell* cell = dlg.Grid().GetCell(row, 1);
        // The colour of the value column. A missing cell gives 0, which does not equal
        // CLR_DEFAULT, so it cannot pass as an ordinary row.
        return cell ? cell->GetTextClr() : 0;
    }
    static bool groupEnd(CGPSDlgDatumInfo& dlg, int row)
    {
        // The mark has to be on both cells of the row; one alone does not count.
        return (dlg.Grid().GetItemState(row, 0) & CGPSDlgDatumInfo::GroupEndState) &&
               (dlg.Grid().GetItemState(row, 1) & CGPSDlgDatumInfo::GroupEndState);
    }
};

TEST_F(PositionInfo, SeventeenLabelledRowsAndNothingWithoutData)
{
    run([&](CGPSDlgDatumInfo& dlg) {
        ASSERT_EQ(dlg.Grid().GetRowCount(), CGPSDlgDatumInfo::Rows);
        ASSERT_EQ(dlg.Grid().GetColumnCount(), 2);
        const QStringList labels = column(dlg.Grid(), 0);
        EXPECT_EQ(labels[Lat], CLoadStr(26679));
        EXPECT_EQ(labels[C0], units.GetCoordLabel(0));
        EXPECT_EQ(labels[C2], units.GetCoordLabel(2));
        EXPECT_EQ(labels[Time], CLoadStr(26690));
        for (const QString& l : labels)
            EXPECT_FALSE(l.isEmpty());
        // No receiver: the timer's refresh changes nothing.
        dlg.OnTimer(XGDlg::StatusTimerId);
        EXPECT_EQ(dlg.Writes(), 0);
        // The expected list holds one empty string per row, so a blank of one space would fail
        // here.
        EXPECT_EQ(column(dlg.Grid(), 1), QStringList(QList<QString>(CGPSDlgDatumInfo::Rows)));
    });
}

TEST_F(PositionInfo, LosingTheSolutionTurnsItsRowsRedAndItsReturnRestoresThem)
{
    // Set before the dialog runs, because the System row takes its text from this hook.
    gnssInfoHost().jobCoordSysName = [] { return QStringLiteral("UTM32N"); };
    run([&](CGPSDlgDatumInfo& dlg) {
        dlg.Fill(Epoch());
        // A snapshot of the good texts. It serves twice: for the rows that must survive the loss,
        // and for the full comparison after the solution returns.
        const QStringList good = column(dlg.Grid(), 1);
        EXPECT_EQ(good[Pdop], "1.23");
        EXPECT_EQ(good[Sats], "14");
        EXPECT_EQ(good[System], "UTM32N");
        EXPECT_EQ(good[Solution], g2.GetSolutionTypeText(G2SolRtkFixed, 1));
        EXPECT_EQ(good[HPrec], units.FormatLength(0.005, 0, 1, 0, -1));
        EXPECT_EQ(good[Baseline], units.FormatLength(12.5, 0, 1, 0, -1));
        // The unit service is given the triple first and then asked for one coordinate, so
        // GetCoordValue(1) depends on this call.
        units.SetCoordValue(1000, 2000, 300);
        EXPECT_EQ(good[C1], units.GetCoordValue(1));
        EXPECT_EQ(good[Date], "2024-03-09 (UTC)");
        EXPECT_EQ(good[Time], "07:05:03 (UTC)");
        for (int r = 0; r < CGPSDlgDatumInfo::Rows; ++r)
            EXPECT_EQ(colour(dlg, r), CLR_DEFAULT) << r;

        dlg.Fill(Epoch(G2SolNone));
        const QString none = CLoadStr(CGPSDlgDatumInfo::TextNoSolution);
        for (int r = 0; r < CGPSDlgDatumInfo::Rows; ++r) {
            // Rows 0 to 7 and 10 to 14 depend on the solution. System, Geoid, Date and Time (8, 9,
            // 15, 16) keep text and colour.
            const bool lost = r <= C2 || (r >= Solution && r <= Sats);
            EXPECT_EQ(dlg.Grid().GetItemText(r, 1), lost ? none : good[r]) << r;
            EXPECT_EQ(colour(dlg, r), lost ? CGPSDlgDatumInfo::Red : CLR_DEFAULT) << r;
        }
        // The group marks are checked after the rows turned red, so recolouring must not wipe
        // them. Lat is inside a group and carries none.
        EXPECT_TRUE(groupEnd(dlg, Baseline));
        EXPECT_TRUE(groupEnd(dlg, Sats));
        EXPECT_TRUE(groupEnd(dlg, Geoid));
        EXPECT_FALSE(groupEnd(dlg, Lat));

        dlg.Fill(Epoch());
        // The red must go as well as the text: the same epoch has to give the first picture again,
        // with nothing left over from the loss.
        EXPECT_EQ(column(dlg.Grid(), 1), good);
        for (int r = 0; r < CGPSDlgDatumInfo::Rows; ++r)
            EXPECT_EQ(colour(dlg, r), CLR_DEFAULT) << r;
    });
}

TEST_F(PositionInfo, RowRulesOfOneEpoch)
{
    // One change to the good epoch and the row it affects. text above 0 is the id of the expected
    // string, 0 means the literal in expected is compared, and -1 just requires that the row does
    // not show string 26691.
    struct Case
    {
        const char* name;
        std::function<void(G2Data&)> change;
        int row;
        QString expected; // empty: the text of `text`
        int text;
        bool red;
    };
    // Dates up to and including the GPS epoch, 1980-01-06 00:00:00, count as no time and give a
    // single space; one second later the time is shown. Without a time base the date stays and the
    // bracketed name goes, leaving a trailing space. A missing baseline gets a text but no red.
    const Case cases[] = {
        {"no grid position", [](G2Data& d) { d.m_Position.m_Cart.m_ConvertResult = 4; }, C1, {}, 26691, true},
        {"no grid position keeps the geodetic rows", [](G2Data& d) { d.m_Position.m_Cart.m_ConvertResult = 4; },
         Lat, QString(), -1, false},
        {"no baseline", [](G2Data& d) { d.m_Correction.m_BaselineLengthValid = 0; }, Baseline, {}, 26696, false},
        {"GPS time base", [](G2Data& d) { d.m_Position.m_TimeBase = 2; }, Time, "07:05:03 (GPS)", 0, false},
        {"at the GPS epoch: blank", [](G2Data& d) { d.m_Position.m_Time = G2DateTime::GpsEpoch(); }, Date, " ", 0,
         false},
        {"before the GPS epoch: blank",
         [](G2Data& d) { d.m_Position.m_Time = G2DateTime(1979, 12, 31, 0, 0, 0); }, Time, " ", 0, false},
        {"a second after the epoch",
         [](G2Data& d) { d.m_Position.m_Time = G2DateTime(1980, 1, 6, 0, 0, 1); }, Time, "00:00:01 (UTC)", 0,
         false},
        {"invalid time: blank", [](G2Data& d) { d.m_Position.m_Time.SetStatus(G2DateTime::invalid); }, Date, " ", 0,
         false},
        {"no time base", [](G2Data& d) { d.m_Position.m_TimeBase = 0; }, Date, "2024-03-09 ", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so no text or colour of the previous case can carry over.
        run([&](CGPSDlgDatumInfo& dlg) {
            G2Data data = Epoch();
            c.change(data);
            dlg.Fill(data);
            const QString text = dlg.Grid().GetItemText(c.row, 1);
            if (c.text > 0)
                EXPECT_EQ(text, CLoadStr(c.text));
            else if (c.text == 0)
                EXPECT_EQ(text, c.expected);
            else
                EXPECT_NE(text, CLoadStr(26691));
            EXPECT_EQ(colour(dlg, c.row), c.red ? CGPSDlgDatumInfo::Red : CLR_DEFAULT);
        });
    }
}

TEST_F(PositionInfo, SystemRowSaysLocalTransformationWhenOneIsActive)
{
    bool local = false;
    gnssInfoHost().jobCoordSysName = [] { return QStringLiteral("CH1903+/LV95"); };
    // The hook holds local by reference, so changing the variable between two fills changes what
    // the running dialog is told. The second fill has the same epoch, so the row must follow the
    // hook and not just new receiver data.
    gnssInfoHost().localTransformActive = [&] { return local; };
    run([&](CGPSDlgDatumInfo& dlg) {
        dlg.Fill(Epoch());
        EXPECT_EQ(dlg.Grid().GetItemText(System, 1), "CH1903+/LV95");
        local = true;
        dlg.Fill(Epoch());
        EXPECT_EQ(dlg.Grid().GetItemText(System, 1), CLoadStr(CGPSDlgDatumInfo::TextLocal));
    });
}

// Checks that unusable numbers do not stop the fill. The exact texts are left open, apart from the
// satellite count, which is a valid value among the bad ones and must still come out as 14.
TEST_F(PositionInfo, NotANumberAndHugeValuesAreFormattedNotFatal)
{
    run([&](CGPSDlgDatumInfo& dlg) {
        G2Data d = Epoch();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        d.m_Position.m_Geod.m_Lat = nan;
        d.m_Position.m_Geod.m_Lon = 1e300;
        d.m_Position.m_Geod.m_Height = -1e300;
        d.m_Position.m_Geod.m_SdLat = nan;
        d.m_Satellites.m_Pdop = std::numeric_limits<double>::infinity();
        d.m_Position.m_Cart.m_North = nan;
        dlg.Fill(d);
        EXPECT_EQ(dlg.Grid().GetItemText(Sats, 1), "14");
        EXPECT_FALSE(dlg.Grid().GetItemText(Pdop, 1).isEmpty());
    });
}

// Through the receiver: the one-second refresh writes a value once while
// it stays the same, and a record whose flag word is not 1 is shown as the
// driver published it (the position dialog does not look at the flag).
TEST_F(PositionInfo, TheTimerWritesOnlyWhatChanged)
{
    ASSERT_NE(connect(), nullptr);
    send({"P - 32768 1 46.5 7.25"});
    run([&](CGPSDlgDatumInfo& dlg) {
        // Taken once the dialog is open, as opening already writes the received record. Later
        // counts are measured against it.
        const int opening = dlg.Writes();
        EXPECT_GT(opening, 0);
        EXPECT_EQ(dlg.Grid().GetItemText(Lat, 1), units.FormatAngle(46.5, 0, 6, 9, -1));
        for (int i = 0; i < 10; ++i)
            dlg.OnTimer(XGDlg::StatusTimerId);
        // Ten refreshes with an unchanged record add no write at all.
        EXPECT_EQ(dlg.Writes(), opening);
        send({"P - 32768 1 46.75 7.25"});
        dlg.OnTimer(XGDlg::StatusTimerId);
        // The new line changes the latitude from 46.5 to 46.75 and repeats the longitude, so one
        // cell is written.
        EXPECT_EQ(dlg.Writes(), opening + 1);
        EXPECT_EQ(dlg.Grid().GetItemText(Lat, 1), units.FormatAngle(46.75, 0, 6, 9, -1));
        // A line without coordinates and with another solution number; after the next refresh the
        // latitude row must give way to the no-solution text.
        send({"P - 2 1"});
        dlg.OnTimer(XGDlg::StatusTimerId);
        EXPECT_EQ(dlg.Grid().GetItemText(Lat, 1), CLoadStr(CGPSDlgDatumInfo::TextNoSolution));
    });
}

// Latitude and longitude rows against GeographicLib's GeoConvert in
// degrees-minutes-seconds, with the seconds' decimals the row shows.
TEST_F(PositionInfo, LatitudeAndLongitudeAgreeWithGeoConvert)
{
    // The comparison needs an external program, so the test is skipped where it is not on the
    // search path.
    if (QStandardPaths::findExecutable(QStringLiteral("GeoConvert")).isEmpty())
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    // Both hemispheres and the edges of the format: -0.25 has zero degrees, so its sign survives
    // only in the letter W; 12.999988 is 12°59'59.9568", just short of a carry into the next
    // degree.
    const QList<QPair<double, double>> positions = {
        {47.123456789, 8.5}, {-33.8567844, 151.2152967}, {0.5, -0.25}, {89.9999, -179.9999}, {-45.0000001, 12.999988}};
    run([&](CGPSDlgDatumInfo& dlg) {
        for (const auto& [lat, lon] : positions) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(lat).arg(lon).toStdString());
            G2Data d = Epoch();
            d.m_Position.m_Geod.m_Lat = lat;
            d.m_Position.m_Geod.m_Lon = lon;
            dlg.Fill(d);
            const QString latText = dlg.Grid().GetItemText(Lat, 1);
            const QString lonText = dlg.Grid().GetItemText(Lon, 1);
            // Our rows: N47°07'24.44461" and W8°30'00.00000"-style texts.
            static const QRegularExpression ours(QStringLiteral("^([NSEW])(\\d+)\u00B0(\\d+)'([\\d.]+)\"$"));
            const auto la = ours.match(latText), lo = ours.match(lonText);
            // The groups are read below, so a row of another form ends the body here with its text
            // in the message.
            ASSERT_TRUE(la.hasMatch()) << latText.toStdString();
            ASSERT_TRUE(lo.hasMatch()) << lonText.toStdString();
            // The number of decimals is read from the row itself, so the tool is asked for the
            // same rounding and the seconds can be compared as text.
            const int decimals = int(la.captured(4).section(u'.', 1).size());
            QProcess p;
            // GeoConvert's precision is relative to one metre, and its seconds carry one decimal
            // more than that number: five decimals in the row ask for -p 4.
            p.start(QStringLiteral("GeoConvert"), {QStringLiteral("-d"), QStringLiteral("-p"), QString::number(decimals - 1)});
            // Fixed notation with 12 decimals keeps small values out of exponent form and is finer
            // than the seconds shown.
            p.write(QByteArray::number(lat, 'f', 12) + ' ' + QByteArray::number(lon, 'f', 12) + '\n');
            // Closing the input tells the tool that no more lines follow; otherwise it would go on
            // waiting and the next check would time out.
            p.closeWriteChannel();
            ASSERT_TRUE(p.waitForFinished(10000));
            const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u' ');
            ASSERT_EQ(parts.size(), 2);
            // The tool puts the hemisphere letter last where the rows put it first, so its group 4
            // is compared with group 1 of the row and the numbers shift by one.
            static const QRegularExpression theirs(QStringLiteral("^(\\d+)d(\\d+)'([\\d.]+)\"([NSEW])$"));
            for (int k = 0; k < 2; ++k) {
                const auto t = theirs.match(parts[k]);
                ASSERT_TRUE(t.hasMatch()) << parts[k].toStdString();
                const auto& o = k == 0 ? la : lo;
                EXPECT_EQ(o.captured(1), t.captured(4));
                // Degrees and minutes are compared as numbers, so zero padding on one side does
                // not matter. The seconds are compared as text, so each shown digit must agree.
                EXPECT_EQ(o.captured(2).toInt(), t.captured(1).toInt());
                EXPECT_EQ(o.captured(3).toInt(), t.captured(2).toInt());
                EXPECT_EQ(o.captured(4), t.captured(3));
            }
        }
    });
}

} // namespace
