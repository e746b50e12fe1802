// The offset intersection bar and the station and offset bar in the running
// program: entries, picks, the crossing and the points made at a station
// and offset, the offset figures of kind 2 and what storing writes to the
// project.

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <cmath>

#include "app/PickBarsFixture.h"
#include "app/QuorvexView.h"
#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/landxml/LandXML.h"
#include "linework/figures/CFigures.h"
#include "measure/bars/OffsetToolbar.h"
#include "measure/bars/OffsetX.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/MoreControls.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/EditEx.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int L = CFigures::SegLine, C1 = CFigures::SegArcShort;

// Raw-file lines that start with the record code.
QStringList RecordLines(const QString& path, const QString& code)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(code + QLatin1Char(',')))
            out << line.trimmed();
    return out;
}

QString SpLine(const QString& id, double e, double n, double z)
{
    return QString::asprintf("SP,PN%s,N %.4f,E %.4f,EL%.4f,--", id.toUtf8().constData(), n, e, z);
}

class OffsetBars : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        intersect = dynamic_cast<COffsetX*>(frame->GetBar(FrameBar::OffsetIntersection));
        offsets = dynamic_cast<COffsetToolbar*>(frame->GetBar(FrameBar::Offset));
        ASSERT_NE(intersect, nullptr);
        ASSERT_NE(offsets, nullptr);
        figures = app->GetFigures();
        ASSERT_NE(figures, nullptr);
        // The fixture's job markers go in unshifted: the model's origin is
        // fixed at 0 before anything else is drawn, so lines meet them.
        double x = 0, y = 0, z = 0;
        app->GetNdcModel()->ShiftToOrigin(x, y, z);
        ASSERT_EQ(app->GetNdcModel()->OriginX(), 0.0);
        frame->SetMode(FrameModes::Normal);
    }
    void TearDown() override
    {
        design.reset();
        PickBarsApp::TearDown();
    }
    // Types into a field and leaves it.
    void Type(CWnd* bar, UINT field, const QString& text)
    {
        bar->GetDlgItem(field)->SetWindowText(text);
        Command(bar, field, EN_KILLFOCUS);
    }
    void Kind(int kind)
    {
        auto* combo = static_cast<CComboEx*>(offsets->GetDlgItem(COffsetToolbar::IdKind));
        combo->SelectByData(kind, 1);
        Command(offsets, COffsetToolbar::IdKind, CBN_SELCHANGE);
    }
    QString Text(CWnd* bar, UINT id) { return bar->GetDlgItem(id)->GetWindowText(); }
    // A job figure through stored points by name with node types.
    FigInfo* Figure(std::initializer_list<std::pair<const char*, int>> nodes)
    {
        FigInfo* f = figures->CreateFigInfo();
        f->number = figures->GetNextNumAvailFrom(1);
        SegmentPnt* last = nullptr;
        for (const auto& [name, type] : nodes)
            last = figures->CreateSegment(f, doc->GetPoints()->FindPoint(name)->getPnt(), type, last);
        figures->InsertFigure(f, 0);
        figures->SaveFigure(f);
        return f;
    }
    QStringList Nodes(const FigInfo* f)
    {
        QStringList out;
        for (const SegmentPnt* n = f ? f->first : nullptr; n; n = n->next)
            out << n->pnt.GetIdTxt() + ":" + QString::number(n->type);
        return out;
    }
    QList<FigInfo*> FiguresOtherThan(std::initializer_list<const FigInfo*> known)
    {
        QList<FigInfo*> out;
        for (FigInfo* f = figures->GetFirstFigure(); f; f = f->next)
            if (std::find(known.begin(), known.end(), f) == known.end())
                out.prepend(f); // the list is newest first
        return out;
    }
    QString RawPath() { return app->GetRawFile()->GetPath(); }

    COffsetX* intersect = nullptr;
    COffsetToolbar* offsets = nullptr;
    CFigures* figures = nullptr;
    std::unique_ptr<LXDocQV> design;
};

