#pragma once

#include <memory>

#include "cogo/CurveEditor.h"
#include "roads/AlignmentEdits.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

class AlignmentQV;
class CChainEditor;
class CLineEditor;
class CSCSEditor;
class CSpiralEditor;
class CoordGeomQV;
class Object;

// Who opened a road editor (alignment, profile, template) and hears when it
// closes: the road settings. Refresh gets 1 when the editor closed with OK,
// 0 with Cancel.
class CAlignEditorOwner
{
public:
    virtual ~CAlignEditorOwner() = default;
    virtual void Refresh(int accepted, int flag) = 0;
};

// The manual-entry editor of a horizontal alignment: its elements and
// station equations in one grid, added, edited and deleted in the design
// document's alignment itself, drawn in the map with the selected row
// highlighted and, on request, in a preview box. Cancel puts back the
// copies taken when the alignment was set. The element editors it opens
// hand the element back through OnElementChanged.
class CAlignEditor : public CXGDialog, public CCurveEditorOwner
{
public:
    static constexpr UINT TemplateId = 2114;
    static constexpr UINT IdDelete = 1721;
    static constexpr UINT IdAdd = 1718;
    static constexpr UINT IdEdit = 1015;
    static constexpr UINT IdPreview = 1722;
    static constexpr UINT IdMap = 1723;
    static constexpr UINT IdPreviewBox = 2611;
    static constexpr UINT MenuAdd = 2639;
    enum : UINT {
        CmdAddLine = 31508,
        CmdAddCurve = 31509,
        CmdAddSpiral = 31510,
        CmdAddSCS = 31511,
        CmdAddChain = 31512,
        CmdAddEquation = 31516,
    };
    static constexpr int TextTitle = 20063;
    static constexpr int TextAlignmentTitle = 20074;
    static constexpr int TextDeleteTitle = 20088;
    static constexpr int TextAskDelete = 20089;
    static constexpr int TextPreviewOff = 20077;
    static constexpr int TextPreviewOn = 20078;

    explicit CAlignEditor(CWnd* pParent = nullptr);
    ~CAlignEditor() override;

    void SetAlignment(AlignmentQV* alignment, CAlignEditorOwner* owner);
    // An element editor closed: the elements after the element are turned
    // by the direction change (decimal degrees) and re-chained; an element
    // left without a length, or an invalid equation, goes. `changed` (1 when
    // the change exceeds 1e-6) is for the editors that pass it; unused.
    void OnElementChanged(Object* element, double directionChange, int changed = 0) override;
    void ShowOwner() override { ShowModeless(1); }

    // The element editors, made on first call. The curve calculator is the
    // program's one when it keeps one.
    CLineEditor* GetLineEditor();
    CChainEditor* GetChainEditor();
    CCurveEditor* GetCurveEditor();
    CSpiralEditor* GetSpiralEditor();
    CSCSEditor* GetSCSEditor();
    // The chain editor when it was made, else null.
    CChainEditor* ChainEditorIfMade() const { return m_chainEditor.get(); }

    // Adds by one of the add menu's commands.
    void AddElement(UINT command);
    // Opens the editor of the selected row.
    void EditSelected();
    void DeleteSelected();
    void TogglePreview();
    void ShowInMap();
    // A tap on a grid row (counting the header as 0); a double tap in the
    // first column of a data row edits it.
    void OnGridClick(int row, int col, bool doubleClick);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

    AlignmentQV* GetAlignment() const { return m_alignment; }
    Object* GetSelectedElement() const { return m_selected; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    int IsAccepted() const { return m_accepted; }
    int IsPreviewOn() const { return m_previewOn; }
    CGridCtrl& Grid() { return *m_grid; }
    CBtn& AddButton() { return m_add; }
    CBtn& EditButton() { return m_edit; }
    CBtn& DeleteButton() { return m_delete; }
    CBtn& PreviewButton() { return m_preview; }
    CBtn& MapButton() { return m_map; }
    CNDCControl& PreviewBox() { return m_box; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillGrid();
    void UpdateButtons();
    void Draw(bool full);
    void Layout();
    void Select(Object* entry);
    void OpenEditorFor(Object* entry);
    void EditEquation(Object* equation);
    void Close(int accepted);

    CBtn m_delete;
    CBtn m_add;
    CBtn m_edit;
    CBtn m_preview;
    CBtn m_map;
    CNDCControl m_box;
    std::unique_ptr<CGridCtrl> m_grid;
    AlignmentQV* m_alignment = nullptr;
    CoordGeomQV* m_geometry = nullptr;
    CImageList m_images;
    int m_selectedIndex = -1;
    Object* m_selected = nullptr;
    alignedit::SavedAlignment m_saved;
    CAlignEditorOwner* m_owner = nullptr;
    std::unique_ptr<CLineEditor> m_lineEditor;
    std::unique_ptr<CChainEditor> m_chainEditor;
    std::unique_ptr<CCurveEditor> m_curveEditor;
    std::unique_ptr<CSpiralEditor> m_spiralEditor;
    std::unique_ptr<CSCSEditor> m_scsEditor;
    // The spiral-curve-spiral group open in its editor: entry, curve, exit.
    Object* m_scsGroup[3] = {nullptr, nullptr, nullptr};
    int m_accepted = 0;
    int m_previewOn = 0;
    bool m_layoutDirty = true;
};
