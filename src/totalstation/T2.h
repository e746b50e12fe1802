#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QMutex>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/COMSetting.h"
#include "link/ReplyVerdict.h"
#include "platform/win/Sync.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"
#include "totalstation/HexBlockBuffer.h"
#include "totalstation/T2CommandBuffer.h"
#include "totalstation/T2ModelRecord.h"
#include "totalstation/T2Records.h"
#include "totalstation/T2ScanSupport.h"
#include "ui/settings/InstrumentProfiles.h"
#include "ui/settings/Profiles.h"

class CBasicMeasure;
class CScanDriver;
class CDialog;
class CRotator;
struct T2EtxContext;
struct T2EtxReply;
struct T2EtxRoboticContext;
struct T2EtxRoboticReply;
struct T2KReply;
struct T2LaserReply;
struct T2NumericReply;
struct T2PathReply;
struct T2PltitAngReply;
struct T2QuotedEtxReply;
struct T2RalvexReply;
struct T2SlashBContext;
struct T2SlashBReply;
struct T2SlashDReply;
struct T2SpaceReply;
struct T2StReply;
struct T2TcReply;
struct T2Zrn8Reply;
struct T2ZrnContext;
struct T2ZrnReply;
class CComboEx;
class CRadio_PS236EXT;
class CRadio_VRX58Cap;
class CRadio_TolvaneLRBT;
class CGPSSerial;
class CResourceModule;
class COrientate;
class CSettingsXML;
class CProgressWnd;
class CWnd;

// The one total-station driver of the program.
class T2
{
public:
    T2();
    virtual ~T2();
    T2(const T2&) = delete;
    T2& operator=(const T2&) = delete;

    // ---- virtual interface, in its fixed order ---------------------------
    virtual int SendEdmModeCommand();
    virtual int Connect(CProgressWnd* progress = nullptr, CWnd* parent = nullptr);
    virtual int Disconnect(CProgressWnd* progress = nullptr);
    virtual int IsConnected();
    virtual int CheckLink();
    // kind 1 angles and distance, 2 angles only, 0 the default kind. 1 with
    // the shot filled (distance and target height in the job's unit); on
    // failure the error code for ShowLastError goes to errorOut.
    virtual int Measure(Shot* shot, int kind = 0, CProgressWnd* progress = nullptr, int* errorOut = nullptr,
                        const int* fineAim = nullptr);
    virtual int UpdateEdmMode(CProgressWnd* progress = nullptr);
    virtual int SetLaserPointer(int on, CProgressWnd* progress = nullptr);
    virtual int GetLaserPointer();
    virtual int HasLaserPointer();
    // Decimal degrees; precise 1 asks for precise positioning. An instrument
    // error's class goes to errorOut (when given) and the last error.
    virtual int TurnTo(double hz, double v, int precise = 1, CProgressWnd* progress = nullptr, int* errorOut = nullptr);
    virtual int TurnRelative(double dHz, double dV, int precise = 1, CProgressWnd* progress = nullptr,
                             int* errorOut = nullptr);
    virtual int SetHzAngle(double hz, CProgressWnd* progress = nullptr);
    virtual int CanSetHzAngle();
    virtual int HasAngleMeasure();
    virtual int SetEdmMode(int index, int send = 1, CProgressWnd* progress = nullptr);
    virtual QString GetEdmModeName(int n);
    virtual QString GetEdmModeShortName(int n);
    // Model, serial number, software, firmware, battery and three further
    // texts; 1 when the instrument answered. Every output may be null.
    virtual int ReadInstrumentInfo(QString* model = nullptr, QString* serial = nullptr, QString* software = nullptr,
                                   QString* firmware = nullptr, QString* battery = nullptr,
                                   QString* extra1 = nullptr, QString* extra2 = nullptr, QString* extra3 = nullptr);
    virtual int HasStatusQuery();
    // The read modes the level dialog and the link switch between.
    enum class StreamMode : int {
        TiltOn = 1,  // the model's first read-mode command; tilt streams
        TiltOff = 2, // the second read-mode command; back to single reads
        Stream = 3,  // the model's stream command, when it has one
    };
    // 1 on success; 0 for TiltOn on a model without a tilt read, and for a
    // stream command that fails.
    virtual int SetStreamMode(StreamMode mode);
    virtual int HasTiltRead();
    // The latest tracked values to the observation displays while
    // continuous measurement runs; shot (when given) receives them. 1 when
    // delivered.
    virtual int ReadTrackingMeasurement(Shot* shot = nullptr);
    virtual void Reserved25() {}

    // ---- state ------------------------------------------------------------
    void ResetState();
    int IsLaserModel() const;
    int IsLaserDevice() const;
    int GetInstrumentType() const;

    // ---- profiles (T2Profiles.cpp) ------------------------------------------
    // The current profiles are the driver's own copies of the selected list
    // entries; SyncProfileWithList moves changes between the two.
    CProfileT2* GetTsProfile() { return m_tsProfile.get(); }
    const CProfileT2* GetTsProfile() const { return m_tsProfile.get(); }
    CProfileFarlo* GetLaserProfile() { return m_laserProfile.get(); }
    // The laser-device profile while the instrument type is 256 and it has a
    // model, else the total-station profile.
    CProfileBase* GetActiveProfile();
    const CProfileBase* GetActiveProfile() const;
    std::uint32_t GetModelCode() const;
    QString GetProfileDescription() const;
    COMSetting* GetProfilePort(int n);
    CRadio* GetRadioSettings() { return m_tsProfile->GetRadio(); }
    // Copies port settings n (0 or 1) of the active profile; 0 when there
    // is no such port.
    int CopyProfilePort(int n, COMSetting& out) const;

    // The stored lists and their selected indexes.
    std::vector<std::unique_ptr<CProfileT2>>& TsProfiles() { return m_lists.TsProfiles(); }
    std::vector<std::unique_ptr<CProfileFarlo>>& LaserProfiles() { return m_lists.FarloProfiles(); }
    int GetSelectedTsIndex() const { return m_lists.SelectedTs; }
    int GetSelectedDemoIndex() const { return m_lists.SelectedDemo; }
    int GetSelectedLaserIndex() const { return m_lists.SelectedFarlo; }
    // The demo profile's description ("Total Station Demo" until set).
    QString GetDemoDescription() const { return m_demoDescription; }

