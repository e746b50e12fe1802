#pragma once

#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/Wnd.h"

// Hardware hot keys: a key registered here goes to its window as WM_HOTKEY
// (wParam the identifier) instead of to the window with the focus. One
// window holds a key at a time. UI thread only.
BOOL RegisterAppHotKey(HWND window, int id, UINT virtualKey);
// Frees the identifier when the window holds it (any window for a null one).
BOOL UnregisterAppHotKey(HWND window, int id);
// The window that holds the key, and its identifier; HWND_NULL when none.
HWND AppHotKeyTarget(UINT virtualKey, int* id = nullptr);
void UnregisterAllAppHotKeys();

// The device's application keys.
constexpr UINT kFirstAppKey = kVkFirstAppKey;
constexpr UINT kLastAppKey = kVkLastAppKey;
