#pragma once

#include <QDateTime>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

#include "tools/Subject.h"

// Everything that defines one scan of a scanning total station, and its
// result: area type, rate and options, angular resolution, distance filter,
// the scan area as a list of directions, progress, the instrument's scan
// data file name and the start and end times.
//
// Angles are decimal degrees, distances metres. The record is used on the
// user-interface thread, except that the instrument's reader thread sets the
// progress and the file name while a scan runs; those two may be read on any
// thread.
class CScanParameters
{
public:
    enum ScanType {
        TypeRectangle = 0,   // two opposite corner directions
        TypeFullDome = 1,    // no area points
        TypePolygon = 2,     // three or more directions
        TypeHzVWindow = 3,   // no area points
        TypePartialDome = 4, // two points: horizontal range and two zenith angles
    };

    // Language texts of the checks.
    enum Message {
        MsgPolygonPoints = 15735,
        MsgTwoPoints = 16144,
        MsgHzTooNarrow = 16145,
        MsgVTooNarrow = 16146,
        MsgHzResolution = 16197,
        MsgVResolution = 16198,
        MsgZenithBelowLimit = 16199,
        MsgZenithRange = 16200,
    };

    static constexpr double MaxZenith = 141.3;

    CScanParameters();
    CScanParameters(const CScanParameters& other);
    CScanParameters& operator=(const CScanParameters& other);
    virtual ~CScanParameters();

    // Progress 0 and no file name: the settings and the area stay.
    void ResetResult();

    // --- options ---
    int GetScanType() const { return m_scanType; }
    // Only 0 to 4; any other value leaves the type as it was.
    void SetScanType(int type);
    int GetScanRate() const { return m_scanRate; }
    // The mode follows the rate: stop-and-go (1) for the adaptive rate 3.
    void SetScanRate(int rate);
    int GetScanMode() const { return m_scanMode; }
    void SetScanMode(int mode) { m_scanMode = mode; }
    int GetStoreSnr() const { return m_storeSnr; }
    void SetStoreSnr(int on) { m_storeSnr = on; }
    int GetArtifactFilter() const { return m_artifactFilter; }
    void SetArtifactFilter(int on) { m_artifactFilter = on; }
    double GetRefDistance() const { return m_refDistance; }
    void SetRefDistance(double d) { m_refDistance = d; }
    double GetHzResolution() const { return m_hzResolution; }
    void SetHzResolution(double degrees) { m_hzResolution = degrees; }
    double GetVResolution() const { return m_vResolution; }
    void SetVResolution(double degrees) { m_vResolution = degrees; }
    int GetDistFilter() const { return m_distFilter; }
    void SetDistFilter(int on) { m_distFilter = on; }
    double GetMinDistance() const { return m_minDistance; }
    void SetMinDistance(double metres) { m_minDistance = metres; }
    double GetMaxDistance() const { return m_maxDistance; }
    void SetMaxDistance(double metres) { m_maxDistance = metres; }
    double GetOrientationOffset() const { return m_orientationOffset; }
    void SetOrientationOffset(double degrees) { m_orientationOffset = degrees; }

    // The video option, off for the dome types, which take no video.
    int GetVideoOn() const;
    void SetVideoOn(int on) { m_videoOn = on; }
    int GetVideoMode() const { return m_videoMode; }
    void SetVideoMode(int mode) { m_videoMode = mode; }
    int GetVideoInterval() const { return m_videoInterval; }
    void SetVideoInterval(int interval) { m_videoInterval = interval; }
    int GetVideoLevel() const { return m_videoLevel; }
    void SetVideoLevel(int level) { m_videoLevel = level; }

    // The type as the create-scan request sends it: rectangles and partial
    // domes are both rectangular areas to the instrument.
    int GetCreateScanType() const;
    // The TY code of the raw file's SC record: 0 rectangular, 1 polygon,
    // 2 full dome, 3 Hz/V window.
    int GetRawTypeCode() const;

