// The total-station/GNSS match on a small job: pairs made by a known turn
// and shift, Apply from the points database's grid and from the menu's
// point choice with the raw file read back byte for byte, the moved-point
// notice, the station set-up, and opening and closing through the
// transformation.
#include "TransformDialogTestSupport.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformControlDlg.h"
#include "coordsys/dialogs/TransformControlRTSDlg.h"
#include "coordsys/dialogs/TransformSettingsDlg.h"
#include "job/TDSRaw.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

#include <QFile>
#include <QImage>
#include <QMap>

#include <cmath>
#include <memory>

using namespace trdlgtest;

namespace {

// The US survey foot in metres, about 0.3048006. The editor test uses it to work out the metres it
// expects from coordinates picked in feet.
constexpr double kUsFoot = 1200.0 / 3937.0;
// The match moves total-station points onto the GNSS ones: a turn of 25
// degrees anticlockwise and a shift, metres.
constexpr double kTurn = 25.0 * M_PI / 180.0;
// Added after the turn, so these are the very numbers the solve should give as TransX, TransY and
// TransZ. With the shift before the turn they would not compare directly.
constexpr double kShiftE = 1000.1234, kShiftN = -500.4321, kShiftZ = 2.5;

// Coordinates in metres whatever the job's unit, in the order east, north, elevation. The brace
// initializers below depend on that order.
struct Metres
{
    double e, n, z;
};

// A counts message as the language text reads with the numbers put in.
QString numbers(QString text, std::initializer_list<int> values)
{
    // Each value replaces the first "%d" still in the text, so values go in from left to right.
    // The text must hold at least as many "%d" as there are values.
    for (int v : values)
        text.replace(text.indexOf("%d"), 2, QString::number(v));
    return text;
}

// Turns about the origin, then shifts; the elevation takes the shift alone. T1 at (5000, 3000,
// 100) becomes about (4263.8075, 4331.5826, 102.5).
Metres moved(Metres p)
{
    return {std::cos(kTurn) * p.e - std::sin(kTurn) * p.n + kShiftE,
            std::sin(kTurn) * p.e + std::cos(kTurn) * p.n + kShiftN, p.z + kShiftZ};
}

// Gathers the names of SP records as the program's interpreter does in the
// name-gathering pass, and tells which passes ran.
class NameGatherer : public CRawRecordInterpreter
{
public:
    int ReplayRecord(CTDSRaw& raw, const QString& line, DuzStat*) override
    {
        // "SP,PN" is five characters long, so the name runs from there to the next comma:
        // "SP,PNC,..." gives "C".
        if (raw.ReplayState().lookupFirst && line.startsWith("SP,PN"))
            raw.AppendCollectedName(line.mid(5).section(',', 0, 0));
        return 1;
    }
    void PassStarting(CTDSRaw& raw) override
    {
        const RawReplayState& r = raw.ReplayState();
        // The flags are tested in this order, so a pass with more than one of them set is recorded
        // under the first that matches.
        passes << (r.transformationPass ? "transformation" : r.overwrite ? "overwrite" : r.lookupFirst ? "names" : "other");
    }
    QStringList passes;
};

// Lets a test see a resumed menu: the page number the menu goes on to is kept when it is reported
// as unavailable.
class RecordingMenuHost : public CMenuHost
{
public:
    bool HasOpenProject() override { return true; }
    void ReportPageUnavailable(int page) override { shown << page; }
    QList<int> shown;
};

// The job is a map of points, and the hooks the dialog calls read and change it or leave a trace
// in log, closes and commands. Tests compare these afterwards instead of looking inside the
// dialog.
class TransformControlRTSDlgTest : public TransformDialogTest
{
protected:
    void SetUp() override
    {
        // The base installs a rawFile hook that returns null, so it must run before the hook set
        // below, or it would replace the real raw file.
        TransformDialogTest::SetUp();
        // Parent window for the points grid, which a test creates later through fillPointsGrid.
        page.Create(nullptr, CRect(0, 0, 320, 240));
        rawPath = folder.path() + "/job.raw";
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        raw.SetUtility(&units);
        raw.SetRecordInterpreter(&gatherer);
        transformServices().rawFile = [this] { return &raw; };
        TransformDlgServices& s = transformDlgServices();
        s.findPoint = [this](const QString& name, Pnt& out) {
            // Asked first because operator[] on a QMap inserts a default point for an unknown
            // name, which would change the job being compared.
            if (!job.contains(name))
                return false;
            out = job[name];
            return true;
        };
        // A QMap is walked in key order, so points are visited by ascending name and not in the
        // order they were added.
        s.forEachPoint = [this](const std::function<void(const Pnt&)>& visit) {
            for (const Pnt& p : job)
                visit(p);
        };
        // The row is turned into a point through the name in column 0. The check inside pins that
        // the dialog passes on the grid it was opened with.
        s.gridRowPoint = [this](CGridCtrl* grid, int row, Pnt& out) {
            EXPECT_EQ(grid, &pointsGrid);
            const QString name = grid->GetItemText(row, 0);
            if (!job.contains(name))
                return false;
            out = job[name];
            return true;
        };
        // Names in refused return 0 and leave the job as it was, which is how a test makes a
        // single store fail.
        s.storeMovedPoint = [this](const Pnt& p) {
            if (refused.contains(p.GetIdTxt()))
                return 0;
            job[p.GetIdTxt()] = p;
            return 1;
        };
        // Flushes, set-up clearing, redraws and shown messages share one log, so their order
        // relative to each other can be compared too.
        s.setAutoFlush = [this](int on) { log << QString("flush %1").arg(on); };
        s.isSetupPoint = [this](const QString& name) { return name == station; };
        s.clearStationSetup = [this](int afterMove) { log << QString("clear set-up %1").arg(afterMove); };
        s.redrawFigures = [this] { log << "figures"; };
        // Closing is counted and nothing is deleted here, so a reference from open() can still be
        // used after Apply, OK or Cancel.
        s.postRtsClose = [this] { ++closes; };
        s.menuApp = [this] { return &menu; };
        s.frameCommand = [this](unsigned command) { commands << int(command); };
        SetMenuHost(&menuHost);
    }
    void TearDown() override
    {
        // The dialog goes first, while the grid it was given and the hooks are still in place. The
        // base TearDown then empties the hooks.
        dlg.reset();
        // The host is a member of this fixture, so its pointer is withdrawn before the fixture is
        // destroyed.
        SetMenuHost(nullptr);
        pointsGrid.DestroyWindow();
        page.DestroyWindow();
        TransformDialogTest::TearDown();
    }

