#pragma once

#include <memory>

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

class CTargetCollection;

// The targets an instrument family offers, in a grid, with new, edit, copy
// as new and delete through the new/edit target dialog. It edits the list it
// is given at once; the caller decides what to keep.
class CTargetListDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3295;
    static constexpr UINT TemplateHd = 3296;
    static constexpr UINT IdGrid = 1150;
    static constexpr UINT IdNew = 1158;
    static constexpr UINT IdEdit = 1151;
    static constexpr UINT IdDelete = 1157;
    static constexpr UINT IdCopy = 1159;
    static constexpr int TextTitle = 28850;
    static constexpr int TextBack = 26296;
    static constexpr int TextHeaderName = 22339;
    static constexpr int TextHeaderType = 23207;
    static constexpr int TextHeaderKind = 28854;
    static constexpr int TextHeaderAbsolute = 15799;
    static constexpr int TextHeaderPellago = 15798;
    static constexpr int TextHeaderConstant = 28853;
    static constexpr int TextHeaderRelative = 15797;
    static constexpr int TextEditTitle = 28856;
    static constexpr int TextNewTitle = 28858;
    static constexpr int TextNameTaken = 28857;
    static constexpr int TextCopyTitle = 28859;
    static constexpr int TextDeleteTitle = 28861;
    static constexpr int TextNotDeleted = 28862;
    static constexpr int TextAskDelete = 26569;

    explicit CTargetListDlg(CWnd* pParent = nullptr);
    ~CTargetListDlg() override;

    // Before the run: the list to edit, the list index of the target worked
    // on and the instrument's target family.
    void SetContext(CTargetCollection* collection, int selected, int family);
    int GetSelectedIndex() const { return m_nSelected; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;

    void FillGrid();
    void UpdateButtons();
    void OnGridClick();
    void OnNew();
    void OnEdit();
    void OnCopyAsNew();
    void OnDelete();

    CGridCtrl& Grid() { return *m_pGrid; }
    CBtn& NewButton() { return m_btnNew; }
    CBtn& EditButton() { return m_btnEdit; }
    CBtn& DeleteButton() { return m_btnDelete; }
    CBtn& CopyButton() { return m_btnCopy; }

protected:
    void OnPaint(CDC& dc) override;

private:
    // The list index of the first selected row, -1 without one.
    int SelectedListIndex() const;
    void Message(int title, const QString& text);
    void Layout();

    std::unique_ptr<CGridCtrl> m_pGrid;
    CBtn m_btnNew;
    CBtn m_btnEdit;
    CBtn m_btnDelete;
    CBtn m_btnCopy;
    int m_bLayoutPending = 1;
    int m_nFamily = 0;
    int m_nSelected = 0;
    CTargetCollection* m_pCollection = nullptr;
};
