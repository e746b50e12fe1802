#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "menus/MenuLayout.h"
#include "platform/mfc/Dialog.h"
#include "platform/win/WinBase.h"

class CBtn;
class CMenu1Dlg;
class CScrollBar;

// The surface of the button-grid menu: one button per item in one or two
// columns, a scroll bar when they do not fit, touch and key input.
class CMenu2Dlg : public CDialog
{
public:
    static constexpr UINT TemplateId = 2812;
    static constexpr UINT ScrollBarId = 1008;
    // A thumb drag moves the buttons at most once in this many ms.
    static constexpr DWORD ThumbTrackMs = 120;

    explicit CMenu2Dlg(CMenu1Dlg* owner);
    ~CMenu2Dlg() override;

    int MapButtonToItem(int n) const;
    bool FitsOneColumn() const;
    // The buttons' height as laid out (halved when the menu shrinks to fit).
    int GetItemHeight() const;
    int GetButtonCount() const { return int(m_buttons.size()); }
    CBtn* GetButton(int n) const;
    CScrollBar* GetScrollBar() const { return m_scrollBar.get(); }
    const MenuGrid::Result& GetLayout() const { return m_layout; }
    int GetScrollPosition() const { return m_lastPos; }
    bool IsLayoutPending() const { return m_layoutPending; }

    // Makes the buttons and lays them out, as the first paints do.
    void EnsureLaidOut();
    void OnVScroll(UINT code, int pos);

    // The tick counter the thumb throttle reads; tests give a clock of
    // their own, null restores the system's.
    static void SetTickSource(std::function<DWORD()> source);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    void CreateButtons();
    void Layout();
    int FittingFontSize(CBtn& button) const;
    int FocusedButton() const;
    void FocusButton(int n);

    CMenu1Dlg* m_owner;
    std::vector<std::unique_ptr<CBtn>> m_buttons;
    std::unique_ptr<CScrollBar> m_scrollBar;
    int m_itemHeight = 0;
    int m_lastPos = 0;
    MenuGrid::Result m_layout;
    bool m_buttonsCreated = false;
    bool m_layoutPending = true;
    bool m_hotKeysTaken = false;
    DWORD m_lastTrackTick = 0;
};
