// The dialog base, the wait box and the text viewer in the two shells: the
// hand-held one with its full-screen service and notification entry, and the
// onboard one with a task bar only, where dialogs keep the area and the
// colours they are given.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DC.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/WaitDlg.h"
#include "ui/dialogs/XGDialog.h"

using namespace dlgtest;

namespace {

struct Shell
{
    const char* name;
    int onboard;
};
const Shell kShells[] = {{"hand-held", 0}, {"onboard", 1}};

class BothShells : public DialogTest, public ::testing::WithParamInterface<Shell>
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        host.onboard = GetParam().onboard;
    }
    bool onboard() const { return GetParam().onboard != 0; }
};

std::string ShellName(const ::testing::TestParamInfo<Shell>& info)
{
    return info.param.onboard ? "Onboard" : "HandHeld";
}

// The task bar of a device shell, made by the test: a top-level window of
// the shell's class with a child that records what it is sent.
class TaskBar : public CWnd
{
public:
    QString GetClassName() const override { return QStringLiteral("Shell_TrayWnd"); }
};
class TaskBarButton : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Sent
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> received;
};

QColor PixelAt(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}

QColor Ref(COLORREF c)
{
    return ColorFromRef(c);
}

} // namespace

TEST_P(BothShells, TheInputPanelResizesOnlyTheHandHeldDialog)
{
    ASSERT_EQ(host.fullScreen, 1);
    CXGDialog dlg(100);
    dlg.ShowModeless(1);
    ASSERT_EQ(dlg.GetWidget()->size(), QSize(320, 240));
    CInputPanel::Instance().SetOpenHeight(80);
    CInputPanel::Instance().Open();
    CRect r = dlg.GetClientRect();
    EXPECT_EQ(dlg.LayoutControls(r), 20);
    const int height = onboard() ? 240 : 160;
    EXPECT_EQ(dlg.GetWidget()->size(), QSize(320, height));
    // The header (20 px) and the buttons (32 px) inside what the dialog has.
    EXPECT_EQ(dlg.GetHeader()->GetWidget()->geometry(), QRect(0, 0, 320, 20));
    EXPECT_EQ(dlg.GetLeftButton()->GetWidget()->geometry(), QRect(1, height - 33, 158, 32));
    EXPECT_EQ(r, CRect(0, 20, 320, height - 32));
    CInputPanel::Instance().Close();
    r = dlg.GetClientRect();
    dlg.LayoutControls(r);
    EXPECT_EQ(dlg.GetWidget()->size(), QSize(320, 240));
    dlg.DestroyModeless();
}

TEST_P(BothShells, OnlyTheHandHeldDialogAsksForFullScreen)
{
    CXGDialog dlg(100);
    dlg.ShowModeless(1);
    EXPECT_EQ(IsTaskBarHidden(dlg.GetWidget()), !onboard());
    EXPECT_EQ(IsSipButtonHidden(dlg.GetWidget()), !onboard());
    dlg.DestroyModeless();
}

TEST_P(BothShells, BackgroundAndStaticTextTakeTheShellsColours)
{
    // The program's dialog colour set apart from the platform's.
    structAppColours* colours = App().GetAppColours();
    ASSERT_NE(colours, nullptr);
    const COLORREF kept = colours->Colour[0];
    colours->Colour[0] = RGB(10, 120, 200);
    struct WithText : CXGDialog
    {
        WithText() : CXGDialog(100) {}
        BOOL OnInitDialog() override
        {
            CXGDialog::OnInitDialog();
            label.Create(this, CRect(20, 60, 200, 90), 300, QStringLiteral("N"));
            label.ShowWindow(SW_SHOW);
            return FALSE;
        }
        CStatic label;
    } dlg;
    dlg.ShowModeless(1);
    const QColor platform = dlg.GetWidget()->palette().color(QPalette::Window);
    ASSERT_NE(platform, Ref(colours->Colour[0]));
    const QColor want = onboard() ? platform : Ref(colours->Colour[0]);
    EXPECT_EQ(PixelAt(dlg.GetWidget(), QPoint(250, 120)), want) << "dialog background";
    EXPECT_EQ(PixelAt(dlg.GetWidget(), QPoint(190, 85)), want) << "behind the static text";
    dlg.DestroyModeless();
    colours->Colour[0] = kept;
}