    void addPoint(const QString& name, Metres m)
    {
        // Job units in one metre: 1 for a metric job, about 3.2808 for US feet, so 5000 m is
        // stored as about 16404.1667. The unit must be set before points are added.
        const double f = units.ConvertDistance(1, UL_Metre, UL_Job);
        job[name] = Pnt(name, m.e * f, m.n * f, m.z * f, "pt");
    }
    // Three total-station points, their GNSS twins, and their pairs.
    void makeJob(CTransform& t)
    {
        // The twins come from moved() without any noise, so a similarity fits the three pairs
        // exactly and the solve can be checked closely.
        const Metres ts[] = {{5000, 3000, 100}, {5400, 3100, 104}, {5150, 3600, 98}};
        for (int i = 0; i < 3; ++i) {
            const QString s = QString("T%1").arg(i + 1), g = QString("G%1").arg(i + 1);
            addPoint(s, ts[i]);
            const Metres m = moved(ts[i]);
            addPoint(g, m);
            CCtrlPnt p;
            p.SourceId = s;
            // Pairs keep metres even when the job is in feet, while the points added above are in
            // the job's unit.
            p.SourceX = ts[i].e;
            p.SourceY = ts[i].n;
            p.SourceZ = ts[i].z;
            p.DestId = g;
            p.DestX = m.e;
            p.DestY = m.n;
            p.DestZ = m.z;
            t.RtsControlPoints.Add(&p, 1);
        }
        // These four belong to no pair, so moving them cannot disturb the match itself.
        addPoint("A", {5200, 3300, 101});
        addPoint("B", {5300, 3400, 102});
        addPoint("C", {4900, 2900, 97});
        addPoint("STA", {5050, 3050, 99});
    }
    // With a grid, Apply works on its selected rows; with null, it asks for the points as when
    // opened from the menu. The assignment deletes an earlier dialog, so references to that one
    // end here.
    CTransformControlRTSDlg& open(CTransform& t, CGridCtrl* grid, int width = 480, int height = 640)
    {
        dlg = std::make_unique<CTransformControlRTSDlg>();
        dlg->ShowModeless(1);
        dlg->MoveWindow(0, 0, width, height);
        dlg->LoadTransform(&t, grid);
        return *dlg;
    }
    // Rows of the points database's grid, each name in column 0; the rows
    // listed are selected in column 1.
    void fillPointsGrid(const QStringList& names, const QList<int>& selected)
    {
        pointsGrid.Create(&page, CRect(0, 0, 300, 200), 1150);
        pointsGrid.SetColumnCount(3);
        pointsGrid.SetFixedRowCount(1);
        pointsGrid.SetRowCount(names.size() + 1);
        // Row 0 is the fixed header, so names start at row 1 and the selected list counts the same
        // way: {1, 2, 4} picks the first, second and fourth names.
        for (int r = 1; r <= names.size(); ++r)
            pointsGrid.SetItemText(r, 0, names[r - 1]);
        for (int r : selected)
            pointsGrid.SetItemState(r, 1, GVIS_SELECTED);
    }
    // Every modal message or question of the run goes to the log.
    void answerAll(int count)
    {
        // One answer is queued for each box expected, and it must be queued before the call that
        // shows the box.
        for (int i = 0; i < count; ++i)
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                log << "shown: " + text;
                return IDOK;
            });
    }
    QStringList rawLines() const
    {
        QFile f(rawPath);
        // No file and an empty file both give an empty list, so "nothing was written" is one check
        // for both.
        if (!f.exists())
            return {};
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // The split is at the line feed, so trimming takes off a carriage return left at the end
        // of a line.
        for (QString& l : lines)
            l = l.trimmed();
        return lines;
    }
    QStringList expectedReport(const CTransSimilarity& s) const
    {
        // Six lines, the shifts converted from the solve's metres to the job's unit and the
        // rotation from decimal degrees to degrees, minutes and seconds. The menu test relies on
        // the six when it skips to the AP records.
        return {"--Rotate/Translate/Scale - Calculated Similarity Transformation",
                "--  Translate X: " + units.FormatLength(s.TransX, 0, UL_Metre, UL_Job, -1),
                "--  Translate Y: " + units.FormatLength(s.TransY, 0, UL_Metre, UL_Job, -1),
                "--  Translate Z: " + units.FormatLength(s.TransZ, 0, UL_Metre, UL_Job, -1),
                "--  Rotation:    " + units.FormatAngle(s.Rotation, 0, UA_DecDeg, UA_Dms, 5),
                "--  Scale:       " + CSurveyUtility::FormatNumber(s.Scale, 10)};
    }
    // The AP record of a point moved in closed form from where it was.
    QString expectedAp(const QString& name, const Pnt& before) const
    {
        const double f = units.ConvertDistance(1, UL_Metre, UL_Job);
        // The point is brought to metres before the move, because the shift is in metres, and back
        // to the job's unit for the text. The record has north before east: A in a metric job
        // gives "AP,PNA,N 4687.9986,E 4318.2836,EL103.5000,--pt".
        const Metres m = moved({before.GetX() / f, before.GetY() / f, before.GetZ() / f});
        return QString::asprintf("AP,PN%s,N %.4f,E %.4f,EL%.4f,--pt", qPrintable(name), m.n * f, m.e * f, m.z * f);
    }

    CWnd page;
    CGridCtrl pointsGrid;
    CTDSRaw raw;
    QString rawPath;
    NameGatherer gatherer;
    // Keyed by point name, coordinates in the job's unit.
    QMap<QString, Pnt> job;
    QStringList refused;
    QString station;
    QStringList log;
    int closes = 0;
    QList<int> commands;
    CMenuApp menu;
    RecordingMenuHost menuHost;
    std::unique_ptr<CTransformControlRTSDlg> dlg;
};

