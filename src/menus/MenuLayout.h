#pragma once

#include <vector>

#include "platform/mfc/Geometry.h"

// The arithmetic of the button-grid menu, apart from its windows so that
// every case can be checked directly.
namespace MenuGrid {

constexpr int MaxItems = 50;
constexpr unsigned FirstButtonId = 50000;
// What an arrow key gives when the focus leaves the buttons for the menu
// dialog's left bottom button.
constexpr int FocusLeftButton = -2;

enum class Layout
{
    OneColumn = 1,
    TwoColumns = 2,
    TwoColumnsScrolling = 3,
};

// Item height in pixels at the base screen, before scaling.
int BaseItemHeight(bool landscape, bool largeFont);
// The scaled item height: each part scaled vertically on its own.
int ItemHeight(bool landscape, bool largeFont);

// Whether count items stand in one column of a client area of that height.
bool FitsOneColumn(int clientHeight, int itemHeight, int count);

// The height the buttons get: itemHeight, or half of it with shrinkToFit 1
// when count items would need the scroll bar at full height.
int FittedItemHeight(int clientHeight, int itemHeight, int count, int shrinkToFit);

// The item shown on button n: with the two-column order flag, and when the
// items do not fit in one column, the left column is read first.
int MapButtonToItem(int n, int count, int twoColumnOrder, bool fitsOneColumn);

struct Result
{
    Layout layout = Layout::OneColumn;
    std::vector<CRect> buttons; // by button number
    bool scrollBarShown = false;
    CRect scrollBar;
    CRect viewport;   // the button area
    CRect scrollRect; // what moves when scrolling
    int rangeMax = 0; // scroll range 0..rangeMax
    int page = 0;
};

// Lays out count buttons in the surface's client rectangle; scrollBarWidth is
// the bar's own width, used only when scrolling.
Result Lay(const CRect& client, int itemHeight, int count, int scrollBarWidth);

// The button that takes the focus after an arrow key (0x25-0x28) on button n;
// FocusLeftButton for Down below the last row; n for any other key.
int ArrowTarget(int n, int count, bool fitsOneColumn, unsigned key);

} // namespace MenuGrid
