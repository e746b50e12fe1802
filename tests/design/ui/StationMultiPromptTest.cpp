// The question for a typed station that lies at several places along an
// alignment with station equations, driven through its controls as a user
// would answer it. Pictures go beside the test executable.

#include <QComboBox>
#include <QImage>
#include <gtest/gtest.h>

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/DesignHost.h"
#include "design/LineQV.h"
#include "design/LXDocQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/StationMultiPrompt.h"
#include "design/landxml/LandXML.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/DialogTestSupport.h"

using namespace dlgtest;

namespace {

// Asks as the program's hosts do.
class AskingHost : public DesignHost
{
public:
    // ParseStation gets here when a typed station has several candidates. The result and the
    // chosen position are those of the dialog, passed on unchanged, so a queued answer decides
    // what ParseStation returns.
    int chooseStation(double display, const QList<double>& internals, AlignmentQV* alignment,
                      double* chosen) override
    {
        return AskStationPosition(display, internals, alignment, chosen);
    }
};

// The back value is the display station arriving at the internal position and the ahead value the
// one leaving it. Beyond it, display differs from internal by ahead minus internal. Callers here
// add equations in rising internal order.
void addEquation(AlignmentQV& a, double internal, double back, double ahead)
{
    auto* e = new StaEquation(a.staequation());
    e->setStaInternal(internal);
    e->setStaBack(back);
    e->setStaAhead(ahead);
    a.staequation()->AddStaEquation(e);
}

// A straight alignment from station 1000, 500 long.
void buildStraight(AlignmentQV& a)
{
    // Internal stations run from 1000 to 1500. The alignment's start point and the line's first
    // point are the same, so station 1000 falls at the beginning of the line.
    a.setName(QStringLiteral("Haul Road"));
    a.setStaStart(1000.0);
    a.getStart()->setPnt(Pnt("", 500000.0, 4000000.0, NOVALUE));
    CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
    auto* line = new LineQV(g);
    line->InitFromPoints(Pnt("", 500000.0, 4000000.0, NOVALUE), Pnt("", 500000.0, 4000500.0, NOVALUE));
    g->GeomList().append(line);
}

// Stationing set back by 80 at internal 1200 and forward by 130 at 1350, so
// display 1150 lies at internal 1150 and 1230.
void buildTwoEquations(AlignmentQV& a)
{
    buildStraight(a);
    // After this equation display is internal - 80. At 1350 that gives the back value 1350 - 80 =
    // 1270, and the ahead value 1400 makes display internal + 50 from there on. Display 1120 to
    // 1200 thus occurs twice, and values between 1270 and 1400 occur nowhere.
    addEquation(a, 1200.0, 1200.0, 1120.0);
    addEquation(a, 1350.0, 1270.0, 1400.0);
}

QStringList comboTexts(CStationMultiPrompt* p)
{
    QStringList texts;
    for (int i = 0; i < p->Combo().GetCount(); ++i)
        texts << p->Combo().GetLBText(i);
    return texts;
}

// The order matches the outputs of DescribeRange: lower caption, lower value, upper caption, upper
// value.
QStringList rangeTexts(CStationMultiPrompt* p)
{
    return {p->LowerCaptionText(), p->LowerValueText(), p->UpperCaptionText(), p->UpperValueText()};
}

// Picks an entry through the combo box as a tap on the list does.
void pick(CStationMultiPrompt* p, int index)
{
    auto* box = qobject_cast<QComboBox*>(p->Combo().GetWidget());
    ASSERT_NE(box, nullptr);
    // Setting the index from code does not make QComboBox send activated, which it keeps for user
    // action, so the signal is sent by hand. An index of -1 clears the selection. The assertion
    // above leaves just this helper, not the calling test.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Installs the asking host for each test, since the question reaches the dialog through it, and
// removes it before the base teardown so that no pointer to the member is left behind. Tests that
// need another screen size set it themselves.
class StationPrompt : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        setDesignHost(&design);
        App().SetScreen(640, 480, true);
    }
    void TearDown() override
    {
        setDesignHost(nullptr);
        DialogTest::TearDown();
    }
    AskingHost design;
};

} // namespace

