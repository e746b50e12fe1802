// Trilateration: the two-circle solution against known geometry, a
// least-squares solve and shapely; the dialog driven through its controls
// with scripted answers: names, distances, side, storing, the sketch and
// closing.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <cmath>

#include "SetupFixture.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "platform/graphics/Kit.h"
#include "setup/TrilaterationDlg.h"
#include "tools/SurveyGeom.h"

using namespace setuptest;

namespace {

struct Geometry
{
    const char* name;
    double e1, n1, e2, n2, d1, d2;
    bool meets;
    double rightE, rightN, leftE, leftN; // side 1, side 0
};

// Worked by hand: a 3-4-5 triangle on an east and on a slanting base, a
// 60-80-100 one on a north base, touching circles, and circles that do not
// meet (apart or nested).
const Geometry kGeometry[] = {
    {"3-4-5 on an east base", 0, 0, 5, 0, 3, 4, true, 1.8, -2.4, 1.8, 2.4},
    {"60-80-100 on a north base", 100, 200, 100, 300, 60, 80, true, 148, 236, 52, 236},
    {"3-4-5 on a slanting base", 10, 10, 13, 14, 3, 4, true, 13, 10, 9.16, 12.88},
    {"circles touching", 0, 0, 5, 0, 2, 3, true, 2, 0, 2, 0},
    {"circles apart", 0, 0, 5, 0, 1, 1, false, 0, 0, 0, 0},
    {"one circle inside the other", 0, 0, 5, 0, 10, 1, false, 0, 0, 0, 0},
};

// Gauss-Newton on the two range equations from a start offset to one side
// of the base line: an independent road to the same point.
bool leastSquares(const Geometry& g, int side, double* e, double* n)
{
    const double dx = g.e2 - g.e1, dy = g.n2 - g.n1, len = std::hypot(dx, dy);
    // Right of the direction of travel is (dy, -dx).
    const double s = side == 1 ? 1.0 : -1.0;
    double x = (g.e1 + g.e2) / 2 + s * dy / len * g.d1, y = (g.n1 + g.n2) / 2 - s * dx / len * g.d1;
    for (int it = 0; it < 50; ++it) {
        const double r1 = std::hypot(x - g.e1, y - g.n1), r2 = std::hypot(x - g.e2, y - g.n2);
        const double a11 = (x - g.e1) / r1, a12 = (y - g.n1) / r1, a21 = (x - g.e2) / r2, a22 = (y - g.n2) / r2;
        const double f1 = g.d1 - r1, f2 = g.d2 - r2;
        const double det = a11 * a22 - a12 * a21;
        if (std::fabs(det) < 1e-12)
            break;
        x += (a22 * f1 - a12 * f2) / det;
        y += (a11 * f2 - a21 * f1) / det;
    }
    *e = x;
    *n = y;
    return std::fabs(std::hypot(x - g.e1, y - g.n1) - g.d1) < 1e-9
           && std::fabs(std::hypot(x - g.e2, y - g.n2) - g.d2) < 1e-9;
}

// The crossings of two buffered circles' outlines as shapely finds them,
// "e n" per line; empty when python3 or shapely is missing.
QStringList shapelyCrossings(const Geometry& g)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("from shapely.geometry import Point\n"
                             "a = Point(%1, %2).buffer(%3, resolution=2048).exterior\n"
                             "b = Point(%4, %5).buffer(%6, resolution=2048).exterior\n"
                             "x = a.intersection(b)\n"
                             "pts = [x] if x.geom_type == 'Point' else list(getattr(x, 'geoms', []))\n"
                             "print('ok')\n"
                             "for p in pts: print(repr(p.x), repr(p.y))\n")
                  .arg(g.e1, 0, 'f', 6)
                  .arg(g.n1, 0, 'f', 6)
                  .arg(g.d1, 0, 'f', 6)
                  .arg(g.e2, 0, 'f', 6)
                  .arg(g.n2, 0, 'f', 6)
                  .arg(g.d2, 0, 'f', 6)});
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != QStringLiteral("ok"))
        return {};
    lines.prepend(QStringLiteral("ok"));
    return lines;
}

