// The key grid: its integer metrics, label and code selection by Shift and
// Sym, and the tap state machine driven by synthetic mouse events.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "platform/mfc/DC.h"
#include "ui/dialogs/KeypadControl.h"

using namespace dlgtest;

namespace {

// Drives a CKeypadControl inside a plain parent window and checks its metrics, labels, painting
// and tap handling. Mouse events go straight to the grid's widget; the grid posts each finished
// tap to the parent as a key index, and the fixture collects those in taps. Because the reports
// are posted, a test calls Drain before it compares them: this message is queued behind them and
// marks the point where all earlier ones have been handled. Layout replaces the keys and must run
// before a test asks for key rectangles.
constexpr UINT WM_SENTINEL = WM_USER + 77;

// A parent window that records the taps the grid posts; a sentinel posted
// after the input shows when everything before it has been handled.
class KeypadFixture : public DialogTest
{
protected:
    // The handlers are mapped before the grid exists, so no tap can arrive unrecorded. OnSize is
    // called directly, which gives the grid a known 240 x 200 whatever size events the window
    // system delivers.
    void SetUp() override
    {
        DialogTest::SetUp();
        App().SetScreen(320, 240, false);
        parent.Create(nullptr, CRect(0, 0, 240, 200));
        parent.MapMessage(WM_KEYPAD_KEY, [this](WPARAM w, LPARAM l) {
            taps.push_back(int(w));
            EXPECT_EQ(l, 0);
            EXPECT_EQ(grid.GetPressedKey(), -1) << "the tap ends before the owner hears of it";
            return LRESULT(0);
        });
        parent.MapMessage(WM_SENTINEL, [this](WPARAM, LPARAM) {
            sentinel = true;
            return LRESULT(0);
        });
        grid.Create(&parent, CRect(0, 0, 240, 200), 3498);
        parent.GetWidget()->show();
        grid.OnSize(0, 240, 200);
    }
    // The grid goes before its parent, and both before the base fixture takes down what it set up.
    void TearDown() override
    {
        grid.DestroyWindow();
        parent.DestroyWindow();
        DialogTest::TearDown();
    }

    // Taps handled so far, after every queued message.
    std::vector<int> Drain()
    {
        // Reset on each call; otherwise the flag from an earlier Drain would end the wait at once.
        sentinel = false;
        parent.PostMessage(WM_SENTINEL);
        EXPECT_TRUE(qvtest::PumpUntil([this] { return sentinel; }));
        // Returns everything since the last taps.clear(), not just the new taps. That is why
        // expectations grow from {0} to {0, 0} within one test.
        return taps;
    }

    static KeypadKey Key(const KeypadLabels& l, int col, int row, int cs = 1, int rs = 1)
    {
        // The first colour is the key's fill, which the paint test looks for as (48, 47, 55).
        return KeypadKey(l, col, row, cs, rs, RGB(48, 47, 55), RGB(80, 80, 80));
    }
    // The order matters: fonts are made from the sizes of the keys present, and rectangles need
    // both the grid size and the keys. ClearKeys does not reset Shift or Sym, so a state set
    // earlier carries into the new layout.
    void Layout(int columns, int rows, const std::vector<KeypadKey>& keys)
    {
        grid.SetGridSize(columns, rows);
        grid.ClearKeys();
        for (const KeypadKey& k : keys)
            grid.AddKey(k);
        grid.CreateKeyFonts();
        grid.RecalcKeyRects();
    }
    QWidget* W() const { return grid.GetWidget(); }
    QPoint Centre(int index) const { return grid.GetKey(index).rect.ToQt().center(); }

