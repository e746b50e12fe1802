// Every hook of the libraries' host and services structs, filled once the
// program's hosts are in. A hook the program leaves empty drops its call
// without a word while the tests that fill it themselves stay green, so each
// one is either filled by src/app or listed here as optional with what the
// library then does, and that fallback is right for the program.
// scripts/check-hooks (ctest HookList.*) holds this list against the sources:
// a hook added there and not here fails it, by name.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "design/surface/SurfaceQV.h"
#include "exchange/replay/GnssReplay.h"
#include "exchange/replay/JobReplay.h"
#include "exchange/replay/PointReplay.h"
#include "exchange/replay/RawRecordReplay.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "gnss/store/G2PointStore.h"
#include "gnss/tasks/G2TaskServices.h"
#include "job/RawReplay.h"
#include "job/automap/DlgAutomapList.h"
#include "job/notes/NoteDlg.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/rawedit/RawToolbar.h"
#include "linework/kml/KmlFile.h"
#include "measure/averaging/replay/AveragingReplay.h"
#include "measure/bars/ObservationToolbar.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/PageSettingsMisc.h"
#include "menus/project/ProjFilesDlg.h"
#include "setup/TraverseHost.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/choice/InstrumentChoiceHost.h"
#include "view/NDCPickOperators.h"
#include "view/NDCView.h"