    // The sections "TS_Profiles" and "Farlo_Profiles" of the settings store
    // are the driver's: registering makes the store's load and save call
    // the four operations below. The driver unregisters itself when it goes.
    void RegisterProfileSections(CSettingsXML& store);
    void UnregisterProfileSections();
    // Null element: the file has no such section.
    int LoadTsProfiles(const TiXmlElement* element);
    int SaveTsProfiles(TiXmlElement* parent);
    int LoadLaserProfiles(const TiXmlElement* element);
    int SaveLaserProfiles(TiXmlElement* parent);
    void EnsureDemoProfile();
    void EnsureLaserProfiles();
    // The current profile into its list entry, then Settings.xml written
    // (through the registered store, else the application's); 1 when written.
    int SaveProfileSettings();

    void AddTsProfile(const QString& description);
    void AddLaserProfile(const QString& description);
    void AddLaserDeviceProfile(const QString& description);
    void SelectTsProfile(int index);
    void SelectLaserProfile(int index);
    void DeleteTsProfile(int index);
    void DeleteLaserProfile(int index);
    void DeleteAllProfiles();
    void DeleteLaserProfiles();
    // False when a total-station profile of the list has the description
    // (case-sensitive); copyIfFound 1 then overwrites that entry.
    bool IsProfileNameUnique(const CProfileT2& profile, int copyIfFound);
    // toCurrent 1: list entry into the current profile; 0 the other way.
    void SyncProfileWithList(int toCurrent);
    // kind 3 lists the demo profile (keeping the combo's entries), kind 2
    // every other profile; the selection is stored back.
    void FillTsProfileCombo(CComboEx* combo, int kind);
    void FillLaserProfileCombo(CComboEx* combo);

    // Values of the current total-station profile. Tolerance kinds: 1 minimum
    // distance, 2 maximum distance, 3 distance standard deviation, 4-6 the
    // horizontal-angle, vertical-angle and distance tolerances (absolute).
    void SetEdmTolerance(double value, int kind);
    double GetEdmTolerance(int kind) const;
    double GetHzAngleTolerance() const;
    int GetEdmModeIndex() const;
    void SetEdmTimeout(int seconds) { m_tsProfile->EdmTimeOut = seconds; }
    int GetEdmTimeout() const { return m_tsProfile->EdmTimeOut; }
    void SetSearchSettings(const T2SearchSettings& s);
    T2SearchSettings GetSearchSettings() const;
    bool UsesSearchMode64Or128() const;
    // A search mode used for a while (multi-set rounds) in place of the
    // user's: the settings in force are kept and given back by
    // RestoreHeldSearchMode, which also runs on disconnect and before the
    // profiles are saved, so the borrowed mode never becomes the user's.
    // Giving back happens only while the borrowed mode is still set; 1 when
    // it gave back.
    void HoldSearchMode(int mode);
    int RestoreHeldSearchMode();
    int IsSearchModeHeld() const { return m_searchHeld; }
    // Levels 1-3 only when the model has that guide-light command; 1 when stored.
    int SetGuideLightLevel(int level);
    int GetGuideLightLevel() const { return m_tsProfile->EGLLevel; }
    void SetApplyPrismOffset(int on);
    int GetApplyPrismOffset() const;
    // kind 1 foresight, 2 backsight.
    void SetPrismOffset(double value, int kind);
    void SetUserAtInstrument(int on) { m_tsProfile->UserAtInstrument = on; }
    int GetUserAtInstrument() const { return m_tsProfile->UserAtInstrument; }
    bool IsTrackingEdmModeSelected() const;

    // True when the differences are within the profile's tolerances or the
    // user accepts them.
    int CheckTolerances(const QString& title, double dHz, double dV, double dDist);
    // The spread of a multi-set target against the same tolerances: angles
    // in arc-seconds, the distance in the job's unit.
    int CheckMultiSetTolerances(const QString& title, double sdHz, double sdV, double sdDist)
    {
        return CheckTolerances(title, sdHz, sdV, sdDist);
    }
    // The traverse controller's station set-up is complete (with the
    // instrument height unless a laser meter is in use).
    int IsStationOriented();
    bool CanAutoLocate(int laserDeviceOnly) const;
    bool IsLaserLayoutMode() const;
    void SetLaserLayoutMode(int on);

    // The total-station configuration menu (its pages come through
    // T2ProgramServices); the current profile goes back into its list entry.
    enum ConfigItem { ConfigMakePort = 0, ConfigEdm = 1, ConfigTolerance = 2, ConfigSearch = 3, ConfigTargets = 4 };
    void RunConfigurationMenu(CWnd* parent);

    // ---- instrument menu and rotator (T2InstrumentMenu.cpp, T2Rotator.cpp) --
    // Ids of the instrument menu's entries.
    enum InstrumentMenuItem {
        MenuSetAngle = 0, MenuAtrOff = 1, MenuAtrOn = 2, MenuDisconnect = 3, MenuSearch = 5,
        MenuLaserOff = 6, MenuLaserOn = 7, MenuGuideLightOff = 8, MenuGuideLightOn = 9, MenuJoystick = 10,
        MenuMapFollowOff = 11, MenuMapFollowOn = 12, MenuInformation = 13, MenuLevel = 14, MenuEdm = 15,
        MenuSettings = 17, MenuSwitchToGnss = 18, MenuAutoLayout = 19, MenuBasicMeasure = 21
    };
    // The connected instrument's menu, its chosen entry carried out; without
    // a link the instrument choice opens instead. The dialogs of other
    // subsystems come through T2ProgramServices.
    void RunInstrumentMenu(CWnd* parent);
    // The information texts as shown: every non-empty text's value moved to
    // the column after the rightmost first colon, joined by CR LF.
    static QString JoinInformationTexts(const QStringList& texts);
    CRotator* GetRotator() { return m_rotator.get(); }

    // ---- model table and selection ----------------------------------------
    int SelectModel(std::uint32_t code, int resetDefaults);
    void RestoreModelRecord(int laser);
    // A copy: reply parsers patch the model on the reader thread.
    T2ModelRecord GetModelRecord() const;
    // The table row of the active profile's model (its fixed columns); null
    // when the model has none.
    const T2ModelRecord* GetModelRow() const { return T2ModelOf(GetModelCode()); }
    T2CommandSlot GetModelSlot(T2CommandSlot T2ModelRecord::* slot) const;
    // The profile's search mode, which replies may lower.
    int GetSearchMode() const;
    void SetSearchMode(int mode);
    T2ModelRecord& ModelRecord() { return m_model; }
    const T2LaserDeviceRecord& GetLaserRecord() const { return m_laser; }
    int GetSelectedModelRow() const { return m_modelRow; }
    static long long GetNextModelCode(long long code);
    static QString GetModelName(std::uint32_t code);
    static QString GetMakeName(std::uint32_t makeCode);
    bool IsModelChosen() const { return m_model.ModelCode != T2_NO_MODEL; }