class Trilateration : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        attachMapView();
        mapModel.SetBitmapLoader([](int) {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::white);
            return img;
        });
        mapModel.ResetScene();
        traverseHost().restoreBarMode = [this] { ++barRestores; };
        traverseHost().setViewControlState = [this](int on) { viewControl << on; };
        traverseHost().setCurrentCode = [this](const QString& code) { codes << code; };
        traverseHost().currentCode = [this] { return currentCode; };
        traverseHost().showMapViewBar = [this](CWnd* dlg) { mapBarFor << dlg; };
        dlg = std::make_unique<CTrilaterationDlg>();
        dlg->ShowModeless(1);
        dlg->Start();
    }
    void TearDown() override
    {
        dlg.reset();
        SetupTest::TearDown();
    }

    void base(int which, const QString& name)
    {
        dlg->BaseEdit(which).SetWindowText(name);
        which == 0 ? dlg->OnBasePoint1Changed() : dlg->OnBasePoint2Changed();
    }
    void bases(const Geometry& g)
    {
        store("B1", g.e1, g.n1, 12.5);
        store("B2", g.e2, g.n2, 20.0);
        base(0, "B1");
        base(1, "B2");
    }
    // Adds a point through the add dialog; name empty keeps the offered one.
    void add(const QString& name = QString(), int side = -1, int answer = IDOK)
    {
        ModalScript::QueueAnswer([name, side, answer](CDialog* d, const QString&) {
            auto* a = dynamic_cast<CTrilaterationAddDlg*>(d);
            if (a && side >= 0)
                a->OnCommand(side ? CTrilaterationAddDlg::IdSide1 : CTrilaterationAddDlg::IdSide0);
            if (a && !name.isEmpty())
                a->NameEdit().SetWindowText(name);
            return answer;
        });
        dlg->OnAdd();
    }
    // Enters a distance for the selected row through the distance dialog.
    void distance(int which, double value)
    {
        ModalScript::QueueAnswer([this, value](CDialog* d, const QString&) {
            auto* m = dynamic_cast<CManualDistanceDlg*>(d);
            if (m) {
                distanceTitles << m->GetTitle();
                slopeShown << (m->KindButton(1).IsWindowVisible() ? 1 : 0);
                m->Edit().SetWindowText(QString::number(value, 'f', 6));
            }
            return IDOK;
        });
        which == 0 ? dlg->OnDistance1() : dlg->OnDistance2();
    }
    void addComputed(const QString& name, double d1, double d2, int side = 1)
    {
        add(name, side);
        distance(0, d1);
        distance(1, d2);
    }
    TrilaterationPoint& last() { return *dlg->Points().back(); }

    // The work-area markers of one kind drawn on the map, as easting,
    // northing pairs read back from the scene.
    std::vector<std::pair<double, double>> markers(int kind)
    {
        std::vector<std::pair<double, double>> out;
        const int bitmap = kind == 0 ? 2742 : kind == 1 ? 2743 : 521;
        const QString seg =
            hk::ShowSegment(mapView.GetWorkAreaKey()) + QStringLiteral("/markers/%1/%2").arg(kind).arg(bitmap);
        if (!hk::SegmentExists(seg))
            return out;
        for (const auto& c : hk::FindContents(seg, QStringLiteral("text"))) {
            hk::GeometryInfo gi;
            if (hk::ShowGeometry(c.key, &gi) && !gi.points.empty())
                out.emplace_back(gi.points[0].x + mapModel.OriginX(), gi.points[0].y + mapModel.OriginY());
        }
        return out;
    }

    std::unique_ptr<CTrilaterationDlg> dlg;
    QList<int> viewControl;
    QStringList codes, distanceTitles;
    QList<int> slopeShown;
    QList<CWnd*> mapBarFor;
    QString currentCode = QStringLiteral("TREE");
};

} // namespace

