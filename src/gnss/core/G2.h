#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2CorrectionServers.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/GeomagneticModel.h"
#include "tools/Pnt.h"

class CMutex;
class CWnd;
class G2Base;

// A dialog that takes every published position while the manager's measure
// feed is on; called on the driver's publishing thread.
class G2MeasureFeed
{
public:
    virtual ~G2MeasureFeed() = default;
    virtual void UpdatePosition(const G2Data& data, int positionChanged, int sensorChanged) = 0;
};

// The averaged-base dialog: takes every new position while the manager's
// reference feed is on; called on the driver's publishing thread.
class G2ReferenceFeed
{
public:
    virtual ~G2ReferenceFeed() = default;
    virtual void UpdateReferencePosition(const G2Data& data) = 0;
};

// What the GNSS manager needs of the windows above it. The application fills
// it at start-up; an empty member gives the fall-back noted beside it.
struct G2ManagerServices
{
    // A title and text on the instrument tool bar's message line with its two
    // flags; empty: not shown.
    std::function<void(const QString& title, const QString& text, int flag1, int flag2)> toolBarMessage;
    // Refreshes the instrument tool bar; empty: nothing.
    std::function<void()> refreshToolBar;
    // The tool bar's map-lock button; empty: not checked.
    std::function<int()> mapLocked;
    // The observation tool bar: shown or hidden, its pages rebuilt for a kind.
    std::function<void(int show)> showObservationToolbar;
    std::function<void(int kind)> setupObservationPages;
    // Every published position while connected, on the receiver thread.
    std::function<void(const G2Data& data, int positionChanged, int tiltChanged)> showObservationPosition;
    // Posts a registered message (wParam 0, lParam 0) to the main window;
    // empty: nothing posted.
    std::function<void(unsigned message)> postToMainWindow;
    // The map view: centre on a grid point, draw the receiver and its travel.
    std::function<void(const Pnt& point)> centerOnPoint;
    std::function<void(double n, double e, double z, double speed, double course)> showGnssPosition;
    // The receiver raw-logging dialog (the CHC SDK family has its own) and the
    // correction-link editor of the profile store; empty: not offered.
    std::function<void(bool chcFamily)> runRawLoggingDialog;
    std::function<void()> editCorrectionLink;
    // After a connect: the instrument bar's flag worker on a thread of its own.
    std::function<void()> startInstrumentFlagWorker;
    // Searches a Bluetooth device for the profile (seconds of inquiry, parent);
    // fills the five port texts and gives true when found. Empty: the port's
    // own search.
    std::function<bool(int seconds, CWnd* parent, QString found[5])> findBluetoothDevice;
    // Runs a task on the user-interface thread after what is already queued
    // there; empty: the Qt application's event loop.
    std::function<void(std::function<void()>)> runOnUserInterfaceThread;
    // Stores one automatically recorded epoch in the job, with its grid
    // northing, easting and elevation (user-interface thread); 1 when stored.
    // Empty: nothing is stored.
    std::function<int(const G2Data& epoch, double northing, double easting, double elevation)> storeRecordedPoint;
};
G2ManagerServices& managerServices();

// The values of a stored GNSS point's raw records that its measuring dialog
// chooses, in the raw-file writer's order: the offset shot, the heights of
// its instrument and target, the record kind and the tolerance override.
struct G2RawPointValues
{
    double offsetAzimuth = 0;
    double offsetZenith = 90.0;
    double offsetSlope = 0;
    double instrumentHeight = 0;
    double targetHeight = 0;
    int toleranceOverride = 0;
    double offsetHorizontal = 0;
    double offsetVertical = 0;
};

// The GNSS manager: the one object through which the rest of the program
// reaches the GNSS receiver. The application makes one at start-up and
// deletes it at exit, after disconnecting the receiver.
class G2
{
public:
    G2();
    G2(const G2&) = delete;
    G2& operator=(const G2&) = delete;
    virtual ~G2();

    CGPSConfig& GetConfig() { return m_Config; }
    CGPSPosition& GetPositionService() { return m_Position; }
    GeomagneticModel& GetGeomagneticModel() { return m_Geomagnetic; }
    G2CorrectionServerList& GetCorrectionServers() { return m_Servers; }
    G2Base* GetDriver() const { return m_pDriver; }
    // The drivers' message box (G2DriverServices::showMessage): one button.
    static void ShowDriverMessage(const QString& title, const QString& text, int image, int disabledImage);

    void ResetState();

    // --- connection (UI thread) ---
    int Connect(CWnd* parent);
    int Disconnect(int powerOffArgument1, int powerOffArgument2);
    void DeleteDriver();
    int CreateDriver(CWnd* parent);
    int IsConnected() const { return m_Connected.load(); }
    // Cleared while another program has the receiver port, so nothing of
    // ours asks the receiver meanwhile.
    void SetConnected(int connected) { m_Connected = connected; }
    int IsReceiverOnline() const;
    // The stake bar's position update: every published record while
    // connected, on the receiver thread. Replacing or removing it (empty)
    // waits out a call in progress, so the old listener is never called
    // afterwards.
    void SetStakePositionListener(std::function<void(const G2Data& data)> listener);
    // Hands a published record to the listener (reader thread).
    void NotifyStakePosition(const G2Data& data);
    int GetCurrentData(G2Data* out) const;
    int CheckPositionAvailable(int check);