// The two offset lines of the closed form cross at (5, 3); the crossing is
// stored as a new point with its store-point record, and the bar keeps its
// entries for the next time.
TEST_F(OffsetBars, IntersectionOfTwoOffsetLinesIsStored)
{
    JobPoint(Pnt("1", 0, 0, 10));
    JobPoint(Pnt("2", 100, 0, 11));
    frame->ShowOffsetIntersectBar(1);
    EXPECT_EQ(frame->GetMode(), 11);
    EXPECT_EQ(frame->GetMapOperator(), 0);
    EXPECT_FALSE(Enabled(intersect, COffsetX::IdStore));

    Type(intersect, COffsetX::IdPoint1, "1");
    EXPECT_EQ(intersect->IsPointSet(1), 1);
    Type(intersect, COffsetX::IdDirection1, "0");
    Type(intersect, COffsetX::IdOffset1, "5");
    EXPECT_FALSE(Enabled(intersect, COffsetX::IdStore)) << "one point only";
    Type(intersect, COffsetX::IdPoint2, "2");
    Type(intersect, COffsetX::IdDirection2, "90");
    Type(intersect, COffsetX::IdOffset2, "-3");
    ASSERT_EQ(intersect->IsResultValid(), 1);
    EXPECT_NEAR(intersect->GetResult().GetX(), 5.0, 1e-9);
    EXPECT_NEAR(intersect->GetResult().GetY(), 3.0, 1e-9);
    EXPECT_TRUE(Enabled(intersect, COffsetX::IdStore));
    // Shown back in the job's formats.
    EXPECT_EQ(Text(intersect, COffsetX::IdDirection2), app->GetUtility()->FormatAngle(90, 1, UA_DecDeg, UA_Job, -1));
    EXPECT_EQ(Text(intersect, COffsetX::IdOffset2), app->GetUtility()->FormatLength(-3, 0, UL_Job, UL_Job, -1));
    LookAt(50, 0, 140);
    Screenshot("offset-intersection-bar-640x480");

    const int before = doc->GetPoints()->GetPointCount();
    ModalScript::QueueAnswer(IDOK);
    Command(intersect, COffsetX::IdStore);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    ASSERT_EQ(doc->GetPoints()->GetPointCount(), before + 1);
    const QStringList sp = RecordLines(RawPath(), "SP");
    ASSERT_FALSE(sp.isEmpty());
    EXPECT_EQ(sp.last(), SpLine("3", 5, 3, 0));
    CgPoint* stored = doc->GetPoints()->FindPoint("3");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->getEasting(), 5.0, 1e-9);

    Command(intersect, COffsetX::IdClose);
    EXPECT_EQ(frame->GetMode(), 3);
    frame->ShowOffsetIntersectBar(1);
    EXPECT_EQ(Text(intersect, COffsetX::IdPoint1), "1");
    EXPECT_EQ(intersect->IsResultValid(), 1) << "entries survive a close";
    frame->ShowOffsetIntersectBar(0);
}

// The keyboard's accept and cancel keys (device keys, bound in the key map)
// reach Store and Close; accept stores nothing while there is no crossing.
TEST_F(OffsetBars, IntersectionTakesAcceptAndCancelKeys)
{
    CKeyMapDlg* keys = app->GetKeyMapDlg();
    ASSERT_NE(keys, nullptr);
    keys->SetDisabled(0);
    keys->SetCommandKey(CKeyMapDlg::CommandPositive, 0xC1);
    keys->SetCommandKey(CKeyMapDlg::CommandNegative, 0xC2);
    const auto press = [&](UINT key) {
        frame->PostMessage(WM_HOTKEY, key, 0);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    };
    JobPoint(Pnt("1", 0, 0, 10));
    JobPoint(Pnt("2", 100, 0, 11));
    frame->ShowOffsetIntersectBar(1);
    Type(intersect, COffsetX::IdPoint1, "1");
    Type(intersect, COffsetX::IdDirection1, "0");
    Type(intersect, COffsetX::IdOffset1, "5");
    const int before = doc->GetPoints()->GetPointCount();
    press(0xC1);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), before) << "one point only";
    EXPECT_EQ(frame->GetMode(), 11);

    Type(intersect, COffsetX::IdPoint2, "2");
    Type(intersect, COffsetX::IdDirection2, "90");
    Type(intersect, COffsetX::IdOffset2, "-3");
    ASSERT_EQ(intersect->IsResultValid(), 1);
    ModalScript::QueueAnswer(IDOK);
    press(0xC1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    ASSERT_EQ(doc->GetPoints()->GetPointCount(), before + 1);
    EXPECT_EQ(RecordLines(RawPath(), "SP").last(), SpLine("3", 5, 3, 0));
    EXPECT_EQ(frame->GetMode(), 11);

    press(0xC2);
    EXPECT_EQ(frame->GetMode(), 3);
}