// The intersect of the tools library, side by side with hand-worked
// geometry and an independent least-squares solve of the two ranges.
TEST(TrilaterationGeometry, BothSidesAgainstKnownGeometryAndLeastSquares)
{
    for (const Geometry& g : kGeometry) {
        SCOPED_TRACE(g.name);
        Pnt r1, r2;
        const int n = intersect(Pnt("A", g.e1, g.n1, 0), Pnt("B", g.e2, g.n2, 0), 3, r1, r2, g.d1, g.d2);
        if (!g.meets) {
            EXPECT_LE(n, 0);
            continue;
        }
        ASSERT_GE(n, 1);
        EXPECT_NEAR(r1.GetX(), g.rightE, 1e-9);
        EXPECT_NEAR(r1.GetY(), g.rightN, 1e-9);
        EXPECT_NEAR(r2.GetX(), g.leftE, 1e-9);
        EXPECT_NEAR(r2.GetY(), g.leftN, 1e-9);
        for (int side : {1, 0}) {
            double e = 0, nn = 0;
            if (!leastSquares(g, side, &e, &nn))
                continue; // touching circles: the normal system is singular there
            const Pnt& p = side == 1 ? r1 : r2;
            EXPECT_NEAR(p.GetX(), e, 1e-7);
            EXPECT_NEAR(p.GetY(), nn, 1e-7);
        }
    }
}

// Shapely's crossing of the buffered circles holds the same two points.
TEST(TrilaterationGeometry, CrossingsAgreeWithShapely)
{
    for (const Geometry& g : kGeometry) {
        if (std::string(g.name) == "circles touching")
            continue; // polygons of a circle cross a tangent unreliably
        SCOPED_TRACE(g.name);
        const QStringList lines = shapelyCrossings(g);
        if (lines.isEmpty())
            GTEST_SKIP() << "python3 with shapely is not installed";
        const QStringList points = lines.mid(1);
        if (!g.meets) {
            EXPECT_TRUE(points.isEmpty());
            continue;
        }
        ASSERT_EQ(points.size(), 2);
        for (const auto& [e, n] : {std::pair{g.rightE, g.rightN}, std::pair{g.leftE, g.leftN}}) {
            double best = 1e9;
            for (const QString& l : points) {
                const QStringList xy = l.split(u' ');
                best = std::min(best, std::hypot(xy[0].toDouble() - e, xy[1].toDouble() - n));
            }
            EXPECT_LT(best, 1e-4) << e << " " << n;
        }
    }
}

// Typed distances compute the point; the side toggle swaps the two
// solutions; the marker drawn is where the stored point goes.
TEST_F(Trilateration, DistancesComputeTogglingSwapsAndTheMarkerIsTheStoredPoint)
{
    bases(kGeometry[0]);
    addComputed("100", 3, 4);
    EXPECT_EQ(distanceTitles, (QStringList{CLoadStr(28764), CLoadStr(16098)}));
    EXPECT_EQ(slopeShown, (QList<int>{0, 0})) << "horizontal distances only";
    EXPECT_EQ(dlg->GetDistanceIndex(), 1);
    EXPECT_EQ(dlg->Grid().GetItemText(1, 1), app.utility.FormatLength(3, 0, UL_Job, UL_Job, -1));
    TrilaterationPoint copy = last();
    ASSERT_EQ(dlg->ComputePoint(copy), 1);
    EXPECT_NEAR(copy.point.GetX(), 1.8, 1e-9);
    EXPECT_NEAR(copy.point.GetY(), -2.4, 1e-9);
    EXPECT_NEAR(copy.point.GetZ(), 12.5, 1e-9) << "the elevation of base point 1";
    EXPECT_EQ(dlg->Grid().GetItemText(1, 3), CLoadStr(28767));

    dlg->OnToggleSide();
    EXPECT_EQ(last().side, 0);
    EXPECT_EQ(dlg->Grid().GetItemText(1, 3), CLoadStr(28768));
    copy = last();
    ASSERT_EQ(dlg->ComputePoint(copy), 1);
    EXPECT_NEAR(copy.point.GetY(), 2.4, 1e-9);

    dlg->DrawGraphics(0);
    const auto drawn = markers(2);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(markers(0).size(), 1u);
    EXPECT_EQ(markers(1).size(), 1u);
    dlg->OnStore();
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(editFlags.last(), 49);
    EXPECT_NEAR(edited[0].GetX(), drawn[0].first, 1e-6);
    EXPECT_NEAR(edited[0].GetY(), drawn[0].second, 1e-6);
    EXPECT_EQ(last().stored, 1);
    EXPECT_EQ(dlg->Grid().GetItemText(1, 4), CLoadStr(28770));

    // Stored: frozen.
    dlg->OnToggleSide();
    EXPECT_EQ(last().side, 0);
    ModalScript::Clear();
    dlg->OnDistance1();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(unanswered.isEmpty()) << "no distance dialog for a stored point";
    dlg->OnStore();
    EXPECT_EQ(edited.size(), 1) << "stored once";
}

