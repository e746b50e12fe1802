#pragma once

#include <functional>

class CWnd;

// Opens the on-screen keypad for an edit field or for a grid's focus cell and
// writes the text back as if typed and ended with Enter. Disabled or
// read-only fields, non-editable cells and other windows are left alone.
// noEnter tells the field that takes its text without the posted Enter.
// Returns 1 when the keypad ended with OK.
int RunKeypadForField(CWnd* window, int digitsOnly, int password, int limit,
                      const std::function<bool(CWnd*)>& noEnter = {});
