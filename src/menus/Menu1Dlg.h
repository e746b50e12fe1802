#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "ui/dialogs/XGDialog.h"

class CMenu2Dlg;

// The full-screen chooser of large labelled buttons that the menu tree and
// many dialogs use: add items, run it, read back the chosen item's id. The
// buttons live on the child surface (CMenu2Dlg) that fills the content area.
class CMenu1Dlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2811;
    // RunMenu results.
    static constexpr int ResultOk = 1;     // left bottom button
    static constexpr int ResultCancel = 2; // right bottom button
    static constexpr int ResultChosen = 8; // an item or the middle button
    static constexpr int MiddleChosen = 99;

    explicit CMenu1Dlg(CWnd* pParent = nullptr);
    ~CMenu1Dlg() override;

    // The new item's index, or -1 when the menu is full (50 items).
    int AddItem(const QString& label, int id, int bitmap, int subMenu = 0, int enabled = 1);
    // With keepButtons 0 only the right bottom button is shown.
    virtual int RunMenu(int keepButtons);
    // 99 for the middle button, -1 for no choice, else the chosen item's id.
    int GetChosenId() const;
    int GetChosenIndex() const { return m_chosen; }

    // A long menu read down the left column first.
    void SetTwoColumnOrder(int flag) { m_twoColumnOrder = flag; }
    int GetTwoColumnOrder() const { return m_twoColumnOrder; }
    int GetKeepButtons() const { return m_keepButtons; }
    // Items that would need the scroll bar are drawn at half height instead.
    void SetShrinkToFit(int flag) { m_bShrinkToFit = flag ? 1 : 0; }
    int GetShrinkToFit() const { return m_bShrinkToFit; }

    int GetItemCount() const { return int(m_ids.size()); }
    QString GetItemLabel(int index) const;
    int GetItemId(int index) const;
    int GetItemBitmap(int index) const;
    int GetItemSubMenu(int index) const;
    int GetItemEnabled(int index) const;
    // Records the choice and ends the menu with 8; an index past the items
    // is ignored, a negative one ends the menu without a choice.
    void ChooseItem(int index);

    CMenu2Dlg* GetSurface() const { return m_surface.get(); }
    // Places the surface and lays out its buttons as the first paints do.
    void EnsureLaidOut();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void PlaceSurface();
    void DestroySurface();

    QStringList m_labels;
    std::vector<int> m_ids;
    std::vector<int> m_bitmaps;
    std::vector<int> m_subMenus;
    std::vector<int> m_enabled;
    int m_chosen = -1;
    int m_keepButtons = 0;
    int m_twoColumnOrder = 0;
    int m_bShrinkToFit = 0;
    std::unique_ptr<CMenu2Dlg> m_surface;
    // A surface ended from inside one of its own button clicks is kept
    // until the run is over, so the click returns into a living object.
    std::unique_ptr<CMenu2Dlg> m_endedSurface;
    bool m_placementPending = false;
};