TEST_P(BothShells, MinimiseUsesTheTaskBarOnboardAndTheHostOtherwise)
{
    CXGDialog dlg(300);
    dlg.ShowModeless(1);
    dlg.GetWidget()->grab();
    QWidget* w = dlg.GetWidget();
    const QRect before = w->geometry();
    const QPoint minimise(293, 10);

    // No task bar: nothing happens onboard.
    QTest::mouseClick(w, Qt::LeftButton, {}, minimise);
    EXPECT_EQ(host.minimised, onboard() ? 0 : 1);

    // A task bar without a child: still nothing.
    TaskBar bar;
    ASSERT_TRUE(bar.Create(nullptr, CRect(0, 0, 320, 26)));
    QTest::mouseClick(w, Qt::LeftButton, {}, minimise);
    EXPECT_EQ(host.minimised, onboard() ? 0 : 2);

    // With its button: one press and its release, and the dialog stays.
    TaskBarButton button;
    ASSERT_TRUE(button.Create(&bar, CRect(0, 0, 40, 26)));
    QTest::mouseClick(w, Qt::LeftButton, {}, minimise);
    if (onboard()) {
        EXPECT_EQ(host.minimised, 0);
        EXPECT_EQ(button.received, (std::vector<TaskBarButton::Sent>{{WM_LBUTTONDOWN, 1, 0}, {WM_LBUTTONUP, 0, 0}}));
        EXPECT_TRUE(host.frameFullScreen.empty()) << "the main window's full screen is left alone";
    } else {
        EXPECT_EQ(host.minimised, 3);
        EXPECT_TRUE(button.received.empty());
    }
    EXPECT_EQ(w->geometry(), before);
    dlg.DestroyModeless();
}

TEST_P(BothShells, TheWaitBoxIsCentredOnItsOwnerOnboardAndStaysWhereItIsPut)
{
    CWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, CRect(300, 200, 700, 500)));
    owner.ShowWindow(SW_SHOW);
    CWaitDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(&owner));
    dlg.ShowWindow(SW_SHOW);
    // Hand-held: the program's screen (320 x 240); onboard: the owner.
    const CRect want = onboard() ? CRect(390, 300, 610, 400) : CRect(50, 70, 270, 170);
    EXPECT_EQ(dlg.GetPosition(), want);
    EXPECT_TRUE(dlg.IsPositioned());
    if (onboard())
        EXPECT_EQ(dlg.GetWindowRect(), want);

    // Moved by hand, then painted: only the hand-held box goes back.
    dlg.GetWidget()->move(5, 6);
    dlg.GetWidget()->grab();
    EXPECT_EQ(dlg.GetWidget()->pos(), onboard() ? QPoint(5, 6) : want.TopLeft().ToQt());
    dlg.DestroyWindow();
}

TEST_P(BothShells, AWaitBoxWithoutOwnerIsCentredOnTheScreen)
{
    CWaitDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    const CRect box = dlg.GetWindowRect();
    const QRect area = onboard() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 320, 240);
    EXPECT_EQ(box.left, area.left() + (area.width() - box.Width()) / 2);
    EXPECT_EQ(box.top, area.top() + (area.height() - box.Height()) / 2);
    dlg.DestroyWindow();
}

TEST_P(BothShells, TheTextViewerIsBoldOnlyOnTheHandHeld)
{
    CTextDlg dlg;
    bool bold = true;
    QString family;
    RealModalRuns real;
    QTimer::singleShot(0, [&] {
        PumpUntil([&] { return dlg.GetWidget() && dlg.GetWidget()->isVisible(); });
        auto* text = qobject_cast<QPlainTextEdit*>(dlg.TextEdit().GetWidget());
        if (text) {
            bold = text->font().bold();
            family = text->font().family();
        }
        dlg.EndDialog(IDOK);
    });
    dlg.ShowText("Report", "1001  N 5000.000", 1, QString());
    EXPECT_EQ(family, "Courier New");
    EXPECT_EQ(bold, !onboard());
}

INSTANTIATE_TEST_SUITE_P(Shells, BothShells, ::testing::ValuesIn(kShells), ShellName);
