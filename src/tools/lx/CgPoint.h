#pragma once

// The <CgPoint> element of LandXML 1.2, as the tools library keeps it.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tools/Pnt.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class FeatureControl;

class CgPoint : public PointType
{
public:
    explicit CgPoint(Object* parent = nullptr) : PointType(parent, LXK_CgPoint) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        PointType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    // The feature definition of the point's code in the feature-code
    // document (not owned); null until the point is given one.
    FeatureControl* getFeature() const { return m_feature; }
    void setFeature(FeatureControl* feature) { m_feature = feature; }
    // The point's DTM attribute (2 keeps it out of surfaces; 1 or 0 let its
    // feature decide); 0 for a point that keeps none.
    virtual int GetDtmAttribute() const { return 0; }
    // The point's marker on the map; 0 when it has none.
    std::intptr_t GetMarkerKey() const { return m_marker; }
    void SetMarkerKey(std::intptr_t key) { m_marker = key; }
    // 2 marks the middle point of an arc through its neighbours in a chain;
    // 0 an ordinary point.
    int getPointGeometry() const { return m_pointGeometry; }
    void setPointGeometry(int g) { m_pointGeometry = g; }

    // The position a GNSS occupation gave the point: latitude and longitude
    // in decimal degrees, ellipsoid height and the standard deviations of
    // latitude, longitude and height in metres. Kept in memory only; the
    // raw file holds it, and replaying the file gives it back to the point.
    int HasGeodetic() const { return m_hasGeodetic ? 1 : 0; }
    double GetLat() const { return m_geodetic[0]; }
    double GetLon() const { return m_geodetic[1]; }
    double GetHgt() const { return m_geodetic[2]; }
    double GetLatStdDev() const { return m_geodetic[3]; }
    double GetLonStdDev() const { return m_geodetic[4]; }
    double GetHgtStdDev() const { return m_geodetic[5]; }
    // A latitude or longitude without value leaves the point without a
    // position; deviations without value count as 0.
    void SetGeodetic(double lat, double lon, double hgt, double sdLat, double sdLon, double sdHgt);
    void ClearGeodetic();

    // Unique to this point among all made in the run: a point made later at
    // the address of a deleted one has another.
    std::uint64_t serial() const { return m_serial; }

protected:
    void writeAttributes(FStream& s) const override
    {
        PointType::writeAttributes(s);
        lxWriteOwn(s);
    }
    LX_PROPERTIES(((EnumSurvPntType, PntSurv, "pntSurv"))((IntegerObject, ZoneNumber, "zoneNumber")))

private:
    static std::uint64_t nextSerial()
    {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    std::uint64_t m_serial = nextSerial();
    FeatureControl* m_feature = nullptr;
    std::intptr_t m_marker = 0;
    int m_pointGeometry = 0;
    bool m_hasGeodetic = false;
    double m_geodetic[6] = {NOVALUE, NOVALUE, NOVALUE, 0.0, 0.0, 0.0};
};

// A job point held by bare pointer beyond the call that found it (the
// station set-up's points): it remembers which point it was given, so that
// whoever asks whether the job still holds it can tell that point from a
// later one made at the same address.
class CgPointRef
{
public:
    CgPointRef() = default;
    CgPointRef(std::nullptr_t) {}
    // The point must be live here; it is read for its serial.
    CgPointRef(CgPoint* point) : m_point(point), m_serial(point ? point->serial() : 0) {}

    operator CgPoint*() const { return m_point; }
    CgPoint* operator->() const { return m_point; }
    CgPoint* get() const { return m_point; }
    std::uint64_t serial() const { return m_serial; }

private:
    CgPoint* m_point = nullptr;
    std::uint64_t m_serial = 0;
};