    CWnd parent;
    // White is the text colour, which also fills a key while it is pressed. Declared after parent,
    // so it is destroyed first.
    CKeypadControl grid{RGB(255, 255, 255)};
    std::vector<int> taps;
    bool sentinel = false;
};

TEST_F(KeypadFixture, MetricsFollowTheIntegerGridRules)
{
    struct Case
    {
        int width, height, columns, rows;
        int cellW, cellH, left, top;
    };
    // Each cell is followed by a 2-pixel gap. The width gives up columns + 1 gaps, the height only
    // rows: 200 high with 8 rows makes (200-16)/8=23, and (200-8*25)/2=0 for the top. For 10 x 10
    // with 8 x 8 cells, (10-18)/8 is -1 and (10-16)/8 is 0, which leaves (10-8*1)/2=1 and
    // (10-8*2)/2=-3.
    const Case cases[] = {
        {240, 200, 10, 8, 21, 23, 5, 0},   // 240 wide, 10 columns: (240-22)/10, (240-230)/2
        {320, 215, 12, 7, 24, 28, 4, 2},   // (320-26)/12=24, (320-312)/2=4; (215-14)/7=28, (215-210)/2=2
        {100, 50, 3, 2, 30, 23, 2, 0},     // (100-8)/3=30 truncated, (100-96)/2
        {10, 10, 8, 8, -1, 0, 1, -3},      // too small: divisions truncate toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.columns << "x" << c.rows);
        grid.OnSize(0, c.width, c.height);
        grid.SetGridSize(c.columns, c.rows);
        EXPECT_EQ(grid.GetCellWidth(), c.cellW);
        EXPECT_EQ(grid.GetCellHeight(), c.cellH);
        EXPECT_EQ(grid.GetGridLeft(), c.left);
        EXPECT_EQ(grid.GetGridTop(), c.top);
    }
    // The worked example to the pixel.
    grid.OnSize(0, 240, 200);
    grid.SetGridSize(10, 8);
    EXPECT_EQ(grid.GetGridLeft(), 5);
    EXPECT_EQ(grid.GetCellRect(0, 0, 1, 1), CRect(5, 0, 26, 23));
    // Column 9 starts at 5 + 9*23 = 212 and ends at 212 + 21 = 233; the gap after it is not part
    // of the key.
    EXPECT_EQ(grid.GetCellRect(9, 0, 1, 1).left, 212);
    EXPECT_EQ(grid.GetCellRect(9, 0, 1, 1).right, 233);
    // A span takes in the gaps between its cells but not the last one: 5*23-2 = 113 wide. Row 7
    // starts at 7*25 = 175.
    EXPECT_EQ(grid.GetCellRect(0, 7, 5, 1), CRect(5, 175, 5 + 5 * 23 - 2, 198));
    // A negative column or span gives an empty rectangle, not one outside the grid.
    EXPECT_TRUE(grid.GetCellRect(-1, 0, 1, 1).IsRectEmpty());
    EXPECT_TRUE(grid.GetCellRect(0, 0, -1, 1).IsRectEmpty());
    grid.OnSize(0, 10, 10);
    grid.SetGridSize(8, 8);
    EXPECT_TRUE(grid.GetCellRect(0, 0, 1, 1).IsRectEmpty()) << "no positive cell, no rectangle";
}

TEST_F(KeypadFixture, RectanglesAreKeptWithoutAGridAndMadeAtThePaintAfterAnAdd)
{
    Layout(10, 8, {Key(KeypadLabels("a", 0, 80), 0, 1)});
    const CRect before = grid.GetKey(0).rect;
    ASSERT_FALSE(before.IsRectEmpty());
    // With zero columns there is no cell width to compute, so the keys keep their last rectangles
    // even when the size changes as well.
    grid.SetGridSize(0, 8);
    grid.OnSize(0, 120, 100);
    EXPECT_EQ(grid.GetKey(0).rect, before) << "zero columns leave every rectangle as it was";

    grid.OnSize(0, 240, 200);
    grid.SetGridSize(10, 8);
    // AddKey stores the key without a rectangle; RecalcKeyRects or the next paint fills it in.
    grid.AddKey(Key(KeypadLabels("b", 0, 80), 3, 2));
    EXPECT_TRUE(grid.GetKey(1).rect.IsRectEmpty());
    W()->grab(); // a paint, without RecalcKeyRects
    EXPECT_EQ(grid.GetKey(1).rect, grid.GetCellRect(3, 2, 1, 1));
}

TEST_F(KeypadFixture, SymTakesPrecedenceOverShift)
{
    // The long form takes normal, Shift and Sym labels, then a code for each, then the font size,
    // so only the Sym code is 11 here. The second form has no Sym label, and the third has one
    // label with one code.
    Layout(3, 1, {Key(KeypadLabels("q", "Q", "~", 0, 0, 11, 80), 0, 0),
                  Key(KeypadLabels("x", "X", 0, 0, 80), 1, 0),
                  Key(KeypadLabels("Shift", KEYPAD_SHIFT, 70), 2, 0)});
    struct Case
    {
        bool shift, sym;
        QString label;
        int code;
        QString twoForm;
    };
    // With both states on, Sym decides: the first key shows "~" with code 11. A key without a Sym
    // label goes blank and does not fall back to its normal text.
    const Case cases[] = {
        {false, false, "q", 0, "x"}, {true, false, "Q", 0, "X"}, {false, true, "~", 11, ""}, {true, true, "~", 11, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " sym " << c.sym);
        grid.SetToggleKeysState(c.shift);
        grid.SetSymbolKeysState(c.sym);
        EXPECT_EQ(grid.GetKeyText(0), c.label);
        EXPECT_EQ(grid.GetKeyCode(0), c.code);
        EXPECT_EQ(grid.GetKeyText(1), c.twoForm) << "the two-text form has an empty Sym label";
        EXPECT_EQ(grid.GetKey(2).on, c.shift) << "the toggle key follows Shift";
    }
    // There are three keys, so 7 and -1 are out of range; both getters answer with an empty value.
    EXPECT_EQ(grid.GetKeyText(7), QString());
    EXPECT_EQ(grid.GetKeyCode(-1), 0);
}

TEST_F(KeypadFixture, TapsReportAtReleaseAndSlidesOntoNeighboursAbandonThem)
{
    // Reports carry positions in this list: 3 is Shift and 4 is Sym. "gone" has a column span of 0
    // and so no area to hit.
    Layout(4, 2, {Key(KeypadLabels("1", 0, 80), 0, 0), Key(KeypadLabels("2", 0, 80), 1, 0),
                  Key(KeypadLabels("gone", 0, 80), 2, 0, 0, 1), Key(KeypadLabels("Shift", KEYPAD_SHIFT, 70), 0, 1),
                  Key(KeypadLabels("Sym", KEYPAD_SYM, 70), 1, 1)});

    // A plain tap: pressed on the way down, one report at release.
    QTest::mousePress(W(), Qt::LeftButton, {}, Centre(0));
    EXPECT_EQ(grid.GetPressedKey(), 0);
    EXPECT_TRUE(Drain().empty()) << "nothing before the release";
    QTest::mouseRelease(W(), Qt::LeftButton, {}, Centre(0));
    EXPECT_EQ(Drain(), std::vector<int>{0});

    // Slide into the gap between keys, release there: still key 0.
    const CRect r0 = grid.GetKey(0).rect;
    QTest::mousePress(W(), Qt::LeftButton, {}, Centre(0));
    // CRect's right edge is exclusive, so r0.right is already the first pixel of the gap. Only
    // entering another key gives the press up, not merely leaving this one.
    QTest::mouseMove(W(), QPoint(r0.right, r0.top + 3)); // the 2-pixel gap
    EXPECT_EQ(grid.GetPressedKey(), 0);
    QTest::mouseRelease(W(), Qt::LeftButton, {}, QPoint(r0.right, r0.top + 3));
    EXPECT_EQ(Drain(), (std::vector<int>{0, 0}));

    // Slide onto the neighbour: abandoned, nothing reported.
    QTest::mousePress(W(), Qt::LeftButton, {}, Centre(0));
    // The neighbour does not take the press over either: the release on key 1 reports neither 0
    // nor 1.
    QTest::mouseMove(W(), Centre(1));
    EXPECT_EQ(grid.GetPressedKey(), -1);
    QTest::mouseRelease(W(), Qt::LeftButton, {}, Centre(1));
    EXPECT_EQ(Drain(), (std::vector<int>{0, 0}));

    // A press outside every key, and on a key of zero span, does nothing.
    const CRect zero = grid.GetCellRect(2, 0, 1, 1);
    // Aims where "gone" would be if it were one cell wide.
    QTest::mouseClick(W(), Qt::LeftButton, {}, zero.ToQt().center());
    // Four columns of 57 plus gaps end at x = 236 and the last row at y = 198, so this corner lies
    // outside every key.
    QTest::mouseClick(W(), Qt::LeftButton, {}, QPoint(239, 199));
    EXPECT_EQ(Drain(), (std::vector<int>{0, 0}));

    // A double tap is a second press: two reports. The sequence the window
    // system delivers: press, release, double click, release.
    taps.clear();
    // Sent one by one so that the second press arrives as a double click. A grid that handled only
    // plain presses would report one tap here, and quick typing of the same key would lose
    // letters.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        const QPointF at(Centre(1));
        // The held buttons are those after the event, so a release carries none.
        QMouseEvent e(t, at, W()->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W(), &e);
    }
    EXPECT_EQ(Drain(), (std::vector<int>{1, 1}));

