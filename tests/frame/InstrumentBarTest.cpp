// The instrument bar in the main window, as the user sees it: each button
// set on a landscape and a portrait screen. The pictures go beside the test
// executable to be looked at; the checks cover what every picture must show.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include "FrameFixture.h"
#include "app/AppT2BarHost.h"
#include "tools/HiDpi.h"
#include "tools/controls/Btn.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2DialogBar.h"

using namespace frametest;

namespace {

class LinkedDriver : public T2
{
public:
    int connected = 1;
    int IsConnected() override { return connected; }
};

// The program's host with a connected driver, an oriented station and an
// online receiver, as far as the set being shown needs them.
class ShotHost : public CT2BarHost
{
public:
    LinkedDriver* driver = nullptr;
    int online = 0;
    T2* GetDriver() override { return driver; }
    int IsStationOriented() override { return 1; }
    int IsReceiverOnline() override { return online; }
    int IsReferencePositionSet() override { return 1; }
};

struct Screen
{
    int width, height;
};

class InstrumentBarFrame : public FrameFixture, public ::testing::WithParamInterface<Screen>
{
protected:
    void SetUp() override
    {
        realBars.insert(int(FrameBar::Instrument));
        // The pictures as the program has them.
        const QString images = folder.program() + "/kvresources/images";
        QDir().mkpath(images);
        const QString source = QString::fromUtf8(QV_SOURCE_DIR) + "/resources/kvresources/images";
        for (const QFileInfo& fi : QDir(source).entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), images + "/" + fi.fileName());
        FrameFixture::SetUp();
        previous = GetT2BarHost();
        host.driver = &driver;
        SetT2BarHost(&host);
    }
    void TearDown() override
    {
        SetT2BarHost(previous);
        FrameFixture::TearDown();
    }
    CXGToolbar* MakeRealBar(FrameBar, DockEdge edge) override { return new CT2DialogBar(edge); }

    LinkedDriver driver;
    ShotHost host;
    CT2BarHost* previous = nullptr;
};

QString screenshotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST_P(InstrumentBarFrame, EachSetFitsTheBarWithoutOverlaps)
{
    const Screen screen = GetParam();
    // The controller's screen: the window fills it and sizes scale to it.
    frame->MoveWindow(CRect(0, 0, screen.width, screen.height));
    app->Landscape = screen.width > screen.height ? 1 : 0;
    app->GetHiDpi()->InitScaling(screen.width, screen.height);
    Pump(20);
    ASSERT_EQ(frame->GetClientRect().Width(), screen.width);
    auto* bar = dynamic_cast<CT2DialogBar*>(frame->GetBar(FrameBar::Instrument));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(QVGetInstrumentBar(), bar);
    EXPECT_EQ(CT2DialogBar::GetInstance(), bar);
    frame->GetWidget()->show();

    struct Set
    {
        const char* name;
        int type, connected, online;
        std::uint32_t laserModel;
        int buttons;
    };
    const Set sets[] = {
        {"idle", 2, 0, 0, T2_NO_MODEL, 2},
        {"total-station", 2, 1, 0, T2_NO_MODEL, 0},
        {"laser-meter", 256, 1, 0, 0x20000008, 11},
        {"gnss-rover", 4, 0, 1, T2_NO_MODEL, 7},
    };
    // A model that searches and tracks shows the whole total-station set.
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        driver.SelectModel(table[i].ModelCode, 0);
        if (driver.CanSearch() && driver.HasTrackingMeasure() && !driver.IsLaserModel())
            break;
    }
    for (const Set& s : sets) {
        SCOPED_TRACE(s.name);
        app->SetInstrumentType(s.type);
        driver.connected = s.connected;
        host.online = s.online;
        driver.GetLaserProfile()->SetModel(s.laserModel);
        bar->Refresh();
        bar->RunCommandUpdates();
        frame->UpdateToolbars(1);
        frame->RecalcLayout();
        Pump(50);
        ASSERT_TRUE(bar->IsBarShown());
        const QRect barRect = bar->GetWidget()->geometry();
        EXPECT_EQ(barRect.height(), frame->GetClientRect().Height());
        EXPECT_EQ(barRect.right(), screen.width - 1); // docked at the right edge
        EXPECT_EQ(bar->IsLayoutDirty(), 0);

        std::vector<QRect> shown;
        for (QWidget* w : bar->GetWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isHidden())
                continue;
            const QRect r = w->geometry();
            EXPECT_TRUE(QRect(QPoint(0, 0), barRect.size()).contains(r)) << r.x() << "," << r.y();
            EXPECT_GT(r.height(), 10);
            for (const QRect& other : shown)
                EXPECT_FALSE(other.intersects(r));
            shown.push_back(r);
        }
        if (s.buttons)
            EXPECT_EQ(int(shown.size()), s.buttons);
        else
            EXPECT_GE(shown.size(), 7u); // search row (one or two), track, instrument, target, mode, measure

        frame->GetWidget()->grab();
        const QImage img = frame->GetWidget()->grab().toImage();
        ASSERT_FALSE(img.isNull());
        img.save(QStringLiteral("%1/instrument-bar-%2-%3x%4.png")
                     .arg(screenshotFolder(), QString::fromLatin1(s.name))
                     .arg(screen.width)
                     .arg(screen.height));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, InstrumentBarFrame, ::testing::Values(Screen{640, 480}, Screen{480, 640}));

// The search row as it shows each lock status on a 640 x 480 screen: not
// locked, locked and searching, each picture kept to be looked at.
TEST_F(InstrumentBarFrame, SearchRowShowsEachLockStatus)
{
    frame->MoveWindow(CRect(0, 0, 640, 480));
    app->Landscape = 1;
    app->GetHiDpi()->InitScaling(640, 480);
    frame->GetWidget()->show();
    auto* bar = dynamic_cast<CT2DialogBar*>(frame->GetBar(FrameBar::Instrument));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(driver.SelectModel(0x10001, 0), 1);
    ASSERT_EQ(driver.CanSearch(), 1);
    app->SetInstrumentType(2);
    driver.connected = 1;
    bar->Refresh();
    frame->UpdateToolbars(1);
    frame->RecalcLayout();
    struct Look
    {
        const char* name;
        int status, requested;
        unsigned shown;
        int image;
    };
    for (const Look& l : {Look{"not-locked", 0, 0, T2BarCmd::SearchLeft, 3715},
                          Look{"locked", 1, 0, T2BarCmd::SearchLeft, 3713},
                          Look{"searching", 0, 1, T2BarCmd::Search, 2995}}) {
        SCOPED_TRACE(l.name);
        driver.SetLockStatus(l.status);
        bar->m_bSearchRequested = l.requested;
        bar->RunCommandUpdates();
        Pump(50);
        CBtn* button = bar->GetButton(l.shown);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->GetWidget()->isVisible());
        EXPECT_EQ(button->GetImageId(), l.image);
        EXPECT_GT(button->GetWidget()->height(), 10);
        const QImage img = frame->GetWidget()->grab().toImage();
        ASSERT_FALSE(img.isNull());
        img.save(QStringLiteral("%1/instrument-bar-search-%2-640x480.png").arg(screenshotFolder(), l.name));
    }
    bar->m_bSearchRequested = 0;
}

