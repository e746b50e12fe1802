// Pictures of the logging dialogs at 640x480, written beside the test
// executable to be looked at; shown controls neither overlap nor leave the
// dialog.
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "RawLoggingSupport.h"
#include "gnss/dialogs/GPSDlgLogCtrl.h"
#include "gnss/dialogs/GPSDlgLogCtrlCHC.h"
#include "gnss/dialogs/GPSDlgLogView.h"

using namespace logtest;

namespace {

// Brings the logging dialogs into a filled state on a 640x480 landscape screen and takes a picture
// of them while they are open. The queued modal answer does the work: it loads and selects what
// the picture needs, calls the shared shoot step, which also checks size and layout, and then
// cancels. The scripted media are filled before the dialogs are built.
class LogShots : public LogTest
{
public:
    void SetUp() override
    {
        LogTest::SetUp();
        App().SetScreen(640, 480, true);
        App().landscape = 1;
        // LC_ALL overrides the other locale variables, and it belongs to the whole process, so
        // TearDown removes it for the tests that follow.
        qputenv("LC_ALL", "C");
    }
    void TearDown() override
    {
        qunsetenv("LC_ALL");
        LogTest::TearDown();
    }
    QImage shoot(CDialog& dlg, const QString& name)
    {
        dlg.ShowWindow(SW_SHOW);
        const QImage img = Shoot(&dlg, name);
        EXPECT_EQ(img.size(), QSize(640, 480)) << name.toStdString();
        // Comparing with an empty list prints the faults themselves when the check fails.
        EXPECT_EQ(LayoutFaults(&dlg), QStringList()) << name.toStdString();
        return img;
    }
};

TEST_F(LogShots, LoggingDialogFilesAndSessions)
{
    // This is 3.195 GB at 1024 to the step, so the field shows 3.2 GB free beside 8.0 GB.
    media.freeKb = 3 * 1024 * 1024 + 200 * 1024;
    media.totalKb = 8 * 1024 * 1024;
    media.files = {File(QStringLiteral("BASE0412.DAT"), 20480, G2DateTime(2026, 12, 19, 14, 2, 11)),
                   File(QStringLiteral("ROVER01.DAT"), 812, G2DateTime(2026, 12, 20, 6, 30, 0)),
                   File(QStringLiteral("OLD.DAT"), -1)};
    ASSERT_TRUE(connectModel(kGeneric));
    profile().RawLogging.Rate = 16;
    {
        CGPSDlgLogCtrl dlg(g2);
        dlg.SetPauseMs(0);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            // Ticked by hand, since the memory fields stay hidden until the first tick and would
            // be absent from the picture.
            dlg.OnTimer(CGPSDlgLogCtrl::TimerMemory);
            dlg.NameEdit().SetWindowText(QStringLiteral("ROVER02"));
            shoot(dlg, QStringLiteral("gnss_raw_logging_640x480"));
            EXPECT_FALSE(dlg.TotalField().GetWidget()->isHidden());
            // Captions fit their buttons.
            auto* start = dlg.StartStopButton().GetWidget();
            EXPECT_GE(start->width(), start->fontMetrics().horizontalAdvance(dlg.StartStopButton().GetWindowText()));
            return IDCANCEL;
        });
        dlg.DoModal();
    }
    {
        CGPSDlgLogView dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            shoot(dlg, QStringLiteral("gnss_receiver_files_640x480"));
            // The heading row and the three files.
            EXPECT_EQ(dlg.Grid().GetRowCount(), 4);
            return IDCANCEL;
        });
        dlg.DoModal();
    }
}

TEST_F(LogShots, SessionListAndSession)
{
    media.sessions = {Session(1, QStringLiteral("STATIC"), 1, 16, 1), Session(2, QStringLiteral("KINEMATIC"), 0, 2, 0),
                      Session(3, QStringLiteral("DAILY"), 5, 512, 1)};
    ASSERT_TRUE(connectModel(kChcSessions));
    CGPSDlgLogCtrlCHC dlg(g2);
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        // The load message is sent directly, so the sessions are in the grid before a row is
        // selected.
        dlg.WindowProc(CGPSDlgLogCtrlCHC::MsgLoad, 0, 0);
        dlg.Grid().SetSelectedRange(2, 0, 2, 3);
        dlg.OnRowClicked(2, false);
        shoot(dlg, QStringLiteral("gnss_log_sessions_640x480"));
        // OK on the list does not close the dialog but turns it to the selected session, so the
        // second picture comes from the same window.
        dlg.OnOK();
        EXPECT_EQ(dlg.View(), 1);
        shoot(dlg, QStringLiteral("gnss_log_session_640x480"));
        return IDCANCEL;
    });
    dlg.DoModal();
}

} // namespace
