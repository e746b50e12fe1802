#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "tools/Pnt.h"

class CgPoint;
class CSaveRawHelper;
class CTDSRaw;
struct RawAverager;

// One observation of an averaged point.
class CCoordAv_Point
{
public:
    CCoordAv_Point() = default;
    virtual ~CCoordAv_Point() = default;
    CCoordAv_Point(const CCoordAv_Point&) = default;
    CCoordAv_Point& operator=(const CCoordAv_Point&) = default;

    void Set(const Pnt& point, int used, int source, const QString& timeStamp);
    void SetGnssValues(double pdop, int satellites, double sigmaNorth, double sigmaEast, double sigmaHeight,
                       const QString& solution);

    const Pnt& GetPnt() const { return m_point; }
    int IsUsed() const { return m_used; }
    void SetUsed(int used) { m_used = used ? 1 : 0; }
    const QString& GetText() const { return m_timeStamp; }
    int GetSource() const { return m_source; }
    double GetPdop() const { return m_pdop; }
    int GetSatellites() const { return m_satellites; }
    double GetSigmaNorth() const { return m_sigmaNorth; }
    double GetSigmaEast() const { return m_sigmaEast; }
    double GetSigmaHeight() const { return m_sigmaHeight; }
    const QString& GetSolutionText() const { return m_solution; }

private:
    int m_used = 1;
    QString m_timeStamp;
    int m_source = 0;
    Pnt m_point;
    double m_pdop = 0.0;
    int m_satellites = 0;
    double m_sigmaNorth = 0.0, m_sigmaEast = 0.0, m_sigmaHeight = 0.0;
    QString m_solution;
};

// The observations of one job point (or of an ad-hoc set of points when it
// has no point) and the averaging computations over them.
class CCoordAverager
{
public:
    CCoordAverager() = default;
    virtual ~CCoordAverager() = default;
    CCoordAverager(const CCoordAverager& o) { *this = o; }
    CCoordAverager& operator=(const CCoordAverager& o);

    void SetPoint(CgPoint* point) { m_point = point; }
    CgPoint* GetPoint() const { return m_point; }
    void SetMethod(int method) { m_method = method; }
    int GetMethod() const { return m_method; }
    // 1 once an averaging note of the raw file gave the method.
    void SetMethodRecorded(int recorded) { m_methodRecorded = recorded ? 1 : 0; }
    int IsMethodRecorded() const { return m_methodRecorded; }
    // False without a point.
    bool GetPointId(QString* id) const;

    int GetCount() const { return int(m_obs.size()); }
    CCoordAv_Point* GetObservation(int index) const;
    const Pnt* GetObservationPnt(int index) const;
    int IsObservationUsed(int index) const;
    void SetObservationUsed(int index, int used);

    CCoordAv_Point* FindOrAddObservation(const Pnt& point, int used, int source, const QString& timeStamp);

    // The number of observations in the mean; 0 (and no value) when none.
    // The mean's ID is the next point ID, which an ad-hoc average offers.
    int ComputeAverage(Pnt* average) const;
    // Weights 1/sigma per coordinate; observations with a zero sigma are left out.
    int ComputeWeightedAverage(Pnt* average) const;
    // Distance (X slot), azimuth from the average (Y slot), average minus
    // observation elevation (Z slot). 1 when computed.
    int GetResidual(const Pnt& average, int index, Pnt* residual) const;
    // Population deviations (divisor n). Result n.
    int ComputeDeviations(const Pnt& average, double* north, double* east, double* height) const;
    // The method to use: the averager's own only when every observation is GNSS.
    int ValidateObservations() const;

    // The averager as the raw writer's averaging note takes it.
    RawAverager ToRawAverager() const;

private:
    CgPoint* m_point = nullptr;
    int m_method = 0;
    int m_methodRecorded = 0;
    std::vector<std::unique_ptr<CCoordAv_Point>> m_obs;
};