    // Shift and Sym flip before the owner hears of them.
    taps.clear();
    QTest::mouseClick(W(), Qt::LeftButton, {}, Centre(3));
    EXPECT_EQ(Drain(), std::vector<int>{3});
    EXPECT_TRUE(grid.IsShift());
    EXPECT_TRUE(grid.GetKey(3).on);
    QTest::mouseClick(W(), Qt::LeftButton, {}, Centre(4));
    EXPECT_TRUE(grid.IsSym());
    // Shift goes off again while Sym stays on; the two states are independent.
    QTest::mouseClick(W(), Qt::LeftButton, {}, Centre(3));
    EXPECT_FALSE(grid.IsShift());
    EXPECT_EQ(Drain(), (std::vector<int>{3, 4, 3}));
}

TEST_F(KeypadFixture, AKeyWhoseShiftCodeIsShiftTogglesOnlyWhileShifted)
{
    // The codes are 0 unshifted and KEYPAD_SHIFT shifted, so the same key acts as a letter first
    // and as the toggle once Shift is on.
    Layout(2, 1, {Key(KeypadLabels("s", "S", 0, KEYPAD_SHIFT, 80), 0, 0)});
    QTest::mouseClick(W(), Qt::LeftButton, {}, Centre(0));
    EXPECT_FALSE(grid.IsShift()) << "normal code 0 is a plain key";
    grid.SetToggleKeysState(true);
    // Lit because its code in the present state is Shift, although its normal code is 0.
    EXPECT_TRUE(grid.GetKey(0).on);
    QTest::mouseClick(W(), Qt::LeftButton, {}, Centre(0));
    EXPECT_FALSE(grid.IsShift());
    // Both taps are reported as index 0, whether or not they changed Shift.
    EXPECT_EQ(Drain(), (std::vector<int>{0, 0}));
}

