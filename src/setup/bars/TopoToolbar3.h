#pragma once

#include <array>
#include <memory>

#include "frame/ToolBar.h"

class CBtn;

// The alternative full bar of normal map mode: six picture buttons to the
// menu and to map tools.
class CTopoToolbar3 : public CXGToolbar
{
public:
    enum : UINT { IdMenu = 49, IdDrawing = 50, IdStaking = 1995, IdInverse = 2683, IdOffset = 2684, IdPattern = 2685 };
    static constexpr int kBaseHeight = 40;

    explicit CTopoToolbar3(DockEdge edge);
    ~CTopoToolbar3() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;

    void CreateControls();
    void LayOut();
    CBtn* Button(UINT id) const;
    void OnDrawing();

private:
    std::array<std::unique_ptr<CBtn>, 6> m_buttons;
    bool m_created = false;
    bool m_layoutNeeded = true;
};