    // --- texts of the instrument tool bar ---
    QString GetSolutionTypeText(int type, int longForm) const;
    int GetRawSolutionCode(int type) const;
    QString GetStatusText();
    int IsPositionUsable() const;
    QString GetSatellitesUsedText() const;
    void NextDopItem();
    QString GetDopText();
    int GetDopItem() const { return m_DopItem; }

    // --- checks on published positions (reader thread) ---
    void OnPositionPublished(G2Base& driver, const G2Data& data, int mode, int notify);
    int CheckReferenceId(int alertMode, const G2Data* data);

    // --- storing measured points ---
    // Puts an occupation's averaged position on the job point and logs the
    // point in the raw file (kind: 1 the GK record, 0 GS). Defined with the
    // job side (gnss/store, library qv_gnss_store). 1 when logged.
    int StoreMeasuredPoint(Pnt* point, G2DataStatistics* statistics, int kind, const G2Data* lastEpoch,
                           const G2DateTime* start, const G2DateTime* end, int postProcessingComplete,
                           const G2RawPointValues& values, const QString& fallbackId);
    // Reader thread: an epoch the automatic-recording criteria accept is
    // copied and handed to the user-interface thread; 1 when handed over.
    int RecordContinuousPoint(const G2Data* epoch);
    // User-interface thread: stores the handed-over epochs in arrival order;
    // the count stored.
    int StoreRecordedPoints();
    int PendingRecordedPoints() const;
    // hhmmss of a time stamp; a part it cannot give counts -1.
    static double TimeOfDay(const G2DateTime& time);

    // --- map ---
    void PanToPosition();
    void ShowPositionInView();

    // --- the task menu and the measure commands (user-interface thread) ---
    // Defined in gnss/tasks (library qv_gnss_tasks): they open menus, pages
    // and dialogs that sit above this manager.
    void ShowTaskMenu();
    // 1 when the command ran or had nothing to do, 0 when a measure or
    // offset dialog ended without storing.
    int RunMeasureCommand(unsigned command);
    int MeasureOffsetPoint();
    void SetContinuousRecording(int on);
    void ToggleFollowPosition();
    void FinishOccupation(int stored, int namesSupported, const Pnt* point, int setKinematic, int sendAntenna);
    QString GetMeasureResultText() const { return m_MeasureResultText; }

    // The measure dialog fed while m_MeasureFeed is 1 (null: none). Setting
    // it waits for a feed in progress, so a dialog cleared here is no
    // longer called.
    void SetMeasureDialog(G2MeasureFeed* dialog);
    // "DataMutex": the one lock of the measure and averaged-reference
    // dialogs' data copies, private to this process.
    static CMutex& DataMutex();
    // The averaged-base dialog fed while m_ReferenceFeed is 1; as
    // SetMeasureDialog, clearing it waits for a feed in progress.
    void SetReferenceDialog(G2ReferenceFeed* dialog);
    // The base dialogs kept between commands (0 known position, 1 averaged
    // position): a new one replaces and deletes the earlier one.
    void KeepReferenceDialog(int which, std::unique_ptr<CWnd> dialog);
    CWnd* GetReferenceDialog(int which) const { return m_RefDialogs[which == 1 ? 1 : 0].get(); }

    // --- an occupation handed from the measure dialog to the offset dialog ---
    void SetOffsetMeasurement(const Pnt& point, const G2DataStatistics& statistics, const G2Data& data,
                              const G2DateTime& start, const G2DateTime& end, int rawOpen, int overrideUsed,
                              int storeFlags);
    void GetOffsetMeasurement(Pnt* point, G2DataStatistics* statistics, G2Data* data, G2DateTime* start,
                              G2DateTime* end, int* rawOpen, int* overrideUsed, int* storeFlags) const;
    void SetOffsetPrecisionTexts(const QString& horizontal, const QString& vertical);
    void GetOffsetPrecisionTexts(QString* horizontal, QString* vertical) const;
    // The measure dialog and the offset dialog while they run, and the
    // tilt-offset dialog kept between uses; all are made above this manager
    // and deleted with it.
    std::unique_ptr<CWnd>& KeptMeasureDialog() { return m_pMeasureDialog; }
    std::unique_ptr<CWnd>& KeptOffsetDialog() { return m_pOffsetDlg; }
    std::unique_ptr<CWnd>& KeptTiltOffsetDialog() { return m_pTiltOffsetDlg; }
    // The receiver console, made on first use and kept for the whole run.
    std::unique_ptr<CWnd>& KeptTerminalDialog() { return m_pTerminalDlg; }
    // The averaged position a calling tool asked for (measure mode 33).
    double m_MeasuredLat = 0, m_MeasuredLon = 0, m_MeasuredHeight = 0;
    // The models served by the CHC SDK driver, which have their own
    // raw-logging dialog; the models of the satellite-service receivers.
    static bool IsChcSdkModel(std::uint32_t model);
    static bool IsPyrloModel(std::uint32_t model);

