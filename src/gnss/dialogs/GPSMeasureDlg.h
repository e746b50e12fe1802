#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/G2LevelCtrl.h"
#include "gnss/store/SaveRawHelperGnss.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGPSMeasureDlg;

// What the measure dialog asks of the program beyond the manager and the GNSS
// store host. The application fills it; an empty member gives the fall-back
// noted beside it.
struct G2MeasureHost
{
    // The store routine with the dialog's save-raw helper (the store screen,
    // perhaps averaging with a stored point): 1 stored; *antennaChanged from
    // the store screen. Empty: nothing stored (0).
    std::function<int(CGPSMeasureDlg& dialog, Pnt& point, int flags, int* antennaChanged)> storePoint;
    // The store screen alone on the point (ID and description before the
    // occupation, or a plain store); 1 on OK. Empty: 0.
    std::function<int(Pnt& point, int flags)> editPoint;
    // The map's automatic refresh on (1) or off (0).
    std::function<void(int on)> setMapRefresh;
    // The point-ID range of the settings; empty: no limit.
    std::function<QString()> pointIdRangeMin;
    std::function<QString()> pointIdRangeMax;
    // Group coding: on, its code, its advance after a store (with the bar),
    // and how often it has advanced so far (the store screen advances it
    // itself for a new point; a point must not skip a code).
    std::function<int()> groupCodingOn;
    std::function<QString()> groupCode;
    std::function<void()> advanceGroupCodes;
    std::function<int()> groupCodeAdvances;
    // Line coding of a directly stored point: the active figure's number into
    // the station state; joining the point to the figure in the line mode
    // (the figure's number, 0 none; while group coding the group codes take
    // it as their pending figure). Empty join: the GNSS store host's.
    std::function<void()> activeFigureToStation;
    std::function<int(const Pnt& point, int mode)> joinFigure;
    // A group code that is no feature of the feature list may be added to
    // the automap library (filled from its new feature and saved).
    std::function<bool(const QString& code)> isFeature;
    std::function<void(const QString& code)> addToAutomap;
    // Offset settings of kind 1 while group coding: whether they hold values,
    // their direction, vertical angle and slope distance, and applying them.
    std::function<bool()> hasOffsetValues;
    std::function<void(double* direction, double* zenith, double* slope)> offsetVasd;
    std::function<void(Pnt& point)> applyOffsets;
    // The GNSS profile manager (staking without real-time checks).
    std::function<void()> manageProfiles;
    // Stakeout: pre-store check (0 store, 1 record only, 2 decline), the
    // stake ID and code, recording the staked point, the after-store step.
    // Empty check: declined.
    std::function<int(const Pnt& point)> confirmStakeStore;
    std::function<void(Pnt& point)> setStakePointId;
    std::function<void(const Pnt& point)> recordStakedPoint;
    std::function<void()> afterStakeStore;
    // The traverse controller's pending point and the check-shot dialog on it.
    std::function<bool(Pnt* pending)> pendingPoint;
    std::function<int(const Pnt& pending, const Pnt& measured)> checkShot;
    std::function<void()> clearPendingPoint;
    // The transformation tools: control-point dialog, measure callback, and
    // the instrument bar's mode restore.
    std::function<void(double lat, double lon, double height)> showControlDialog;
    std::function<void(double lat, double lon, double height)> measureCallback;
    std::function<void()> restoreBarMode;
    // The tilt-offset dialog the manager holds: its observation, shown again.
    std::function<void(const G2DataStatistics& statistics, double antennaHeight)> tiltObservation;
    std::function<void()> showTiltOffset;
    // The offset and tilt-offset dialogs' store routine: the store screen on
    // the point with the mode flags, then the job; the save-raw helper (may
    // be null) records a point the user averages. 1 stored; *antennaChanged
    // from the store screen. Empty: nothing stored (0).
    std::function<int(Pnt& point, int flags, CSaveRawHelper* helper, int* antennaChanged, const QString& caption)> storeWithHelper;
    // The instrument bar's measurement mode; empty: 32.
    std::function<int()> barMeasureMode;
};
G2MeasureHost& g2MeasureHost();

// Occupies a point with the GNSS rover: every published position is averaged,
// checked against the tolerance mode and shown; accepting stores or hands on
// the result by measurement mode.
class CGPSMeasureDlg : public CXGDialog, public G2MeasureFeed
{
public:
    static constexpr UINT Template = 3038, TemplateAlt = 3039;
    static constexpr UINT IdSolution = 3018, IdPdop = 3019, IdSatellites = 3026, IdRtStatus = 3028,
                          IdHorizontal = 3030, IdVertical = 3032, IdPpStatus = 3036, IdPpTime = 3037,
                          IdStart = 1157, IdWarning = 975, IdBubble = 2729, IdRtFrame = 1494, IdPpFrame = 3027;
    static constexpr int TextTitle = 26894, TextStore = 26895, TextCancelAsk = 26900, TextStakeNoChecks = 15183,
                         TextOutOfRange = 26897, TextOutOfRangeTitle = 26898, TextControlStore = 26904,
                         TextAddFeature = 21264;
    static constexpr int ImageWarning = 1959, ImageOverride = 1965, ImageOverrideDisabled = 1966;
    static constexpr COLORREF Red = 0x0000FF, Green = 0x008000, Black = 0;