    static int IsValidEdmIndex(int n) { return n >= 0 && n < 15; }
    int IsEdmModeBuiltAtRunTime(int n) const;
    int IsTapeEdmMode(int n) const;
    int IsReflectorlessEdmMode(int n) const;

    int CanSearch() const;
    int HasAtr() const;
    int HasGuideLight() const;
    int HasCompensatorSwitch() const;
    // 1 while the compensator is on, 0 after it was switched off.
    int GetCompensatorState() const { return m_compensator; }
    // The profile asks for the level before measuring and no tracking runs
    // (a tracked stream has no tilt to check between its values).
    int IsLevelCheckOn() const;
    int CanTurn() const;
    int HasTrackingMeasure() const;
    int HasStreamMode() const;
    int HasSettings() const;
    int GetZeroPrismConstantFlag() const;
    int IsSearchModeSupported(int mode) const;
    int GetDistanceTimeout() const;
    int IsLiveAngleAllowed() const;
    int IsDeviceTriggered(int strict) const;
    int HasLaserPlummet() const;
    // Items (text, value) of the laser-plummet brightness choice.
    std::vector<std::pair<QString, int>> GetLaserPlummetChoices() const;

    // ---- send-and-wait ------------------------------------------------------
    // 1 when a reply answered the command (every line of a multi-line
    // command), 0 otherwise; what the reply said is in GetReplyStatus().
    int SendAndWait(const char* command, int length, char separator, int timeout = 0,
                    CProgressWnd* progress = nullptr, const QString& progressText = QString(),
                    int* cancelled = nullptr, int send = 1, int* timedOut = nullptr);
    int SendAndWaitRaw(const char* command, int length, char separator, int timeout = 0,
                       CProgressWnd* progress = nullptr, const QString& progressText = QString(),
                       int* cancelled = nullptr, int send = 1, int* timedOut = nullptr);
    int SendSlot(const T2CommandSlot& slot, int timeout = 0, int channel = 0);
    // The waiter's verdict of one command; kNoReply also when the send lock
    // was not obtained.
    ReplyVerdict SendAndGetVerdict(const char* command, int length, char separator, int timeout = 0);

    // Checks appended in place; 0 when the buffer has no room (nothing changes).
    static int AppendBlockCheck(char* text, std::size_t size);
    static int AppendSumCheck(char* text, std::size_t size);

    // The driver's two progress windows, 1 with a cancel button and 0
    // without, each made on first use and kept: cleared, set to 0..range
    // with the title and text, and shown. The window shown.
    CProgressWnd* ShowProgress(int withCancel, int range, const QString& title, const QString& text);
    // Hides both windows (those that exist).
    void HideProgress();

    int DispatchReply(const char* line, int length, int channel);
    // One framed line of a channel as the reader thread takes it: the port's
    // notices of an idle or dead line, else the reply routing. 1 when the
    // line answered the waiting command, whose waiter it then releases.
    int ReceiveFrame(const char* frame, int length, int channel);
    // The text replies are matched against. Send-and-wait sets it; a caller
    // that only awaits the instrument's own output sets it itself.
    void SetCurrentCommand(const char* text, int length);

    // Writes bytes on channel 0 or 1 under that port's own write lock, held
    // only for the write: frames written from the reader thread never land
    // inside a command being sent, and the reader never waits for a whole
    // exchange. 1 when every byte was handed to the port.
    int WriteChannel(int channel, const char* data, int length);

    // ---- replies (reader thread) ------------------------------------------------
    // One line read by its family's reader (T2*Replies.h) and the reading
    // stored, as the routing does but without its rules of when a family
    // listens and which answers came late; 1 when the line answers the
    // pending command. Lines of a family other than the selected model's are
    // read too.
    int TakeReply(T2Family family, const char* line, int length, int channel = 0);
    static int DecodeQuotedAngle(const char* text, int length, char unit, double* degrees);
    static int DecodeQuotedDistance(const char* text, int length, char unit, double* metres);
    struct LaserReading
    {
        double Distance = NOVALUE; // job distance unit
        double Direction = NOVALUE;
        int Mode = 0;
        QString Text;
    };
    LaserReading GetLaserReading() const;
    // Receives T2_Message (wParam 0 distance, 1 direction) for each reading.
    void SetLaserNoticeWindow(CWnd* wnd);
    std::uintptr_t GetLaserNoticeWindow() const { return m_laserNoticeWindow.load(); }
    int GetSlashBAngleUnit() const { return m_slashBAngleUnit; }
    int GetSlashBDistanceUnit() const { return m_slashBDistanceUnit; }
    // UL_Metre or UL_IntlFoot, as the *ST instrument's settings answer said.
    int GetStDistanceUnit() const { return m_stDistanceUnit; }
    // Degrees of a tagged angle of the numeric-code family (unit letter is
    // the tag's third); 0 for an unknown unit.
    static double DecodeNumericAngle(const char* tag, const char* value);
    // DDD.MMSS as a decimal number to degrees.
    static double DdmsToDegrees(double ddmmss);
    // 1 after the instrument refused the angle read mode in this connection.
    int GetAngleRefusal() const { return m_angleRefused; }
    // A framed command of the TC family with its check character.
    static QByteArray TcFrame(const char* word);

