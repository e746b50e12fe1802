// Pictures of the group-code screens at 640 x 480 (and the panel upright),
// with the program's images, for a person to look at; each also checks that
// the screen came out at its size.
#include "GroupCodeFixture.h"

#include <QImage>

#include "app/commands/CommandsFixture.h"
#include "linework/groupcodes/GroupCodeDlgs.h"

namespace {

// Shows the group-code bar, its panel and its dialogs inside the running program and photographs
// each one. WithPictures makes the base SetUp copy the image folder before the program starts. The
// first test enters the bar through the frame and grabs the main window; the second runs the
// dialogs from queued answers and grabs each while it is open. A dialog that is never reached
// leaves its size empty, and the checks fail on that.
class GroupCodeScreens : public GroupCodeApp
{
protected:
    bool WithPictures() const override { return true; }
    static QImage ShootDialog(CDialog* d, const QString& name)
    {
        // The first grab makes the dialog paint once, and the events that follow settle whatever
        // that painting posts, so the second grab is the one saved.
        d->GetWidget()->grab();
        QCoreApplication::processEvents();
        const QImage img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotPath(name));
        return img;
    }
};

} // namespace

TEST_F(GroupCodeScreens, BarAndPanelInBothOrientations)
{
    engine->Groups().SetCurrentGroup(0); // Road-2Lane
    engine->GetCurrentGroup()->SetCurrentIndex(2);
    Enter();
    EXPECT_EQ(ShootFrame("group_code_bar").size(), QSize(640, 480));
    Leave();

    engine->Groups().SetCurrentGroup(3); // Utilities, on the panel
    engine->GetCurrentGroup()->SetCurrentIndex(4);
    Enter();
    EXPECT_EQ(ShootFrame("group_code_panel_landscape").size(), QSize(640, 480));
    frame->MoveWindow(CRect(0, 0, 480, 640));
    // The scaling has to follow the window's new size, and the panel still on screen is then
    // repainted before it is grabbed upright.
    app->GetHiDpi()->InitScaling(480, 640);
    if (CWnd* panel = frame->GetGroupCodePanel())
        panel->Invalidate();
    EXPECT_EQ(ShootFrame("group_code_panel_portrait").size(), QSize(480, 640));
    Leave();
}

TEST_F(GroupCodeScreens, Editors)
{
    engine->Groups().SetCurrentGroup(2); // Structures
    QSize editor, group, code;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        editor = ShootDialog(d, "group_code_editor").size();
        auto* e = dynamic_cast<CGroupCodeCollectDlg*>(d);
        if (!e)
            return IDCANCEL;
        // Queued from inside the open editor, just before the click that needs it, so the nested
        // dialog takes this answer; one left unused would fail TearDown.
        ModalScript::QueueAnswer([&](CDialog* g, const QString&) {
            auto* dlg = dynamic_cast<CGroupCodeGroupDlg*>(g);
            if (dlg) {
                dlg->SourceList().SetCurSel(3);
                dlg->UpdateInfo();
                dlg->NameEdit().SetWindowText(QStringLiteral("Kerbs"));
            }
            group = ShootDialog(g, "group_code_new_group").size();
            return IDCANCEL;
        });
        Click(&e->Button(CGroupCodeCollectDlg::IdNewGroup));
        ModalScript::QueueAnswer([&](CDialog* c, const QString&) {
            if (auto* dlg = dynamic_cast<CGroupCodeItemDlg*>(c))
                dlg->CodeEdit().SetWindowText(QStringLiteral("GUTTER"));
            code = ShootDialog(c, "group_code_new_code").size();
            return IDCANCEL;
        });
        Click(&e->Button(CGroupCodeCollectDlg::IdNewCode));
        return IDCANCEL;
    });
    app->RunGroupCodeDefaults();
    EXPECT_EQ(editor, QSize(640, 480));
    EXPECT_FALSE(group.isEmpty());
    EXPECT_FALSE(code.isEmpty());
}
