// Modal dialogs hold the map's redraws and let it redraw once at the end.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "platform/graphics/HDB.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

using namespace dlgtest;

namespace {

// The program's own host: the base one, not the test's recorder.
class RedrawGuardTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        SetDialogHost(nullptr);
    }
};

TEST_F(RedrawGuardTest, NestedModalRunsRedrawTheMapOnceAtTheOutermostEnd)
{
    HDB db;
    NDCModel model;
    model.Init();
    NDCView view(&model);
    view.Init();
    NDCView::SetMainView(&view);
    NDCView::SetReady(1);
    const int before = view.RedrawCount();
    int innerRedraws = -1, outerRedraws = -1;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        view.SafeUpdate(0); // held
        CPrompt inner(QStringLiteral("Inner"));
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            view.SafeUpdate(0);
            innerRedraws = view.RedrawCount();
            return 1;
        });
        inner.ShowMessage(QStringLiteral("inner"));
        outerRedraws = view.RedrawCount(); // the inner end does not redraw
        return 1;
    });
    CPrompt outer(QStringLiteral("Outer"));
    outer.ShowMessage(QStringLiteral("outer"));
    EXPECT_EQ(innerRedraws, before);
    EXPECT_EQ(outerRedraws, before);
    EXPECT_EQ(view.RedrawCount(), before + 1);
    EXPECT_EQ(view.LastRedrawFlags(), 1);
    EXPECT_EQ(NDCView::IsReady(), 1);
    NDCView::SetReady(0);
    NDCView::SetMainView(nullptr);
}

} // namespace