    struct Reading
    {
        double Hz = NOVALUE, V = NOVALUE, Sd = NOVALUE;
        double TiltAcross = NOVALUE, TiltAlong = NOVALUE;
    };
    Reading GetReplyReading() const;
    // The values tracked while measuring continuously; isNew tells whether a
    // distance came since the flag was last cleared.
    Reading GetTrackedReading(int* isNew = nullptr) const;
    void ClearNewTrackedData();
    QString GetBatteryText() const;
    QString GetVersionText() const;
    QString GetFirmwareText() const;
    QString GetModelText() const;
    QString GetSerialText() const;
    // The further information texts 1 to 3 (the parts of a combined
    // instrument that have their own firmware); empty for any other n.
    QString GetExtraText(int n) const;
    T2InstrumentSettings GetInstrumentSettings() const;
    // ---- instrument settings (T2Settings.cpp) ------------------------------
    // Sends the family's queries (the replies fill the record) and returns a
    // copy of the record.
    T2InstrumentSettings ReadInstrumentSettings();
    // Sends the lines whose values differ from the record; the record keeps
    // the new value of a line only when the instrument answered it, so an
    // unanswered change goes out again with the next write. 1 when every
    // line sent was answered.
    int WriteInstrumentSettings(const T2InstrumentSettings& settings);
    // The optional features of model 0x10040 (three yes/no answers).
    int QueryInstrumentFeatures(int* f1, int* f2, int* f3, CProgressWnd* progress = nullptr);
    // The pauses between settings lines; tests count them instead.
    void SetPauseFunction(std::function<void(int ms)> pause) { m_pauseFn = std::move(pause); }
    double GetBatteryValue() const;
    int GetTiltWarning() const { return m_tiltWarning; }
    DWORD GetMeasureTime() const { return m_measureTime; }
    int GetRemoteUnitFlag() const { return m_remoteUnit; }
    // Values the Ralvex replies leave for the commands that asked for them.
    double GetFirmwareNumber() const;
    int GetLaserPlummetIntensity() const { return m_plummetIntensity; }
    int GetFeatureFlag() const { return m_featureFlag; }
    int GetMeasureProgram() const { return m_measureProgram; }
    // The single value of request 2026 or 23313; 0 for any other request.
    int GetRequestValue(int request) const;
    // The value pair of request 23619 or 23624; 0 for any other request.
    int GetRequestPair(int request, double* first, double* second) const;
    // A copy of the data block of the last block reply; empty before any.
    QByteArray GetHexBlock() const;
    // The locks of the tracked values and of a laser device's pulse values;
    // whoever holds one past 500 ms makes the reader skip that store.
    CMutex& TrackDataMutex() { return m_trackMutex; }
    CMutex& FarloPulseMutex() { return m_farloMutex; }
    int GetGuideLightOn() const { return m_guideLight; }
    int GetAtrOn() const { return m_atr; }
    void SetGuideLightOn(int on) { m_guideLight = on; }
    void SetAtrOn(int on) { m_atr = on; }
    int GetTcDistanceUnit() const { return m_tcDistanceUnit; }
    int GetTrackingMode() const { return m_trackingMode; }
    // The map follows each measured or tracked position while this is 1.
    int GetTrackMapOn() const { return m_trackMapOn; }
    void SetTrackMapOn(int on) { m_trackMapOn = on; }
    // Set by the search command when it starts and ends a search.
    void SetSearchState(int running, DWORD startTick);
    // The length in milliseconds of the second that every wait for an
    // answer counts in (1000); tests shorten it.
    void SetWaitSecond(int milliseconds) { m_waitSecond = milliseconds > 0 ? milliseconds : 1000; }
    // Milliseconds for the time windows of the replies; tests set their own.
    void SetTickSource(std::function<DWORD()> source);
    DWORD Ticks() const;
    void SetLockStatus(int status);
    int GetLockStatus() const { return m_lockStatus; }
    int GetReplyStatus() const { return m_replyStatus; }
    int GetReplyStatus2() const { return m_replyStatus2; }
    void SetReplyStatus(int status) { m_replyStatus = status; }
    QString GetCurrentCommand() const;
    int IsLinkLost() const { return m_linkLost; }

    // ---- reply helpers -------------------------------------------------------
    static int CountFields(const char* text, char delimiter);
    static int GetField(const char* text, char delimiter, int n, char* out, std::size_t outSize);
    static int GetFieldNumber(const char* text, char delimiter, int n, double* out);
    // 0 also for a number an int cannot hold.
    static int GetFieldInt(const char* text, char delimiter, int n, int* out);
    static bool ToInt(double value, int* out);
    // False when one of the fields is a number an int cannot hold: such a
    // reply is refused whole rather than read in part.
    static bool IntFieldsFit(const char* text, char delimiter, std::initializer_list<int> fields);
    static int GetSubstring(const char* text, int first, int last, char* out, std::size_t outSize);
    static int GetSubstringNumber(const char* text, int first, int last, double* out);
    static double ParseUnitDistance(const char* unitField, const char* value);
    static int ReplaceSameLength(char* command, const char* oldText, const char* newText);
    // Leading CR/LF off, cut at the first LF then the first CR; blanks become
    // commas (after runs of them and blanks beside commas go, when asked).
    static void PrepareLetterReply(char* line, bool tidyBlanks);
    // The line up to its first NUL, prepared as above, in an array of its own.
    static QByteArray LetterReplyLine(const QByteArray& bytes, bool tidyBlanks);

    // ---- channels -------------------------------------------------------------
    CGPSSerial* GetPort();
    CGPSSerial* GetPort2();
    int WakeUp(CProgressWnd* progress, QString* errorText);
    // The per-make link set-up between opening the port and waking the
    // instrument (radios, controller ports); 1 to go on.
    int InitInstrument(CProgressWnd* progress, QString* errorText);
    // The owned radios.
    CRadio_PS236EXT* GetExternalRadio() { return m_extRadio.get(); }
    CRadio_VRX58Cap* GetRadioCapModule() { return m_radioCap.get(); }
    CRadio_TolvaneLRBT* GetLongRangeBluetooth() { return m_longRange.get(); }
    // A pause of the link set-up and settings exchanges (SetPauseFunction).
    void Pause(int ms) { pause(ms); }
    // A list of (name, address) items to choose from, titled; the chosen
    // index or -1.
    int ChooseFromList(const QString& title, const std::vector<std::pair<QString, QString>>& items);
    int IdentifyInstrument(CProgressWnd* progress);
    int WakeChannel2();
    int OpenChannel2();
    void SendCloseCommands();
    // Why the last connect failed (the text the user is shown).
    QString GetLastConnectError() const { return m_connectError; }
    bool IsReaderRunning() const { return m_reader.joinable(); }
    bool IsStatusThreadRunning() const { return m_status.joinable(); }

    // ---- return codes and errors ---------------------------------------------
    int GetReturnCodeText(std::uint32_t modelCode, int code, QString& text);
    int ReturnCodeTableSize() const { return int(m_returnCodes.size()); }
    // Text number of an instrument return code of the Ralvex family; 0 when none.
    int ReturnCodeTextId(int code);
    void SetLastError(int errorClass, int detail) { m_errorClass = errorClass; m_errorDetail = detail; }
    int GetLastError(int* detail) const { if (detail) *detail = m_errorDetail; return m_errorClass; }

    void GetTilt(T2Tilt& out) const;

    // The instrument-mounted builds reach their instrument through the local
    // service at 127.0.0.1 port 50000 instead of a serial port.
    void SetLocalLink(int on) { m_localLink = on ? 1 : 0; }
    int IsLocalLink() const { return m_localLink; }

