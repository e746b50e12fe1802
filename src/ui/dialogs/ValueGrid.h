#pragma once

#include <QStringList>
#include <functional>

class CGridCtrl;
class CWnd;

// The two-column value grid of the element editors and calculators: a fixed
// label column and a value column, rows 18 scaled pixels high, not a list.
// Rebuilding empties it; labels come from the caller.
void BuildValueGrid(CGridCtrl& grid, int rows, int labelWidth);
// A value cell editable (item state 0, default background) or read-only
// (item state 8, grey 230, 230, 230).
void SetValueCellReadOnly(CGridCtrl& grid, int row, int col, bool readOnly);
// The value cell of the row as a drop-down list of the options showing one.
void SetValueChoice(CGridCtrl& grid, int row, const QStringList& options, const QString& shown);
// Routes the main grid's notices to the dialog: a tap (row, column), and
// the end of a value-cell edit with the text typed, unless `filling` (the
// dialog's own flag, read at each notice) says the dialog is writing cells.
void RouteValueGrid(CWnd& dialog, CGridCtrl& grid, const bool* filling, std::function<void(int, int)> click,
                    std::function<void(int, const QString&)> endEdit);
