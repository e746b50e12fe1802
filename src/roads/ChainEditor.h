#pragma once

#include <QList>
#include <memory>

#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

class AlignmentQV;
class CAlignEditor;
class ChainQV;
class ProfAlignQV;

// The point names of one chain element: picked on the map one after
// another, taken from a line chosen in the map, deleted one by one or all
// at once. OK may also make a vertical profile of the alignment from the
// chain's stations and the points' elevations. Edits go into the chain at
// once; Cancel puts back the copy taken by SetChain.
class CChainEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2630;
    static constexpr UINT IdPick = 2607;
    static constexpr UINT IdDelete = 1721;
    static constexpr UINT IdSelectLine = 2606;
    static constexpr UINT IdClear = 1602;
    static constexpr int TextTitle = 20784;
    static constexpr int TextPickPrompt = 20795;
    static constexpr int TextProfileTitle = 20793;
    static constexpr int TextAskProfile = 20794;
    static constexpr int TextClearTitle = 20797;
    static constexpr int TextAskClear = 20798;
    static constexpr int TextDeleteTitle = 20799;
    static constexpr int TextAskDelete = 20800;
    static constexpr int TextDefaultName = 20802;
    static constexpr int TextAskName = 20803;
    static constexpr int TextNameTitle = 20804;
    static constexpr int TextNameTaken = 91926;
    static constexpr int ImageMissing = 29;
    static constexpr int ImagePoint = 20;
    static constexpr int ImageArcPoint = 21;

    explicit CChainEditor(CWnd* pParent = nullptr);
    ~CChainEditor() override;

    // The editor the main window hands a chosen line's points to; null
    // when none is made.
    static CChainEditor* Current();

    void SetChain(ChainQV* chain, AlignmentQV* alignment, CAlignEditor* editor);
    // The points of a line chosen in the map, in order.
    void AddPoints(const QList<Pnt>& points);
    // Appends the name unless it is empty or already in the chain.
    void AddPointByName(const QString& name, bool refresh);
    int OnPointPicked(int code, const Pnt* point);
    void PickPoints();
    void SelectLine();
    void DeleteSelected();
    void ClearPoints();
    // A tap on a grid row (the header is row 0).
    void OnGridClick(int row);

    // The first "Chain Profile n" the alignment has no profile of.
    QString DefaultProfileName() const;
    // A profile of that name from the chain's points, made the alignment's
    // current one. Null when the name is taken or empty.
    ProfAlignQV* MakeProfile(const QString& name);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

    ChainQV* GetChain() const { return m_chain; }
    int GetSelectedRow() const { return m_selectedRow; }
    CGridCtrl& Grid() { return *m_grid; }
    CBtn& PickButton() { return m_pick; }
    CBtn& DeleteButton() { return m_delete; }
    CBtn& SelectLineButton() { return m_selectLine; }
    CBtn& ClearButton() { return m_clear; }
    // Whether OK is offered: the chain has points and every one exists.
    bool CanAccept() const;

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillGrid();
    void UpdateButtons();
    void Draw(bool clearOnly);
    void Layout();
    void AskForProfile();
    void Finish();

    CBtn m_pick;
    CBtn m_delete;
    CBtn m_selectLine;
    CBtn m_clear;
    std::unique_ptr<CGridCtrl> m_grid;
    CImageList m_images;
    int m_selectedRow = 0;
    std::unique_ptr<ChainQV> m_saved;
    ChainQV* m_chain = nullptr;
    AlignmentQV* m_alignment = nullptr;
    CAlignEditor* m_editor = nullptr;
    bool m_layoutDirty = true;
};
