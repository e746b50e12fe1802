#pragma once

#include <array>
#include <memory>

#include "frame/ToolBar.h"

class CBtn;

// The mini bar of UI mode 4: back to the full bar, the menu, and the
// mini layout's two flags.
class CTopoToolbar2 : public CXGToolbar
{
public:
    enum : UINT { IdFullBar = 1889, IdMenu = 1726, IdViewControl = 1892, IdInstrumentBar = 1890 };
    static constexpr int kBaseHeight = 34;

    explicit CTopoToolbar2(DockEdge edge);
    ~CTopoToolbar2() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    // Entering mode 4 creates or refreshes the controls.
    int StartBar() override;

    void CreateControls();
    void LayOut();
    CBtn* Button(UINT id) const;

private:
    std::array<std::unique_ptr<CBtn>, 4> m_buttons;
    bool m_created = false;
    bool m_layoutNeeded = true;
};
