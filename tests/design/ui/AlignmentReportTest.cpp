// The report of joints turned tangent, as the user sees it on a 640 x 480
// screen: the picture is written beside the test executable.

#include <QImage>
#include <gtest/gtest.h>

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/DesignHost.h"
#include "design/LineQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/End.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/DialogTestSupport.h"

#include <cmath>

using namespace dlgtest;

namespace {

// Answers 1 to forceTangential, the setting under which the test expects turned joints to be
// reported.
class TangentHost : public DesignHost
{
public:
    int forceTangential() const override { return 1; }
};

// The host is a fixture member handed out by raw pointer, so TearDown sets it back to null while
// the member still exists.
class AlignmentReport : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        setDesignHost(&design);
    }
    void TearDown() override
    {
        setDesignHost(nullptr);
        DialogTest::TearDown();
    }
    TangentHost design;
};

} // namespace

TEST_F(AlignmentReport, TurnedJointsAreListedReadably)
{
    App().SetScreen(640, 480, true);
    AlignmentQV a;
    a.setName(QStringLiteral("Ramp B"));
    a.setStaStart(0.0);
    a.getStart()->setPnt(Pnt("", 500000.0, 4000000.0, NOVALUE));
    CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
    auto* line = new LineQV(g);
    line->InitFromPoints(Pnt("", 500000.0, 4000000.0, NOVALUE), Pnt("", 500000.0, 4000100.0, NOVALUE));
    g->GeomList().append(line);
    // A curve leaving 12 degrees off the line's direction, then a line 5 off.
    const double off = 12.0 * M_PI / 180.0;
    const Pnt s("", 500000.0, 4000100.0, NOVALUE);
    // The centre lies 80 from s, square to a heading of 12 degrees. The azimuth from c to s is
    // therefore -78 degrees, and turning clockwise from there the curve leaves at -78 + 90 = 12,
    // against 0 for the line due north.
    const Pnt c("", s.X + 80.0 * std::cos(off), s.Y - 80.0 * std::sin(off), NOVALUE);
    const double az0 = std::atan2(s.X - c.X, s.Y - c.Y);
    auto* curve = new CurveQV(g);
    // The end point lies 0.6 rad, about 34 degrees, clockwise of az0 on the same radius of 80, so
    // start, centre and end agree on one arc.
    ASSERT_EQ(curve->Init(s, c, Pnt("", c.X + 80.0 * std::sin(az0 + 0.6), c.Y + 80.0 * std::cos(az0 + 0.6), NOVALUE), 1), 1);
    g->GeomList().append(curve);
    auto* last = new LineQV(g);
    const Pnt e = curve->getEnd()->getPnt();
    last->InitFromPoints(e, Pnt("", e.X + 100.0, e.Y, NOVALUE));
    g->GeomList().append(last);

    QImage img;
    QString text;
    // The answer has to be queued first because the report opens inside UpdateElementStarts. It
    // writes to img and text by reference, and a report that never opens leaves img null for the
    // assertion below.
    ModalScript::QueueAnswer([&](CDialog* d, const QString& shown) {
        text = shown;
        d->GetWidget()->grab();
        img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/alignment_tangency_report.png");
        return 0;
    });
    EXPECT_EQ(a.UpdateElementStarts(1), 1);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 640);
    EXPECT_TRUE(text.contains(QStringLiteral("Ramp B")));
    EXPECT_TRUE(text.contains(QStringLiteral("Curve at ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Line at ")));
}