    // Target selection: 1 foresight, 2 backsight, 3 other. Selecting 3
    // remembers the previous choice for RestoreTargetSelection.
    int SetTargetSelection(int selection);
    void RestoreTargetSelection() { m_targetSelection = m_savedTargetSelection; }
    int GetTargetSelection() const { return m_targetSelection; }
    // Records the kind (1 foresight, 2 backsight) as the last target kind;
    // with send 1 the target goes to a connected instrument as well. 1 when
    // done.
    int SendTarget(int kind, int send, CProgressWnd* progress);
    int GetLastTargetKind() const { return m_targetKind; }
    // Copies the last measured point when its coordinates hold values.
    int GetLastMeasuredPoint(Pnt& out) const;
    // The distance in metres into the job's unit.
    double MetresToJob(double metres) const;
    // Brings an angle into [0, 360) and splits it into sign, degrees, minutes
    // and seconds rounded to the decimals (carries at 60, wrap at 360).
    static void SplitAngle(double angle, int decimals, int* sign, int* degrees, int* minutes, double* seconds);
    // Bits that the instrument bar and other screens set and test.
    int GetBarRequestWord() const { return m_barRequest; }
    void SetBarRequestWord(int bits) { m_barRequest = bits; }
    // Sets the bits in one step, safe against the status thread's own.
    void RaiseBarRequest(int bits) { m_barRequest.fetch_or(bits); }
    void SetConnectRequested(int on) { m_connectRequested = on; }
    void SetPause(int on) { m_pause = on; }
    int IsPaused() const { return m_pause; }
    // Receives T2_Message after each angles-and-tilt reading; kept as a
    // handle, so a worker never touches a window that has gone.
    void SetNotifyWindow(CWnd* wnd);
    // The instrument bar's window: an instrument's remote key reaches it as
    // the bar's own command.
    void SetInstrumentBarWindow(CWnd* wnd);
    // The basic measurement, made on first use and kept for the driver's life.
    CBasicMeasure* GetBasicMeasure();
    // Continuous measurement: tracked values go to the observation
    // displays while it runs. The previous flag.
    int SetTrackingActive(int on) { return m_trackingActive.exchange(on ? 1 : 0); }
    int IsTrackingActive() const { return m_trackingActive; }

    // ---- measurement (T2Measure.cpp) --------------------------------------------
    // One angle read into the shot; 1 when both angles came back.
    int ReadAngles(Shot* shot, CProgressWnd* progress = nullptr);
    // The text of an error pair; modelCode (0 none) appends the make's text
    // for an instrument return code. 0 when there is none.
    int GetErrorText(int errorClass, int detail, std::uint32_t modelCode, QString* text, int* imageKind = nullptr);
    // Shows the last error's text (detail as Measure reported it, 0 the last
    // error's own); true when something was shown. Every caller that reports
    // a failed measurement or turn comes here.
    bool ShowLastError(int detail, const QString& title = QString());
    void SetDefaultMeasureKind(int kind) { m_defaultKind = kind == 2 ? 2 : 1; }
    int GetDefaultMeasureKind() const { return m_defaultKind; }

    // ---- reduction, target heights, prism offsets (T2Reduction.cpp) ---------------
    // The point a shot (angles in degrees, distance and target height in the
    // job's unit) observes from the set-up, by default the traverse
    // controller's. 1 with out filled; 0 leaves out untouched.
    int ComputePointFromShot(const Shot& shot, Pnt* out, int storeInSetup = 0, COrientate* setup = nullptr);
    // Metres. Kind 1 foresight target, 2 backsight target, 3 the profile's
    // temporary height, 4 the instrument height; other kinds act as 1.
    double GetTargetHeight(int kind);
    void SetTargetHeight(double metres, int kind);
    // Metres. Kind 1 foresight, 2 backsight, 3 the offset in force.
    double GetPrismOffset(int kind) const;
    // The height of kind 1 or 2 as the status thread takes it: a copy of the
    // program's current target, taken on the user-interface thread whenever
    // the driver selects, sends or sets a target (the targets themselves
    // belong to the screens). Other kinds as GetTargetHeight.
    double GetTrackTargetHeight(int kind);

    // ---- status thread and delivery (T2Status.cpp) --------------------------------
    // How the status thread waits between cycles: true ends the thread.
    // Tests step the cycles themselves; by default it waits on the stop
    // event for the time given.
    using StatusWait = std::function<bool(CEvent& stop, DWORD ms)>;
    void SetStatusWait(StatusWait wait);
    // One cycle of the status thread (its work when not paused).
    void StatusCycle();
    // 1 when a tracked point was processed.
    int PollTrackedMeasurement();
    // 1 when a tracked point was computed and published.
    int ProcessTrackedPoint();
    int ReadAnglesAndTilt();
    void RefreshTilt(CProgressWnd* progress = nullptr);
    int QueryStatus();
    int IsStreamActive() const { return m_streamMode; }
    // The language module's data resource; 1 when it was found.
    int LoadBinaryResource(const CResourceModule* module);
    QByteArray GetBinaryData() const;
    // A tracked or recorded shot (angles in degrees, distance in metres) to
    // the observation bar, the stake bar and the basic measurement.
    void DeliverMeasurement(const Shot& shot, int newShot);

    // ---- scanning (T2Scan.cpp) ------------------------------------------------------
    // The instrument-mounted builds install the factory before they make the
    // driver; without one there is no scan driver.
    static void SetScanDriverFactory(T2ScanDriverFactory factory);
    // The scan driver; null in a build without scanning.
    CScanDriver* GetScanDriver();
    // Request 2010: the station's easting, northing and elevation and the
    // instrument height (job unit) in metres. 1 when the instrument replied
    // with return code 0; 0 when nothing was sent (no point, not the
    // scanning model), no reply came or the instrument refused.
    int SetStation(const Pnt* station, double instrumentHeight);
    // Sends the station and, where the set-up left the circle out of
    // azimuths, turns the circle into azimuths for the scan. 1 done; 0 with
    // the reason in errorText (may be null).
    int OrientForScan(QString* errorText);
    // Turns the circle back after a scan; 1 when done or nothing to do, 0
    // after a message box (or without one when there is no controller).
    int RestoreScanOrientation();

    // ---- motion and lock (T2Motion.cpp) ----------------------------------------
    // Arrow keys 37-40 turn, any other key stops; speed steps 0-5 (outside
    // clamped). Models without motor speeds keep the speeds for the status
    // thread's stepwise turning.
    int Jog(int key, int speedStep);
    void GetJogRates(double* hz, double* v) const;
    int IsJogRunning() const { return m_jogRunning; }
    int IsTurning() const { return m_turning; }
    int SetLockMode(int on, CProgressWnd* progress = nullptr);
    int GetLockRequested() const { return m_lockRequested; }
    int SetAtrMode(int on, CProgressWnd* progress = nullptr);
    // 1 when the instrument locked without error.
    int LockOnTarget(CProgressWnd* progress = nullptr);
    int StopMotion();
    int FineAim(CProgressWnd* progress = nullptr);
    // Angles that can go into a command: finite and of sane size.
    static bool IsUsableAngle(double degrees);

