#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"

class CBtn;
class CComboEx;
class CSTKSelectedArea;
class CStatic;
class Object;

// The selected-area staking bar (UI mode 31): stored points chosen one by
// one or by a dragged window, marked in the sketch "stkselectedarea" and
// handed to the caller in the order they were first chosen.
class CSTKSelectedAreaToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT { IdCaption = 2996, IdMode = 2779, IdClear = 2692, IdAccept = 1263, IdClose = 1501 };
    static constexpr int TextWindow = 21048, TextPick = 21050, TextCaption = 21051, TextClear = 21052;
    static constexpr int TextPrompt = 21053, TextAccept = 23797, TextClose = 21054;
    static constexpr int Notice = 2382;

    // The chosen points' objects, valid only during the call.
    using Callback = std::function<void(int notice, const std::vector<Object*>& objects)>;

    explicit CSTKSelectedAreaToolbar(DockEdge edge);
    ~CSTKSelectedAreaToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Start(Callback callback);
    void Redraw(int eraseOnly);
    void StartSelect();
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    void Accept();
    void ClearSelection();
    void Close();

    CSTKSelectedArea* GetList() const { return m_list.get(); }
    int GetSelectCode() const { return m_selectCode; }

private:
    void CreateControls();
    void LayOut();
    void RestoreColourState();

    Callback m_callback;
    std::unique_ptr<CSTKSelectedArea> m_list;
    int m_selectCode = 6;
    int m_savedColourState = 1;
    bool m_controlsCreated = false;
    std::unique_ptr<CStatic> m_caption;
    std::unique_ptr<CComboEx> m_mode;
    std::unique_ptr<CBtn> m_clear, m_accept, m_close;
};
