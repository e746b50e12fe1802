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
    // 1 when it connected.
    virtual int RunInstrumentDialog() { return 0; }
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

    // The instrument, for the staking and measurement-mode pages.
    // Type 2 total station, 3 its demo, 4 GNSS rover, 16 reference, 32 rover
    // demo, 64 none, 256 laser meter.
    virtual int GetInstrumentType() { return 64; }
    virtual int IsReceiverOnline() { return 0; }
    // The total-station driver's automatic location test (flag 1: laser
    // device only).
    virtual int CanAutoLocate(int flag) { return (void)flag, 0; }
    // The active profile's model code.
    virtual unsigned GetModelCode() { return 0; }
    virtual int IsStationOriented() { return 0; }
    // The connected receiver's driver; 0 without one.
    virtual int IsRawLogging() { return 0; }
    virtual int HasTiltSensor() { return 0; }
    virtual int IsTiltCompensationFixed() { return 0; }
    virtual int SupportsShakeMeasurement() { return 0; }
    // Korvath.ini SETTINGS GPSAdvancedSettings of the GNSS manager.
    virtual int GetGpsAdvancedSettings() { return 0; }
    // The instrument bar's measurement-mode command with the mode's caption.
    virtual void RunMeasurementMode(int mode, const QString& caption) { (void)mode, (void)caption; }
    // The raw-file editor (modeless; it brings the main menu back when it
    // closes) and the raw-file comment prompt (1 when a comment was written).
    virtual void ShowRawFileView() {}
    virtual int AddRawComment() { return 0; }
    // The traverse definition with its closure (modal; the main menu comes
    // back when it closes).
    virtual void RunTraverseDefinition() {}

    // Settings page. The modal ones give 1 when the user went through.
    virtual void ShowSettingsDlg(int mode) { (void)mode; }
    virtual int RunUnitsPage() { return 0; }
    // The job's coordinate system chosen and, on OK, applied: 1.
    virtual int RunJobCoordSysSelection() { return 0; }
    virtual int RunKeyMapDlg() { return 0; }
    virtual int ChooseLanguage() { return 0; }
    virtual int RunAutomapLibrary() { return 0; }
    virtual int RunJobInfoPage() { return 0; }

    // Calculations page: the main frame's tool bars and the COGO tools.
    virtual void EnterPickIntoEdit() {}
    virtual void ShowTravIntersect() {}
    virtual void ShowOffsetIntersectBar() {}
    virtual void ShowTapeDlg() {}
    virtual void ShowDrawToolbar() {}
    virtual void ShowCurveEditor() {}
    virtual void ShowAreaCalcDlg() {}
    virtual void ShowTriangleDlg() {}
    virtual void RunCalculator() {}
    virtual void ShowPatternToolbar() {}

    // Staking page: the stake manager and the staking windows.
    virtual void ResetPointStakeMode() {}
    // 1 point, 2 floor, 3 ceiling, 4 wall, 5 pipe.
    virtual void SetPointStakeMode(int mode) { (void)mode; }
    virtual void StakePoint() {}
    virtual void StakeLine() {}
    virtual void ShowStakeHeightDlg(int mode) { (void)mode; }
    virtual void ShowStakeList() {}
    // The surface chooser; 1 when a surface was chosen and made active.
    virtual int RunSurfaceSelect() { return 0; }
    virtual void ShowStakeBarFree() {}
    virtual void StakeAlignment() {}

    // Data management page.
    // Command 1573 of the main frame: the point database.
    virtual void ShowPointsDatabase() {}
    // The background-layer manager; 1 when a layer was added.
    virtual int OpenBackgroundManager(int a, int b, int c) { return (void)a, (void)b, (void)c, 0; }
    virtual void ShowSurfaceManager() {}

    // Import and export page; the commands give 1 when they completed.
    virtual int RunImportXyzDialog() { return 0; }
    virtual int ExportAscii() { return 0; }
    virtual int RunExportDxfDialog() { return 0; }
    virtual int ExportLandXml() { return 0; }
    virtual int ExportShapefile() { return 0; }
    virtual int ExportKml() { return 0; }
    virtual int ShowTemplateOpenToolbar() { return 0; }
    virtual void ShowTemplateSaveToolbar() {}
    virtual void RunCutSheetReport() {}

    // Transformation page: the GNSS position converter and the job's local
    // transformation.
    struct TransformState
    {
        int method = 0;
        int calculate = 0;           // of the similarity
        int allowPointAdjustment = 0;
    };
    virtual int LoadJobSystem(int report, int localization) { return (void)report, (void)localization, 0; }
    virtual TransformState GetTransformState() { return {}; }
    virtual void ShowTransformSettings() {}
    // The modeless control-point dialog; it releases a held menu on closing.
    virtual void ShowTransformControlDlg() {}
    virtual void AdjustGnssPoints() {}
    virtual void ImportLocFile() {}
    virtual void ResetTransform(int ask, int save) { (void)ask, (void)save; }

    // Rotate, translate and match page.
    virtual int GetRotTransPointCount() { return 0; }
    // Restarts the rotate/translate page and shows it modeless.
    virtual void ShowRotTransPage() {}
    // The total-station/GNSS match dialog, returning to the menu.
    virtual void ShowRtsMatchDlg() {}
    virtual int ApplyRotTrans() { return 0; }

    // First steps after a connection.
    virtual void StorePointsLoop() {}
    virtual void StartStationSetup() {}
    // The observation controller's reset flag.
    virtual int GetTraverseResetFlag() { return 0; }
};

CMenuHost& GetMenuHost();
// The host stays owned by the caller; null restores the default.
void SetMenuHost(CMenuHost* host);
