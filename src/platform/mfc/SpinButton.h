#pragma once

#include "platform/mfc/Wnd.h"

// Up and down arrows that step the whole number in their buddy field within
// a range; the buddy's text is the value.
class CSpinButtonCtrl : public CWnd
{
public:
    void SetBuddy(CWnd* buddy) { m_buddy = buddy; }
    CWnd* GetBuddy() const { return m_buddy; }
    void SetRange(int lower, int upper);
    void GetRange(int* lower, int* upper) const;
    // The buddy's value, kept within the range; the lower bound when its
    // text is no number.
    int GetPos() const;
    void SetPos(int pos);
    // What a tap on an arrow does (+1 up, -1 down); also for tests.
    void Step(int delta);

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    CWnd* m_buddy = nullptr;
    int m_lower = 0;
    int m_upper = 100;
};