TEST_F(StationPrompt, TheUserPicksThePlaceAndSeesItsEquations)
{
    AlignmentQV a;
    buildTwoEquations(a);
    QStringList entries, question, first, second;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* p = dynamic_cast<CStationMultiPrompt*>(d);
        // The lambda returns a value, and a fatal gtest assertion works only in a function
        // returning void. Hence the plain expectation followed by an explicit way out on null.
        EXPECT_NE(p, nullptr);
        if (!p)
            return IDCANCEL;
        entries = comboTexts(p);
        question << p->GetTitle() << p->QuestionText();
        // Read before any pick, so this also shows that the dialog opens with the first entry
        // chosen and its range filled in.
        first = rangeTexts(p);
        pick(p, 1);
        second = rangeTexts(p);
        return IDOK;
    });
    // Starts at a value that is no station here, so an output left unwritten shows up in the
    // comparison.
    double out = -1.0;
    QString error;
    EXPECT_EQ(a.ParseStation(QStringLiteral("1150"), &out, &error), 1);
    // Entry 1 is the place past the first equation: 1230 - 80 = 1150, the station typed.
    EXPECT_EQ(out, 1230.0);
    EXPECT_TRUE(error.isEmpty());

    // The entries are internal positions, since both places share the display station 1150 and
    // could not be told apart by it. The range values below carry a two-space indent even when
    // empty; DescribeRange itself returns them without it.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("1150.000"), QStringLiteral("1230.000")}));
    EXPECT_EQ(question, (QStringList{QStringLiteral("Station Location"),
                                     QStringLiteral("Station 1150.000 lies at more than one place on the "
                                                    "alignment. Choose one:")}));
    // The first place: from the start to the set-back equation.
    EXPECT_EQ(first, (QStringList{QStringLiteral("Between Start of Alignment"), QStringLiteral("  "),
                                  QStringLiteral("and Station Equation:"),
                                  QStringLiteral("  Back 1200.000 Ahead 1120.000")}));
    // The second: between the two equations, each shown by its display stations.
    EXPECT_EQ(second, (QStringList{QStringLiteral("Between Station Equation:"),
                                   QStringLiteral("  Back 1200.000 Ahead 1120.000"),
                                   QStringLiteral("and Station Equation:"),
                                   QStringLiteral("  Back 1270.000 Ahead 1400.000")}));
}

TEST_F(StationPrompt, LeavingWithoutAChoiceLeavesTheStationUnclear)
{
    AlignmentQV a;
    buildTwoEquations(a);
    struct Case
    {
        const char* what;
        std::function<int(CStationMultiPrompt*)> act;
    };
    // Two ways of ending without a valid choice: a picked entry must be dropped on cancel, and OK
    // must not count when nothing is selected. Both have to give the same result.
    const Case cases[] = {
        {"cancelled after picking", [](CStationMultiPrompt* p) { pick(p, 1); return IDCANCEL; }},
        // Confirming with the list emptied of a choice must not settle on 0.
        {"confirmed with no entry", [](CStationMultiPrompt* p) { pick(p, -1); return IDOK; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* p = dynamic_cast<CStationMultiPrompt*>(d);
            return p ? c.act(p) : IDCANCEL;
        });
        double out = -1.0;
        QString error;
        EXPECT_EQ(a.ParseStation(QStringLiteral("1150"), &out, &error), 0);
        // Failure overwrites the output with 0 instead of leaving the -1 it held, so callers have
        // to go by the return value and not by the number.
        EXPECT_EQ(out, 0.0);
        EXPECT_EQ(error, QStringLiteral("Unclear location for station \"1150\""));
    }
}