    // ---- EDM mode, distance and target (T2Edm.cpp) -------------------------------
    // The EDM-mode menu; 1 when a mode was chosen.
    int ChooseEdmMode(int showPrism, int showReflectorless);
    int SendTargetCommand(int force, CProgressWnd* progress = nullptr);
    int StartDistance(CProgressWnd* progress = nullptr);
    int SendBreakCommand();
    // 1 with the shot filled; else the last error says why (1 cancelled,
    // 64 no distance, 0x8000 no answer in time, or the instrument's class).
    int MeasureDistance(Shot* shot, CProgressWnd* progress = nullptr);
    int MeasureAnglesAndDistance(Shot* shot, CProgressWnd* progress = nullptr);
    // The Escape key during measuring: a tracking EDM mode of the current
    // target becomes its non-tracking twin. 1 when handled.
    int LeaveTrackingEdmMode();
    // 0 no built-in target table, else the table of the connected model group.
    int GetTargetFamily() const;
    // A target name goes into commands inside quotes: no quote, no control
    // character, no longer than the instrument's name field.
    static bool IsSendableTargetName(const QString& name);

    // ---- target search (T2Search.cpp) --------------------------------------------
    // 1 when the prism was found and locked.
    int SearchForTarget(int lockFirst, CProgressWnd* progress = nullptr, int* cancelled = nullptr,
                        QString* errorText = nullptr, int direction = 0);
    void SetTargetName(const QString& name);
    QString GetTargetName() const;

    // ---- device switches (T2Switches.cpp) ------------------------------------------
    // Asks the instrument; -1 when no value came back.
    int ReadLaserPlummetIntensity();
    // Stored when answered; always 0.
    int SetLaserPlummetIntensity(int value);
    int SetGuideLight(int on, CProgressWnd* progress = nullptr);
    int SetCompensator(int on, CProgressWnd* progress = nullptr);
    // Continuous measurement; the numbers are the driver's tracking flag.
    enum class Tracking : int { Off = 0, On = 1 };
    // The previous tracking flag. A value other than Off or On (a saved
    // flag passed on) sends nothing and changes nothing.
    int SetTrackingMode(Tracking mode, int force = 0, CProgressWnd* progress = nullptr);
    // The stake bar wants continuous measurement back after a measurement
    // or a store; ResumeTracking switches it on once and clears the wish.
    void SetResumeTracking(int on) { m_resumeTracking = on ? 1 : 0; }
    int GetResumeTracking() const { return m_resumeTracking; }
    // 1 when switched on. Never while the user's stop is held: tracking
    // without the lock sends the instrument searching.
    int ResumeTracking(CProgressWnd* progress = nullptr);
    // The user's Escape or a cancelled measurement or search holds until
    // the user measures again.
    void HoldStop() { m_stopHeld = 1; }
    void ReleaseStop() { m_stopHeld = 0; }
    int IsStopHeld() const { return m_stopHeld; }
    void SetContinuousDistance(int on);
    int GetContinuousDistance() const { return m_continuousDistance; }
    // The joystick and search pauses; tests count them instead.