TEST_F(KeypadFixture, OneFontPerPointSizeAndClearingEmptiesThem)
{
    Layout(4, 1, {Key(KeypadLabels("a", 0, 80), 0, 0), Key(KeypadLabels("b", 0, 70), 1, 0),
                  Key(KeypadLabels("c", 0, 80), 2, 0), Key(KeypadLabels("d", 0, 120), 3, 0)});
    // The sizes are 80, 70, 80 and 120; the two keys of 80 share a font.
    EXPECT_EQ(grid.GetFontCount(), 3);
    grid.SetToggleKeysState(true);
    grid.ClearKeys();
    EXPECT_EQ(grid.GetFontCount(), 0);
    EXPECT_EQ(grid.GetKeyCount(), 0);
    EXPECT_TRUE(grid.IsShift()) << "toggle states survive a new layout";
}

TEST_F(KeypadFixture, PaintsOffScreenWithFillerPressedKeyAndALoneAmpersand)
{
    Layout(3, 1, {Key(KeypadLabels("EDIT_FILLER", KEYPAD_FILLER, 80), 0, 0), Key(KeypadLabels("&", 0, 120), 1, 0),
                  Key(KeypadLabels("&&", 0, 120), 2, 0)});
    QImage img = W()->grab().toImage();
    const CRect filler = grid.GetKey(0).rect;
    // The same magenta that the dialog's screenshot test looks for under the edit field. One pixel
    // in from the corner stays clear of the label.
    EXPECT_EQ(img.pixelColor(filler.left + 1, filler.top + 1), QColor(255, 0, 255));
    // Three columns of 77 plus gaps take 237 of 240 pixels, so the first key starts at x = 1 and
    // this pixel is bare background.
    EXPECT_EQ(img.pixelColor(0, 0), ColorFromRef(grid.GetBackgroundColour()));
    EXPECT_EQ(img.pixelColor(grid.GetKey(1).rect.left + 1, grid.GetKey(1).rect.top + 1), QColor(48, 47, 55));

    // Count label pixels: one ampersand draws about half the ink of two.
    auto ink = [&](int index) {
        const CRect r = grid.GetKey(index).rect;
        // The key fill has a lightness of about 51 and the white label 255, so a threshold of 150
        // counts the strokes and only the brighter part of their smoothed edges.
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                n += img.pixelColor(x, y).lightness() > 150 ? 1 : 0;
        return n;
    };
    const int one = ink(1), two = ink(2);
    EXPECT_GT(one, 0);
    // Asks for less than two thirds of the ink. A single ampersand gives about half and passes;
    // one drawn doubled would match the other key and fail.
    EXPECT_LT(one * 3, two * 2) << "a lone ampersand is drawn once, not doubled";

    // Press without release, so the key is still down while the next image is taken.
    QTest::mousePress(W(), Qt::LeftButton, {}, Centre(1));
    img = W()->grab().toImage();
    EXPECT_EQ(img.pixelColor(grid.GetKey(1).rect.left + 1, grid.GetKey(1).rect.top + 1), QColor(255, 255, 255))
        << "the pressed key is filled with the text colour";
    QTest::mouseRelease(W(), Qt::LeftButton, {}, Centre(1));
    // Handles the posted tap before TearDown destroys the windows.
    Drain();
}

TEST_F(KeypadFixture, WithoutAParentTheTapStillEnds)
{
    CKeypadControl lone;
    lone.Create(nullptr, CRect(0, 0, 100, 40));
    lone.OnSize(0, 100, 40);
    lone.SetGridSize(2, 1);
    lone.AddKey(Key(KeypadLabels("Shift", KEYPAD_SHIFT, 70), 0, 0));
    lone.RecalcKeyRects();
    // There is no owner to tell, yet the release must still clear the pressed key and flip Shift.
    // Both happen in the grid itself.
    QTest::mouseClick(lone.GetWidget(), Qt::LeftButton, {}, lone.GetKey(0).rect.ToQt().center());
    EXPECT_EQ(lone.GetPressedKey(), -1);
    EXPECT_TRUE(lone.IsShift());
    // TearDown destroys only the fixture's own windows, so this one is closed here.
    lone.DestroyWindow();
}

} // namespace
