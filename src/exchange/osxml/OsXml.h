#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <utility>

#include "design/CSurvey.h"
#include "design/DesignHost.h"
#include "tools/lx/DoubleCollection.h"
#include "tools/lx/LXObject.h"
#include "tools/lx/LXStream.h"

class FStream;
class LXDocQV;

// The survey record of a job in the form the OsXML survey format needs:
// station set-ups with their scans, filled from the raw file before a
// LandXML export, and the points an OsXML file delivers.

// One scan of a scanning total station.
class COsScan
{
public:
    COsScan() = default;
    virtual ~COsScan();

    // Texts are taken by value: an export hands in new ones, moved in.
    void SetName(QString name) { m_name = std::move(name); }
    void SetState(QString state) { m_state = std::move(state); }
    void SetTimeCreated(QString time) { m_timeCreated = std::move(time); }
    void SetTimeModified(QString time) { m_timeModified = std::move(time); }
    // Codes: area 0 rectangular, 1 full dome, 2 polygon, 3 Hz/V range;
    // mode 0 continuous, 1 stop-and-go; rate 0 full, 1 middle, 2 low,
    // 3 adaptive. An unknown area or mode gives an empty text, an unknown
    // rate "Invalid".
    void SetAreaType(int code);
    void SetScanMode(int code);
    void SetScanRate(int code);
    // Keeps the bare file name: no folder (either slash), no quotes, no
    // extension.
    void SetScanFile(QStringView path);
    void SetAngleResolutionHz(double v) { m_resolutionHz = v; }
    void SetAngleResolutionV(double v) { m_resolutionV = v; }
    void SetDistanceFilter(int on) { m_distanceFilter = on; }
    // 0 stored; nonzero refused (outside 0 to 90000, or not a number), and
    // the distance is 0.0.
    int SetMinDistance(double v);
    int SetMaxDistance(double v);
    // Horizontal and zenith angle of one definition point, radians.
    void AddScanDefPoint(double horizontal, double zenith);

    void WriteXml(FStream& s) const;
    void WriteScanDefinition(FStream& s) const;
    void WriteTransformation(FStream& s) const;

    const QString& GetName() const { return m_name; }
    const QString& GetState() const { return m_state; }
    const QString& GetTimeCreated() const { return m_timeCreated; }
    const QString& GetTimeModified() const { return m_timeModified; }
    const QString& GetAreaType() const { return m_areaType; }
    const QString& GetScanMode() const { return m_scanMode; }
    const QString& GetScanRate() const { return m_scanRate; }
    const QString& GetScanFile() const { return m_scanFile; }
    double GetAngleResolutionHz() const { return m_resolutionHz; }
    double GetAngleResolutionV() const { return m_resolutionV; }
    int GetDistanceFilter() const { return m_distanceFilter; }
    double GetMinDistance() const { return m_minDistance; }
    double GetMaxDistance() const { return m_maxDistance; }
    QList<double> GetHorizontalAngles() const { return DefPointAngles(&DefPoint::horizontal); }
    QList<double> GetZenithAngles() const { return DefPointAngles(&DefPoint::zenith); }

private:
    QString m_name, m_state, m_timeCreated, m_timeModified;
    QString m_areaType, m_scanMode, m_scanRate, m_scanFile;
    double m_resolutionHz = 0.0;
    double m_resolutionV = 0.0;
    int m_distanceFilter = 0;
    double m_minDistance = 0.0;
    double m_maxDistance = 0.0;
    // Both angles of a definition point side by side: one list to grow
    // for every scan of an export.
    struct DefPoint
    {
        double horizontal;
        double zenith;
    };
    QList<DefPoint> m_defPoints;
    QList<double> DefPointAngles(double DefPoint::*angle) const;
};

// An owning list in insertion order. Add refuses null (0); GetAt gives null
// outside the list.
template <class T>
class COsOwningList
{
public:
    COsOwningList() = default;
    virtual ~COsOwningList()
    {
        // Last element first, as they were built.
        while (!m_items.isEmpty())
            delete m_items.takeLast();
    }
    COsOwningList(const COsOwningList&) = delete;
    COsOwningList& operator=(const COsOwningList&) = delete;

    int Add(T* item)
    {
        if (!item)
            return 0;
        m_items.append(item);
        return 1;
    }
    int GetCount() const { return int(m_items.size()); }
    T* GetAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }
    // The element at count - 1, or null.
    T* Last() const { return GetAt(GetCount() - 1); }

private:
    QList<T*> m_items;
};

class COsScanCollection : public COsOwningList<COsScan>
{
};

// One total-station set-up, written as a LandXML InstrumentSetup.
class CInstrumentSetup
{
public:
    CInstrumentSetup() = default;
    virtual ~CInstrumentSetup();
    CInstrumentSetup(const CInstrumentSetup&) = delete;
    CInstrumentSetup& operator=(const CInstrumentSetup&) = delete;

    virtual void toXml(FStream& s) const;