    // Default heights and target indexes (settings section DEFAULTS).
    double GetDefaultPrismHeight() const { return m_defPrismHeight; }
    void SetDefaultPrismHeight(double h) { m_defPrismHeight = h; }
    double GetDefaultReflectorlessHeight() const { return m_defRlHeight; }
    void SetDefaultReflectorlessHeight(double h) { m_defRlHeight = h; }
    double GetDefaultTempHeight() const { return m_defTempHeight; }
    void SetDefaultTempHeight(double h) { m_defTempHeight = h; }
    int GetDefaultForesightTargetIndex() const { return m_defFsIndex; }
    void SetDefaultForesightTargetIndex(int i) { m_defFsIndex = i; }
    int GetDefaultBacksightTargetIndex() const { return m_defBsIndex; }
    void SetDefaultBacksightTargetIndex(int i) { m_defBsIndex = i; }

private:
    // A formatted line through send-and-wait on channel 0 with the model's
    // separator; 1 when answered.
    int sendLine(const QByteArray& line, int timeout, CProgressWnd* progress, int textId, int* cancelled = nullptr,
                 int* timedOut = nullptr);
    int sendSlotWith(const T2CommandSlot& slot, int timeout, CProgressWnd* progress, int textId);
    // The run-time patches of the model copy: under its lock, since the
    // status and reader threads read the copy while a screen patches it.
    int writeSlot(T2CommandSlot& slot, const QByteArray& text);
    template <class Patch>
    void patchModel(Patch&& patch)
    {
        QMutexLocker lock(&m_modelLock);
        patch(m_model);
    }
    void rewriteTrackingMarkers(bool on);
    void trackingOffFromReader();
    // Drops what the channel holds before a command goes out on it.
    void discardPending(int channel);
    int lockOnRalvex(CProgressWnd* progress);
    int measureWithDistance(Shot* shot, CProgressWnd* progress, bool withAngles);
    int buildSearch(int mode, int direction, bool* possible, QString* errorText, int lockFirst);
    int buildRadioSearch(int mode, bool* possible, QString* errorText);
    int sendTargetLines(const QList<QPair<QByteArray, QString>>& lines, CProgressWnd* progress);
    // attempts 0: as many as the model's record says. An exchange that must
    // go once says so here: the model copy is shared with the status and
    // reader threads and is not changed for one exchange.
    int sendAndWaitOn(int channel, const char* command, int length, char separator, int timeout,
                      CProgressWnd* progress, const QString& progressText, int* cancelled, int send, int* timedOut,
                      bool* lockFailed, int attempts = 0);
    int WritePort(const char* command, int length, char separator, int timeout, CProgressWnd* progress,
                  int* cancelled, int send, int channel, int* timedOut);
    // The wait for one piece's reply under a progress window; true when it
    // came.
    bool waitWithProgress(const char* piece, int pieceLen, const char* wire, int wireLen, int timeout,
                          CProgressWnd* progress, int send, int channel, int* cancelled, int* timedOut);
    // The next transaction number a Ralvex request carries.
    int nextTransaction();
    // Reads of a family whose answers carry no request number: one that went
    // unanswered may still be answered, and the instrument answers in the
    // order it was asked, so as many answers of that command as reads of it
    // went unanswered are the late ones and are dropped.
    bool isMeasurementRead(const char* piece, int pieceLen) const;
    void markLateAnswer(const char* piece, int pieceLen, int channel);
    // True when answers (the family's reading of the line against a
    // command) finds the line answering a read still owed an answer: the
    // line is dropped and counted off.
    bool takeLateAnswer(const std::function<bool(const QByteArray& command)>& answers);
    void readerThread();
    void statusThread();
    void stopThreads();
    void stopStatusThread();
    void startStatusThread();
    // True on this driver's status thread once its polling is called off.
    bool statusPollingCalledOff() const;
    // Copies the current targets' heights for the status thread.
    void PublishTrackTargets();
    void setEdmModeIndex(int index);
    void startFlagThread();
    void closePorts();
    void linkDropped();
    void postBarMove();
    // The families' routes: reader, the listening rule, the late-answer test.
    struct ReplyRoute;
    int routeReply(T2Family family, const char* line, int length, int channel);
    // What a family's reader needs of the driver beside the line.
    T2EtxRoboticContext etxRoboticContext() const;
    T2EtxContext etxContext() const;
    T2SlashBContext slashBContext(const QByteArray& pending) const;
    T2ZrnContext zrnContext() const;
    // The readings stored under the driver's locks, with the acknowledgements
    // they ask for; each gives the reading's answer flag.
    int storeEtxRobotic(const T2EtxRoboticReply& reply, int channel);
    int storeEtx(const T2EtxReply& reply);
    int storeQuotedEtx(const T2QuotedEtxReply& reply);
    int storeTc(const T2TcReply& reply);
    int storeK(const T2KReply& reply);
    int storeSlashD(const T2SlashDReply& reply);
    int storeNumeric(const T2NumericReply& reply);
    int storeSt(const T2StReply& reply);
    int storeSlashB(const T2SlashBReply& reply);
    int storeZrn(const T2ZrnReply& reply);
    int storeZrn8(const T2Zrn8Reply& reply);
    int storePath(const T2PathReply& reply);
    // Ralvex answers are stored by request (T2RalvexReplies.cpp).
    struct RalvexStore;
    int storeRalvex(const T2RalvexReply& reply);
    // Angle encoders that stream "distance vertical horizontal" records; the
    // second family sends the distance in metres, the first in the job unit.
    int storeSpaceSeparated(const T2SpaceReply& reply, const QByteArray& pending);
    int storeLaserMeter(const T2LaserReply& reply);
    void storeLaserReading(const T2LaserReply& reply);
    int storePltit(const T2LaserReply& reply);
    // The rangefinder on an angle encoder: identity lines, encoder angles
    // ("#ANG", "#OK") and range sentences with an inclination.
    int storePltitAng(const T2PltitAngReply& reply);
    int openChannel(int channel, COMSetting& settings, CProgressWnd* progress);
    // The interactive search for a profile's device without an address; the
    // device found goes into settings, the profile and the stored list.
    int findProfileDevice(int channel, COMSetting& settings, CProgressWnd* progress);
    void resetLinkValues();
    QByteArray pendingCommand() const;
    int radioKind() const;
    void setLockDirect(int status);
    void setReplyAngles(double hz, double v);
    // Records an instrument sends on its own arrive while a caller may still
    // be reading the status of the command just answered: only a line that
    // answers a pending command stores one.
    void setAnswerStatus(const QByteArray& pending, int status)
    {
        if (!pending.isEmpty())
            m_replyStatus = status;
    }
    void setTracked(double hz, double v, double sd, bool newData);
    void clearReply();
    // The values of the last exchange's answer; the current ones when the
    // exchange ended without a line of its own (an unasked distance).
    Reading answeredReading() const;
    void takeAnswerReading();
    // The last error after an exchange that failed: cancelled, timed out,
    // or what the reply said.
    void setExchangeError(int answered, int cancelled, int timedOut);
    // Runs on the UI thread: at once there, queued from a worker.
    static void onUiThread(std::function<void()> work);
    int measureTracked(Shot* shot, CProgressWnd* progress);
    int autoSearch(CProgressWnd* progress);
    int demoShot(Shot* shot, int kind, int* error);
    void setText(QString& member, const QString& text);
    void pause(int ms);
    void selectModelOfActiveKind();
    void runInstrumentMenuItem(int id, CWnd* parent);
    void showInstrumentInformation(CWnd* parent);
    // Sends one settings line with the default wait; 1 when answered.
    int sendSettingsLine(const QByteArray& line);
    double jobDistanceToMetres(double value) const;
    double toJobDistance(double value, int fromUnit) const;
    void laserNotice(int what);
    // A text of the language module, or the English one when it lacks it.
    static QString loadText(int id, const char* fallback);

    // Model selection.
    int m_modelRow = 0;
    int m_laserRow = 0;
    T2ModelRecord m_model;
    T2LaserDeviceRecord m_laser;

    // Channels.
    CGPSSerial* m_port1 = nullptr;
    CGPSSerial* m_port2 = nullptr;

    // Synchronisation.
    std::thread m_reader;
    std::thread m_status;
    CEvent m_threadStop{false, false};
    CEvent m_ch1Data{false, false};
    CEvent m_ch2Data{false, false};
    CEvent m_statusStop{false, true};
    // Set when the link is being ended: the status thread sends nothing
    // more and gives up the answer it waits for.
    CEvent m_statusHalt{false, true};
    CEvent m_response{false, false};
    CEvent m_linkDown{false, true};
    CMutex m_sendMutex;
    CMutex m_trackMutex;
    CMutex m_farloMutex;
    QMutex m_portWrite[2];
    // Held by the reader while it takes and routes a line, and by a sender
    // while it discards what is pending: a line is routed wholly before the
    // discard or not at all.
    QMutex m_dispatchLock;
    // The line went idle and the link was reported lost; the next line
    // brings it back. Reader thread only.
    bool m_idleLost = false;
    mutable QMutex m_dataLock; // reply values and texts
    // The model copy's patches and the search mode: written by replies on
    // the reader thread, read by the status thread and the screens.
    mutable QMutex m_modelLock;
    // The profile's values the status thread reads beside the screens that
    // set them: EDM mode, prism offsets, the temporary and laser target
    // heights.
    mutable QMutex m_profileLock;
    mutable QMutex m_tickLock;
    std::function<DWORD()> m_tickSource;
    std::atomic<int> m_pause{0};

    // Send state.
    mutable QMutex m_cmdLock;
    T2CommandBuffer<1000> m_currentCommand;
    std::atomic<int> m_waitSecond{1000};
    std::atomic<int> m_transaction{0};
    // Under m_cmdLock.
    struct LateAnswers
    {
        QByteArray command;
        int owed = 0;
        std::chrono::steady_clock::time_point until;
    };
    QList<LateAnswers> m_late;
    // A late answer was dropped during the wait now running.
    bool m_droppedLate = false;
    std::atomic<int> m_connected{0};
    std::atomic<int> m_linkLost{0};
    int m_edmChanged = 1;

