#pragma once

#include "tools/base/QVBaseApp.h"

// The total-station observation controller held by the application.
// pending: station set-up flow, storing of shots and next point IDs come with
// station set-up; Init has nothing to set up yet.
class TraverseCtrl : public CTraverseCtrlBase
{
public:
    void Init() { m_initCount++; }
    int InitCount() const { return m_initCount; }

private:
    int m_initCount = 0;
};