// Nothing computes, draws or stores for a point whose base points or
// distances do not give one.
TEST_F(Trilateration, BadInputComputesDrawsAndStoresNothing)
{
    struct Case
    {
        const char* name;
        const char* base1;
        const char* base2;
        double d1, d2;
        int messages;
    };
    const Case cases[] = {
        {"unknown base point", "B1", "NOPE", 3, 4, 1},
        {"empty base point", "B1", "", 3, 4, 0},
        {"equal base points", "B1", "B1", 3, 4, 0},
        {"missing distance", "B1", "B2", 3, NOVALUE, 0},
        {"circles do not meet", "B1", "B2", 1, 1, 0},
    };
    store("B1", 0, 0, 0);
    store("B2", 5, 0, 0);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        answerMessages(1, c.messages);
        base(0, c.base1);
        base(1, c.base2);
        EXPECT_EQ(messages.size(), c.messages);
        if (c.messages)
            EXPECT_EQ(messages[0], CLoadStr(28762));
        if (c.messages || !*c.base2) {
            EXPECT_TRUE(dlg->BaseEdit(1).GetWindowText().isEmpty());
            EXPECT_EQ(dlg->BasePoint(1), nullptr);
        }
        add();
        ++row;
        if (defined(c.d1))
            distance(0, c.d1);
        if (defined(c.d2))
            distance(1, c.d2);
        TrilaterationPoint copy = last();
        EXPECT_EQ(dlg->ComputePoint(copy), 0);
        dlg->DrawGraphics(0);
        EXPECT_TRUE(markers(2).empty());
        EXPECT_EQ(markers(0).size(), 1u) << "base point 1 is still marked";
        EXPECT_EQ(markers(1).size(), dlg->BasePoint(1) ? 1u : 0u);
        const int before = int(edited.size());
        dlg->OnStore();
        EXPECT_EQ(int(edited.size()), before);
        EXPECT_EQ(last().stored, 0);
    }
    EXPECT_EQ(row, int(dlg->Points().size()));
}

// A record whose add dialog is cancelled is not kept; the side chosen in
// an accepted one becomes the default, its description the current code.
TEST_F(Trilateration, AddDialogCancelDiscardsAndOkSetsDefaults)
{
    add(QString(), 0, IDCANCEL);
    EXPECT_TRUE(dlg->Points().empty());
    EXPECT_TRUE(codes.isEmpty());
    currentCode = QStringLiteral("FENCE");
    add(QString(), 0);
    ASSERT_EQ(dlg->Points().size(), 1u);
    EXPECT_EQ(last().side, 0);
    EXPECT_EQ(dlg->GetDefaultSide(), 0);
    EXPECT_EQ(codes, QStringList{QStringLiteral("FENCE")});
    EXPECT_EQ(last().point.GetDesc(), QStringLiteral("FENCE"));
    EXPECT_FALSE(defined(last().distance1));
    add();
    EXPECT_EQ(last().side, 0) << "the default follows the last point";
}