// What makes no crossing: parallel directions, an unknown point, and a
// direction or offset the entry routine cannot read, which is no 0.
TEST_F(OffsetBars, IntersectionRefusesWhatItCannotUse)
{
    JobPoint(Pnt("1", 0, 0, 0));
    JobPoint(Pnt("2", 100, 0, 0));
    frame->ShowOffsetIntersectBar(1);
    struct Case
    {
        const char* name;
        const char* point2;
        const char* direction2;
        const char* offset2;
        int messages; // the entry routine's own error messages
        int pointSet, directionValid, offsetValid;
    };
    const Case cases[] = {
        {"parallel directions", "2", "0", "1", 0, 1, 1, 1},
        {"point not in the job", "99", "90", "1", 0, 0, 1, 1},
        {"unreadable direction", "2", "north-ish", "1", 1, 1, 0, 1},
        {"unreadable offset", "2", "90", "1x2y", 1, 1, 1, 0},
    };
    Type(intersect, COffsetX::IdPoint1, "1");
    Type(intersect, COffsetX::IdDirection1, "0");
    Type(intersect, COffsetX::IdOffset1, "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList told;
        QueueTold(told, c.messages);
        Type(intersect, COffsetX::IdPoint2, c.point2);
        Type(intersect, COffsetX::IdDirection2, c.direction2);
        Type(intersect, COffsetX::IdOffset2, c.offset2);
        EXPECT_EQ(told.size(), c.messages);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(intersect->IsPointSet(2), c.pointSet);
        EXPECT_EQ(intersect->IsDirectionValid(2), c.directionValid);
        EXPECT_EQ(intersect->IsOffsetValid(2), c.offsetValid);
        EXPECT_EQ(intersect->IsResultValid(), 0);
        EXPECT_FALSE(Enabled(intersect, COffsetX::IdStore));
        if (!c.pointSet)
            EXPECT_EQ(Text(intersect, COffsetX::IdPoint2), "");
        if (!c.directionValid)
            EXPECT_EQ(Text(intersect, COffsetX::IdDirection2), "");
    }
    // Offset 0 and crossing directions: the crossing lies on the known point's line.
    Type(intersect, COffsetX::IdPoint2, "2");
    Type(intersect, COffsetX::IdDirection2, "90");
    Type(intersect, COffsetX::IdOffset2, "0");
    ASSERT_EQ(intersect->IsResultValid(), 1);
    EXPECT_NEAR(intersect->GetResult().GetX(), 0.0, 1e-9);
    EXPECT_NEAR(intersect->GetResult().GetY(), 0.0, 1e-9);
    frame->ShowOffsetIntersectBar(0);
}

// A map pick fills the slot; a cancelled pick leaves it empty (it was reset
// when the pick began), and the bar is back in its mode either way.
TEST_F(OffsetBars, IntersectionPicksFillOrEmptyTheSlot)
{
    JobPoint(Pnt("7", 20, 30, 0));
    frame->ShowOffsetIntersectBar(1);
    Type(intersect, COffsetX::IdPoint1, "7");
    ASSERT_EQ(intersect->IsPointSet(1), 1);

    Command(intersect, COffsetX::IdPick1);
    EXPECT_EQ(frame->GetMode(), 9);
    EXPECT_EQ(intersect->IsPointSet(1), 0);
    frame->CompletePointChooser(COffsetX::EventCancelled, nullptr);
    EXPECT_EQ(frame->GetMode(), 11);
    EXPECT_EQ(intersect->IsPointSet(1), 0);
    EXPECT_EQ(Text(intersect, COffsetX::IdPoint1), "");

    Command(intersect, COffsetX::IdPick2);
    const Pnt picked = doc->GetPoints()->FindPoint("7")->getPnt();
    frame->CompletePointChooser(COffsetX::EventPicked, &picked);
    EXPECT_EQ(frame->GetMode(), 11);
    EXPECT_EQ(intersect->IsPointSet(2), 1);
    EXPECT_EQ(Text(intersect, COffsetX::IdPoint2), "7");
    EXPECT_EQ(frame->GetMapOperator(), 0);
    frame->ShowOffsetIntersectBar(0);
}

