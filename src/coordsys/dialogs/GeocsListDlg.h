#pragma once
// The list of coordinate systems the job selection offers: add a predefined
// system, a new user-defined one or a user copy of a predefined one, edit a
// user-defined system, remove systems from the list. User-defined systems
// removed for good are only recorded here; the selection deletes them when
// it is applied.

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class CGeocsCollection;

class CGeocsListDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 718;
    static constexpr UINT TemplateIdLandscape = 719;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdAdd = 1151;
    static constexpr UINT IdEdit = 1157;
    static constexpr UINT IdRemove = 1158;

    static constexpr int TextTitle = 15474;
    static constexpr int TextUserDefined = 15476;
    static constexpr int TextPredefined = 15477;
    static constexpr int TextRemoveTitle = 15478;
    static constexpr int TextCopyTitle = 15552;
    static constexpr int TextNotEditable = 15553;
    static constexpr int TextAddTitle = 16615;
    static constexpr int TextAddPredefined = 16616;
    static constexpr int TextAddNew = 16617;
    static constexpr int TextAddCopy = 16618;
    // The ids of the Add menu's items.
    static constexpr int AddPredefined = 0;
    static constexpr int AddNew = 1;
    static constexpr int AddCopy = 2;

    explicit CGeocsListDlg(CWnd* pParent = nullptr);
    ~CGeocsListDlg() override;

    // Duplicates (letter case aside) leave the caller's list; names the
    // library cannot locate are not shown.
    int Setup(QStringList& names, const QString& currentKey);
    int IsNewSystemStored() const { return m_newSystemStored; }
    // 1 when any definition was stored in the user dictionaries (new, copy
    // or edit), so that the backup of the user systems is rewritten.
    int IsDefinitionStored() const { return m_definitionStored; }
    // The list in order, the names to delete for good appended to removed,
    // and the selected key (empty for none). Returns 1.
    int GetResult(QStringList& names, QStringList& removed, QString& currentKey) const;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;

    void OnAdd();
    void OnEdit();
    void OnRemove();
    // A click or double click on a grid row.
    void OnGridClick(int row, int doubleClick);

    // For the tests and screenshots.
    CGridCtrl& Grid() { return m_grid; }
    CBtn* AddButton() const { return m_add.get(); }
    CBtn* EditButton() const { return m_edit.get(); }
    CBtn* RemoveButton() const { return m_remove.get(); }
    int GetSelectedIndex() const { return m_selected; }
    const CGeocsCollection& Collection() const { return *m_collection; }

private:
    void FillGrid();
    void UpdateButtons();
    void Layout();
    void AddPredefinedSystem();
    void AddNewSystem();
    void AddUserCopy();
    // Adds a key and selects it; 0 when the library cannot locate it.
    int AddAndSelect(const QString& key);

    std::unique_ptr<CGeocsCollection> m_collection;
    CGridCtrl m_grid;
    std::unique_ptr<CBtn> m_add;
    std::unique_ptr<CBtn> m_edit;
    std::unique_ptr<CBtn> m_remove;
    int m_selected = -1;
    int m_newSystemStored = 0;
    int m_definitionStored = 0;
    bool m_layoutPending = true;
};
