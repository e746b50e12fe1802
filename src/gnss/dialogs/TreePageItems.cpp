/*
 * Creates and reads the rows of a property tree and places the tree in its dialog. Insert makes a
 * row by kind, and the typed getters turn a general row pointer back into that kind. The combo
 * helpers tie each list entry to an integer, so pages can work with values and not list positions.
 * CreateDialogTree gives the tree its window; PlaceDialogTree later moves it between header and
 * button bar.
 */
#include "gnss/dialogs/TreePageItems.h"

#include <functional>

#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/XGDialog.h"

namespace treepage {

COptionTreeItem* Insert(COptionTree& tree, int kind, COptionTreeItem* parent, const QString& label, DWORD options,
                        int limit)
{
    COptionTreeItem* made = nullptr;
    bool ok = true;
    switch (kind) {
    case COptionTreeItem::KindComboBox: {
        auto* combo = new COptionTreeItemComboBox();
        made = tree.InsertItem(combo, parent, label);
        // The insert result is tested first, so the control is created only on a row the tree has
        // accepted; the other kinds follow the same order.
        ok = made && combo->CreateComboItem(0);
        break;
    }
    case COptionTreeItem::KindCheckBox: {
        auto* check = new COptionTreeItemCheckBox();
        made = tree.InsertItem(check, parent, label);
        ok = made && check->CreateCheckBoxItem(FALSE, OT_CHECKBOX_SHOWCHECK);
        break;
    }
    case COptionTreeItem::KindStatic: {
        auto* text = new COptionTreeItemStatic();
        made = tree.InsertItem(text, parent, label);
        ok = made && text->CreateStaticItem();
        break;
    }
    case COptionTreeItem::KindEdit: {
        auto* edit = new COptionTreeItemEdit();
        made = tree.InsertItem(edit, parent, label);
        ok = made && edit->CreateEditItem(options, 0, limit);
        break;
    }
    // Any other kind becomes a plain row with no control to create, so ok keeps its initial true.
    default: made = tree.InsertItem(new COptionTreeItem(), parent, label); break;
    }
    return made && ok ? made : nullptr;
}

COptionTreeItemComboBox* Combo(COptionTreeItem* item)
{
    // The kind is compared before the cast, so null and rows of another kind both give null; the
    // next three getters work alike.
    return item && item->GetKind() == COptionTreeItem::KindComboBox ? dynamic_cast<COptionTreeItemComboBox*>(item)
                                                                    : nullptr;
}

COptionTreeItemCheckBox* Check(COptionTreeItem* item)
{
    return item && item->GetKind() == COptionTreeItem::KindCheckBox ? dynamic_cast<COptionTreeItemCheckBox*>(item)
                                                                    : nullptr;
}

COptionTreeItemEdit* Edit(COptionTreeItem* item)
{
    return item && item->GetKind() == COptionTreeItem::KindEdit ? dynamic_cast<COptionTreeItemEdit*>(item) : nullptr;
}

COptionTreeItemStatic* Static(COptionTreeItem* item)
{
    return item && item->GetKind() == COptionTreeItem::KindStatic ? dynamic_cast<COptionTreeItemStatic*>(item)
                                                                  : nullptr;
}

bool IsShown(const COptionTreeItem* item)
{
    if (!item)
        return false;
    // Stops at the item without a parent, so the root's own hidden flag has no say. Only hidden
    // flags count, not whether a group is expanded.
    for (const COptionTreeItem* i = item; i && i->GetParentItem(); i = i->GetParentItem())
        if (i->IsHidden())
            return false;
    return true;
}

void AddEntry(COptionTreeItemComboBox* combo, const QString& text, int data)
{
    const int index = combo->AddString(text);
    if (index >= 0)
        combo->SetItemData(index, data);
}

int SelectedData(const COptionTreeItemComboBox* combo)
{
    const int sel = combo ? combo->GetCurSel() : -1;
    // An entry whose own value is -1 looks the same as no selection, so -1 is no use as an entry
    // value where the difference matters.
    return sel >= 0 ? int(combo->GetItemData(sel)) : -1;
}

void SelectExact(COptionTreeItemComboBox* combo, int value)
{
    if (!combo)
        return;
    // Cleared first so that a value no entry carries does not leave the old choice standing. With
    // entry values 5, 7, 7, asking for 7 selects index 1, the first match.
    combo->SetCurSel(-1);
    for (int i = 0; i < combo->GetCount(); ++i)
        if (int(combo->GetItemData(i)) == value) {
            combo->SetCurSel(i);
            return;
        }
}

QStringList ShownLabels(const COptionTree& tree)
{
    QStringList out;
    // Held in a std::function so that the lambda can call itself for each lower level.
    std::function<void(COptionTreeItem*)> walk = [&](COptionTreeItem* item) {
        for (; item; item = item->GetNextSibling()) {
            // Skipping a hidden row skips its whole branch too, as its children are not walked.
            if (!IsShown(item))
                continue;
            out << item->GetLabel();
            walk(item->GetFirstChild());
        }
    };
    // Starts below the root, so the root's label is not listed. The cast is there for the getters;
    // the walk only reads.
    walk(const_cast<COptionTree&>(tree).GetRootItem()->GetFirstChild());
    return out;
}

void SetShown(COptionTreeItem* item, bool shown)
{
    if (item)
        item->SetHidden(shown ? FALSE : TRUE);
}

int IndexOf(COptionTreeItem* const* items, int count, const COptionTreeItem* item)
{
    for (int i = 0; i < count; ++i)
        if (item && items[i] == item)
            return i;
    return count;
}

bool CreateDialogTree(COptionTree& tree, CXGDialog& dialog, UINT id)
{
    CRect area = dialog.GetClientRect();
    area.DeflateRect(20, 20);
    if (!tree.Create(0, area, &dialog, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, id))
        return false;
    tree.SetNotify(TRUE, &dialog);
    return true;
}

void PlaceDialogTree(COptionTree& tree, const CXGDialog& dialog)
{
    const CRect c = dialog.GetClientRect();
    const int top = c.top + dialog.GetHeaderHeight();
    const int bottom = c.bottom - dialog.GetButtonBarHeight();
    // With top 30 and bottom 230 the tree starts at 31, is 197 high and ends at 228, clear of both
    // header and button bar.
    tree.MoveWindow(c.left + 1, top + 1, c.Width() - 2, bottom - top - 3);
}

} // namespace treepage
