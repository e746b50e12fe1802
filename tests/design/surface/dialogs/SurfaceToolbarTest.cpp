// The surface bar that takes a picked figure as the volume area, in the main
// window: the map's figure pick, arcs told and left out, Done back to the
// volume dialog, and the bar as the user sees it on both screens.
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "frame/FrameFixture.h"
#include "design/surface/dialogs/SurfaceToolbar.h"
#include "design/surface/dialogs/SurfaceVolumeDlg.h"
#include "tools/HiDpi.h"
#include "tools/figures/FigInfo.h"

using namespace frametest;

namespace {

// A figure of the given node kinds at the given plan positions.
struct Figure
{
    struct Node
    {
        short type;
        double e, n;
    };
    FigInfo info;
    explicit Figure(std::initializer_list<Node> nodes)
    {
        for (const Node& d : nodes) {
            auto* s = new SegmentPnt;
            s->pnt = Pnt(QString::number(info.nodeCount + 1), d.e, d.n, 100);
            s->type = d.type;
            s->figure = &info;
            s->prev = info.last;
            (info.last ? info.last->next : info.first) = s;
            info.last = s;
            ++info.nodeCount;
        }
        info.number = 7;
    }
};

class SurfaceBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        realBars.insert(int(FrameBar::Surface));
        FrameFixture::SetUp();
        bar = dynamic_cast<CSurfaceToolbar*>(frame->GetBar(FrameBar::Surface));
        ASSERT_NE(bar, nullptr);
        volumes = app->GetSurfaceVolumeDlg();
        ASSERT_NE(volumes, nullptr);
    }
    CXGToolbar* MakeRealBar(FrameBar, DockEdge edge) override { return new CSurfaceToolbar(edge); }
    QStringList area() const
    {
        QStringList out;
        for (int i = 0; i < volumes->GetAreaCount(); ++i)
            out << QString("%1,%2").arg(volumes->GetAreaVertex(i)->X).arg(volumes->GetAreaVertex(i)->Y);
        return out;
    }

    CSurfaceToolbar* bar = nullptr;
    CSurfaceVolumeDlg* volumes = nullptr;
};

} // namespace

TEST_F(SurfaceBar, PickedFigureBecomesTheAreaAndDoneReturnsToTheVolumes)
{
    frame->ShowSurfaceToolbar(1);
    EXPECT_EQ(frame->GetMode(), FrameModes::Volume);
    EXPECT_TRUE(bar->IsBarShown());
    EXPECT_EQ(frame->GetMapOperator(), CSurfaceToolbar::PickOperator);
    EXPECT_EQ(frame->GetPickListener(), bar);
    EXPECT_TRUE(map.log.contains("operator 3")) << map.log.join("|").toStdString();

    // An arc centre and a point on the arc are each told once and left out;
    // straight and spline nodes are the area, in figure order.
    QStringList told;
    for (int i = 0; i < 2; ++i)
        ModalScript::QueueAnswer([&told](CDialog* dlg, const QString& text) {
            auto* prompt = dynamic_cast<CPrompt*>(dlg);
            told << (prompt ? prompt->GetScriptText() : text);
            return IDOK;
        });
    Figure withArc{{0, 0, 0}, {0, 10, 0}, {1, 15, 5}, {3, 17, 8}, {0, 10, 10}, {6, 0, 10}};
    frame->OnMapFigurePicked(&withArc.info, 7);
    EXPECT_EQ(told, QStringList({CLoadStr(15080), CLoadStr(15080)}));
    EXPECT_EQ(area(), QStringList({"0,0", "10,0", "10,10", "0,10"}));

    // The next figure replaces the area; points and objects are not figures.
    Figure triangle{{0, 100, 100}, {0, 110, 100}, {0, 105, 108}};
    frame->OnMapFigurePicked(&triangle.info, 8);
    EXPECT_EQ(area(), QStringList({"100,100", "110,100", "105,108"}));
    frame->OnMapPointPicked(Pnt("P9", 1, 2, 3), 0);
    frame->OnMapObjectPicked(&triangle.info, "line");
    EXPECT_EQ(volumes->GetAreaCount(), 3);

    ASSERT_NE(bar->GetDoneButton(), nullptr);
    bar->OnCommand(CSurfaceToolbar::IdDone);
    EXPECT_NE(frame->GetMode(), FrameModes::Volume);
    EXPECT_FALSE(bar->IsBarShown());
    EXPECT_NE(frame->GetMapOperator(), CSurfaceToolbar::PickOperator);
    EXPECT_TRUE(volumes->IsWindowVisible());
    EXPECT_EQ(volumes->GetAreaCount(), 3) << "the area waits for the computation";
}

struct Screen
{
    int width, height;
};

class SurfaceBarScreens : public SurfaceBar, public ::testing::WithParamInterface<Screen>
{
};

TEST_P(SurfaceBarScreens, LabelAndDoneFitTheBar)
{
    const Screen s = GetParam();
    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    // The controller's screen: the window fills it and sizes scale to it.
    frame->MoveWindow(CRect(0, 0, s.width, s.height));
    app->Landscape = s.width > s.height ? 1 : 0;
    app->GetHiDpi()->InitScaling(s.width, s.height);
    Pump(20);
    ASSERT_EQ(frame->GetClientRect().Width(), s.width);
    frame->GetWidget()->show();
    frame->ShowSurfaceToolbar(1);
    frame->RecalcLayout();
    Pump(50);
    QWidget* w = bar->GetWidget();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->width(), s.width) << "docked along the bottom";
    QWidget* label = bar->GetLabel().GetWidget();
    QWidget* done = bar->GetDoneButton()->GetWidget();
    const QRect inside(QPoint(0, 0), w->size());
    EXPECT_TRUE(inside.contains(label->geometry()));
    EXPECT_TRUE(inside.contains(done->geometry()));
    EXPECT_FALSE(label->geometry().intersects(done->geometry()));
    EXPECT_EQ(done->geometry().right(), w->width() - 1) << "Done at the right end";
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(CLoadStr(15079)), label->width());
    EXPECT_LE(QFontMetrics(done->font()).horizontalAdvance(CLoadStr(15078)), done->width());
    EXPECT_GT(done->height(), 10);
    frame->GetWidget()->grab().save(QString("%1/surface-bar-%2x%3.png").arg(shots).arg(s.width).arg(s.height));
}

INSTANTIATE_TEST_SUITE_P(Screens, SurfaceBarScreens, ::testing::Values(Screen{640, 480}, Screen{480, 640}));
