#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/FileBrowseQV.h"

namespace qvtest {

// Opens the file chooser's tree folder by folder down to an absolute
// folder, as a person would, and selects it. False when a folder on the
// way is not in the tree.
inline bool SelectChooserFolder(CFileBrowseQV& chooser, const QString& folder)
{
    CTreeCtrl& tree = chooser.Tree();
    auto* widget = qobject_cast<QTreeWidget*>(tree.GetWidget());
    HTREEITEM item = tree.GetRootItem();
    if (!widget || !item)
        return false;
    for (const QString& label : folder.split(u'/', Qt::SkipEmptyParts)) {
        widget->expandItem(reinterpret_cast<QTreeWidgetItem*>(item));
        HTREEITEM child = tree.GetChildItem(item);
        while (child && tree.GetItemText(child) != label)
            child = tree.GetNextSiblingItem(child);
        if (!child)
            return false;
        item = child;
    }
    return tree.SelectItem(item) != FALSE;
}

// The next modal run must be the file chooser: it is answered by choosing
// the folder and pressing OK. What the chooser was set up with is kept.
struct ChooserRun
{
    int flags = -1;
    QString start;
    QString title;
    bool found = false;
};

inline void QueueChooseFolder(const QString& folder, ChooserRun* seen = nullptr)
{
    ModalScript::QueueAnswer([folder, seen](CDialog* dlg, const QString&) {
        auto* chooser = dynamic_cast<CFileBrowseQV*>(dlg);
        if (!chooser)
            return IDCANCEL;
        const QString start = chooser->GetFolder();
        const bool found = SelectChooserFolder(*chooser, folder);
        if (seen)
            *seen = ChooserRun{chooser->GetFlags(), start, chooser->GetTitle(), found};
        return found ? IDOK : IDCANCEL;
    });
}

// The next modal run must be the file chooser in open mode: the file's
// folder is opened in the tree, the file picked in the list as a click
// would, and OK pressed. Cancelled when the file is not listed. picked runs
// once the file is chosen, before OK (to take the file away, say).
inline void QueueChooseFile(const QString& path, ChooserRun* seen = nullptr, std::function<void()> picked = {})
{
    ModalScript::QueueAnswer([path, seen, picked](CDialog* dlg, const QString&) {
        auto* chooser = dynamic_cast<CFileBrowseQV*>(dlg);
        if (!chooser)
            return IDCANCEL;
        const QString start = chooser->GetFolder();
        const qsizetype cut = path.lastIndexOf(u'/');
        bool found = SelectChooserFolder(*chooser, path.left(cut));
        int row = -1;
        for (int i = 0; found && i < chooser->List().GetItemCount(); ++i)
            if (chooser->List().GetItemText(i, 0) == path.mid(cut + 1))
                row = i;
        found = found && row >= 0;
        if (found) {
            chooser->List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            NMHDR click{chooser->List().GetSafeHwnd(), CFileBrowseQV::IdList, NM_CLICK};
            chooser->SendMessage(WM_NOTIFY, CFileBrowseQV::IdList, LPARAM(&click));
        }
        if (seen)
            *seen = ChooserRun{chooser->GetFlags(), start, chooser->GetTitle(), found};
        if (found && picked)
            picked();
        return found ? IDOK : IDCANCEL;
    });
}

// The next modal run must be the file chooser: the folder is opened in the
// tree, the names its list shows are kept, and the chooser is cancelled.
inline void QueueListFolder(const QString& folder, QStringList* listed, ChooserRun* seen = nullptr)
{
    ModalScript::QueueAnswer([folder, listed, seen](CDialog* dlg, const QString&) {
        auto* chooser = dynamic_cast<CFileBrowseQV*>(dlg);
        if (!chooser)
            return IDCANCEL;
        const QString start = chooser->GetFolder();
        const bool found = SelectChooserFolder(*chooser, folder);
        for (int i = 0; found && i < chooser->List().GetItemCount(); ++i)
            *listed << chooser->List().GetItemText(i, 0);
        if (seen)
            *seen = ChooserRun{chooser->GetFlags(), start, chooser->GetTitle(), found};
        return IDCANCEL;
    });
}

// The next modal run must be the file chooser in save mode: the name is
// typed into its name field and OK pressed.
inline void QueueSaveAs(const QString& name, ChooserRun* seen = nullptr)
{
    ModalScript::QueueAnswer([name, seen](CDialog* dlg, const QString&) {
        auto* chooser = dynamic_cast<CFileBrowseQV*>(dlg);
        if (!chooser)
            return IDCANCEL;
        if (seen)
            *seen = ChooserRun{chooser->GetFlags(), chooser->GetFolder(), chooser->GetTitle(), true};
        chooser->NameEdit().SetWindowText(name);
        chooser->SendMessage(WM_COMMAND, MAKELONG(WORD(CFileBrowseQV::IdName), EN_CHANGE), 0);
        return IDOK;
    });
}

} // namespace qvtest