    // --- scan area ---
    int GetPointCount() const { return static_cast<int>(m_areaHz.size()); }
    // 1 appended; 0 refused with the text of the zenith check in message.
    int AddPoint(double hz, double v, double distance, int tagA, int tagB, QString& message);
    // The two angles of an existing point, after the same checks; an index
    // outside the area gives 0 and leaves message as it was.
    int SetPoint(int index, double hz, double v, QString& message);
    // The direction in radians, the orientation offset added and the turn
    // not reduced. 0 with the outputs unchanged for an index outside.
    int GetPoint(int index, double& hz, double& v) const;
    // Each output may be null; angles in degrees, the offset added.
    int GetPointData(int index, double* hz, double* v, double* distance = nullptr, int* tagA = nullptr,
                     int* tagB = nullptr) const;
    void ClearArea();

    // Moves hz by a whole turn toward the reference when they are more
    // than half a turn apart.
    static void UnwrapHz(double reference, double& hz);
    // Corners of the rectangular types at least an arc-minute apart each
    // way; other types pass. 1 usable, else 0 with the text in message.
    int CheckArea(QString& message) const;
    // The resolutions below the area's extents. Clears message first.
    int CheckResolution(QString& message) const;

    // --- result (set on the reader thread while a scan runs) ---
    int GetProgress() const { return m_progress.load(std::memory_order_acquire); }
    // A changed value tells the main window (T2_ScanProgress, no
    // parameters); the new value is stored before, so that the window
    // reads it.
    void SetProgress(int percent);
    // Progress at least 100 and a scan data file name.
    int IsScanComplete() const;
    void SetScanFileName(const QString& name);
    // As the instrument reported it, or the name alone: after the last
    // folder separator, without double quotes.
    QString GetScanFileName(bool asStored) const;

    QDateTime GetStartTime() const { return m_startTime; }
    void SetStartTime(const QDateTime& when) { m_startTime = when; }
    QDateTime GetEndTime() const { return m_endTime; }
    void SetEndTime(const QDateTime& when) { m_endTime = when; }

private:
    void CopyFrom(const CScanParameters& other);
    static int CheckZenith(double hz, double v, QString& message);
    int CheckSpans(double hzSpan, double vSpan, QString& message) const;

    int m_scanType = TypePolygon;
    int m_scanRate = 0;
    int m_scanMode = 0;
    int m_storeSnr = 1;
    int m_artifactFilter = 0;
    double m_refDistance = 20.0;
    double m_hzResolution = 0.1;
    double m_vResolution = 0.1;
    int m_distFilter = 0;
    double m_minDistance = -99999999.0;
    double m_maxDistance = 99999999.0;
    std::vector<double> m_areaHz;
    std::vector<double> m_areaV;
    std::vector<double> m_areaDistance;
    std::vector<int> m_areaTagA;
    std::vector<int> m_areaTagB;
    double m_orientationOffset = 0.0;
    std::atomic<int> m_progress{0};
    QString m_scanFileName; // under m_lock
    QDateTime m_startTime;
    QDateTime m_endTime;
    int m_videoOn = 0;
    int m_videoMode = 0;
    int m_videoInterval = 10;
    int m_videoLevel = 0;
    mutable std::mutex m_lock;
};

// What the scan control page implements to follow a running scan.
class CScanProgressView
{
public:
    virtual ~CScanProgressView() = default;
    // Reads the scan's state again; on the user-interface thread.
    virtual void UpdateControls() = 0;
};

// Attached to the main window's scan-progress subject: each notification
// refreshes the view it holds, when it holds one.
class CScanProgressObserver : public CObserver
{
public:
    CScanProgressObserver() = default;
    ~CScanProgressObserver() override;

    void SetWindow(CScanProgressView* view) { m_view = view; }
    CScanProgressView* GetWindow() const { return m_view; }
    void Update(unsigned int a, unsigned int b, unsigned int c) override;

private:
    CScanProgressView* m_view = nullptr;
};
