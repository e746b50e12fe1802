#pragma once

class CQuorvexApp;
class CT2DialogBar;

// Connects the instrument tool bar to the program and registers it for the
// main window's instrument slot.
void InstallT2BarHost(CQuorvexApp* app);
void RemoveT2BarHost();

// The main window's instrument bar, null while there is none.
CT2DialogBar* QVGetInstrumentBar();

// The target manager, modal (1 opens it on the backsight); after OK the bar
// sends its current target to the instrument under the driver's progress
// window. The dialog's result.
int RunTargetManagerAndSend(CQuorvexApp* app, int startOnBacksight);