TEST_F(TransformControlRTSDlgTest, ApplyFromTheGridMovesExactlyTheSelectedRowsAndLogsThem)
{
    for (int unit : {int(UL_Metre), int(UL_UsFoot)}) {
        SCOPED_TRACE(unit);
        // Set before makeJob, which converts with the unit in force. The clearing after it is
        // needed because both rounds share one fixture.
        units.SetUnitLen(unit);
        job.clear();
        log.clear();
        closes = 0;
        QFile::resize(rawPath, 0);
        station = "STA";
        // B is selected but its store is refused, which gives the "2 stored, 1 failed" message
        // checked below.
        refused = {"B"};
        CTransform t;
        makeJob(t);
        const QMap<QString, Pnt> before = job;
        // Rows: A, B, C, STA, G1; A, B and STA selected in column 1 and C
        // only in column 0, which does not count.
        fillPointsGrid({"A", "B", "C", "STA", "G1"}, {1, 2, 4});
        pointsGrid.SetItemState(3, 0, GVIS_SELECTED);
        CTransformControlRTSDlg& d = open(t, &pointsGrid);
        // The points still agree with their pairs, so opening shows no box and no answer is queued
        // for one.
        EXPECT_TRUE(d.MovedNotice().isEmpty());
        // The solve finds the turn and shift the pairs were made with, in
        // metres whatever the job's unit.
        const CTransSimilarity solved = d.WorkingSimilarity();
        EXPECT_NEAR(solved.TransX, kShiftE, 1e-6);
        EXPECT_NEAR(solved.TransY, kShiftN, 1e-6);
        EXPECT_NEAR(solved.TransZ, kShiftZ, 1e-9);
        // The pairs fit the match exactly, so these columns read zero in each pair's row; the
        // tolerance allows for rounding in the shown text.
        for (int r = 1; r <= 3; ++r)
            for (int c = 4; c <= 6; ++c)
                EXPECT_NEAR(units.ParseNumber(d.Grid().GetItemText(r, c)), 0, 1e-3) << r << " " << c;
        ASSERT_TRUE(d.Button(CTransformControlRTSDlg::IdApply).IsWindowEnabled());

        // Two boxes are expected: the counts, then the notice that the station set-up was cleared,
        // since STA is among the moved points.
        answerAll(2);
        d.OnApply();
        for (const QString& name : before.keys()) {
            if (name == "A" || name == "STA") {
                const double f = units.ConvertDistance(1, UL_Metre, UL_Job);
                const Metres inMetres =
                    moved({before[name].GetX() / f, before[name].GetY() / f, before[name].GetZ() / f});
                EXPECT_NEAR(job[name].GetX(), inMetres.e * f, 1e-6) << name.toStdString();
                EXPECT_NEAR(job[name].GetY(), inMetres.n * f, 1e-6) << name.toStdString();
                EXPECT_NEAR(job[name].GetZ(), inMetres.z * f, 1e-6) << name.toStdString();
            } else {
                // Compared exactly: B was refused, C was selected in the wrong column, and G1 and
                // the other pair points were not selected.
                EXPECT_EQ(job[name], before[name]) << name.toStdString();
            }
        }
        QStringList expected = expectedReport(solved);
        // The records follow the row order, and B has none because its store failed.
        expected << expectedAp("A", before["A"]) << expectedAp("STA", before["STA"]);
        EXPECT_EQ(rawLines(), expected);
        // Stored, failed, then the set-up cleared and said so; the batch
        // defers flushing around the stores.
        EXPECT_EQ(log, QStringList({"flush 0", "flush 1", "figures",
                                    "shown: " + numbers(CLoadStr(CTransformControlRTSDlg::TextStoredFailed), {2, 1}),
                                    "clear set-up 1", "shown: " + CLoadStr(CTransformControlRTSDlg::TextSetupCleared)}));
        EXPECT_EQ(closes, 1);
        // Apply hands nothing to the job's transformation.
        EXPECT_EQ(t.RotateTranslateScale.TransX, 0);
        // The dialog goes before the grid it was given, and the grid before the next round creates
        // it again.
        dlg.reset();
        pointsGrid.DestroyWindow();
    }
}

