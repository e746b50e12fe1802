#pragma once

#include <QSet>

#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

class Object;
class ParcelQV;
class ParcelsCollectionQV;

// The parcels of the design document: its parcel collections with their
// parcels, a box per row that shows or hides a collection and marks one
// parcel, and the selected parcel's boundary stored as points (and a
// figure). One instance for the run, shown and hidden modeless.
class CParcelsDlg : public CXGDialog
{
public:
    static constexpr UINT Template = 2559;
    static constexpr UINT IdGrid = 1150;
    // Image list entries.
    enum : int { ImageCollapsed = 26, ImageExpanded = 27, ImageParcel = 28, ImageBox = 32, ImageTicked = 33 };
    static constexpr int MarkFlag = 0x400;

    explicit CParcelsDlg(CWnd* parent = nullptr);
    ~CParcelsDlg() override;

    // The collections of the current design document, none selected; null
    // when the document has gone, which empties the list.
    void SetCollections(ParcelsCollectionQV* collections);
    ParcelsCollectionQV* GetCollections() const { return m_collections; }
    void FillList();
    void OnGridClick(int row, int column);
    void StoreParcel();
    // Asks whether only the points are wanted, then stores the parcel's
    // boundary; 1 when it was stored.
    static int StoreParcel(ParcelQV* parcel, int titleText, int questionText, CWnd* parent);

    ParcelQV* GetSelectedParcel() const { return m_selected; }
    ParcelQV* GetMarkedParcel() const { return m_marked; }
    bool IsExpanded(const Object* collection) const { return m_expanded.contains(collection); }
    CGridCtrl& Grid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void MakeImages();
    void EnableButtons();

    CGridCtrl m_grid;
    CImageList m_images;
    ParcelsCollectionQV* m_collections = nullptr;
    ParcelQV* m_selected = nullptr;
    ParcelQV* m_marked = nullptr;
    Object* m_clickedItem = nullptr;
    Object* m_clickedCollection = nullptr;
    // The list's expanded flag of each collection.
    QSet<const Object*> m_expanded;
    bool m_firstFill = false;
    bool m_relayout = true;
};
