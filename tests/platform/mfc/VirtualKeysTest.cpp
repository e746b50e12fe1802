#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/Wnd.h"

namespace {

TEST(VirtualKeys, QtKeysMapToTheStoredCodesAndBack)
{
    struct Case
    {
        int qt;
        UINT vk;
        bool roundTrip; // the code turns back into this Qt key
    };
    const Case cases[] = {
        {Qt::Key_A, 'A', true},          {Qt::Key_Z, 'Z', true},         {Qt::Key_0, '0', true},
        {Qt::Key_9, '9', true},          {Qt::Key_F1, 0x70, true},       {Qt::Key_F12, 0x7B, true},
        {Qt::Key_F24, 0x87, true},       {Qt::Key_Return, 0x0D, true},   {Qt::Key_Enter, 0x0D, false},
        {Qt::Key_Escape, 0x1B, true},    {Qt::Key_Backspace, 0x08, true}, {Qt::Key_Tab, 0x09, true},
        {Qt::Key_Space, 0x20, true},     {Qt::Key_Delete, 0x2E, true},   {Qt::Key_Insert, 0x2D, true},
        {Qt::Key_Left, 0x25, true},      {Qt::Key_Down, 0x28, true},     {Qt::Key_Shift, 0x10, true},
        {Qt::Key_Control, 0x11, true},   {Qt::Key_Alt, 0x12, true},      {Qt::Key_PageUp, 0x21, true},
        // The device keys.
        {Qt::Key_Launch1, 0xC1, true},   {Qt::Key_Launch5, 0xC5, true},  {Qt::Key_LaunchF, 0xCF, true},
        // Punctuation has its own codes: a full stop is not Delete, a minus not Insert.
        {Qt::Key_Period, 0xBE, true},    {Qt::Key_Minus, 0xBD, true},    {Qt::Key_Comma, 0xBC, true},
        {Qt::Key_Exclam, '1', false},
        // Keys without a code: accented letters share numbers with the device keys.
        {Qt::Key_Aacute, 0, false},      {Qt::Key_Launch0, 0, false},    {Qt::Key_Eacute, 0, false},
        {Qt::Key_unknown, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.qt, 16).toStdString());
        EXPECT_EQ(VirtualKeyFromQt(c.qt), c.vk);
        if (c.roundTrip)
            EXPECT_EQ(QtKeyFromVirtual(c.vk), c.qt);
    }
    EXPECT_EQ(QtKeyFromVirtual(0), 0);
    EXPECT_EQ(QtKeyFromVirtual(0xC0 + 0x10), 0); // 0xD0 is no key of ours
}

struct HotKeyWindow : CWnd
{
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        seen.push_back(pMsg->message);
        return pMsg->message == WM_HOTKEY && pMsg->wParam == 0xC1;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HOTKEY)
            handled.push_back(UINT(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> seen;
    std::vector<UINT> handled;
};

// A posted hot key is input: the window's pre-translation sees it first and
// may keep it; other posted messages go straight to the window.
TEST(VirtualKeys, PostedHotKeysPassThePreTranslation)
{
    HotKeyWindow w;
    ::PostMessage(w.GetSafeHwnd(), WM_HOTKEY, 0xC1, 0);
    ::PostMessage(w.GetSafeHwnd(), WM_HOTKEY, 0xC2, 0);
    ::PostMessage(w.GetSafeHwnd(), WM_USER + 5, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.seen, (std::vector<UINT>{WM_HOTKEY, WM_HOTKEY}));
    EXPECT_EQ(w.handled, std::vector<UINT>{0xC2});
}

} // namespace
