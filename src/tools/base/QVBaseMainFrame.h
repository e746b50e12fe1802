#pragma once

#include "platform/mfc/DocView.h"

// Main-frame base of the tools library.
class CQVBaseMainFrame : public CFrameWnd
{
public:
    ~CQVBaseMainFrame() override = default;
};
