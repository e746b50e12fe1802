#pragma once

#include <memory>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

class AlignmentQV;
class Alignments;
class LXDocQV;
class Object;
class StkManager;

// The road manager: every alignment of the project's design and of its
// background documents, grouped by document, with a preview of the map.
// The chosen alignment becomes the work area; from here alignments are
// made, deleted (the design file is written) and opened in the road
// settings. Owned by the stake manager, one per run.
class CAlignmentDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2171;
    enum : UINT { IdNew = 2807, IdDelete = 1188, IdEdit = 1184, IdMap = 1186, IdPreview = 2611 };

    explicit CAlignmentDlg(StkManager* manager = nullptr, CWnd* parent = nullptr);
    ~CAlignmentDlg() override;

    void ShowForWorkArea();
    void FillList();
    // The alignment is going: it is chosen no more.
    void ForgetAlignment(const AlignmentQV* alignment);
    // The project's contents are cleared: no row or choice is kept.
    void Clear();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The right button (close): back to the map and the main menu.
    void OnCancel() override;
    void OnEdit();
    void OnNew();
    void OnMapView();
    void OnDelete();
    // A tap or double tap on a grid row.
    void OnGridClick(int row);
    void OnGridDblClick(int row);

    Object* Chosen() const { return m_chosen; }
    CGridCtrl& Grid() { return *m_grid; }
    CBtn& Button(UINT id);
    CNDCControl& Preview() { return m_preview; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void addDocumentRows(LXDocQV* doc, const QString& text, int* chosenRow);
    void updateButtons();
    void layout();

    StkManager* m_manager;
    CBtn m_new, m_delete, m_edit, m_map;
    CImageList m_images;
    Object* m_chosen = nullptr;
    CNDCControl m_preview;
    std::unique_ptr<CGridCtrl> m_grid;
    bool m_layoutPending = true;
};