// The six alignments of a real design file: the point made at a station and
// offset (kind 0), read back in kind 1, gives the station and offset again,
// on curves too and with a station equation on one of them.
TEST_F(OffsetBars, StationAndOffsetRoundTripOnRealAlignments)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    if (folder.isEmpty() || !QFile::exists(folder + "/subdivision.xml"))
        GTEST_SKIP() << "shared LandXML files are absent";
    QString error;
    design = LandXML::LoadDocument(folder + "/subdivision.xml", nullptr, &error);
    ASSERT_NE(design, nullptr) << error.toStdString();
    QList<AlignmentQV*> all;
    for (Object* o : design->GetAlignmentsCollection()->map())
        if (auto* c = dynamic_cast<Alignments*>(o))
            for (Object* a : c->alignment()->map())
                all << dynamic_cast<AlignmentQV*>(a);
    ASSERT_EQ(all.size(), 6);
    // An equation changes the shown stations, never the stationing along.
    auto* e = new StaEquation(all[4]->staequation());
    e->setStaInternal(all[4]->getStaStart() + 1000.0);
    e->setStaBack(1000.0);
    e->setStaAhead(5000.0);
    all[4]->staequation()->AddStaEquation(e);

    int n = 0;
    for (AlignmentQV* a : all) {
        SCOPED_TRACE(a->getName().toStdString());
        frame->ShowOffsetToolbar(1, nullptr, a, 0, nullptr, 0);
        ASSERT_EQ(frame->GetMode(), 12);
        EXPECT_EQ(offsets->GetAlignment(), a);
        EXPECT_EQ(offsets->IsOwnAlignment(), 0);
        EXPECT_EQ(offsets->IsReverseEnabled(), 0);
        for (double t : {0.05, 0.37, 0.71, 0.96}) {
            for (double o : {7.5, -12.25}) {
                const double s = t * a->GetLength();
                Kind(0);
                Command(offsets, o < 0 ? COffsetToolbar::IdLeft : COffsetToolbar::IdRight);
                Type(offsets, COffsetToolbar::IdStation, QString::number(s, 'f', 4));
                Type(offsets, COffsetToolbar::IdOffset, QString::number(std::fabs(o), 'f', 4));
                ASSERT_EQ(offsets->CanStore(), 1) << s;
                const Pnt made = offsets->GetComputedPoint();
                const QString id = QStringLiteral("RT%1").arg(++n);
                JobPoint(Pnt(id, made.GetX(), made.GetY(), 0));
                Kind(1);
                Type(offsets, COffsetToolbar::IdPoint, id);
                ASSERT_EQ(offsets->CanStore(), 1);
                EXPECT_NEAR(offsets->GetStation(), std::round(s * 1e4) / 1e4, 1e-6);
                EXPECT_NEAR(offsets->GetOffset(), o, 1e-6);
                EXPECT_NEAR(dist(offsets->GetLinePoint(), made, 1), std::fabs(o), 1e-6) << "the foot on the line";
            }
        }
        Command(offsets, COffsetToolbar::IdClose);
        EXPECT_EQ(frame->GetMode(), 3);
    }
}