namespace {

// What the program's hosts leave in a hook once they are in.
enum class Expect
{
    // The hook must convert to true after InstallProgramHosts. This shows only that something was
    // put in, not that it does the right thing, so the behaviour of a hook needs a test of its
    // own. It is the strictest state and the one for a new hook unless there is a reason for
    // another.
    Filled,     // by src/app
    // The hook must convert to false. The check works in both directions: once src/app starts to
    // fill such a hook, the test fails until the entry is changed to QV_HOOK, so the noted
    // fallback cannot stay in the list after it has stopped being what the program uses.
    Empty,      // the library's fallback (noted) is right for the program
    // Tested just like Filled, since a default set by the struct also converts to true. The
    // separate name records that src/app did not supply the value, and it makes the note
    // compulsory. NDCViewServices::useLegacyBitmap is the entry of this kind: the 0 in its note is
    // what the default means to the library, while the member itself must still convert to true.
    Default,    // the struct's own default value stands (noted)
    // Tested like Empty but for another reason: here the hook is needed, though only while one
    // screen is open. Finding it filled at the time of this test means that a screen did not clear
    // it on leaving. The structs of the new-project wizard, the project files page and the units
    // page are listed this way.
    Scoped,     // empty: src/app fills it only around the screen that uses it
    // For structs that have no accessor function, because each replay receives its own copy. There
    // is no shared object to ask, so the test passes over these entries and they stand in the list
    // for the script alone. The Services structs nested in the replay classes are of this kind.
    GivenByValue, // not reachable here; scripts/check-hooks finds it assigned
};

// One row of the list. It is a plain aggregate, and the macros below fill it by position as name,
// filled, expect, fallback, so a member that is moved or inserted here has to be moved or inserted
// in each of those macros too. The test reads rows and never changes them.
struct Hook
{
    // The struct and member joined as text, for example "KmlServices::points". The struct part is
    // needed because member names repeat: showMessage is required in G2DriverServices but optional
    // in PositionServices, and saveSettings is required in NoteServices but scoped in
    // UnitsPageServices. It points at a string literal, so copying a row into the vector is
    // harmless.
    const char* name;
    // Asks the live struct when called, not when the row is made, so the answer reflects the hosts
    // installed at that moment. It is itself empty for a GivenByValue row. Calling an empty
    // std::function throws std::bad_function_call, so expect has to be looked at before this is
    // called.
    std::function<bool()> filled;
    // Decides which check the test makes, and also whether filled may be called and whether
    // fallback is looked at. The macro used for the row sets it, so changing what is expected of a
    // hook means changing the macro in its row.
    Expect expect;
    // What the library does when the program supplies nothing, written for the reader of the list.
    // It is null in rows made by the macros that take no note: QV_HOOK, QV_SCOPED_HOOK and
    // QV_GIVEN_HOOK. Code that prints it has to allow for that.
    const char* fallback;
};

// Builds the row of a required hook. The preprocessor turns Struct and member into text and the
// compiler joins the adjacent literals, so (kmlServices, KmlServices, points) gives
// "KmlServices::points". A member that does not exist fails to compile, but Struct is used only as
// text, so it has to be kept in step with the accessor by hand. The bool(...) is needed because a
// std::function converts to bool only explicitly, and without it the lambda would return the
// function object itself.
#define QV_HOOK(accessor, Struct, member)                                                                             \
    Hook{#Struct "::" #member, [] { return bool(accessor().member); }, Expect::Filled, nullptr}
// Same probe as QV_HOOK, but the row expects false and carries a note. Write the note as the
// behaviour that takes over, as in "the system's tick counter" for tickCount. Commas inside the
// quotes do not split the macro argument, and quotation marks inside it need a backslash, as in
// the toolboxProgram row.
#define QV_OPTIONAL_HOOK(accessor, Struct, member, fallback)                                                          \
    Hook{#Struct "::" #member, [] { return bool(accessor().member); }, Expect::Empty, fallback}
// For a member that the struct itself initialises and the program leaves alone. The probe cannot
// tell such a default from a value set by src/app, since both convert to true, so the note is the
// only place that says where the value comes from. If the struct lost its default, the row would
// fail as empty.
#define QV_KEPT_DEFAULT(accessor, Struct, member, fallback)                                                           \
    Hook{#Struct "::" #member, [] { return bool(accessor().member); }, Expect::Default, fallback}
// For a hook that src/app sets when a screen opens and clears when it closes. It takes no note,
// because no fallback is meant to serve while the screen runs. The heading above each such group
// in the list names the sources that fill it, which is where to look when a row of this kind
// fails.
#define QV_SCOPED_HOOK(accessor, Struct, member)                                                                      \
    Hook{#Struct "::" #member, [] { return bool(accessor().member); }, Expect::Scoped, nullptr}
// Takes no accessor, as there is no shared instance to reach, and puts nullptr where the probe
// would be. Struct may be a nested name: (CJobReplayHooks::Services, setDriverHeight) gives
// "CJobReplayHooks::Services::setDriverHeight". Neither argument is seen by the compiler as code,
// only as text, so a misspelt name still builds.
#define QV_GIVEN_HOOK(Struct, member) Hook{#Struct "::" #member, nullptr, Expect::GivenByValue, nullptr}
// The same row with a note, for a member the replay can do without; jobHasPoint of
// CRawRecordReplay::Services is listed so. The expected state stays GivenByValue, so the test
// neither probes the hook nor looks at the note, and the difference from QV_GIVEN_HOOK matters to
// whoever reads the source.
#define QV_GIVEN_OPTIONAL_HOOK(Struct, member, fallback)                                                              \
    Hook{#Struct "::" #member, nullptr, Expect::GivenByValue, fallback}
// A host virtual whose constant default is right for the program (read by
// scripts/check-hooks only).
#define QV_DEFAULT_RIGHT(name, why)

// The macro expands to nothing, so this adds no row to hooks() and the test below does not see it.
// That is also why it stands at namespace scope without a semicolon. A host virtual is a function
// of a class and not a member that can be empty, so there is nothing a probe like the ones above
// could ask; the entry records the decision and its reason.
QV_DEFAULT_RIGHT("DesignHost::manufacturerUrl", "the maker's address is the program's own")

const std::vector<Hook>& hooks()
{
    // Built once, at the first call, and kept until the program ends. The rows are grouped by
    // struct, with the declaring header in the heading of each group. The order has no effect on
    // the test, since each row is checked by itself. To add a hook, put it in its struct's group
    // with the macro that matches how the program treats it: filled at installation, left to a
    // fallback, filled around a screen, or handed over by value.
    static const std::vector<Hook> list = {
    // AutomapDlgServices (job/automap/DlgAutomapList.h)
    QV_HOOK(automapDlgServices, AutomapDlgServices, setCurrentCode),
    QV_HOOK(automapDlgServices, AutomapDlgServices, promptNewDesc),
    QV_HOOK(automapDlgServices, AutomapDlgServices, rebuildSurface),
    QV_HOOK(automapDlgServices, AutomapDlgServices, currentCode),
    QV_HOOK(automapDlgServices, AutomapDlgServices, translateCode),
    // CoordSysDlgServices (coordsys/dialogs/CoordSysDlgServices.h)
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, jobCoordSysName),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, defaultCoordSysName),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, openDictionaries),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, datumWarning),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, setDatumWarning),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, coordSysList),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, setCoordSysList),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, jobVerticalMode),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, jobVerticalModel),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, setCoordSysKey),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, setVerticalDatum),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, defaultVerticalMode),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, defaultVerticalModel),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, setDefaultCoordSysName),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, setDefaultVerticalDatum),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, saveSettings),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, loadJobSystem),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, rawFile),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, transform),
    QV_HOOK(coordSysDlgServices, CoordSysDlgServices, backupUserSystems),
    // G2DriverServices (gnss/core/G2Base.h)
    QV_HOOK(driverServices, G2DriverServices, runWait),
    QV_HOOK(driverServices, G2DriverServices, setWaitText),
    QV_HOOK(driverServices, G2DriverServices, setWaitError),
    QV_HOOK(driverServices, G2DriverServices, setWaitNotice),
    QV_HOOK(driverServices, G2DriverServices, endWait),
    QV_HOOK(driverServices, G2DriverServices, programFolder),
    QV_HOOK(driverServices, G2DriverServices, instrumentType),
    QV_HOOK(driverServices, G2DriverServices, saveSettings),
    QV_HOOK(driverServices, G2DriverServices, postToolBarMove),
    QV_HOOK(driverServices, G2DriverServices, positionService),
    QV_HOOK(driverServices, G2DriverServices, metresToJob),
    QV_HOOK(driverServices, G2DriverServices, jobToMetres),
    QV_HOOK(driverServices, G2DriverServices, transformPoint),
    QV_HOOK(driverServices, G2DriverServices, onPositionPublished),
    QV_HOOK(driverServices, G2DriverServices, writeRawNote),
    QV_HOOK(driverServices, G2DriverServices, skipModemSetting),
    QV_HOOK(driverServices, G2DriverServices, toolBarMeasureMode),
    QV_HOOK(driverServices, G2DriverServices, postBarMessage),
    QV_HOOK(driverServices, G2DriverServices, showMessage),
    // G2ManagerServices (gnss/core/G2.h)
    QV_HOOK(managerServices, G2ManagerServices, toolBarMessage),
    QV_HOOK(managerServices, G2ManagerServices, refreshToolBar),
    QV_OPTIONAL_HOOK(managerServices, G2ManagerServices, mapLocked, "not locked: the instrument bar has no map-lock button, so the map follows the receiver"),
    QV_HOOK(managerServices, G2ManagerServices, showObservationToolbar),
    QV_HOOK(managerServices, G2ManagerServices, setupObservationPages),
    QV_HOOK(managerServices, G2ManagerServices, showObservationPosition),
    QV_HOOK(managerServices, G2ManagerServices, postToMainWindow),
    QV_HOOK(managerServices, G2ManagerServices, centerOnPoint),
    QV_HOOK(managerServices, G2ManagerServices, showGnssPosition),
    QV_HOOK(managerServices, G2ManagerServices, runRawLoggingDialog),
    QV_HOOK(managerServices, G2ManagerServices, editCorrectionLink),
    QV_HOOK(managerServices, G2ManagerServices, startInstrumentFlagWorker),
    QV_HOOK(managerServices, G2ManagerServices, findBluetoothDevice),
    QV_OPTIONAL_HOOK(managerServices, G2ManagerServices, runOnUserInterfaceThread, "the Qt application's event loop, the program's user-interface thread"),
    QV_HOOK(managerServices, G2ManagerServices, storeRecordedPoint),
    // G2MeasureHost (gnss/dialogs/GPSMeasureDlg.h)
    QV_HOOK(g2MeasureHost, G2MeasureHost, storePoint),
    QV_HOOK(g2MeasureHost, G2MeasureHost, editPoint),
    QV_HOOK(g2MeasureHost, G2MeasureHost, setMapRefresh),
    QV_HOOK(g2MeasureHost, G2MeasureHost, pointIdRangeMin),
    QV_HOOK(g2MeasureHost, G2MeasureHost, pointIdRangeMax),
    QV_HOOK(g2MeasureHost, G2MeasureHost, groupCodingOn),
    QV_HOOK(g2MeasureHost, G2MeasureHost, groupCode),
    QV_HOOK(g2MeasureHost, G2MeasureHost, advanceGroupCodes),
    QV_HOOK(g2MeasureHost, G2MeasureHost, groupCodeAdvances),
    QV_HOOK(g2MeasureHost, G2MeasureHost, activeFigureToStation),
    QV_HOOK(g2MeasureHost, G2MeasureHost, joinFigure),
    QV_HOOK(g2MeasureHost, G2MeasureHost, isFeature),
    QV_HOOK(g2MeasureHost, G2MeasureHost, addToAutomap),
    QV_HOOK(g2MeasureHost, G2MeasureHost, hasOffsetValues),
    QV_HOOK(g2MeasureHost, G2MeasureHost, offsetVasd),
    QV_HOOK(g2MeasureHost, G2MeasureHost, applyOffsets),
    QV_HOOK(g2MeasureHost, G2MeasureHost, manageProfiles),
    QV_HOOK(g2MeasureHost, G2MeasureHost, confirmStakeStore),
    QV_HOOK(g2MeasureHost, G2MeasureHost, setStakePointId),
    QV_HOOK(g2MeasureHost, G2MeasureHost, recordStakedPoint),
    QV_HOOK(g2MeasureHost, G2MeasureHost, afterStakeStore),
    QV_HOOK(g2MeasureHost, G2MeasureHost, pendingPoint),
    QV_HOOK(g2MeasureHost, G2MeasureHost, checkShot),
    QV_HOOK(g2MeasureHost, G2MeasureHost, clearPendingPoint),
    QV_HOOK(g2MeasureHost, G2MeasureHost, showControlDialog),
    QV_HOOK(g2MeasureHost, G2MeasureHost, measureCallback),
    QV_HOOK(g2MeasureHost, G2MeasureHost, restoreBarMode),
    QV_HOOK(g2MeasureHost, G2MeasureHost, tiltObservation),
    QV_HOOK(g2MeasureHost, G2MeasureHost, showTiltOffset),
    QV_HOOK(g2MeasureHost, G2MeasureHost, storeWithHelper),
    QV_HOOK(g2MeasureHost, G2MeasureHost, barMeasureMode),
    // G2ReferenceHost (gnss/dialogs/GnssReferenceHost.h)
    QV_HOOK(g2ReferenceHost, G2ReferenceHost, enterSelectPoint),
    QV_HOOK(g2ReferenceHost, G2ReferenceHost, leaveSelectPoint),
    QV_HOOK(g2ReferenceHost, G2ReferenceHost, runPointPicker),
    QV_HOOK(g2ReferenceHost, G2ReferenceHost, editPoint),
    QV_HOOK(g2ReferenceHost, G2ReferenceHost, antennaPage),
    QV_HOOK(g2ReferenceHost, G2ReferenceHost, transform),
    // G2StoreHost (gnss/store/G2PointStore.h)
    QV_HOOK(g2StoreHost, G2StoreHost, pointStore),
    QV_HOOK(g2StoreHost, G2StoreHost, rawFile),
    QV_HOOK(g2StoreHost, G2StoreHost, refLineStake),
    QV_HOOK(g2StoreHost, G2StoreHost, transformPoint),
    QV_HOOK(g2StoreHost, G2StoreHost, nextPointId),
    QV_HOOK(g2StoreHost, G2StoreHost, advancePointId),
    QV_HOOK(g2StoreHost, G2StoreHost, currentCode),
    QV_HOOK(g2StoreHost, G2StoreHost, currentFeatureIsLine),
    QV_HOOK(g2StoreHost, G2StoreHost, lineMode),
    QV_HOOK(g2StoreHost, G2StoreHost, setLineMode),
    QV_HOOK(g2StoreHost, G2StoreHost, addPointToFigure),
    QV_HOOK(g2StoreHost, G2StoreHost, refreshView),
    QV_HOOK(g2StoreHost, G2StoreHost, report),
    // G2TaskServices (gnss/tasks/G2TaskServices.h)
    QV_HOOK(g2TaskServices, G2TaskServices, infoDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, linkInfoDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, datumInfoDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, seedDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, lbandDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, glonassBiasDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, nmeaDialog),
    QV_OPTIONAL_HOOK(g2TaskServices, G2TaskServices, ntripDialog, "the mountpoint dialog CGPSDlgNTRIP on the manager"),
    QV_HOOK(g2TaskServices, G2TaskServices, terminalDialog),
    QV_OPTIONAL_HOOK(g2TaskServices, G2TaskServices, measureDialog, "the manager's own CGPSMeasureDlg for the command"),
    QV_OPTIONAL_HOOK(g2TaskServices, G2TaskServices, offsetDialog, "the manager's own CGPSOffsetDlg"),
    QV_OPTIONAL_HOOK(g2TaskServices, G2TaskServices, tiltOffsetDialog, "the manager's kept CGPSDlgTiltOffset"),
    QV_HOOK(g2TaskServices, G2TaskServices, referenceKnownDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, referenceAutoDialog),
    QV_HOOK(g2TaskServices, G2TaskServices, instrumentChoice),
    QV_HOOK(g2TaskServices, G2TaskServices, setInstrumentType),
    QV_HOOK(g2TaskServices, G2TaskServices, connectInstrument),
    QV_HOOK(g2TaskServices, G2TaskServices, instrumentCombination),
    QV_HOOK(g2TaskServices, G2TaskServices, redrawView),
    QV_HOOK(g2TaskServices, G2TaskServices, refreshView),
    QV_HOOK(g2TaskServices, G2TaskServices, setFollowButton),
    QV_HOOK(g2TaskServices, G2TaskServices, hasPendingPoint),
    QV_HOOK(g2TaskServices, G2TaskServices, startPickBacksightPoint),
    QV_HOOK(g2TaskServices, G2TaskServices, referencePointStep),
    QV_OPTIONAL_HOOK(g2TaskServices, G2TaskServices, toolboxProgram, "\"GNSS Toolbox/Toolbox\" in the program folder"),
    QV_OPTIONAL_HOOK(g2TaskServices, G2TaskServices, tickCount, "the system's tick counter"),
    // GnssConfigServices (gnss/config/pages/GnssConfigServices.h)
    QV_HOOK(gnssConfigServices, GnssConfigServices, receiverPage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, antennaPage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, referencePage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, tolerancePage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, autoRecordPage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, modemPage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, correctionLinkPage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, radioPage),
    QV_HOOK(gnssConfigServices, GnssConfigServices, radioDialog),
    QV_HOOK(gnssConfigServices, GnssConfigServices, levelDialog),
    QV_HOOK(gnssConfigServices, GnssConfigServices, linkInfoDialog),
    QV_HOOK(gnssConfigServices, GnssConfigServices, requireAdminMode),
    QV_HOOK(gnssConfigServices, GnssConfigServices, receiverItemHidden),
    // GnssInfoHost (gnss/dialogs/GnssInfoHost.h)
    QV_HOOK(gnssInfoHost, GnssInfoHost, jobCoordSysName),
    QV_HOOK(gnssInfoHost, GnssInfoHost, localTransformActive),
    QV_HOOK(gnssInfoHost, GnssInfoHost, geoidChoice),
    QV_HOOK(gnssInfoHost, GnssInfoHost, geoidFile),
    QV_HOOK(gnssInfoHost, GnssInfoHost, dataPath),
    // InstrumentChoiceHost (totalstation/choice/InstrumentChoiceHost.h)
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, driver),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, gnss),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, instrumentType),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, setInstrumentType),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, autoReconnect),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, setAutoReconnect),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, adminMode),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, isHighResolution),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, saveSettings),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, saveSettingsXml),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, logInstrumentSelection),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, resumeStationSetup),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, setupState),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, setSetupResumeOnClose),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, setSetupResumeOnContinue),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, offerInitialSetup),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, drawSetup),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, redrawView),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, refreshInstrumentBar),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, updateToolbars),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, showOrientationForInstrument),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, loadTargetDefaults),
    QV_HOOK(instrumentChoiceHost, InstrumentChoiceHost, showGnssConfigurationMenu),
    // KmlServices (linework/kml/KmlFile.h)
    QV_HOOK(kmlServices, KmlServices, points),
    QV_HOOK(kmlServices, KmlServices, toMetres),
    QV_HOOK(kmlServices, KmlServices, jobSystem),
    QV_HOOK(kmlServices, KmlServices, toLl84Many),
    // NDCPickServices (view/NDCPickOperators.h)
    QV_HOOK(pickServices, NDCPickServices, displayFlag),
    QV_HOOK(pickServices, NDCPickServices, frameMode),
    QV_HOOK(pickServices, NDCPickServices, groupPointOfMarker),
    QV_HOOK(pickServices, NDCPickServices, drawingPointAtMarker),
    QV_HOOK(pickServices, NDCPickServices, choosePopup),
    QV_HOOK(pickServices, NDCPickServices, figureNodeOfKey),
    QV_HOOK(pickServices, NDCPickServices, makeCurrentFigure),
    QV_HOOK(pickServices, NDCPickServices, groupCodesActive),
    QV_HOOK(pickServices, NDCPickServices, codeBarFigure),
    QV_HOOK(pickServices, NDCPickServices, figureFromDrawing),
    QV_HOOK(pickServices, NDCPickServices, blockInsertPoint),
    QV_HOOK(pickServices, NDCPickServices, handPickedPoint),
    QV_HOOK(pickServices, NDCPickServices, handPickedObject),
    QV_HOOK(pickServices, NDCPickServices, handPickedFigure),
    QV_HOOK(pickServices, NDCPickServices, endWindowSelect),
    QV_HOOK(pickServices, NDCPickServices, selectPoint),
    QV_HOOK(pickServices, NDCPickServices, showMapToolbar),
    QV_HOOK(pickServices, NDCPickServices, setCurrentDesignObject),
    QV_HOOK(pickServices, NDCPickServices, setWorkAreaObject),
    QV_HOOK(pickServices, NDCPickServices, showRoadTool),
    QV_HOOK(pickServices, NDCPickServices, showParcelTool),
    QV_HOOK(pickServices, NDCPickServices, postRoadSettings),
    QV_HOOK(pickServices, NDCPickServices, setLastPickPosition),
    QV_HOOK(pickServices, NDCPickServices, setPickedObject),
    // NDCViewServices (view/NDCView.h)
    QV_HOOK(viewServices, NDCViewServices, coordinatesOriented),
    QV_HOOK(viewServices, NDCViewServices, driverStateFlags),
    QV_KEPT_DEFAULT(viewServices, NDCViewServices, useLegacyBitmap, "0: the program carries no legacy bitmap set"),
    QV_HOOK(viewServices, NDCViewServices, controllerKind),
    QV_HOOK(viewServices, NDCViewServices, hasMainFrame),
    QV_HOOK(viewServices, NDCViewServices, memoryStatus),
    QV_HOOK(viewServices, NDCViewServices, drawDesignLabels),
    QV_HOOK(viewServices, NDCViewServices, refreshStakeBar),
    QV_HOOK(viewServices, NDCViewServices, chooseFileToWrite),
    QV_HOOK(viewServices, NDCViewServices, reportFileWritten),
    QV_HOOK(viewServices, NDCViewServices, chooseFromMenu),
    QV_HOOK(viewServices, NDCViewServices, stationPoint),
    QV_HOOK(viewServices, NDCViewServices, canSearch),
    QV_HOOK(viewServices, NDCViewServices, gnssConnected),
    QV_HOOK(viewServices, NDCViewServices, showTrackedPosition),
    QV_HOOK(viewServices, NDCViewServices, pushCamera),
    QV_HOOK(viewServices, NDCViewServices, showScaleBar),
    QV_HOOK(viewServices, NDCViewServices, showMapViewBar),
    QV_HOOK(viewServices, NDCViewServices, backgroundExtents),
    // NewProjServices, filled for the length of the new-project wizard (AppProject.cpp, QuorvexDoc.cpp) (menus/project/NewProjEngine.h)
    QV_SCOPED_HOOK(newProjServices, NewProjServices, coordSysList),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, defaultCoordSys),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, defaultVerticalMode),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, defaultVerticalModel),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, automapFileName),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, fileDefaults),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, programUnits),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, programStat),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, rawFile),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, assignDocumentFiles),
    QV_SCOPED_HOOK(newProjServices, NewProjServices, saveProjectIni),
    // NoteServices (job/notes/NoteDlg.h)
    QV_HOOK(noteServices, NoteServices, projectFolder),
    QV_HOOK(noteServices, NoteServices, programFolder),
    QV_HOOK(noteServices, NoteServices, cameraPresent),
    QV_HOOK(noteServices, NoteServices, managedRuntimeVersion),
    QV_HOOK(noteServices, NoteServices, saveSettings),
    // ObservationServices (measure/bars/ObservationToolbar.h)
    QV_HOOK(observationServices, ObservationServices, units),
    QV_HOOK(observationServices, ObservationServices, levelCheckFails),
    QV_HOOK(observationServices, ObservationServices, isStationOriented),
    QV_HOOK(observationServices, ObservationServices, targetHeightMetres),
    QV_HOOK(observationServices, ObservationServices, computePoint),
    QV_HOOK(observationServices, ObservationServices, stakeReference),
    QV_HOOK(observationServices, ObservationServices, workAreaAlignment),
    QV_HOOK(observationServices, ObservationServices, gnssDriver),
    QV_HOOK(observationServices, ObservationServices, bubbleSettings),
    QV_HOOK(observationServices, ObservationServices, receiverModel),
    QV_HOOK(observationServices, ObservationServices, observationState),
    QV_HOOK(observationServices, ObservationServices, showBar),
    QV_HOOK(observationServices, ObservationServices, fontSizeSetting),
    QV_HOOK(observationServices, ObservationServices, saveFontSize),
    QV_HOOK(observationServices, ObservationServices, relayout),
    // PointDBServices (job/pointdb/CgPointDBFDlg.h)
    QV_OPTIONAL_HOOK(pointDBServices, PointDBServices, pointGroup, "the design host's job point group"),
    QV_HOOK(pointDBServices, PointDBServices, findInGrid),
    QV_HOOK(pointDBServices, PointDBServices, stakePoint),
    QV_HOOK(pointDBServices, PointDBServices, averagePoints),
    QV_HOOK(pointDBServices, PointDBServices, storePointsLoop),
    QV_HOOK(pointDBServices, PointDBServices, setViewControlState),
    QV_HOOK(pointDBServices, PointDBServices, showMainMenu),
    QV_HOOK(pointDBServices, PointDBServices, mapView),
    // PositionServices (gnss/core/CGPSPosition.h)
    QV_HOOK(positionServices, PositionServices, jobCoordSysName),
    QV_HOOK(positionServices, PositionServices, verticalMode),
    QV_HOOK(positionServices, PositionServices, verticalModelName),
    QV_HOOK(positionServices, PositionServices, applyHelmert),
    QV_HOOK(positionServices, PositionServices, helmertInForce),
    QV_HOOK(positionServices, PositionServices, rtcmUse),
    QV_HOOK(positionServices, PositionServices, rtcmSource),
    QV_HOOK(positionServices, PositionServices, selectCoordSys),
    QV_OPTIONAL_HOOK(positionServices, PositionServices, showMessage, "the program's prompt"),
    // ProjFilesServices, filled for the length of the project files page (QuorvexDoc.cpp) (menus/project/ProjFilesDlg.h)
    QV_SCOPED_HOOK(projFilesServices, ProjFilesServices, now),
    QV_SCOPED_HOOK(projFilesServices, ProjFilesServices, setDefaultRawEncrypt),
    QV_SCOPED_HOOK(projFilesServices, ProjFilesServices, setDefaultAutomap),
    QV_SCOPED_HOOK(projFilesServices, ProjFilesServices, rawFile),
    // RawEditorServices (job/rawedit/RawToolbar.h)
    QV_HOOK(rawEditorServices, RawEditorServices, rawFile),
    QV_HOOK(rawEditorServices, RawEditorServices, nextPointId),
    QV_HOOK(rawEditorServices, RawEditorServices, setNextPointId),
    QV_HOOK(rawEditorServices, RawEditorServices, drawSetup),
    QV_HOOK(rawEditorServices, RawEditorServices, clearSetupDrawing),
    QV_HOOK(rawEditorServices, RawEditorServices, mapView),
    QV_HOOK(rawEditorServices, RawEditorServices, showMainMenu),
    // RawReplayServices (job/RawReplay.h)
    QV_HOOK(rawReplayServices, RawReplayServices, checkLowMemory),
    QV_HOOK(rawReplayServices, RawReplayServices, pointIdRangeMin),
    QV_HOOK(rawReplayServices, RawReplayServices, setNextPointId),
    QV_HOOK(rawReplayServices, RawReplayServices, clearSetup),
    QV_HOOK(rawReplayServices, RawReplayServices, drawSetup),
    QV_HOOK(rawReplayServices, RawReplayServices, setBacksightAzimuth),
    QV_OPTIONAL_HOOK(rawReplayServices, RawReplayServices, addEditorLine, "no editor lines: the raw-file editor fills it while it replays"),
    QV_HOOK(rawReplayServices, RawReplayServices, editorLines),
    QV_HOOK(rawReplayServices, RawReplayServices, openGnssDictionaries),
    QV_HOOK(rawReplayServices, RawReplayServices, newSurveyData),
    QV_HOOK(rawReplayServices, RawReplayServices, jobPoints),
    QV_HOOK(rawReplayServices, RawReplayServices, stationState),
    QV_HOOK(rawReplayServices, RawReplayServices, jobCoordSysName),
    QV_OPTIONAL_HOOK(rawReplayServices, RawReplayServices, prompt, "the program's prompt"),
    // CGnssReplayHooks::Services (exchange/replay/GnssReplay.h), given to the replay by value
    QV_GIVEN_HOOK(CGnssReplayHooks::Services, wgsToGrid),
    QV_GIVEN_HOOK(CGnssReplayHooks::Services, wgsToGridMany),
    QV_GIVEN_HOOK(CGnssReplayHooks::Services, transform),
    // CPointReplayHooks::Services (exchange/replay/PointReplay.h), given to the replay by value
    QV_GIVEN_HOOK(CPointReplayHooks::Services, reduceShot),
    QV_GIVEN_HOOK(CPointReplayHooks::Services, driverHeight),
    QV_GIVEN_HOOK(CPointReplayHooks::Services, startTraverse),
    QV_GIVEN_HOOK(CPointReplayHooks::Services, addTraverseRecord),
    // CRawRecordReplay::Services (exchange/replay/RawRecordReplay.h), given to the replay by value
    QV_GIVEN_HOOK(CRawRecordReplay::Services, survey),
    QV_GIVEN_HOOK(CRawRecordReplay::Services, orientation),
    QV_GIVEN_OPTIONAL_HOOK(CRawRecordReplay::Services, jobHasPoint, "the job points of the replay's services are looked in"),
    QV_GIVEN_HOOK(CRawRecordReplay::Services, transform),
    QV_GIVEN_HOOK(CRawRecordReplay::Services, setCoordSysKey),
    QV_GIVEN_HOOK(CRawRecordReplay::Services, setVerticalDatum),
    QV_GIVEN_HOOK(CRawRecordReplay::Services, reloadGnssJobSystem),
    // CJobReplayHooks::Services (exchange/replay/JobReplay.h), given to the replay by value
    QV_GIVEN_HOOK(CJobReplayHooks::Services, setDriverHeight),
    // CCoordAvReplayHooks::Services (measure/averaging/replay/AveragingReplay.h), given to the replay by value
    QV_GIVEN_HOOK(CCoordAvReplayHooks::Services, manager),
    QV_GIVEN_HOOK(CCoordAvReplayHooks::Services, findPoint),
    // SurfaceServices (design/surface/SurfaceQV.h)
    QV_HOOK(surfaceServices, SurfaceServices, preserveTin),
    QV_HOOK(surfaceServices, SurfaceServices, colourFaces),
    QV_OPTIONAL_HOOK(surfaceServices, SurfaceServices, confirmManyEdges, "the program's prompt asks the user"),
    QV_HOOK(surfaceServices, SurfaceServices, formatLength),
    QV_HOOK(surfaceServices, SurfaceServices, formatAngle),
    QV_HOOK(surfaceServices, SurfaceServices, formatArea),
    QV_HOOK(surfaceServices, SurfaceServices, formatVolume),
    // T2ProgramServices (totalstation/T2ProgramServices.h)
    QV_HOOK(t2Services, T2ProgramServices, loadTargetIndexes),
    QV_HOOK(t2Services, T2ProgramServices, useReflectorlessTargets),
    QV_HOOK(t2Services, T2ProgramServices, redrawInstrumentBar),
    QV_HOOK(t2Services, T2ProgramServices, runConfigurationPage),
    QV_HOOK(t2Services, T2ProgramServices, applyCurrentTarget),
    QV_HOOK(t2Services, T2ProgramServices, writeRawNote),
    QV_HOOK(t2Services, T2ProgramServices, updatePrismConstant),
    QV_HOOK(t2Services, T2ProgramServices, currentTarget),
    QV_HOOK(t2Services, T2ProgramServices, matchTargetFamily),
    QV_HOOK(t2Services, T2ProgramServices, barTargetKind),
    QV_HOOK(t2Services, T2ProgramServices, applyTargetEdmMode),
    QV_HOOK(t2Services, T2ProgramServices, clearStakeArrow),
    QV_HOOK(t2Services, T2ProgramServices, saveSettings),
    QV_HOOK(t2Services, T2ProgramServices, showObservationToolbar),
    QV_HOOK(t2Services, T2ProgramServices, onboardFlag),
    QV_HOOK(t2Services, T2ProgramServices, linkTestFlag),
    QV_HOOK(t2Services, T2ProgramServices, setTargetHeight),
    QV_HOOK(t2Services, T2ProgramServices, requestRelock),
    QV_HOOK(t2Services, T2ProgramServices, runManualShot),
    QV_HOOK(t2Services, T2ProgramServices, stakeTargetShot),
    QV_HOOK(t2Services, T2ProgramServices, stakingTolerance),
    QV_HOOK(t2Services, T2ProgramServices, barMode),
    QV_HOOK(t2Services, T2ProgramServices, showObservation),
    QV_HOOK(t2Services, T2ProgramServices, postStakeBarShot),
    QV_HOOK(t2Services, T2ProgramServices, runLevelDialog),
    QV_HOOK(t2Services, T2ProgramServices, setupObservationPages),
    QV_HOOK(t2Services, T2ProgramServices, postMeasureNotice),
    QV_HOOK(t2Services, T2ProgramServices, measureSubject),
    QV_HOOK(t2Services, T2ProgramServices, forwardEscapeToInstrument),
    QV_HOOK(t2Services, T2ProgramServices, postTrackUpdate),
    QV_HOOK(t2Services, T2ProgramServices, postViewRecenter),
    QV_HOOK(t2Services, T2ProgramServices, secondOnboardFlag),
    QV_HOOK(t2Services, T2ProgramServices, runInstrumentDialog),
    QV_HOOK(t2Services, T2ProgramServices, makeSettingsPage),
    QV_HOOK(t2Services, T2ProgramServices, runInstrumentChoice),
    QV_HOOK(t2Services, T2ProgramServices, refreshInstrumentBar),
    QV_HOOK(t2Services, T2ProgramServices, drawStationSetup),
    QV_HOOK(t2Services, T2ProgramServices, setInstrumentType),
    QV_HOOK(t2Services, T2ProgramServices, withMapRedrawsHeld),
    // TransformDlgServices (coordsys/dialogs/TransformDlgServices.h)
    QV_HOOK(transformDlgServices, TransformDlgServices, receiverOnline),
    QV_HOOK(transformDlgServices, TransformDlgServices, runMeasureCommand),
    QV_HOOK(transformDlgServices, TransformDlgServices, measuredPosition),
    QV_HOOK(transformDlgServices, TransformDlgServices, pickJobPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, selectPointOnMap),
    QV_HOOK(transformDlgServices, TransformDlgServices, jobPoints),
    QV_HOOK(transformDlgServices, TransformDlgServices, gridToWgs),
    QV_HOOK(transformDlgServices, TransformDlgServices, jobCoordSysName),
    QV_HOOK(transformDlgServices, TransformDlgServices, postControlClose),
    QV_HOOK(transformDlgServices, TransformDlgServices, postRtsClose),
    QV_HOOK(transformDlgServices, TransformDlgServices, menuApp),
    QV_HOOK(transformDlgServices, TransformDlgServices, frameCommand),
    QV_HOOK(transformDlgServices, TransformDlgServices, findPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, forEachPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, gridRowPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, storeMovedPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, setAutoFlush),
    QV_HOOK(transformDlgServices, TransformDlgServices, clearUndoList),
    QV_HOOK(transformDlgServices, TransformDlgServices, saveUndoPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, isSetupPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, clearStationSetup),
    QV_HOOK(transformDlgServices, TransformDlgServices, redrawFigures),
    QV_HOOK(transformDlgServices, TransformDlgServices, storeNewPoint),
    QV_HOOK(transformDlgServices, TransformDlgServices, dataFolder),
    // TransformServices (coordsys/TransformServices.h)
    QV_HOOK(transformServices, TransformServices, wgsToGrid),
    QV_HOOK(transformServices, TransformServices, pointScale),
    QV_HOOK(transformServices, TransformServices, jobToMetres),
    QV_HOOK(transformServices, TransformServices, metresToJob),
    QV_HOOK(transformServices, TransformServices, askYesNo),
    QV_HOOK(transformServices, TransformServices, projectSettingsPath),
    QV_HOOK(transformServices, TransformServices, rawFile),
    QV_HOOK(transformServices, TransformServices, geoidChoice),
    QV_HOOK(transformServices, TransformServices, gridToWgs),
    QV_HOOK(transformServices, TransformServices, convergence),
    QV_HOOK(transformServices, TransformServices, jobPoint),
    QV_HOOK(transformServices, TransformServices, tell),
    // TraverseCtrlHost (setup/TraverseHost.h)
    QV_HOOK(traverseHost, TraverseCtrlHost, pointStore),
    QV_HOOK(traverseHost, TraverseCtrlHost, rawFile),
    QV_HOOK(traverseHost, TraverseCtrlHost, mapView),
    QV_HOOK(traverseHost, TraverseCtrlHost, parentWindow),
    QV_HOOK(traverseHost, TraverseCtrlHost, pointIdRangeMin),
    QV_HOOK(traverseHost, TraverseCtrlHost, pointIdRangeMax),
    QV_HOOK(traverseHost, TraverseCtrlHost, currentCode),
    QV_HOOK(traverseHost, TraverseCtrlHost, setCurrentCode),
    QV_HOOK(traverseHost, TraverseCtrlHost, groupCodingOn),
    QV_HOOK(traverseHost, TraverseCtrlHost, groupCode),
    QV_HOOK(traverseHost, TraverseCtrlHost, advanceGroupCodes),
    QV_HOOK(traverseHost, TraverseCtrlHost, groupCodeAdvances),
    QV_HOOK(traverseHost, TraverseCtrlHost, pointStateForCode),
    QV_HOOK(traverseHost, TraverseCtrlHost, lineMode),
    QV_HOOK(traverseHost, TraverseCtrlHost, setLineMode),
    QV_HOOK(traverseHost, TraverseCtrlHost, activeFigure),
    QV_HOOK(traverseHost, TraverseCtrlHost, addPointToFigure),
    QV_HOOK(traverseHost, TraverseCtrlHost, editPoint),
    QV_HOOK(traverseHost, TraverseCtrlHost, storeWithHelper),
    QV_HOOK(traverseHost, TraverseCtrlHost, offsetsHaveValues),
    QV_HOOK(traverseHost, TraverseCtrlHost, advanceOffsets),
    QV_HOOK(traverseHost, TraverseCtrlHost, topoBarCommand),
    QV_HOOK(traverseHost, TraverseCtrlHost, barMode),
    QV_HOOK(traverseHost, TraverseCtrlHost, setBarMode),
    QV_HOOK(traverseHost, TraverseCtrlHost, restoreBarMode),
    QV_HOOK(traverseHost, TraverseCtrlHost, postMeasure),
    QV_HOOK(traverseHost, TraverseCtrlHost, setAngleOffsetContent),
    QV_HOOK(traverseHost, TraverseCtrlHost, setBacksightMethod),
    QV_HOOK(traverseHost, TraverseCtrlHost, runInstrumentChoice),
    QV_HOOK(traverseHost, TraverseCtrlHost, runTargetManager),
    QV_HOOK(traverseHost, TraverseCtrlHost, editLayoutTargetHeight),
    QV_HOOK(traverseHost, TraverseCtrlHost, clearSelectedPoint),
    QV_HOOK(traverseHost, TraverseCtrlHost, restoreFullScreen),
    QV_HOOK(traverseHost, TraverseCtrlHost, pointToolVisible),
    QV_HOOK(traverseHost, TraverseCtrlHost, leavePointTool),
    QV_HOOK(traverseHost, TraverseCtrlHost, setAssistantDone),
    QV_HOOK(traverseHost, TraverseCtrlHost, clearAssistantDone),
    QV_HOOK(traverseHost, TraverseCtrlHost, setViewControlState),
    QV_HOOK(traverseHost, TraverseCtrlHost, backgroundExtent),
    QV_HOOK(traverseHost, TraverseCtrlHost, legacyHdBitmaps),
    QV_HOOK(traverseHost, TraverseCtrlHost, enterSelectPoint),
    QV_HOOK(traverseHost, TraverseCtrlHost, leaveSelectPoint),
    QV_HOOK(traverseHost, TraverseCtrlHost, resetMapOperator),
    QV_HOOK(traverseHost, TraverseCtrlHost, postMainCommand),
    QV_HOOK(traverseHost, TraverseCtrlHost, runMeasurementMode),
    QV_HOOK(traverseHost, TraverseCtrlHost, showTopoToolbars),
    QV_HOOK(traverseHost, TraverseCtrlHost, showMapViewBar),
    QV_HOOK(traverseHost, TraverseCtrlHost, runHorizontalDistance),
    QV_HOOK(traverseHost, TraverseCtrlHost, fitMapToExtents),
    QV_HOOK(traverseHost, TraverseCtrlHost, makeModeDialog),
    QV_HOOK(traverseHost, TraverseCtrlHost, storeBaselinePnt),
    QV_HOOK(traverseHost, TraverseCtrlHost, setStoreBaselinePnt),
    QV_HOOK(traverseHost, TraverseCtrlHost, defaultDescription),
    QV_HOOK(traverseHost, TraverseCtrlHost, setDefaultDescription),
    QV_HOOK(traverseHost, TraverseCtrlHost, translateAutomapCode),
    QV_HOOK(traverseHost, TraverseCtrlHost, setLineMeasureContent),
    QV_HOOK(traverseHost, TraverseCtrlHost, pickPoint),
    // UnitsPageServices, filled for the length of the units page (AppProject.cpp, AppAccessors.cpp) (menus/project/PageSettingsMisc.h)
    QV_SCOPED_HOOK(unitsPageServices, UnitsPageServices, programUnits),
    QV_SCOPED_HOOK(unitsPageServices, UnitsPageServices, saveSettings),
    QV_SCOPED_HOOK(unitsPageServices, UnitsPageServices, rawFile),
    };
    // The reference stays valid after the return because the vector is static. Callers get it as
    // const, so one of them cannot change what another one checks.
    return list;
}