    // --- helpers ---
    int RandomBelow(int n) const;
    static unsigned int GpsWeekOfDate(const G2DateTime& date);
    static double GpsSecondsOfWeek(const G2DateTime& date);

    // --- flags that dialogs and menus set; the reader thread reads them ---
    std::atomic<int> m_MeasureFeed{0};
    std::atomic<int> m_ReferenceFeed{0};
    std::atomic<int> m_FollowPosition{0};
    std::atomic<int> m_Measuring{0};
    std::atomic<int> m_ContinuousRecording{0};
    int m_InstrumentBarValue = 83;
    std::uint32_t m_LastFollowTap = 0;
    int m_HighPrecisionStatic = 1;
    int m_ReferenceInfoCounter = 0;
    G2DataPosGeod m_ReferencePosition;
    QString m_MeasureResultText;

    // --- Korvath.ini, section SETTINGS ---
    int m_SkipModemSetting = 1;   // GPSSkipModemSetting
    int m_OnPozTagging = 1;       // GPSOnPOZTagging
    int m_PromptRawLogging = 0;   // GPSPromptRawLogging
    int m_AdvancedSettings = 1;   // GPSAdvancedSettings
    int m_ShowRefSetup = 1;       // ShowGPSRefSetup
    // GPSLeapSecondValue: GPS-UTC leap seconds added to UTC receiver times.
    // The count changes when a leap second is announced, so it is a setting;
    // 18 since 1 January 2017.
    static constexpr int kDefaultLeapSeconds = 18;
    static int GetLeapSecondValue() { return s_LeapSecondValue.load(); }
    static void SetLeapSecondValue(int seconds) { s_LeapSecondValue.store(seconds); }

    // The reader-thread state, for the tool bar and tests.
    int GetPositionChecked() const { return m_PositionChecked.load(); }
    // The next position is checked again, so a failed conversion is
    // reported once more.
    void ResetPositionChecked() { m_PositionChecked.store(0); }
    int GetLastSolutionType() const { return m_LastSolutionType.load(); }

private:
    int RunConnectOffers();
    // One chosen entry of the task menu.
    void RunTask(int id);
    // Runs the measure dialog with a command while measuring is 1; 1 when
    // it stored a point.
    int RunMeasureDialog(unsigned command, bool keepTextAlways);
    // The steps every measure command takes first: the paced reference
    // request, then true when nothing more is to be done (not connected, or
    // continuous recording just ended).
    bool MeasureCommandEnds();

    CGPSConfig m_Config;
    CGPSPosition m_Position;
    GeomagneticModel m_Geomagnetic;
    G2Base* m_pDriver = nullptr;
    std::atomic<int> m_Connected{0};
    int m_DopItem = 0;
    std::atomic<int> m_PositionChecked{0};
    std::atomic<int> m_LastExpectedId{-1};
    std::atomic<int> m_LastReceivedId{-1};
    G2CorrectionServerList m_Servers;
    std::atomic<int> m_LastSolutionType{G2SolNone};

    struct RecordedEpoch
    {
        G2Data epoch;
        double northing = 0, easting = 0, elevation = 0;
    };
    mutable std::mutex m_RecordLock;
    std::mutex m_StakeListenerLock;
    std::function<void(const G2Data&)> m_StakeListener;
    std::deque<RecordedEpoch> m_Recorded;
    // Tasks posted to the user-interface thread hold it weakly, so one that
    // runs after the manager is gone does nothing.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);

    std::mutex m_FeedLock;
    G2MeasureFeed* m_pMeasureDlg = nullptr;
    G2ReferenceFeed* m_pReferenceDlg = nullptr;
    std::unique_ptr<CWnd> m_RefDialogs[2];

    Pnt m_OffsetPoint;
    std::unique_ptr<G2Data> m_OffsetData;
    std::unique_ptr<G2DataStatistics> m_OffsetStatistics;
    G2DateTime m_OffsetStart = G2DateTime(0, G2DateTime::invalid);
    G2DateTime m_OffsetEnd = G2DateTime(0, G2DateTime::invalid);
    int m_OffsetRawOpen = 0, m_OffsetOverride = 0, m_OffsetStoreFlags = 0;
    QString m_OffsetHorzText, m_OffsetVertText;
    std::unique_ptr<CWnd> m_pMeasureDialog, m_pOffsetDlg, m_pTiltOffsetDlg, m_pTerminalDlg;

    // Read by receiver records on reader threads; there is one manager.
    static std::atomic<int> s_LeapSecondValue;
};
