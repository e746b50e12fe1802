#pragma once

class CQuorvexApp;
class CKeyMapHost;

// The shortcut commands' way into the program's objects.
CKeyMapHost* MakeAppKeyMapHost(CQuorvexApp* app);