TEST_F(StationPrompt, RangesAtTheEndsAndBetweenEquations)
{
    AlignmentQV plain;
    buildStraight(plain);
    AlignmentQV two;
    buildTwoEquations(two);
    const QString eq1 = QStringLiteral("Back 1200.000 Ahead 1120.000");
    const QString eq2 = QStringLiteral("Back 1270.000 Ahead 1400.000");
    const QString start = QStringLiteral("Between Start of Alignment");
    const QString end = QStringLiteral("and End of Alignment");
    const QString lowerEq = QStringLiteral("Between Station Equation:");
    const QString upperEq = QStringLiteral("and Station Equation:");
    struct Case
    {
        AlignmentQV* alignment;
        double position;
        QStringList expected;
    };
    // The plain alignment has no equations, so both ends of the range are the alignment's own and
    // the values stay empty. With two equations the position selects the neighbours: 1300 lies
    // between 1200 and 1350, and 1400 lies past the last one, which leaves the end as upper limit.
    const Case cases[] = {
        {&plain, 1100.0, {start, QString(), end, QString()}},
        {&plain, 1499.0, {start, QString(), end, QString()}},
        {&two, 1199.0, {start, QString(), upperEq, eq1}},
        // On the equation (within the tolerance) counts as before it.
        {&two, 1200.0, {start, QString(), upperEq, eq1}},
        {&two, 1200.0000001, {start, QString(), upperEq, eq1}},
        {&two, 1300.0, {lowerEq, eq1, upperEq, eq2}},
        {&two, 1400.0, {lowerEq, eq2, end, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CStationMultiPrompt p;
        const QList<double> none;
        // The candidate list may be empty here, because the range is worked out from the alignment
        // and the position passed in.
        p.SetData(0.0, none, c.alignment);
        // Sized to four empty strings up front, so that the addresses of the elements can be
        // passed as outputs.
        QStringList got(4);
        EXPECT_EQ(p.DescribeRange(c.position, &got[0], &got[1], &got[2], &got[3]), 1);
        EXPECT_EQ(got, c.expected);
    }

    // Without the value outputs or an alignment nothing is described.
    CStationMultiPrompt p;
    QString caption, value;
    // No SetData call has been made on this prompt yet, so it has no alignment to describe.
    EXPECT_EQ(p.DescribeRange(1300.0, &caption, &value, &caption, &value), 0);
    const QList<double> none;
    p.SetData(0.0, none, &two);
    // The alignment is now set, so the missing lower value is what makes this call return 0; the
    // next call does the same for the upper value.
    EXPECT_EQ(p.DescribeRange(1300.0, &caption, nullptr, &caption, &value), 0);
    EXPECT_EQ(p.DescribeRange(1300.0, &caption, &value, &caption, nullptr), 0);
}

TEST_F(StationPrompt, ChosenPositionOutsideTheCandidatesIsZero)
{
    CStationMultiPrompt p;
    // Without candidates there is nothing to index, and the answer is 0 rather than a failure.
    EXPECT_EQ(p.GetChosenPosition(), 0.0);
    const QList<double> candidates{1150.0, 1230.0};
    p.SetData(1150.0, candidates, nullptr);
    // SetData alone selects the first candidate; the dialog has not been opened and no alignment
    // is needed.
    EXPECT_EQ(p.GetChosenPosition(), 1150.0);
}

TEST_F(StationPrompt, ReadableOnLandscapeAndPortraitScreens)
{
    struct Screen
    {
        int w, h, landscape;
        const char* file;
    };
    const Screen screens[] = {{640, 480, 1, "station_multi_prompt_640x480.png"},
                              {480, 640, 0, "station_multi_prompt_480x640.png"}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.file);
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        // Built anew for each screen, and the prompt itself is created within ParseStation, after
        // size and orientation have been set.
        AlignmentQV a;
        buildTwoEquations(a);
        QImage img;
        CRect question, combo, lastValue;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* p = dynamic_cast<CStationMultiPrompt*>(d);
            if (!p)
                return IDCANCEL;
            // The second place lies between the two equations, so all four range texts are filled
            // and the layout is checked with its fullest content.
            pick(p, 1);
            d->GetWidget()->grab(); // lays the controls out on its paint
            img = d->GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + s.file);
            // Window rectangles are taken while the dialog is open and copied out, because the
            // prompt is gone once ParseStation returns.
            question = p->GetDlgItem(CStationMultiPrompt::IdQuestion)->GetWindowRect();
            combo = p->GetDlgItem(CStationMultiPrompt::IdCombo)->GetWindowRect();
            lastValue = p->GetDlgItem(CStationMultiPrompt::IdUpperValue)->GetWindowRect();
            return IDOK;
        });
        double out = 0.0;
        // The error output is optional: null is accepted here.
        EXPECT_EQ(a.ParseStation(QStringLiteral("1150"), &out, nullptr), 1);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), s.w);
        // The controls follow each other down the screen and stay on it.
        EXPECT_LE(question.bottom, combo.top);
        EXPECT_LT(combo.top, lastValue.top);
        EXPECT_LE(lastValue.right, s.w);
    }
}

