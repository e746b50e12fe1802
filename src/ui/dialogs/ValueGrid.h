#pragma once

#include <QStringList>

class CGridCtrl;

// The two-column value grid of the element editors and calculators: a fixed
// label column and a value column, rows 18 scaled pixels high, not a list.
// Rebuilding empties it; labels come from the caller.
void BuildValueGrid(CGridCtrl& grid, int rows, int labelWidth);
// A value cell editable (item state 0, default background) or read-only
// (item state 8, grey 230, 230, 230).
void SetValueCellReadOnly(CGridCtrl& grid, int row, int col, bool readOnly);
// The value cell of the row as a drop-down list of the options showing one.
void SetValueChoice(CGridCtrl& grid, int row, const QStringList& options, const QString& shown);