TEST_F(TransformControlRTSDlgTest, ApplyFromTheMenuMovesThePointsTheRangeAndTheRawFileName)
{
    CTransform t;
    makeJob(t);
    const QMap<QString, Pnt> before = job;
    // C is the one name the raw file holds as an SP record, so it can be found through the file
    // and not through the range.
    raw.WriteSPRecord(job["C"]);
    // Counts the lines already in the file, so that what Apply adds can be taken apart from them.
    const int header = rawLines().size();
    CTransformControlRTSDlg& d = open(t, nullptr);
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto& select = *static_cast<CTransformSelectDlg*>(dlg);
        select.FirstBox().SetCheck(1);
        select.SecondBox().SetCheck(1);
        // The handler is called directly, after the box is ticked, so that it sees the new state.
        select.OnSecondClicked();
        select.RangeEdit().SetWindowText("A-B");
        return IDOK;
    });
    // One message suffices: station is not set in this test, so no set-up notice follows the
    // count.
    answerAll(1);
    // A held menu with a page on it, so the checks at the end can show that Apply both emptied and
    // released it.
    menu.SetHeld(1);
    menu.PushPage(MenuPageTransformation);
    d.OnApply();
    EXPECT_TRUE(gatherer.passes.contains("names"));
    for (const QString& name : before.keys()) {
        const bool moves = name == "A" || name == "B" || name == "C";
        EXPECT_EQ(job[name] != before[name], moves) << name.toStdString();
    }
    const QStringList lines = rawLines().mid(header);
    // Six report lines and three AP records. A and B come from the range, C from the raw file.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.mid(6), QStringList({expectedAp("A", before["A"]), expectedAp("B", before["B"]),
                                         expectedAp("C", before["C"])}));
    EXPECT_EQ(log.last(), "shown: " + numbers(CLoadStr(CTransformControlRTSDlg::TextStored), {3}));
    EXPECT_EQ(menu.GetPageCount(), 0);
    EXPECT_EQ(menu.IsHeld(), 0);
    EXPECT_EQ(closes, 1);
}

