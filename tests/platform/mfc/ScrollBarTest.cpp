// The scroll bar's look: the thumb is the raised, darker piece on a lighter
// trough wherever it stands, so a thumb that fills most of the bar is not
// read as the sliver of trough beside it.
#include <QScrollBar>
#include <gtest/gtest.h>

#include "platform/mfc/ScrollBar.h"
#include "support/ScrollBarLook.h"

namespace {

TEST(ScrollBar, TheThumbStandsOutDarkerThanTheTroughAtEitherEnd)
{
    CWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, CRect(0, 0, 40, 240)));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(&owner, CRect(0, 0, 16, 240), 1200));
    auto* widget = qobject_cast<QScrollBar*>(bar.GetWidget());
    ASSERT_NE(widget, nullptr);
    struct Case
    {
        int page, pos;
        bool thumbAtTop;
    };
    // A page of nine tenths, as a menu one row too long shows; then a short one.
    for (const Case c : {Case{90, 0, true}, Case{90, 10, false}, Case{20, 0, true}, Case{20, 80, false}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.pos);
        bar.SetScrollRange(0, 99, c.page);
        bar.SetScrollPos(c.pos);
        const qvtest::ScrollBarLook look = qvtest::LookOf(widget);
        ASSERT_GT(look.trough.height(), 0);
        EXPECT_EQ(look.thumb.top() < look.trough.top(), c.thumbAtTop);
        // Plainly darker, not a shade of the same grey.
        EXPECT_LT(look.thumbGrey + 15, look.troughGrey) << look.thumbGrey << " against " << look.troughGrey;
    }
}

} // namespace