    explicit CGPSMeasureDlg(G2& manager, CWnd* pParent = nullptr);
    ~CGPSMeasureDlg() override;

    virtual int DoModalForMode(int mode);
    // Driver's publishing thread: copies the record and posts the message.
    void UpdatePosition(const G2Data& data, int positionChanged, int sensorChanged) override;
    LRESULT OnMeasureMessage(WPARAM wParam, LPARAM lParam);
    void OnStartPostProcessing();
    void NameOccupation();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void ApplyScriptedAnswer(int result) override;
    int StoreForMode(int* antennaChanged);
    int StoreDirect();

    // The post-processing time as shown.
    static QString PpTimeText(std::uint32_t elapsedMs);
    // The horizontal and vertical precisions the dialog checks (metres).
    static void Precisions(const G2DataStatistics& s, const G2Data& epoch, double* horizontal, double* vertical);

    // State, for the store helper and tests.
    int Mode() const { return m_Mode; }
    const Pnt& GetPoint() const { return m_Point; }
    const G2DataStatistics& GetStatistics() const { return m_Statistics; }
    G2Data GetDataCopy();
    const G2DateTime& GetStartTime() const { return m_Start; }
    const G2DateTime& GetEndTime() const { return m_End; }
    int IsRawOpen() const { return m_RawOpen; }
    int IsNamed() const { return m_Named; }
    int IsComplete() const { return m_Complete; }
    int IsOverrideUsed() const { return m_OverrideUsed; }
    int StoreFlags() const { return m_IdChosen ? 0x8010 : 0; }
    G2RawPointValues RawValues() const;
    QString GetStoredPointId() const { return m_StoredId; }
    int AveragedEpochs() const { return m_EpochsAveraged; }
    // The result the dialog ended itself with; 0 while it runs.
    int EndedWith() const { return m_Ended; }
    const structProfileG2& Profile() const { return m_Profile; }
    const structToleranceG2& Tolerance() const;
    CStaticEx& Field(UINT id);
    CWnd& WarningSign() { return m_Warning; }
    G2LevelCtrl& Bubble() { return m_Bubble; }
    CBtn& StartButton() { return m_Start1157; }
    G2& Manager() { return m_g2; }
    // A helper holding copies of this occupation, so that the store routine
    // can record it itself when the user averages the point with an existing
    // one.
    std::unique_ptr<CSaveRawHelper_GPSMeasureDlg> MakeSaveRawHelper();

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    class CWarningSign : public CWnd
    {
    public:
        void OnPaint(CDC& dc) override;
    };
    void Layout();
    void StoreDialogPath(int withGroupCodes, int* antennaChanged, int& result);
    void StakePath(int* antennaChanged, int& result);
    int StoreObservation(Pnt& point, int stake);
    // advancesBefore: the group codes' advance count before the store
    // routine ran; -1 when no store routine of its own ran.
    void AfterGroupStore(int advancesBefore);
    void EndAs(int result);
    G2Base* Driver() const;
    bool TakeCopy(G2Data& out, bool* fresh, int* position, int* sensor);

    G2& m_g2;
    int m_Mode = 32;
    int m_PpStart = 0;
    int m_RawOpen = 0;
    int m_Complete = 0;
    int m_Handled = 0;
    int m_OverrideUsed = 0;
    int m_Named = 0;
    int m_IdChosen = 0;
    int m_Ended = 0;
    int m_EpochsAveraged = 0;
    structProfileG2 m_Profile;
    G2DataStatistics m_Statistics;
    Pnt m_Point;
    G2DateTime m_Start = G2DateTime::GpsEpoch();
    G2DateTime m_End = G2DateTime::GpsEpoch();
    double m_OffsetDir = 0, m_OffsetZenith = 90.0, m_OffsetSlope = 0;
    QString m_HorzText, m_VertText;
    QString m_StoredId;
    // What the start mark carried; a withdrawal names the same.
    QString m_MarkId, m_MarkDesc;

    // The copy the publishing thread writes, guarded by the data mutex.
    G2Data m_Copy;
    std::uint64_t m_CopyStamp = 0;
    int m_CopyPosition = 0, m_CopySensor = 0;
    std::uint64_t m_HandledStamp = 0;
    std::atomic<HWND> m_Handle{0};

    CStaticEx m_Fields[8];
    CStaticEx m_Labels[9];
    CBtn m_Start1157;
    CWarningSign m_Warning;
    G2LevelCtrl m_Bubble;
    bool m_BubbleShown = false;
};
