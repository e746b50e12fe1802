// The stack the framework keeps where no window manager does: the main
// window brought forward puts the dialogs shown over it back above it, and
// the keys go to what is seen on top; the keys of a dialog that goes pass to
// the window left on top. (The handing over itself needs a window system:
// the scenarios watch it.)

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mfc/App.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/WindowStack.h"

namespace {

const CRect kMain(0, 0, 640, 480);
const CRect kPart(100, 100, 300, 200);

struct MainApp : CWinApp
{
    explicit MainApp(CWnd* main) { m_pMainWnd = main; }
};

class WindowStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(main.Create(nullptr, kMain));
        main.ShowWindow(SW_SHOW);
    }
    // A dialog shown over the main window at rect.
    CDialog* Show(const CRect& rect)
    {
        dialogs.push_back(std::make_unique<CDialog>());
        CDialog* dlg = dialogs.back().get();
        EXPECT_TRUE(dlg->CreateModeless());
        dlg->MoveWindow(rect);
        dlg->ShowWindow(SW_SHOW);
        return dlg;
    }
    QWidget* Main() const { return main.GetWidget(); }

    CWnd main;
    MainApp app{&main};
    std::vector<std::unique_ptr<CDialog>> dialogs;
};

TEST_F(WindowStack, TheKeysGoToTheTopDialogOnlyWhenADialogCoversTheMainWindow)
{
    const struct
    {
        const char* name;
        std::vector<CRect> shown;
        int keys; // index of the dialog that takes them, -1 the main window
    } cases[] = {
        {"nothing over it", {}, -1},
        {"a part of it covered: a tap may have reached it", {kPart}, -1},
        {"covered", {kMain}, 0},
        {"covered, a smaller dialog over that", {kMain, kPart}, 1},
        {"two covering it, the newer on top", {kMain, kMain}, 1},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        std::vector<CDialog*> shown;
        for (const CRect& r : c.shown)
            shown.push_back(Show(r));
        QWidget* want = c.keys < 0 ? Main() : shown[size_t(c.keys)]->GetWidget();
        EXPECT_EQ(RaiseDialogsOverMain(Main(), false), want) << c.name;
    }
}

TEST_F(WindowStack, ADialogBroughtForwardAgainStandsAboveTheNewerOne)
{
    CDialog* first = Show(kMain);
    CDialog* second = Show(kMain);
    EXPECT_EQ(RaiseDialogsOverMain(Main(), false), second->GetWidget());
    NoteWindowToFront(first->GetWidget());
    EXPECT_EQ(RaiseDialogsOverMain(Main(), false), first->GetWidget());
    // Hidden, it is out of the stack.
    first->ShowWindow(SW_HIDE);
    EXPECT_EQ(RaiseDialogsOverMain(Main(), false), second->GetWidget());
}

TEST_F(WindowStack, AnOpenModalWindowTakesTheKeysWhateverIsShown)
{
    Show(kMain);
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.setGeometry(kPart.ToQt());
    modal.show();
    EXPECT_EQ(RaiseDialogsOverMain(Main(), false), &modal);
    EXPECT_EQ(NextWindowForKeys(nullptr, Main()), &modal);
    modal.hide();
}

TEST_F(WindowStack, TheKeysOfADialogThatGoesPassToTheWindowLeftOnTop)
{
    CDialog* under = Show(kMain);
    CDialog* over = Show(kPart);
    EXPECT_EQ(NextWindowForKeys(over->GetWidget(), Main()), under->GetWidget());
    over->ShowWindow(SW_HIDE);
    EXPECT_EQ(NextWindowForKeys(under->GetWidget(), Main()), Main());
    under->ShowWindow(SW_HIDE);
    EXPECT_EQ(NextWindowForKeys(Main(), Main()), nullptr) << "nothing is left to take them";
}

} // namespace
