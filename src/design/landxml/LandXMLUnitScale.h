#pragma once

// Format: the LandXML 1.2 schema (the elements' length, area and volume
// attributes, and the texts that are coordinates or station-elevation pairs).

#include <QString>
#include <string>

#include "tools/lx/LXObject.h"

// Takes a LandXML file's lengths into the job's length unit while the file
// is read, so that every figure a design object holds is in the job's unit
// and nothing downstream needs to know the file's. Areas scale by the
// square, volumes by the cube. Angles, slopes in percent and ratios are
// not lengths and stay as they are.
class LandXMLUnitScale
{
public:
    // Metres per unit of a job's base length unit code (1 metres, 2
    // international feet, 4 US survey feet); 0 for any other code, whose
    // job takes a file as it stands.
    static double MetresPerJobUnit(int baseUnit);

    // fileMetresPerUnit: metres per linear unit the file declares (> 0);
    // jobBaseUnit: the job's base length unit code. A job of unknown unit,
    // or a file in the job's unit, leaves the factor at 1.
    void Set(double fileMetresPerUnit, int jobBaseUnit);
    void Reset() { m_factor = 1.0; }
    // Job units per file unit; 1 when nothing is converted.
    double Factor() const { return m_factor; }
    bool Converts() const { return m_factor != 1.0; }

    // The element's attributes with its lengths, areas and volumes in job
    // units; a value that is not a number (as "INF" for a straight spiral
    // end) stays as it was written.
    LXAttrList Attributes(int kind, const LXAttrList& attrs) const;
    // Whether every number of the element's text is a length.
    static bool TextIsLengths(int kind);
    // The text with each number in job units, words kept; numbers are
    // separated by single blanks afterwards.
    QString Text(const QString& text) const;
    double Length(double value) const { return value * m_factor; }
    // One length as text in job units; what is not a number stays as written.
    QString Number(const QString& value) const { return Scaled(value, 1); }
    // Inside markup kept as read (an alignment's superelevation): the
    // attributes that are stations (staStart, staEnd), and the elements
    // whose text is one (BeginRunoutSta, FullSuperSta, ...). The rest there
    // are cross slopes in percent or words.
    static bool KeptAttributeIsStation(const QString& name);
    static bool KeptTextIsStation(const QString& element);

private:
    QString Scaled(const QString& value, int power) const;

    double m_factor = 1.0;
};
