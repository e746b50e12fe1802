#pragma once

#include <QString>

class CAreaCalcDlg;
class CSvPnts;
class CTDSRaw;
class CSurveyUtility;
class NDCModel;
class NDCView;

// What the COGO tools need of the program beyond the main window's
// operations (app/frame): the job's units and points, the COGO history, the
// area dialog the application keeps and the frame's COGO modes. The
// application installs its own host; without one there is no program and
// every part is missing.
class CCogoHost
{
public:
    virtual ~CCogoHost() = default;

    virtual CSurveyUtility* Units() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }

    // The project's "CogoCalcs.txt": a report appended, and the file shown
    // in the results window.
    virtual void AppendCogoHistory(const QString& /*report*/) {}
    virtual void ShowCogoHistory(const QString& /*title*/) {}

    // The area dialog, made on first use and kept for the run.
    virtual CAreaCalcDlg* AreaDialog() { return nullptr; }
    // The frame's area mode (23) in or out.
    virtual void ShowAreaToolbar(int /*on*/) {}
    // Leaves the inverse mode (18): back to the mode before, a waiting edit
    // field handed its value, or the main menu.
    virtual void LeaveInverse() {}
    // The main menu after the current message.
    virtual void PostShowMainMenu() {}

    // Point find and rotate/translate/scale (CFindDlg, CPageRotTrans).
    virtual CSvPnts* Points() { return nullptr; }
    virtual CTDSRaw* RawFile() { return nullptr; }
    // Whether the name is the occupied station or backsight of the set-up.
    virtual bool IsSetupPoint(const QString& /*name*/) { return false; }
    // The set-up cleared and drawn without it, the staking arrow removed.
    virtual void ClearStationSetup() {}
    // The active figure cleared, line coding off and the figures redrawn.
    virtual void EndLineCoding() {}
    virtual void RedrawFigures() {}
    virtual void ClearMenuPages() {}
    // Back to the point list (command 1573 to the main window).
    virtual void ReturnToPointList() {}
    // Warns the user when memory runs low.
    virtual void CheckLowMemory() {}
};

CCogoHost& cogoHost();
void setCogoHost(CCogoHost* host); // null: the built-in host