// Installs the hosts on a bare application object and compares each row of hooks() with what its
// macro promised. The service structs are shared within the process, so a test that replaces a
// hook has to put the old value back: GnssBar does so with g2TaskServices().tickCount, which is
// listed here as empty and would fail this test if it were left filled in the same run.
TEST(HookList, EveryHookIsFilledOnceTheProgramsHostsAreIn)
{
    // InitInstance is not called, so the hooks have to be in place from the installation alone and
    // not from a later step of the start. No document or main frame is opened here either, and the
    // probes only look at whether a hook is set, never call it. It is declared first so that it
    // still exists when the hosts are removed.
    CQuorvexApp app;
    // Must come before the loop, because the probes read the structs as they are at that moment.
    // Without it the rows for hooks that src/app supplies would be reported as empty.
    InstallProgramHosts(&app);
    // The checks inside are EXPECT and not ASSERT for two reasons. One run then names all the
    // hooks that are wrong instead of stopping at the first, and the loop always reaches its end,
    // so the hosts are removed afterwards even when rows fail. The name is added to each message
    // because the rows share the same source lines.
    for (const Hook& h : hooks()) {
        // Lists the enumerators one by one without a default label, so a compiler that warns about
        // unhandled enumerators points here when Expect gets a new one. Without a case, rows of
        // the new kind would pass unchecked.
        switch (h.expect) {
        // Falls through on purpose to share the check below. A hook supplied by src/app and one
        // kept at its struct's default both convert to true, so the same test serves both.
        case Expect::Filled:
        case Expect::Default: EXPECT_TRUE(h.filled()) << h.name << " is empty after InstallProgramHosts"; break;
        // A fallback the program has come to fill is no longer one.
        case Expect::Empty: EXPECT_FALSE(h.filled()) << h.name << " is filled now: list it as required"; break;
        // The opposite of the required hooks: being set is the failure. For example
        // NewProjServices::rawFile has to be empty here, although rawFile of G2StoreHost has to be
        // filled. A left-over hook could still refer to the screen or document it was made for.
        case Expect::Scoped: EXPECT_FALSE(h.filled()) << h.name << " outlived the screen it was filled for"; break;
        // Has to leave without calling filled, which is empty in these rows and would throw.
        // Nothing is claimed about them here; whether src/app assigns them is looked up in the
        // sources by the script.
        case Expect::GivenByValue: break;
        }
        // Stands apart from the switch because it applies to two states that are checked in
        // opposite ways above, one expecting true and the other false. It rejects a note left
        // blank. A null pointer would count as different from "" and pass, but the two macros that
        // make these rows both require the note as an argument.
        if (h.expect == Expect::Empty || h.expect == Expect::Default)
            EXPECT_STRNE(h.fallback, "") << h.name << " says what its fallback is";
    }
    // Takes the hosts out while app is still alive, in the order InstalledProgram also keeps: the
    // hosts go first and the application object after them. The hooks were installed with a
    // pointer to app, and app is destroyed when this test returns.
    RemoveProgramHosts();
}

} // namespace
