#pragma once

class CQuorvexApp;

// Connects the GNSS task menu and measure commands to the program: the
// instrument choice, full screen, the map view and the instrument type.
void InstallGnssTaskHost(CQuorvexApp* app);
// The measure dialog's store routine, store screen and point-ID range.
void InstallGnssMeasureHost(CQuorvexApp* app);
// The seed and base set-up dialogs: the map's point pick and chooser, the
// store screen, the antenna page and the local transformation.
void InstallGnssReferenceHost(CQuorvexApp* app);