TEST_F(TransformControlRTSDlgTest, ACancelledChoiceOrNoCheckBoxMovesNothingAndStillCloses)
{
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        CTransform t;
        makeJob(t);
        const QMap<QString, Pnt> before = job;
        CTransformControlRTSDlg& d = open(t, nullptr);
        // OK with neither box ticked gives an empty range: nothing moves.
        ModalScript::QueueAnswer(answer);
        // The count runs on through both rounds, so each round compares with its own start.
        const int closed = closes;
        d.OnApply();
        EXPECT_EQ(job, before);
        EXPECT_EQ(closes, closed + 1);
        dlg.reset();
    }
}

TEST_F(TransformControlRTSDlgTest, MovedPointsAreListedOnOpeningDeletedOnesAreNot)
{
    CTransform t;
    makeJob(t);
    // The old dialog is dropped first, so the pairs are checked against the job as it is now. The
    // stated return type makes a copy that outlives the dialog.
    const auto reopen = [&]() -> QString {
        dlg.reset();
        return open(t, nullptr).MovedNotice();
    };
    EXPECT_EQ(reopen(), "");
    struct Case
    {
        const char* point;
        double shift;   // metres north
        bool listed;
    };
    // The cases lie on both sides of the limit: 5 mm is not listed, 10.1 mm is. G2 tests the
    // destination of a pair and T3 a source.
    const Case cases[] = {{"G2", 0.005, false}, {"G2", 0.02, true}, {"T3", 0.0101, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const Pnt kept = job[c.point];
        job[c.point].SetY(kept.GetY() + c.shift);
        // A box appears just when something is listed. An answer queued without one would be left
        // over for a later box.
        if (c.listed)
            answerAll(1);
        const QString notice = reopen();
        EXPECT_EQ(notice, c.listed ? CLoadStr(CTransformControlRTSDlg::TextMoved) + c.point : QString());
        job[c.point] = kept;
    }
    // Both moved: listed in pair order, destination before source.
    job["G1"].SetX(job["G1"].GetX() + 1);
    // A change in elevation alone is enough to be listed.
    job["T1"].SetZ(job["T1"].GetZ() + 1);
    // G3 is gone and so not listed, but T3, the source of the same pair, is still compared.
    job.remove("G3");
    job["T3"].SetX(job["T3"].GetX() + 1);
    answerAll(1);
    EXPECT_EQ(reopen(), CLoadStr(CTransformControlRTSDlg::TextMoved) + "G1, T1, T3");
    EXPECT_EQ(t.RtsControlPoints.GetCount(), 3) << "a pair whose point is gone stays";
}

// OK whose save the disk refuses tells it once, with the reason; the old
// settings file stays.
TEST_F(TransformControlRTSDlgTest, OkWhoseSaveIsRefusedIsTold)
{
    // The helper runs this once for a full disk and once for a read-only one. No pairs are
    // entered, as OK is expected to save even an empty list.
    EachRefusedSave(CTransformControlRTSDlg::TextTitle, [this] {
        CTransform t;
        open(t, nullptr).OnOK();
    });
}

TEST_F(TransformControlRTSDlgTest, ButtonsOkCancelAndTheEditor)
{
    CTransform t;
    {
        CTransformControlRTSDlg& d = open(t, nullptr);
        for (UINT id : {CTransformControlRTSDlg::IdEdit, CTransformControlRTSDlg::IdDelete,
                        CTransformControlRTSDlg::IdDeleteAll, CTransformControlRTSDlg::IdParameters,
                        CTransformControlRTSDlg::IdApply})
            EXPECT_FALSE(d.Button(id).IsWindowEnabled()) << id;
        EXPECT_TRUE(d.Button(CTransformControlRTSDlg::IdAdd).IsWindowEnabled());
        // The one row is the header.
        EXPECT_EQ(d.Grid().GetRowCount(), 1);
        // Add: OK without points tells which side is missing and stays.
        d.OnAdd();
        QStringList told;
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            told << text;
            return IDOK;
        });
        // In the editor OK checks the pair and does not close the dialog. With both points
        // missing, the destination is the side that is told.
        d.OnOK();
        EXPECT_EQ(d.GetState(), CTransformControlRTSDlg::AddPair);
        EXPECT_EQ(told, QStringList({CLoadStr(23478).replace("%s", CLoadStr(23474))}));
        // Points chosen on the map fill the pair in metres.
        units.SetUnitLen(UL_UsFoot);
        transformDlgServices().selectPointOnMap = [&](const QString& prompt,
                                                       std::function<void(int, const TransformDlgPoint*)> done) {
            told << prompt;
            TransformDlgPoint p;
            p.name = prompt.contains(CLoadStr(23474)) ? "G9" : "T9";
            p.north = 1000;
            p.east = 2000;
            // Answers at once, inside the call, so the pair is filled when OnItemClicked returns.
            // The point is a local, so its pointer holds just for this call.
            p.elev = 10;
            done(CTransformControlRTSDlg::PointChosen, &p);
        };
        d.OnItemClicked(d.m_destButton);
        d.OnItemClicked(d.m_sourceButton);
        // The first entry is the missing-side message from above, so the prompts start at the
        // second.
        EXPECT_EQ(told.mid(1), QStringList({CLoadStr(23480).replace("%s", CLoadStr(23474)),
                                            CLoadStr(23480).replace("%s", CLoadStr(23476))}));
        EXPECT_EQ(d.EditedPair().DestId, "G9");
        EXPECT_EQ(d.EditedPair().SourceId, "T9");
        EXPECT_DOUBLE_EQ(d.EditedPair().DestY, 1000 * kUsFoot);
        EXPECT_DOUBLE_EQ(d.EditedPair().SourceX, 2000 * kUsFoot);
        EXPECT_TRUE(d.IsWindowVisible());
        // The first OK accepts the pair and returns to the list; the second, in the list, closes
        // the dialog and saves.
        d.OnOK();
        EXPECT_EQ(d.GetState(), CTransformControlRTSDlg::List);
        ASSERT_EQ(d.Pairs().GetCount(), 1);
        EXPECT_EQ(d.Pairs().GetAt(0)->SourceKind, 1);
        // A single pair is enough for Apply to be offered.
        EXPECT_TRUE(d.Button(CTransformControlRTSDlg::IdApply).IsWindowEnabled());
        // OK keeps the pairs and saves; nothing goes to the raw file.
        d.OnOK();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(t.RtsControlPoints.GetCount(), 1);
        EXPECT_TRUE(settingsSaved());
        EXPECT_TRUE(rawLines().isEmpty());
        units.SetUnitLen(UL_Metre);
    }
    // Delete All does not count as a change: Cancel closes without asking.
    CTransformControlRTSDlg& d = open(t, nullptr);
    // Answers the question Delete All asks. Nothing is queued for Cancel, which is expected to
    // close without one.
    ModalScript::QueueAnswer(IDOK);
    d.OnDeleteAll();
    EXPECT_EQ(d.Pairs().GetCount(), 0);
    EXPECT_EQ(d.WorkingSimilarity().Scale, 1);
    menu.SetHeld(1);
    d.OnCancel();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(menu.IsHeld(), 0);
    EXPECT_EQ(t.RtsControlPoints.GetCount(), 1) << "Cancel hands nothing back";
}

