#pragma once

class CQuorvexApp;

// Connects the menu tree to the application and its main frame.
void InstallMenuHost(CQuorvexApp* app);
void RemoveMenuHost();
