// The main window under a dialog that covers it: the window system may still
// activate it (no window manager hands the focus on as the controller does).
// The frame must not take the keys then, nor come up over the dialog: the
// dialog keeps them and a key typed goes on into its field.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "platform/mfc/Controls.h"
#include "support/TestSupport.h"
#include "ui/dialogs/XGDialog.h"

namespace {

class FieldDlg : public CXGDialog
{
public:
    FieldDlg() : CXGDialog(200) {}
    BOOL OnInitDialog() override
    {
        field.Create(this, CRect(10, 40, 200, 60), 1001);
        field.ShowWindow(SW_SHOW);
        return CXGDialog::OnInitDialog();
    }
    CEdit field;
};

class CoveredFrame : public apptest::JobOpen
{
};

// Counts the activations of one window.
class Activations : public QObject
{
public:
    explicit Activations(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(CoveredFrame, AnActivationOfTheFrameLeavesTheKeysWithTheDialog)
{
    // Only a window system stacks and activates windows as the fault needs.
    if (!apptest::OnXServer())
        GTEST_SKIP() << "runs on a private X server (CoveredFrame.OnAnXServer)";
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    QWidget* main = frame->GetWidget();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return main->isVisible(); }, 5000));

    FieldDlg dlg;
    dlg.ShowModeless(1);
    QWidget* dialog = dlg.GetWidget();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return QApplication::activeWindow() == dialog; }, 5000));
    ASSERT_TRUE(dialog->geometry().contains(main->geometry())) << "the dialog does not cover the frame";
    auto* edit = qobject_cast<QLineEdit*>(dlg.field.GetWidget());
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    const QRect placed = main->geometry();
    const QVariant frontSerial = main->property("qvFrontSerial");

    // The window system activates the frame, as it does on a tap or a key
    // that reaches it in the gap while the dialog comes up again.
    Activations frameActivations(main);
    main->activateWindow();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frameActivations.count > 0; }, 5000));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return QApplication::activeWindow() == dialog; }, 5000))
        << "the frame kept the keys";
    // Brought to the front it would have been raised over the dialog and
    // the dialog after it, the keys passing through the frame meanwhile.
    EXPECT_EQ(main->property("qvFrontSerial"), frontSerial) << "the frame was brought to the front";
    EXPECT_EQ(main->geometry(), placed);

    QTest::keyClicks(QApplication::focusWidget(), "1020");
    EXPECT_EQ(edit->text(), "1020");
    const QString shot = qEnvironmentVariable("QV_COVERED_SCREENSHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(apptest::RunTool("import", {"-window", "root", shot}));
    }
    dlg.HideModeless();

    // Uncovered, an activation is the frame's own: full screen is applied
    // again and the frame comes to the front.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !dialog->isVisible(); }, 5000));
    const int before = frameActivations.count;
    const QVariant uncoveredSerial = main->property("qvFrontSerial");
    main->activateWindow();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return frameActivations.count > before; }, 5000));
    EXPECT_NE(main->property("qvFrontSerial"), uncoveredSerial) << "full screen was not applied again";
    EXPECT_EQ(QApplication::activeWindow(), main);
}

TEST(CoveredFrameOnX, OnAnXServer)
{
    apptest::XServer x;
    if (!x.Running())
        GTEST_SKIP() << "Xvfb or xdotool (Debian packages xvfb, xdotool) is not installed";
    apptest::RunThisTestOnXServer(x, "CoveredFrame.AnActivationOfTheFrameLeavesTheKeysWithTheDialog",
                                  "QV_COVERED_SCREENSHOT", "covered_frame_xvfb.png");
}

} // namespace
