/*
 * Computes the button grid from plain numbers: button heights, the choice between one column, two
 * columns and two scrolling columns, and where an arrow key moves the focus. With two columns the
 * buttons are numbered across the rows, even on the left and odd on the right. Lay tests
 * FitsOneColumn itself, so MapButtonToItem and ArrowTarget must be given that same answer to match
 * the screen.
 */
#include "menus/MenuLayout.h"

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"

namespace MenuGrid {

namespace {

int ScaleY(int v)
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

constexpr unsigned kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

} // namespace

int BaseItemHeight(bool landscape, bool largeFont)
{
    return (landscape ? 35 : 40) + (largeFont ? 10 : 0);
}

int ItemHeight(bool landscape, bool largeFont)
{
    return ScaleY(landscape ? 35 : 40) + (largeFont ? ScaleY(10) : 0);
}

// Each button takes its height plus a 1-pixel gap, with one more pixel at the edge: 5 buttons of
// 40 need 206.
bool FitsOneColumn(int clientHeight, int itemHeight, int count)
{
    return clientHeight >= count * (itemHeight + 1) + 1;
}

// Halves once, and only when two columns would scroll: 10 buttons of 40 need 206, so a client
// height of 205 gives 20. Lay may still have to scroll.
int FittedItemHeight(int clientHeight, int itemHeight, int count, int shrinkToFit)
{
    const int rows = (count + 1) / 2;
    const bool scrolls = clientHeight < rows * (itemHeight + 1) + 1;
    return shrinkToFit == 1 && scrolls ? itemHeight / 2 : itemHeight;
}

// Turns numbering across the rows into order down the columns: with 5 items, buttons 0 to 4 show
// items 0, 3, 1, 4, 2.
int MapButtonToItem(int n, int count, int twoColumnOrder, bool fitsOneColumn)
{
    if (twoColumnOrder != 1 || fitsOneColumn)
        return n;
    const int rows = (count + 1) / 2;
    return n % 2 == 0 ? n / 2 : (n - 1) / 2 + rows;
}

Result Lay(const CRect& client, int h, int count, int s)
{
    Result r;
    const int L = client.left, T = client.top, Rt = client.right, B = client.bottom;
    const int pitch = h + 1;
    r.viewport = client;
    r.scrollRect = client;
    r.buttons.reserve(size_t(count > 0 ? count : 0));
    if (count <= 0)
        return r;
    if (FitsOneColumn(B - T, h, count)) {
        r.layout = Layout::OneColumn;
        const int w = int((Rt - L) * 0.75);
        const int x = L + (Rt - L - w) / 2;
        // The + 1 leaves out the gap after the last button: 5 buttons of 40 in 300 start at 48 and
        // end at 252.
        const int y = T + (B - T - count * pitch + 1) / 2;
        for (int n = 0; n < count; ++n)
            r.buttons.emplace_back(x, y + n * pitch, x + w, y + n * pitch + h);
        return r;
    }
    const int rows = (count + 1) / 2;
    int right = Rt;
    int y = 0;
    if (B - T >= rows * pitch + 1) {
        r.layout = Layout::TwoColumns;
        y = T + (B - T - rows * pitch + 1) / 2;
    } else {
        r.layout = Layout::TwoColumnsScrolling;
        r.scrollBarShown = true;
        r.scrollBar = CRect(Rt - s - 1, T, Rt - 1, B - 1);
        right = Rt - s - 1;
        r.viewport = CRect(L, T, right, B);
        y = T + 1;
    }
    // The right column takes what is left: a width of 200 gives 99 on the left and 98 on the
    // right, one pixel apart.
    const int c = int((right - L) * 0.5 - 1);
    for (int n = 0; n < count; ++n) {
        if (n % 2 == 0) {
            r.buttons.emplace_back(L + 1, y, L + 1 + c, y + h);
        } else {
            const int x = L + c + 2;
            r.buttons.emplace_back(x, y, right - 1, y + h);
            y += pitch;
        }
    }
    if (r.layout == Layout::TwoColumnsScrolling) {
        const int contentBottom = r.buttons.back().bottom + 1;
        r.scrollRect = CRect(L, -contentBottom, right, contentBottom);
        // With T = 0, 12 buttons of 40 in a height of 200 end at 247, so the range is 246 and the
        // page 200; the Win32 limit of max - page + 1 then allows 47 pixels of scrolling.
        r.rangeMax = contentBottom - T - 1;
        r.page = B - T;
    }
    return r;
}

int ArrowTarget(int n, int count, bool fitsOneColumn, unsigned key)
{
    if (count <= 0 || n < 0 || n >= count)
        return n;
    const int C = fitsOneColumn ? 1 : 2;
    const int R = (count + C - 1) / C;
    const int rowStart = C * (n / C);
    switch (key) {
    case kDown:
        return n + C < count ? n + C : FocusLeftButton;
    case kUp: {
        // One row up, wrapping over a full grid. With 5 buttons in two columns, button 1 leads to
        // the empty place 5 and so steps back to 3.
        int target = (n + (R - 1) * C) % (R * C);
        if (target >= count)
            target -= C;
        return target;
    }
    case kRight:
        return n + 1 < count ? rowStart + (n + 1) % C : rowStart;
    case kLeft: {
        // A lone item in a row of two has no right neighbour to wrap to.
        if (n == 0)
            return C - 1 < count ? C - 1 : count - 1;
        // Button 0 is handled above because (n - 1) % C could be negative there.
        const int target = rowStart + (n - 1) % C;
        return target >= count ? count - 1 : target;
    }
    default:
        return n;
    }
}

} // namespace MenuGrid