// An alignment starting at station 1000 with the bar's start station 0:
// station 50 is computed at line station 1050, a station off the line is
// refused, and a signed offset of kind 1 turns into a side and a magnitude.
TEST_F(OffsetBars, ShownStationsCountFromTheAlignmentStart)
{
    auto* line = new AlignmentQV(app->GetLXDoc()->GetAlignmentsCollection());
    std::unique_ptr<AlignmentQV> owned(line);
    line->setStaStart(1000.0);
    CoordGeomQV* g = line->GetCoordGeoms()->GetFirst();
    auto* l = new LineQV(g);
    l->InitFromPoints(Pnt("", 500, 800, 0), Pnt("", 500, 1000, 0));
    g->GeomList().append(l);

    frame->ShowOffsetToolbar(1, nullptr, line, 0, nullptr, 0);
    Kind(0);
    Command(offsets, COffsetToolbar::IdRight);
    Type(offsets, COffsetToolbar::IdStation, "50");
    Type(offsets, COffsetToolbar::IdOffset, "2");
    ASSERT_EQ(offsets->CanStore(), 1);
    EXPECT_NEAR(offsets->GetComputedPoint().GetX(), 502.0, 1e-9);
    EXPECT_NEAR(offsets->GetComputedPoint().GetY(), 850.0, 1e-9);
    EXPECT_NEAR(offsets->GetLinePoint().GetX(), 500.0, 1e-9);
    Screenshot("station-offset-bar-640x480");

    Type(offsets, COffsetToolbar::IdStation, "250");
    EXPECT_EQ(offsets->CanStore(), 0) << "beyond the end";
    EXPECT_FALSE(Enabled(offsets, COffsetToolbar::IdStore));

    JobPoint(Pnt("P1", 496.8, 900, 3));
    Kind(1);
    Type(offsets, COffsetToolbar::IdPoint, "P1");
    ASSERT_EQ(offsets->CanStore(), 1);
    EXPECT_NEAR(offsets->GetStation(), 100.0, 1e-9);
    EXPECT_NEAR(offsets->GetOffset(), -3.2, 1e-9);
    // A name that is no job point: said once, the text kept, nothing to store.
    {
        QStringList told;
        QueueTold(told, 1);
        Type(offsets, COffsetToolbar::IdPoint, "NOPE");
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(offsets->CanStore(), 0);
        EXPECT_EQ(offsets->GetChosenPoint(), nullptr);
        EXPECT_EQ(Text(offsets, COffsetToolbar::IdPoint), "NOPE");
        Type(offsets, COffsetToolbar::IdPoint, "P1");
        ASSERT_EQ(offsets->CanStore(), 1);
    }
    Kind(0);
    EXPECT_NEAR(offsets->GetOffset(), 3.2, 1e-9);
    EXPECT_EQ(offsets->GetSide(), COffsetToolbar::SideLeft);
    EXPECT_EQ(static_cast<CRadioButton*>(offsets->GetDlgItem(COffsetToolbar::IdLeft))->GetCheck(), 1);
    EXPECT_EQ(static_cast<CRadioButton*>(offsets->GetDlgItem(COffsetToolbar::IdRight))->GetCheck(), 0);
    EXPECT_EQ(Text(offsets, COffsetToolbar::IdOffset), app->GetUtility()->FormatLength(3.2, 0, UL_Job, UL_Job, -1));

    // A station the entry routine cannot read is no station 0.
    QStringList told;
    QueueTold(told, 1);
    Type(offsets, COffsetToolbar::IdStation, "1+x");
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(offsets->CanStore(), 0);

    // The points of kinds 0 and 1 are stored with their records.
    Type(offsets, COffsetToolbar::IdStation, "10");
    ASSERT_EQ(offsets->CanStore(), 1);
    ModalScript::QueueAnswer(IDOK);
    Command(offsets, COffsetToolbar::IdStore);
    const QStringList sp = RecordLines(RawPath(), "SP");
    ASSERT_FALSE(sp.isEmpty());
    EXPECT_TRUE(sp.last().contains("N 810.0000,E 496.8000")) << sp.last().toStdString();
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
}