// The same haul road as a project's design file holds it: stations typed
// before, between and after its two equations, and one that lies at two
// places, resolved by the user and described from the loaded equations.
TEST_F(StationPrompt, RangesOfTypedStationsOnALoadedAlignment)
{
    qvtest::TempFolder dir;
    // LandXML writes points as northing then easting, the reverse of the Pnt arguments in
    // buildStraight. Name, start station, geometry and both equations equal those of
    // buildTwoEquations, so the same stations and ranges are expected after loading.
    dir.write("haul.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
              " <Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\"/></Units>\n"
              " <Alignments>\n"
              "  <Alignment name=\"Haul Road\" length=\"500\" staStart=\"1000\">\n"
              "   <Start>4000000 500000</Start>\n"
              "   <CoordGeom><Line><Start>4000000 500000</Start><End>4000500 500000</End></Line></CoordGeom>\n"
              "   <StaEquation staInternal=\"1200\" staBack=\"1200\" staAhead=\"1120\"/>\n"
              "   <StaEquation staInternal=\"1350\" staBack=\"1270\" staAhead=\"1400\"/>\n"
              "  </Alignment>\n"
              " </Alignments>\n"
              "</LandXML>\n");
    QString lint;
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), dir.file("haul.xml")}, &lint);
    // A negative result means the tool could not be run, and the test is skipped. Any other
    // nonzero result means the XML above is malformed and fails the test before the reader sees
    // it.
    if (rc < 0)
        GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    ASSERT_EQ(rc, 0) << lint.toStdString();
    LXDocQV doc;
    LandXML reader;
    QString error;
    ASSERT_EQ(reader.Load(dir.file("haul.xml"), &doc, nullptr, error), 1) << error.toStdString();
    auto* container = doc.GetAlignmentsCollection()->findAs<Alignments>(QString());
    // A missing container gives a null road as well, so the one assertion below covers both
    // lookups. The document stays in scope for as long as road is used.
    AlignmentQV* road = container ? container->findAlignment(QStringLiteral("Haul Road")) : nullptr;
    ASSERT_NE(road, nullptr);

    const QString start = QStringLiteral("Between Start of Alignment");
    const QString end = QStringLiteral("and End of Alignment");
    const QString lowerEq = QStringLiteral("Between Station Equation:");
    const QString upperEq = QStringLiteral("and Station Equation:");
    const QString eq1 = QStringLiteral("Back 1200.000 Ahead 1120.000");
    const QString eq2 = QStringLiteral("Back 1270.000 Ahead 1400.000");
    struct Case
    {
        const char* typed;
        int choose; // -1: one place only, no question
        double internal;
        QStringList range;
    };
    // 1100 lies below the 1120 at which the repeated stretch begins, so it has one place. 1250 is
    // above 1200 and resolves to 1250 + 80 = 1330, and 1450 falls after the second equation at
    // 1450 - 50 = 1400. 1150 fits both 1150 and 1230, and the choice decides.
    const Case cases[] = {
        {"1100", -1, 1100.0, {start, QString(), upperEq, eq1}},
        {"1250", -1, 1330.0, {lowerEq, eq1, upperEq, eq2}},
        {"1450", -1, 1400.0, {lowerEq, eq2, end, QString()}},
        {"1150", 0, 1150.0, {start, QString(), upperEq, eq1}},
        {"1150", 1, 1230.0, {lowerEq, eq1, upperEq, eq2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " choice " + std::to_string(c.choose));
        int asked = 0;
        // An answer is queued just for the cases that expect a question; one queued for the others
        // would stay pending and be used by a later case.
        if (c.choose >= 0)
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                auto* p = dynamic_cast<CStationMultiPrompt*>(d);
                ++asked;
                if (!p)
                    return IDCANCEL;
                pick(p, c.choose);
                return IDOK;
            });
        double internal = -1.0;
        QString unclear;
        ASSERT_EQ(road->ParseStation(QString::fromLatin1(c.typed), &internal, &unclear), 1) << unclear.toStdString();
        // Counts the dialogs answered, so a question that is left out shows up here as well as in
        // the position.
        EXPECT_EQ(asked, c.choose >= 0 ? 1 : 0);
        EXPECT_NEAR(internal, c.internal, 1e-9);
        CStationMultiPrompt p;
        const QList<double> none;
        // A fresh prompt that is never opened, given the loaded alignment, describes the position
        // that ParseStation has just returned. This ties the parsed station to the equations read
        // from the file.
        p.SetData(0.0, none, road);
        QStringList got(4);
        ASSERT_EQ(p.DescribeRange(internal, &got[0], &got[1], &got[2], &got[3]), 1);
        EXPECT_EQ(got, c.range);
    }
    // Nothing may remain in the queue, which confirms that each expected question was really
    // asked.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}