// What the averaging flows need from the rest of the program. The program
// installs one; the default does nothing visible and answers "cancel".
class CCoordAvHost
{
public:
    virtual ~CCoordAvHost() = default;
    virtual CTDSRaw* Raw() { return nullptr; }
    virtual QString NextPointId() { return QString(); }
    virtual double ApplyAzimuthOrigin(double azimuthDeg) { return azimuthDeg; }
    // Runs the averaging dialog on the copy: 1 on OK or apply, with the
    // dialog's weighted and apply flags.
    virtual int RunAveragingDialog(CCoordAverager& copy, int* weighted, int* apply);
    // The store-point dialog on the point with the given coordinates: 1 stored.
    virtual int StoreAveragedPoint(CgPoint* point, Pnt& average);
    virtual void ShowMessage(int textId) { (void)textId; }
    virtual void RedrawMap() {}
};

// Every averager of the open job, sorted by point ID, and the store, edit
// and apply flows.
class CCoordAv_CollectionManager
{
public:
    CCoordAv_CollectionManager();
    virtual ~CCoordAv_CollectionManager();
    CCoordAv_CollectionManager(const CCoordAv_CollectionManager&) = delete;
    CCoordAv_CollectionManager& operator=(const CCoordAv_CollectionManager&) = delete;

    // The manager the map-pick callback works on (the last one made).
    static CCoordAv_CollectionManager* Current();

    void SetHost(CCoordAvHost* host) { m_host = host ? host : &m_defaultHost; }
    CCoordAvHost* Host() const { return m_host; }

    void SetPendingHelper(CSaveRawHelper* helper);
    CSaveRawHelper* GetPendingHelper() const { return m_pending.get(); }

    bool FindById(const QString& id, CCoordAverager** out) const;
    int FindByPoint(const CgPoint* point, CCoordAverager** out) const;
    int AddAverager(CCoordAverager* averager);
    CCoordAverager* GetOrCreateAverager(CgPoint* point);
    CCoordAv_Point* CreateAverager(CgPoint* point, const Pnt& first, int source);

    void AddObservation(CgPoint* point);
    void EditAveraging(CgPoint* point);
    bool ApplyAverage(CgPoint* point, int weighted, CCoordAverager* averager);

    void RemoveAll();
    int GetCount() const { return int(m_list.size()); }
    CCoordAverager* GetAt(int index) const;

    static QString GetSourceText(int source);
    static int ParseSourceText(const QString& text);
    static bool CompareByPointId(const CCoordAverager* a, const CCoordAverager* b);

    static constexpr int TextNoAverage = 16252;

private:
    // usedTag: -1 no used flag in the record, else the flag written.
    void writePa(const QString& pointId, int index, int source, const CCoordAv_Point& obs, int usedTag = -1);
    void writeUsedChanges(const QString& pointId, const std::vector<int>& before, const CCoordAverager& after);
    void insertSorted(CCoordAverager* averager);
    void sortIfNeeded() const;
    // A new averager of the point with its own coordinates as observation 0.
    CCoordAverager* buildAverager(CgPoint* point);

    CCoordAvHost m_defaultHost;
    CCoordAvHost* m_host = &m_defaultHost;
    std::unique_ptr<CSaveRawHelper> m_pending;
    mutable std::vector<CCoordAverager*> m_list; // sorted by point ID when m_sorted
    mutable bool m_sorted = true;
    // The sort's key of every listed averager, taken when it was added: its
    // point ID side by side with the others in one buffer, and the value of
    // an ID that is a plain number. A sort then reads nothing but these.
    struct SortKey
    {
        qsizetype offset, size;
        quint64 number;
        CCoordAverager* averager;
    };
    mutable std::vector<SortKey> m_keys;
    QString m_keyNames;
    // Case-folded point ID -> averager: the list never holds two of one ID.
    QHash<QString, CCoordAverager*> m_byId;
};

// The map-pick callback of the store-point routine: 2382 is a picked point.
void OnPickAveragePoint(int command, CgPoint* point);
// The main window's part of it (leaving pick mode, resetting the map operator).
void SetAveragePickWindowHooks(void (*resetMapOperator)(), void (*leavePickMode)());

// The store routine's part when the user chose to average a measured
// observation with an existing point: the helper takes the store dialog's
// point, source and side-shot choice and goes to the manager, and the
// averaging starts on the known job point. Result 123456 (nothing written
// by the measuring code); with no manager or helper, 0.
int HandOverToAveraging(CCoordAv_CollectionManager* manager, CSaveRawHelper* helper, const Pnt& point, int source,
                        int sideShot, CgPoint* known);