// Kind 2 on an arc whose centre lies left of it: side left passes an offset
// just under the radius and refuses the radius itself with one warning,
// which a side command arms again; side right takes any offset.
TEST_F(OffsetBars, OffsetsReachingTheArcCentreAreRefusedOnce)
{
    JobPoint(Pnt("S", 0, 0, 0));
    JobPoint(Pnt("C", -5, 0, 0));
    JobPoint(Pnt("E", -5, 5, 0));
    JobPoint(Pnt("F", -15, 5, 0));
    FigInfo* arc = Figure({{"S", L}, {"C", C1}, {"E", L}, {"F", L}});
    frame->ShowOffsetToolbar(1, arc, nullptr, 0, nullptr, 0);
    EXPECT_EQ(offsets->IsOwnAlignment(), 1);
    Kind(2);
    Command(offsets, COffsetToolbar::IdLeft);
    QStringList told;
    Type(offsets, COffsetToolbar::IdOffset, "4.99");
    EXPECT_EQ(offsets->CanStore(), 1);
    EXPECT_EQ(offsets->GetInnerSide(), 1);
    QueueTold(told, 1);
    Type(offsets, COffsetToolbar::IdOffset, "5.0");
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(offsets->CanStore(), 0);
    EXPECT_FALSE(Enabled(offsets, COffsetToolbar::IdStore));
    EXPECT_EQ(SketchMarkers("offset"), -1) << "nothing drawn";
    Type(offsets, COffsetToolbar::IdOffset, "6");
    EXPECT_EQ(told.size(), 1) << "the warning is shown once";
    Command(offsets, COffsetToolbar::IdRight);
    EXPECT_EQ(offsets->CanStore(), 1);
    Type(offsets, COffsetToolbar::IdOffset, "50");
    EXPECT_EQ(offsets->CanStore(), 1);
    QueueTold(told, 1);
    Command(offsets, COffsetToolbar::IdBoth);
    ASSERT_EQ(told.size(), 2) << "armed again by the side";
    EXPECT_TRUE(told[1].contains(CLoadStr(COffsetToolbar::TextWarnInnerLeft))) << told[1].toStdString();
    Type(offsets, COffsetToolbar::IdOffset, "1");
    ASSERT_EQ(offsets->CanStore(), 1);
    LookAt(-6, 2, 30);
    Screenshot("station-offset-bar-figure-640x480");
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
    EXPECT_EQ(SketchMarkers("offset"), -1) << "leaving the mode clears the sketch";
}

// Storing a closed square offset outwards: one new point per corner (one
// fewer than point nodes), an ID already in the job skipped, a figure that
// closes on its own first point, and a store-point record for each.
TEST_F(OffsetBars, ClosedFigureStoresOnePointPerCorner)
{
    for (const Pnt& p : {Pnt("A", 0, 0, 12.5), Pnt("B", 10, 0, 12.5), Pnt("C", 10, 10, 12.5), Pnt("D", 0, 10, 12.5),
                         Pnt("2", 70, 70, 0)})
        JobPoint(p);
    FigInfo* square = Figure({{"A", L}, {"B", L}, {"C", L}, {"D", L}, {"A", L}});
    frame->ShowOffsetToolbar(1, square, nullptr, 0, nullptr, 0);
    Kind(2);
    Command(offsets, COffsetToolbar::IdRight);
    Type(offsets, COffsetToolbar::IdOffset, "1");
    ASSERT_EQ(offsets->CanStore(), 1);
    ASSERT_EQ(offsets->GetOffsetFigure(COffsetToolbar::SideLeft), nullptr);
    const int pointsBefore = doc->GetPoints()->GetPointCount();
    const int spBefore = int(RecordLines(RawPath(), "SP").size());
    Command(offsets, COffsetToolbar::IdStore);

    EXPECT_EQ(doc->GetPoints()->GetPointCount(), pointsBefore + 4);
    const QList<FigInfo*> made = FiguresOtherThan({square});
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(Nodes(made[0]), QStringList({"1:0", "3:0", "4:0", "5:0", "1:0"}));
    EXPECT_EQ(CFigures::IsClosedFigure(made[0]), 1);
    const QStringList sp = RecordLines(RawPath(), "SP").mid(spBefore);
    EXPECT_EQ(sp, QStringList({SpLine("1", -1, -1, 12.5), SpLine("3", 11, -1, 12.5), SpLine("4", 11, 11, 12.5),
                               SpLine("5", -1, 11, 12.5)}));
    EXPECT_NEAR(doc->GetPoints()->FindPoint("2")->getEasting(), 70.0, 1e-12) << "the job's point 2 is untouched";
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);

    // The figure table holds it: read again, it is the same figure.
    const int number = made[0]->number;
    figures->Close();
    ASSERT_EQ(figures->Open(doc->GetPoints()), 1);
    EXPECT_EQ(Nodes(figures->FindFigure(number)), QStringList({"1:0", "3:0", "4:0", "5:0", "1:0"}));
}