TEST_F(TransformControlRTSDlgTest, OpenAndCloseThroughTheTransformation)
{
    CTransform t;
    makeJob(t);
    // This test closes through CloseRTSMatchDlg itself, so the fixture's counting hook is taken
    // away.
    transformDlgServices().postRtsClose = nullptr;
    // From the points database: back to it; from the menu: to the menu.
    for (bool fromGrid : {true, false}) {
        SCOPED_TRACE(fromGrid);
        commands.clear();
        // The grid's address travels as an integer, and 0 stands for opening from the menu.
        t.ShowRTSMatchDlg(fromGrid ? reinterpret_cast<std::uintptr_t>(&pointsGrid) : 0);
        void* first = t.RtsMatchDlg;
        ASSERT_NE(first, nullptr);
        t.ShowRTSMatchDlg(fromGrid ? reinterpret_cast<std::uintptr_t>(&pointsGrid) : 0);
        EXPECT_EQ(t.RtsMatchDlg, first) << "one dialog, shown again";
        // The header and three pairs: showing the dialog again does not add the pairs a second
        // time.
        EXPECT_EQ(static_cast<CTransformControlRTSDlg*>(first)->Grid().GetRowCount(), 4);
        t.CloseRTSMatchDlg();
        EXPECT_EQ(t.RtsMatchDlg, nullptr);
        EXPECT_EQ(t.RtsReturnToPoints, 0u);
        EXPECT_EQ(commands, QList<int>({fromGrid ? 1573 : int(CMenuApp::CommandShowMenu)}));
    }
    commands.clear();
    t.CloseRTSMatchDlg();
    EXPECT_TRUE(commands.isEmpty()) << "nothing to close, nowhere to go";

    // The control dialog: one object; closing it resumes a menu that waited.
    t.ShowControlDlg();
    void* control = t.ControlDlg;
    t.ShowControlDlg();
    EXPECT_EQ(t.ControlDlg, control);
    // The host records this page as unavailable when the menu goes on, which is how the resuming
    // becomes visible.
    menu.PushPage(99);
    menu.SetHeld(1);
    t.CloseControlDlg();
    EXPECT_EQ(t.ControlDlg, nullptr);
    EXPECT_EQ(menu.IsHeld(), 0);
    EXPECT_EQ(menuHost.shown, QList<int>({99})) << "the menu went on at its top page";
    // Without a dialog a waiting menu is still resumed.
    menu.PushPage(98);
    menu.SetHeld(1);
    t.CloseControlDlg();
    EXPECT_EQ(menuHost.shown, QList<int>({99, 98}));
    // Dialogs still open when the transformation goes are deleted with it.
    t.ShowRTSMatchDlg(0);
}

