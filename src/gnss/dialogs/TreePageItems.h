#pragma once

#include <QString>
#include <QStringList>

#include "ui/dialogs/OptionTree.h"

class CXGDialog;

class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;

// What the GNSS pages and dialogs built on one property tree share: rows made by
// kind, rows read back by kind, and list entries that carry a value.
namespace treepage {

// A row of the kind (COptionTreeItem kinds; KindPlain for a group) under the
// parent (null: the root); null when it could not be made. Edits take the
// options and the length limit.
COptionTreeItem* Insert(COptionTree& tree, int kind, COptionTreeItem* parent, const QString& label,
                        DWORD options = 0, int limit = 0);

// The row as its kind, null when it is another kind or none.
COptionTreeItemComboBox* Combo(COptionTreeItem* item);
COptionTreeItemCheckBox* Check(COptionTreeItem* item);
COptionTreeItemEdit* Edit(COptionTreeItem* item);
COptionTreeItemStatic* Static(COptionTreeItem* item);

// The row exists and neither it nor a parent is hidden.
bool IsShown(const COptionTreeItem* item);
// The labels of the shown rows in display order, group rows included.
QStringList ShownLabels(const COptionTree& tree);
// Shows or hides the row; nothing without one.
void SetShown(COptionTreeItem* item, bool shown);
// The index of the row in a page's row table, count when it is none of them.
int IndexOf(COptionTreeItem* const* items, int count, const COptionTreeItem* item);

void AddEntry(COptionTreeItemComboBox* combo, const QString& text, int data);
// The selected entry's value, -1 when none is selected.
int SelectedData(const COptionTreeItemComboBox* combo);
// The entry of the value, none when no entry has it.
void SelectExact(COptionTreeItemComboBox* combo, int value);

// A dialog's tree: made visible in its client area inset by 20 on each side
// (options 24), its notices going to the dialog; false when it could not be
// made. Placed later in what the dialog base's layout leaves: x+1, y+1,
// width-2, height-3.
bool CreateDialogTree(COptionTree& tree, CXGDialog& dialog, UINT id);
void PlaceDialogTree(COptionTree& tree, const CXGDialog& dialog);

} // namespace treepage