// Both sides of a line and arc: the left figure is built and stored first,
// the arcs share the source's centre point, and reversing the figure swaps
// the sides.
TEST_F(OffsetBars, BothSidesShareTheCentreAndReverseSwapsThem)
{
    for (const Pnt& p : {Pnt("S", 0, 0, 0), Pnt("T", 0, 10, 0), Pnt("C", -5, 10, 0), Pnt("E", -5, 15, 0)})
        JobPoint(p);
    FigInfo* f = Figure({{"S", L}, {"T", L}, {"C", C1}, {"E", L}});
    frame->ShowOffsetToolbar(1, f, nullptr, 0, nullptr, 0);
    Kind(2);
    Command(offsets, COffsetToolbar::IdRight);
    Type(offsets, COffsetToolbar::IdOffset, "2");
    ASSERT_EQ(offsets->CanStore(), 1);
    FigInfo* right = offsets->GetOffsetFigure(COffsetToolbar::SideRight);
    ASSERT_NE(right, nullptr);
    const Pnt rightStart = right->first->pnt;
    EXPECT_NEAR(rightStart.GetX(), 2.0, 1e-9);

    Command(offsets, COffsetToolbar::IdReverse);
    right = offsets->GetOffsetFigure(COffsetToolbar::SideRight);
    ASSERT_NE(right, nullptr);
    // Reversed, the right side is the old left: it ends left of S.
    EXPECT_NEAR(right->last->pnt.GetX(), -2.0, 1e-9);
    Command(offsets, COffsetToolbar::IdReverse);

    Command(offsets, COffsetToolbar::IdBoth);
    ASSERT_EQ(offsets->CanStore(), 1);
    ASSERT_NE(offsets->GetOffsetFigure(COffsetToolbar::SideLeft), nullptr);
    ASSERT_NE(offsets->GetOffsetFigure(COffsetToolbar::SideRight), nullptr);
    Command(offsets, COffsetToolbar::IdStore);
    const QList<FigInfo*> made = FiguresOtherThan({f});
    ASSERT_EQ(made.size(), 2);
    // Left first: its points take the first IDs.
    EXPECT_EQ(Nodes(made[0]), QStringList({"1:0", "2:0", "C:1", "3:0"}));
    EXPECT_EQ(Nodes(made[1]), QStringList({"4:0", "5:0", "C:1", "6:0"}));
    EXPECT_NEAR(made[0]->first->pnt.GetX(), -2.0, 1e-9);
    EXPECT_NEAR(made[1]->first->pnt.GetX(), 2.0, 1e-9);
    double rLeft = 0, rRight = 0;
    ASSERT_EQ(figures->GetArcRadius(made[0]->first->next, &rLeft), 1);
    ASSERT_EQ(figures->GetArcRadius(made[1]->first->next, &rRight), 1);
    EXPECT_NEAR(rLeft, 3.0, 1e-9);
    EXPECT_NEAR(rRight, 7.0, 1e-9);
    EXPECT_EQ(RecordLines(RawPath(), "SP").filter("PNC,").size(), 0) << "the centre is no new point";
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
}

} // namespace