TEST_F(TransformControlRTSDlgTest, MeasuringForTheControlDialogSwitchesOnlyANoneMethod)
{
    for (int method : {0, 2, 3}) {
        SCOPED_TRACE(method);
        CTransform t;
        t.Method = method;
        // Starts at 0 so that switching it on can be seen. Method 0 becomes 2 with Calculate 1;
        // methods 2 and 3 keep both values.
        t.Similarity.Calculate = 0;
        t.ShowControlDlgForMeasure(34.2, -117.5, 100);
        EXPECT_EQ(t.Method, method == 0 ? 2 : method);
        EXPECT_EQ(t.Similarity.Calculate, method == 0 ? 1 : 0);
        auto* d = static_cast<CTransformControlDlg*>(t.ControlDlg);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetState(), CTransformControlDlg::AddPair);
        // The first argument lands in the pair's Y.
        EXPECT_DOUBLE_EQ(d->EditedPair().SourceY, 34.2);
        t.CloseControlDlg();
    }
}

TEST_F(TransformControlRTSDlgTest, Screenshots)
{
    CTransform t;
    makeJob(t);
    for (bool landscape : {false, true}) {
        const int w = landscape ? 640 : 480, h = landscape ? 480 : 640;
        const QString name = landscape ? "_landscape" : "";
        // Set before the dialog is opened, so that its layout is made for this screen.
        dlgtest::App().SetScreen(w, h, true);
        CTransformControlRTSDlg& d = open(t, nullptr, w, h);
        // Lets pending layout and painting run before the picture is taken and positions are read.
        dlgtest::Pump(50);
        d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/transform_match_list" + name + ".png");
        const CRect apply = d.Button(CTransformControlRTSDlg::IdApply).GetWindowRect();
        const CRect add = d.Button(CTransformControlRTSDlg::IdAdd).GetWindowRect();
        EXPECT_GT(apply.top, add.top) << "two rows of buttons";
        EXPECT_GE(d.Grid().GetWindowRect().top, apply.bottom);
        // The list must keep more than a third of the height: over 213 of 640 upright, over 160 of
        // 480 in landscape.
        EXPECT_GT(d.Grid().GetWindowRect().Height(), h / 3);
        // Row 1 is the first pair, so the editor must open with T1 as its source.
        d.OnGridDoubleClick(1);
        dlgtest::Pump(50);
        d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/transform_match_editor" + name + ".png");
        EXPECT_TRUE(d.Tree().IsWindowVisible());
        EXPECT_EQ(d.m_sourceId->GetEditText(), "T1");
        dlg.reset();
    }
}

} // namespace