// The offered name: the controller's next point ID for an empty list, else
// the last name moved on past every listed name.
TEST_F(Trilateration, NextPointNameTable)
{
    ctrl->SetNextPointId(QStringLiteral("40"), 0, 0);
    const QString next = ctrl->GetNextPointIdText();
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(dlg->NextPointName(), next);
    struct Case
    {
        const char* name;
        QStringList listed;
        const char* expected;
    };
    const Case cases[] = {
        {"one record", {"7"}, "8"},
        {"the next is listed already", {"8", "5", "7"}, "9"},
        {"letters and a number", {"A1", "A3", "A2"}, "A4"},
        {"no number", {"CP"}, "CP1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->RemoveAll();
        for (const QString& n : c.listed)
            add(n);
        ASSERT_EQ(int(dlg->Points().size()), int(c.listed.size()));
        EXPECT_EQ(dlg->NextPointName(), QString::fromLatin1(c.expected));
    }
}

// Storing writes the note of the base points, distances and side, and the
// point's SP record; a description with a line break stays one record.
TEST_F(Trilateration, StoreWritesNoteAndSpRecordReadBack)
{
    currentCode = QStringLiteral("WALL\nEND");
    bases(kGeometry[1]);
    addComputed("200", 60, 80, 0);
    storeAnswer = 0;
    dlg->OnStore();
    EXPECT_EQ(last().stored, 0) << "a cancelled store leaves the point unstored";
    storeAnswer = 1;
    dlg->OnStore();
    ASSERT_EQ(last().stored, 1);
    const QStringList all = records();
    const QString note = QStringLiteral("--") + CLoadStr(15109).arg(QStringLiteral("B1"), app.utility.FormatLength(60, 0, UL_Job, UL_Job, -1),
                                                                     QStringLiteral("B2"), app.utility.FormatLength(80, 0, UL_Job, UL_Job, -1),
                                                                     CLoadStr(15108));
    const int at = int(all.indexOf(note));
    ASSERT_GE(at, 0) << all.join(u'\n').toStdString();
    ASSERT_LT(at + 1, all.size());
    const QString sp = all[at + 1];
    EXPECT_TRUE(sp.startsWith(QStringLiteral("SP,PN200,N 236.0000,E 52.0000,EL12.5000,--WALL END"))) << sp.toStdString();
    for (const QString& r : all)
        EXPECT_FALSE(r.startsWith(QStringLiteral("END"))) << "the line break made a record";
}

// Closing with unstored points asks; no keeps the dialog, yes hides it,
// restores the bar's mode and clears the sketch. Reopening asks whether to
// start again.
TEST_F(Trilateration, CloseAndReopenQuestions)
{
    bases(kGeometry[0]);
    addComputed("1", 3, 4);
    dlg->DrawGraphics(0);
    answerMessages(0);
    dlg->OnClose();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], CLoadStr(28766));
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(barRestores, 0);
    answerMessages(1);
    dlg->OnClose();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(barRestores, 1);
    EXPECT_EQ(viewControl.last(), 1);
    EXPECT_TRUE(markers(0).empty() && markers(2).empty());

    // Reopened: no keeps the points and base points, yes starts afresh.
    messages.clear();
    answerMessages(0);
    dlg->ShowModeless(1);
    dlg->Start();
    EXPECT_EQ(messages, QStringList{CLoadStr(28756)});
    EXPECT_EQ(dlg->Points().size(), 1u);
    EXPECT_NE(dlg->BasePoint(0), nullptr);
    answerMessages(1);
    dlg->Start();
    EXPECT_TRUE(dlg->Points().empty());
    EXPECT_EQ(dlg->BasePoint(0), nullptr);
    EXPECT_TRUE(dlg->BaseEdit(0).GetWindowText().isEmpty());
    EXPECT_EQ(dlg->GetDistanceIndex(), -1);
    EXPECT_EQ(dlg->Grid().GetRowCount(), 1);
}

// The map button hides the dialog and enters the map view bar for it.
TEST_F(Trilateration, MapButtonHidesAndShowsTheMapBar)
{
    bases(kGeometry[0]);
    dlg->OnMap();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(mapBarFor, QList<CWnd*>{dlg.get()});
    EXPECT_EQ(viewControl.last(), 0);
    EXPECT_EQ(markers(0).size(), 1u);
    EXPECT_EQ(markers(1).size(), 1u);
}
