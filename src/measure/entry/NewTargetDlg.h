#pragma once

#include <memory>

#include "measure/entry/EntryDialog.h"
#include "totalstation/config/NewTargetDialog.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"

class CTarget;
class CTargetCollection;

// Makes a reflector target or edits one: name, type, prism kind and prism
// constant. Instruments of families 1, 5 and 6 count constants from 34.4 mm,
// so for them the constant is shown and typed both ways, 34.4 mm apart.
class CNewTargetDlg : public CEntryDialog, public INewTargetDialog
{
public:
    static constexpr UINT TemplatePortrait = 3293;
    static constexpr UINT TemplateLandscape = 3294;
    static constexpr UINT IdName = 744;
    static constexpr UINT IdConstant = 747;
    static constexpr UINT IdRelative = 772;
    static constexpr UINT IdType = 2779;
    static constexpr UINT IdKind = 2802;
    static constexpr UINT IdConstantLabel = 825;
    static constexpr UINT IdRelativeLabel = 3276;
    static constexpr UINT IdNameLabel = 3295;
    static constexpr UINT IdTypeLabel = 3296;
    static constexpr UINT IdKindLabel = 3297;
    static constexpr int TextTitleEdit = 28856;
    static constexpr int TextTitleNew = 28858;
    static constexpr int TextLeftButton = 24601;
    static constexpr int TextRightButton = 24735;
    static constexpr int TextNotAdded = 28860;
    static constexpr int TextErrorTitle = 28863;
    static constexpr int TextBadConstant = 28864;
    static constexpr int TextHintRelative = 15797;
    static constexpr int TextHintPellago = 15798;
    static constexpr int TextHintTolvane = 15799;
    static constexpr int TextHintOther = 28853;
    static constexpr int TextRelativeLabel = 15805;
    static constexpr int TextConstantTolvane = 15806;
    static constexpr int TextConstantPellago = 15807;
    static constexpr int TextConstantLabel = 94715;
    static constexpr int TextNameLabel = 94716;
    static constexpr int TextTypeLabel = 94717;
    static constexpr int TextKindLabel = 94718;
    static constexpr int MaxNameLength = 16;

    explicit CNewTargetDlg(CWnd* pParent = nullptr);
    ~CNewTargetDlg() override;

    // The list to check names against (and to add a new target to), the
    // target to edit or none for a new one, and whether the name may change
    // (1: the target goes into the list as a new one).
    void SetTarget(CTargetCollection* collection, CTarget* target, int renameAllowed) override;
    CTarget* GetTarget() const override { return m_target; }
    // The target list makes the dialog by class name.
    static CWnd* CreateObject();
    static void RegisterClass();
    int IsEditing() const { return m_editing; }

    // A typed constant: digits, one point, a sign only in front and an
    // optional "mm"; the number at its start in value. False when refused.
    static bool ParseConstant(const QString& text, double* value);

    // Families 1, 5 and 6 count constants relative to 34.4 mm.
    static bool IsRelativeFamily(int family) { return family == 1 || family == 5 || family == 6; }
    static bool IsPellagoFamily(int family) { return family >= 2 && family <= 4; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    int GetFamily() const { return m_family; }
    CEditEx& NameEdit() { return m_name; }
    CEditEx& ConstantEdit() { return m_constant; }
    CEditEx& RelativeEdit() { return m_relative; }
    CComboEx& TypeList() { return m_type; }
    CComboEx& KindList() { return m_kind; }
    CStaticEx& ConstantLabel() { return m_constantLabel; }
    CStaticEx& RelativeLabel() { return m_relativeLabel; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void Layout();
    void ShowConstants();
    void LeaveConstant(bool relative);
    void Refuse(const QString& text, CEditEx& edit);

    CTarget* m_target = nullptr;
    std::unique_ptr<CTarget> m_own;
    CTargetCollection* m_collection = nullptr;
    int m_editing = 0;
    int m_renameAllowed = 0;
    int m_constantShown = 1;
    int m_relativeShown = 1;
    int m_family = 0;
    QString m_shownConstant;
    QString m_shownRelative;
    CEditEx m_name;
    CEditEx m_constant;
    CEditEx m_relative;
    CComboEx m_type;
    CComboEx m_kind;
    CStaticEx m_nameLabel;
    CStaticEx m_typeLabel;
    CStaticEx m_kindLabel;
    CStaticEx m_constantLabel;
    CStaticEx m_relativeLabel;
    bool m_relayout = true;
};
