#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "platform/mfc/Controls.h"
#include "platform/mfc/ListCtrl.h"
#include "platform/mfc/TreeCtrl.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

// The program's full-screen file chooser: a folder tree of the file system,
// the chosen folder's files with size and date, and in save mode a name
// field. Paths use '/'; the folder always ends in '/' once the dialog is
// open. Callers normally go through CFileBrowse.
class CFileBrowseQV : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2801;
    static constexpr UINT IdName = 2822;
    static constexpr UINT IdNameLabel = 2823;
    static constexpr UINT IdTree = 2824;
    static constexpr UINT IdList = 2825;

    // Mode flags: exactly one of the first three, with the others added.
    enum : int
    {
        FlagFolder = 0x1,        // choose a folder; no file list
        FlagOpen = 0x2,          // choose an existing file from the list
        FlagSave = 0x4,          // type or pick a name to write
        FlagAskOverwrite = 0x10, // with FlagSave: an existing file may be chosen after a question
        FlagView = 0x20,         // a middle button shows the picked file's text
        FlagNoSize = 0x100,
        FlagNoDate = 0x200,
    };
    // The number each tree item carries.
    enum : int
    {
        ItemRoot = 0,
        ItemFilled = 1,   // subfolders added
        ItemUnfilled = 2, // subfolders not added yet
        ItemMore = 3,     // the placeholder below an unfilled folder
    };
    enum : int
    {
        TextRoot = 22338,
        TextColumnName = 22339,
        TextColumnSize = 22340,
        TextColumnDate = 22341,
        TextView = 28535,
        TextSelect = 28536,
        TextOpen = 28537,
        TextSave = 28538,
        TextBadName = 28539,
        TextReplace = 28540,
        TextExists = 28541,
        TextTooLarge = 28542,
        TextViewTitle = 28543,
        TextWritten = 28544,
        ImageRoot = 2894,
        ImageFolder = 2891,
        ImageFolderOpen = 2893,
    };
    // The largest file the view button shows.
    static constexpr qint64 MaxViewBytes = 500000;

    explicit CFileBrowseQV(CWnd* pParent = nullptr);
    ~CFileBrowseQV() override;

    void SetFlags(int flags) { m_flags = flags; }
    int GetFlags() const { return m_flags; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    QString GetFolder() const { return m_folder; }
    // One pattern or several separated by commas ("*.txt,*.csv"); the
    // description in the "text|pattern||" form is taken and not shown.
    void SetFilter(const QString& pattern, const QString& description = QString());
    QString GetPattern() const { return m_pattern; }
    QString GetPathName() const { return m_path; }
    QString GetFileName() const { return m_fileName; }
    QString GetNameText() const { return m_nameText; }

    // Size text of a file of n bytes: bytes below 1 KB, KB below 1 MB, else MB.
    static QString FormatSize(quint64 n);
    // Last-write time as the system's short date and its time without seconds.
    static QString FormatDate(const QDateTime& when);
    // A typed name without a dot gets the extension of the first pattern,
    // when that pattern names one ("*.txt,*.csv" gives ".txt"; "*" none).
    static QString CompleteName(const QString& name, const QString& pattern);
    // Whether a typed name may be used in the folder: not "." or "..", no
    // control character, none of \ / : * ? " < > |, and not a link that
    // leads out of the folder.
    static bool IsNameAllowed(const QString& folder, const QString& name);

    // The path of a tree item: '/', then each folder label below the root
    // followed by '/'.
    QString GetItemPath(HTREEITEM item) const;
    // Adds the subfolders of path below the item (see the .cpp for the
    // filling along the initial folder).
    void FillFolder(HTREEITEM item, const QString& path);
    void FillList(const QString& folder, const QString& patterns);
    void OnViewFile();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyScriptedAnswer(int result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // True once OK has been accepted (OnOK may keep the dialog open).
    bool IsAccepted() const { return m_accepted; }

    // The controls, for the tests and screenshots.
    CTreeCtrl& Tree() { return m_tree; }
    CListCtrl& List() { return m_list; }
    CEditEx& NameEdit() { return m_name; }
    CStatic& NameLabel() { return m_nameLabel; }
    HTREEITEM GetStartItem() const { return m_startItem; }

protected:
    void OnPaint(CDC& dc) override;

private:
    int Mode() const { return m_flags & (FlagFolder | FlagOpen | FlagSave); }
    void LayoutChooser();
    void EnableChoice(bool enable);
    void OnNotify(const NMHDR* header);
    void OnTreeSelChanged(HTREEITEM oldItem, HTREEITEM newItem);
    void OnTreeExpanding(HTREEITEM item);
    void OnListPick(bool doubleClick);
    void OnNameChanged();
    bool LeadsBack(HTREEITEM parent, const QString& childPath) const;
    void Message(int textId);

    CTreeCtrl m_tree;
    CListCtrl m_list;
    CStatic m_nameLabel;
    CEditEx m_name;

    QString m_nameText;
    int m_flags = FlagOpen;
    QString m_folder;
    QString m_initialFolder;
    QString m_fileName;
    QString m_path;
    QString m_pattern = QStringLiteral("*");
    HTREEITEM m_startItem = nullptr;
    bool m_accepted = false;
    bool m_chooserLayoutNeeded = true;
};
