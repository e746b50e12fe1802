#pragma once
// Reading the list rows of a profile page's property tree.

#include <QList>

#include "ui/dialogs/OptionTreeItemComboBox.h"

namespace pagetest {

// Every entry's value, in order; empty for no list.
inline QList<int> Entries(COptionTreeItemComboBox* c)
{
    QList<int> out;
    for (int i = 0; c && i < c->GetCount(); ++i)
        out << int(c->GetItemData(i));
    return out;
}

// The selected entry's value; -99 for no list or no selection.
inline int Selected(COptionTreeItemComboBox* c)
{
    return c && c->GetCurSel() >= 0 ? int(c->GetItemData(c->GetCurSel())) : -99;
}

} // namespace pagetest
