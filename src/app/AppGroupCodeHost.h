#pragma once

class CQuorvexApp;

// Gives the group-code editors, bar and panel the sets, the frame, the
// topo bar and the instrument bar, and registers the bar.
void InstallGroupCodeHost(CQuorvexApp* app);
void RemoveGroupCodeHost();
