#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/mfc/App.h"
#include "platform/mfc/EndRequestReset.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Wnd.h"

namespace {

// A power-off while a project opens: the open's message box ends as
// cancelled, the open goes on pumping the loop, and only after it the
// program ends, never with the document half built.
struct OpeningApp : CWinApp
{
    CWnd frame;
    bool ended = false;
    bool endedInsideTheOpen = false;
    bool opening = false;

    BOOL InitInstance() override
    {
        m_pMainWnd = &frame;
        QTimer::singleShot(0, qApp, [this] { open(); });
        return TRUE;
    }
    void OnEndRequest() override
    {
        ended = true;
        endedInsideTheOpen = opening;
        QApplication::quit();
    }
    void open()
    {
        AfxBusySection busy;
        opening = true;
        {
            // The "settings could not be saved" box, closed by the request.
            bool closed = false;
            AfxModalRun box([&closed] { closed = true; });
            RequestEnd();
            EXPECT_TRUE(closed);
        }
        // The rest of the open pumps the loop (progress, drawing).
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        opening = false;
    }
};

// The request is the process's own: the tests after these must not start
// as if the program were ending.
class EndRequest : public ::testing::Test
{
protected:
    void TearDown() override { AfxForgetEndRequest(); }
};

} // namespace

TEST_F(EndRequest, APowerOffDuringAProjectOpenEndsOnlyAfterTheOpen)
{
    OpeningApp app;
    app.Run();
    EXPECT_TRUE(app.ended);
    EXPECT_FALSE(app.endedInsideTheOpen);
}

namespace {

// The main window closed (its close button) while a busy section pumps the
// loop: the close is held, once however often it is asked, and comes when
// the section is left.
struct BusyCloseApp : CWinApp
{
    CFrameWnd frame;
    int closings = 0;
    bool closedInsideTheSection = false;
    bool inSection = false;

    BOOL InitInstance() override
    {
        if (!frame.LoadFrame(QStringLiteral("main"), 200, 100))
            return FALSE;
        m_pMainWnd = &frame;
        QTimer::singleShot(0, qApp, [this] {
            AfxBusySection busy;
            inSection = true;
            frame.SendMessage(WM_CLOSE);
            frame.SendMessage(WM_CLOSE);
            EXPECT_TRUE(AfxEndWaiting());
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            inSection = false;
        });
        return TRUE;
    }
    void OnMainWindowClosing() override
    {
        ++closings;
        closedInsideTheSection = closedInsideTheSection || inSection;
        CWinApp::OnMainWindowClosing();
    }
};

} // namespace

TEST_F(EndRequest, AMainWindowCloseInsideABusySectionComesAfterIt)
{
    BusyCloseApp app;
    app.Run();
    EXPECT_EQ(app.closings, 1);
    EXPECT_FALSE(app.closedInsideTheSection);
}
