#pragma once

#include <QString>

#include "platform/mfc/WinTypes.h"

// What the administrator and keypad-colour dialogs need of the program. The
// application installs its own host; without one the built-in host answers
// as a program with administrator mode off and no keypad colours.
class CAdminHost
{
public:
    virtual ~CAdminHost() = default;
    // The administrator flag; with warn 1 an off flag is told to the user.
    virtual int RequireAdminMode(int /*warn*/) { return 0; }
    // Switches the mode on when the text is the access code; the flag after.
    virtual int CheckAdminCode(const QString& /*code*/) { return 0; }
    virtual void ShowSettingsDlg() {}
    // The keypad's text (1) or background (0) colour in use; false without one.
    virtual bool KeyPadColour(int /*text*/, COLORREF* /*colour*/) { return false; }
};

CAdminHost& GetAdminHost();
void SetAdminHost(CAdminHost* host); // null: the built-in host