namespace {

// Tapping a job point while the point field has the focus fills the field
// and computes at once; the chooser offers the figure kind only for
// figures, a bar reopened for an alignment after kind 2 has no kind chosen,
// a side of both is taken as left in kind 0, and another line is chosen
// through the line selection bar.
TEST_F(OffsetBars, PicksKindsAndAnotherLine)
{
    for (const Pnt& p : {Pnt("S", 0, 0, 0), Pnt("T", 0, 20, 0), Pnt("Q", 3, 10, 0)})
        JobPoint(p);
    FigInfo* f = Figure({{"S", L}, {"T", L}});
    frame->ShowOffsetToolbar(1, f, nullptr, 0, nullptr, 0);
    auto* combo = static_cast<CComboEx*>(offsets->GetDlgItem(COffsetToolbar::IdKind));
    EXPECT_EQ(combo->GetCount(), 3);
    Kind(1);
    Command(offsets, COffsetToolbar::IdPoint, EN_SETFOCUS);
    EXPECT_EQ(frame->GetMapOperator(), 2);
    EXPECT_EQ(view->GetPromptText(), CLoadStr(COffsetToolbar::TextPickPrompt));
    Tap(3, 10);
    EXPECT_EQ(Text(offsets, COffsetToolbar::IdPoint), "Q");
    ASSERT_EQ(offsets->CanStore(), 1);
    EXPECT_NEAR(offsets->GetStation(), 10.0, 1e-9);
    EXPECT_NEAR(offsets->GetOffset(), 3.0, 1e-9);

    Kind(2);
    Command(offsets, COffsetToolbar::IdBoth);
    Kind(0);
    EXPECT_EQ(offsets->GetSide(), COffsetToolbar::SideLeft);
    Type(offsets, COffsetToolbar::IdStation, "5");
    Type(offsets, COffsetToolbar::IdOffset, "2");
    ASSERT_EQ(offsets->CanStore(), 1);
    EXPECT_NEAR(offsets->GetComputedPoint().GetX(), -2.0, 1e-9) << "left of a line running north";

    // An empty figure: nothing to build and no arc to warn of (an unanswered
    // warning would fail the test).
    FigInfo* lone = Figure({});
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
    frame->ShowOffsetToolbar(1, lone, nullptr, 0, nullptr, 0);
    Kind(2);
    Type(offsets, COffsetToolbar::IdOffset, "2");
    EXPECT_EQ(offsets->CanStore(), 0);
    EXPECT_EQ(offsets->GetOffsetFigure(COffsetToolbar::SideLeft), nullptr);

    auto* line = new AlignmentQV(app->GetLXDoc()->GetAlignmentsCollection());
    std::unique_ptr<AlignmentQV> owned(line);
    CoordGeomQV* g = line->GetCoordGeoms()->GetFirst();
    auto* l = new LineQV(g);
    l->InitFromPoints(Pnt("", 0, 0, 0), Pnt("", 100, 0, 0));
    g->GeomList().append(l);
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
    frame->ShowOffsetToolbar(1, nullptr, line, 0, nullptr, 0);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), -1);
    for (UINT id : {UINT(COffsetToolbar::IdStation), UINT(COffsetToolbar::IdOffset), UINT(COffsetToolbar::IdPoint),
                    UINT(COffsetToolbar::IdLeft), UINT(COffsetToolbar::IdBoth)})
        EXPECT_FALSE(offsets->GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_EQ(offsets->CanStore(), 0);
    EXPECT_FALSE(Enabled(offsets, COffsetToolbar::IdReverse));

    Command(offsets, COffsetToolbar::IdSelectLine);
    EXPECT_EQ(frame->GetMode(), 10);
    EXPECT_EQ(frame->GetLineCaller(), CMainFrame::LineCaller::OffsetBar);
    frame->ShowSelectLineToolbar(0, CMainFrame::LineCaller::OffsetBar, 0);
    frame->SetMode(FrameModes::Normal);
}

// Both bars in a portrait window.
TEST_F(OffsetBars, PortraitScreens)
{
    frame->MoveWindow(CRect(0, 0, 480, 640));
    app->Landscape = 0;
    app->GetHiDpi()->InitScaling(480, 640);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frame->GetClientRect().Width() == 480; }, 2000));
    for (const Pnt& p : {Pnt("S", 0, 0, 0), Pnt("T", 0, 20, 0), Pnt("U", 15, 30, 0)})
        JobPoint(p);
    frame->ShowOffsetIntersectBar(1);
    Type(intersect, COffsetX::IdPoint1, "S");
    Type(intersect, COffsetX::IdDirection1, "45");
    Type(intersect, COffsetX::IdOffset1, "1");
    Type(intersect, COffsetX::IdPoint2, "U");
    Type(intersect, COffsetX::IdDirection2, "180");
    Type(intersect, COffsetX::IdOffset2, "2");
    EXPECT_EQ(intersect->IsResultValid(), 1);
    LookAt(8, 15, 60);
    Screenshot("offset-intersection-bar-480x640");
    Command(intersect, COffsetX::IdClose);
    EXPECT_EQ(frame->GetMode(), 3);

    FigInfo* f = Figure({{"S", L}, {"T", L}, {"U", L}});
    frame->ShowOffsetToolbar(1, f, nullptr, 0, nullptr, 0);
    Kind(2);
    Command(offsets, COffsetToolbar::IdBoth);
    Type(offsets, COffsetToolbar::IdOffset, "2");
    EXPECT_EQ(offsets->CanStore(), 1);
    Screenshot("station-offset-bar-figure-480x640");
    frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
}

} // namespace
