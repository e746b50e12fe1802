#pragma once

#include <QString>

// What the menus ask of the program above them. The application installs
// its own host at start-up (SetMenuHost); the default answers as a program
// without a project, an instrument or a main frame.
class CMenuHost
{
public:
    virtual ~CMenuHost() = default;

    // The open project; the menu loop shows nothing without one.
    virtual bool HasOpenProject() { return false; }
    // The project's path without its extension, for the main page's title.
    virtual QString GetProjectPath() { return QString(); }

    // OK of a button menu: with a total station connected, the station
    // orientation recomputes its backsight azimuth.
    virtual void RefreshStationOrientation() {}

    // The main frame's topo-bar kind and the swap of its first and third bars.
    virtual int GetTopoBarKind() { return 0; }
    virtual void ShowTopoToolbars(int kind) { (void)kind; }

    // The instrument of the current type: connected, disconnect both, or the
    // choice-and-connect dialog.
    virtual int IsInstrumentConnected() { return 0; }
    virtual void DisconnectInstruments() {}
    virtual void RunInstrumentDialog() {}
    virtual int IsTotalStationConnected() { return 0; }

    // The project manager: 57601 opened, 57600 created, 0 cancelled.
    virtual int RunStartDialog() { return 0; }
    // Non-zero while the observation controller holds a station set-up.
    virtual int GetSetupState() { return 0; }
    virtual void PromptInitialSetup() {}
    virtual void ResumeStationSetup(int a, int b, int c) { (void)a, (void)b, (void)c; }

    // Command 1748 of the main frame: the alignment list (a window that
    // clears the menu's held flag when it closes).
    virtual void ShowAlignmentList() {}
    // The exit question; 1 when the program ends.
    virtual int OnExitCommand() { return 0; }

    // A page the program cannot show yet was asked for; the user is told.
    virtual void ReportPageUnavailable(int page) { (void)page; }
};

CMenuHost& GetMenuHost();
// The host stays owned by the caller; null restores the default.
void SetMenuHost(CMenuHost* host);