    void SetSetupId(int id) { m_setupId = id; }
    void SetStationName(QString name) { m_stationName = std::move(name); }
    void SetTimeStamp(QString time) { m_timeStamp = std::move(time); }
    void SetInstrumentHeight(double h) { m_instrumentHeight = h; }
    void SetOrientationAzimuth(double azimuth)
    {
        m_orientationAzimuth = azimuth;
        m_hasOrientation = 1;
    }
    void SetNorthing(double v) { m_point.setNorthing(v); }
    void SetEasting(double v) { m_point.setEasting(v); }
    void SetElevation(double v) { m_point.setElevation(v); }

    int GetSetupId() const { return m_setupId; }
    const QString& GetStationName() const { return m_stationName; }
    const QString& GetTimeStamp() const { return m_timeStamp; }
    double GetInstrumentHeight() const { return m_instrumentHeight; }
    int HasOrientation() const { return m_hasOrientation; }
    double GetOrientationAzimuth() const { return m_orientationAzimuth; }
    const DoubleCollection& GetInstrumentPoint() const { return m_point; }

protected:
    // "TPSSetupID_" and the set-up number.
    QString SetupIdText() const;

private:
    int m_setupId = 0;
    QString m_stationName;
    QString m_timeStamp;
    double m_instrumentHeight = 0.0;
    int m_hasOrientation = 0;
    double m_orientationAzimuth = 0.0;
    DoubleCollection m_point;
};

// A set-up of the OsXML survey: its set-up method and its scans.
class COsInstrumentSetup : public CInstrumentSetup
{
public:
    COsInstrumentSetup() = default;
    ~COsInstrumentSetup() override;

    void SetSetupMethod(QString method) { m_method = std::move(method); }
    const QString& GetSetupMethod() const { return m_method; }
    COsScanCollection& GetScans() { return m_scans; }
    const COsScanCollection& GetScans() const { return m_scans; }

    void WriteOsXml(FStream& s) const;

private:
    QString m_method;
    COsScanCollection m_scans;
};

class CInstrumentSetupCollection : public COsOwningList<CInstrumentSetup>
{
};

// The design document's survey: the LandXML Survey block and, inside the
// OsXML root, the OsXML Survey. Written only when a set-up holds a scan.
class COsSurvey : public CSurvey
{
public:
    explicit COsSurvey(Object* parent = nullptr) : CSurvey(parent) {}

    CInstrumentSetupCollection& GetInstrumentSetups() { return m_setups; }
    const CInstrumentSetupCollection& GetInstrumentSetups() const { return m_setups; }

    bool hasObservations() const override;
    void WriteHeader(FStream& s) const override;

protected:
    void writeSetups(FStream& s) const override;

private:
    CInstrumentSetupCollection m_setups;
};

// One point of an OsXML file; every value stays text as read.
class COsPoint
{
public:
    COsPoint() = default;
    virtual ~COsPoint();

    void SetUniqueId(const QString& v) { m_uniqueId = v; }
    void SetCode(const QString& v) { m_code = v; }
    void SetNorthing(const QString& v) { m_north = v; }
    void SetEasting(const QString& v) { m_east = v; }
    void SetOrthometricHeight(const QString& v) { m_orthometric = v; }
    void SetEllipsoidHeight(const QString& v) { m_ellipsoid = v; }
    QString GetUniqueId() const { return m_uniqueId; }
    QString GetCode() const { return m_code; }
    QString GetNorthing() const { return m_north; }
    QString GetEasting() const { return m_east; }
    QString GetOrthometricHeight() const { return m_orthometric; }
    QString GetEllipsoidHeight() const { return m_ellipsoid; }

private:
    QString m_uniqueId, m_code, m_north, m_east, m_orthometric, m_ellipsoid;
};

// The points of an OsXML file in reading order; never written back.
class COsPointCollection : public Object
{
public:
    explicit COsPointCollection(Object* parent = nullptr) : Object(parent) {}
    ~COsPointCollection() override;

    int Add(COsPoint* point) { return m_points.Add(point); }
    int GetCount() const { return m_points.GetCount(); }
    COsPoint* GetAt(int index) const { return m_points.GetAt(index); }

    void toXml(FStream&) const override {}

private:
    COsOwningList<COsPoint> m_points;
};

// The first attribute of that name, compared without regard to case: its
// value in out and 1; 0 with out unchanged when there is none.
int GetXmlAttribute(QString& out, const QString& name, const LXAttrList& attrs);

// Area code of a scan record's type: 0 rectangular, 1 polygon, 2 full dome,
// 3 Hz/V range; any other type rectangular.
int ScanTypeToAreaCode(int type);

// Appends a point that the LandXML reader collected to the design
// document's point list (made by NewOsPointCollection); others are ignored.
void AddOsPoint(Object* collection, const OsPointRecord& point);

// Empty survey and point list for the design document.
CSurvey* NewOsSurvey(LXDocQV* doc);
Object* NewOsPointCollection(LXDocQV* doc);
