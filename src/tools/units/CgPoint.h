#pragma once

#include <QString>

#include "tools/Pnt.h"

// A stored job point as far as unit look-ups and typed entries use it: a
// name, a code and a position in the job's length unit.
class CgPoint
{
public:
    CgPoint() = default;
    explicit CgPoint(const Pnt& p) { Init(p); }
    virtual ~CgPoint() = default;

    const QString& getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& getCode() const { return m_code; }
    void setCode(const QString& code) { m_code = code; }
    double getNorthing() const { return m_north; }
    double getEasting() const { return m_east; }
    double getElevation() const { return m_elev; }
    void setPosition(double north, double east, double elev)
    {
        m_north = north;
        m_east = east;
        m_elev = elev;
    }

    // Copies the point into a plain record; the record refers back to this
    // stored point.
    void getPnt(Pnt& p) const;
    void Init(const Pnt& p);

    // Mode 0 the plan distance, 1 the slope distance; the no-value marker
    // when a needed coordinate is missing.
    double Distance(const CgPoint& to, int mode = 0) const;
    // Azimuth to the other point in decimal degrees, 0 to 360 clockwise from
    // north; the no-value marker when either plan position is missing or the
    // points coincide.
    double Direction(const CgPoint& to) const;

private:
    QString m_name;
    QString m_code;
    double m_north = NOVALUE;
    double m_east = NOVALUE;
    double m_elev = NOVALUE;
};