    // Reply data.
    double m_replyHz = NOVALUE, m_replyV = NOVALUE, m_replySd = NOVALUE;
    // The values as they stood when the answer to the request in flight came
    // in: a record the instrument streams just after it changes the ones
    // above before the waiting read takes them. Both under m_dataLock.
    Reading m_answerReading;
    bool m_answerTaken = false;
    double m_trackHz = NOVALUE, m_trackV = NOVALUE, m_trackSd = NOVALUE;
    std::atomic<int> m_newTrackData{0};
    double m_tiltAcross = NOVALUE, m_tiltAlong = NOVALUE, m_tiltFactor = 1.0;
    QString m_modelText, m_serialText, m_messageText;
    QString m_batteryText, m_versionText, m_firmwareText;
    QString m_extraText[3];
    std::atomic<int> m_replyStatus{0};
    std::atomic<int> m_replyStatus2{0};
    // Set by a reply that answers the pending request with a refusal: the
    // sender fails at once instead of taking the answer as done.
    std::atomic<int> m_replyRefused{0};

    // Instrument state.
    std::atomic<int> m_lockStatus{0};
    std::atomic<int> m_prevLockStatus{0};
    std::atomic<int> m_trackingMode{0};
    std::atomic<int> m_trackingActive{0};
    std::atomic<int> m_resumeTracking{0};
    std::atomic<int> m_stopHeld{0};
    std::atomic<int> m_searchRunning{0};
    std::atomic<DWORD> m_searchStart{0};
    // Link values that live as long as one connection; reset at connect.
    std::atomic<int> m_remoteUnit{0};
    std::atomic<DWORD> m_handshakeTime{0};
    std::atomic<int> m_handshakeStarted{0};
    std::atomic<int> m_identCounter{-1};
    std::atomic<int> m_tcDistanceUnit{0};
    // Set by an angle-and-tilt answer whose tilt is too large; the next
    // measurement reports it.
    std::atomic<int> m_tiltWarning{0};
    std::atomic<DWORD> m_measureTime{0};
    std::atomic<int> m_slashBAngleUnit{0};
    std::atomic<int> m_slashBDistanceUnit{0};
    std::atomic<int> m_stDistanceUnit{1};
    QString m_stBatteryText;
    double m_batteryValue = 0.0;
    // Kept between answers so the serial-number answer can report them.
    QString m_numericModelText, m_numericVersionText;
    std::atomic<int> m_laserPointer{0};
    std::atomic<int> m_guideLight{0};
    std::atomic<int> m_atr{0};
    std::atomic<int> m_angleRefused{0};
    // Ralvex reply values; the doubles and the block under m_dataLock.
    double m_firmwareNumber = 0;
    std::atomic<int> m_plummetIntensity{0};
    std::atomic<int> m_featureFlag{0};
    std::atomic<int> m_measureProgram{0};
    std::atomic<int> m_value2026{0};
    std::atomic<int> m_value23313{0};
    double m_pair23619[2] = {0, 0};
    double m_pair23624[2] = {0, 0};
    std::unique_ptr<HexBlockBuffer> m_hexBlock;
    int m_compensator = 1;
    std::atomic<int> m_streamMode{0};
    std::atomic<int> m_streamState{1};
    int m_lastEdmIndex = -1;
    QString m_lastEdmName;
    T2InstrumentSettings m_settings;

    int m_errorClass = 0;
    int m_errorDetail = 0;

    double m_defPrismHeight = 0, m_defRlHeight = 0, m_defTempHeight = 0;
    int m_defFsIndex = 0, m_defBsIndex = 0;
    std::atomic<int> m_targetKind{1};
    std::atomic<int> m_trackMapOn{0};
    std::atomic<double> m_instrumentHeight{0.0}; // metres
    std::atomic<int> m_targetSelection{1};
    std::atomic<double> m_trackTargetHeight[2] = {0.0, 0.0}; // foresight, backsight; metres
    int m_savedTargetSelection = 1;
    Pnt m_lastPoint; // under m_dataLock
    int m_defaultKind = 1;
    QByteArray m_binary;
    // The status thread's own: the previous tracked point and its tick.
    Pnt m_prevTrackPoint;
    DWORD m_prevTrackTick = 0;
    bool m_hasPrevTrack = false;
    // The last delivered shot, kept between deliveries.
    QMutex m_deliveryLock;
    Shot m_deliveredShot;
    bool m_delivered = false;
    StatusWait m_statusWait; // under m_tickLock

    std::unique_ptr<CProfileT2> m_tsProfile;
    std::unique_ptr<CProfileFarlo> m_laserProfile;
    CInstrumentProfiles m_lists;
    QString m_demoDescription;
    std::atomic<int> m_laserLayout{0};
    class ProfileSection;
    std::unique_ptr<CSettingsSection> m_tsSection;
    std::unique_ptr<CSettingsSection> m_laserSection;
    CSettingsXML* m_profileStore = nullptr;
    std::function<void(int)> m_pauseFn;
    std::atomic<std::uintptr_t> m_notifyWindow{0};
    // Handles, not pointers: the reader posts to them while the windows may go.
    std::atomic<std::uintptr_t> m_laserNoticeWindow{0};
    std::atomic<std::uintptr_t> m_barWindow{0};
    LaserReading m_laserReading;

    std::unique_ptr<CRadio_PS236EXT> m_extRadio;
    std::unique_ptr<CRadio_VRX58Cap> m_radioCap;
    std::unique_ptr<CRadio_TolvaneLRBT> m_longRange;
    std::vector<std::pair<int, int>> m_returnCodes;
    QString m_connectError;
    int m_localLink = 0;
    std::atomic<int> m_barRequest{0};
    std::thread m_flagThread;
    std::atomic<int> m_flagRunning{0};
    int m_connectRequested = 0;
    int m_searchHeld = 0;
    int m_heldMode = 0;
    T2SearchSettings m_heldSearch;
    std::unique_ptr<CProgressWnd> m_progress[2];

    // Motion and lock state.
    std::atomic<int> m_jogRunning{0};
    std::atomic<int> m_turning{0};
    std::atomic<int> m_lockRequested{0};
    double m_jogRateHz = 0.0, m_jogRateV = 0.0; // under m_dataLock
    std::atomic<int> m_continuousDistance{0};
    QString m_targetName; // under m_dataLock
    std::once_flag m_basicMeasureMade;
    std::unique_ptr<CBasicMeasure> m_basicMeasure;
    std::unique_ptr<CRotator> m_rotator;
    // The scan driver: owned, published for the reader and status threads.
    std::unique_ptr<T2ScanSupport> m_scan;
    std::atomic<T2ScanSupport*> m_scanFace{nullptr};
    std::mutex m_scanMakeLock;
    // Made when a factory is installed, at construction or on first ask.
    void makeScanDriver();
    // The instrument settings page, made on first use and kept.
    std::unique_ptr<CDialog> m_settingsPage;
};
