#pragma once

// The <Alignment> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"

class Alignment : public Object
{
public:
    explicit Alignment(Object* parent = nullptr);
    ~Alignment() override;
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    Start* getStart() const { return m_start; }
    // Takes the point; the previous one is deleted.
    void setStart(Start* p);
    StaEquationCollection* staequation() const { return m_staEquations; }
    FeatureCollection* Feature() const { return m_features; }

    // Stationing, supplied by the program's alignment; the library's own
    // answers know no geometry and no equations.
    virtual double GetElementStartStation(const Object* element) const;
    virtual double GetElementEndStation(const Object* element) const;
    // mode 1 gives the back reading of a station on an equation, any other
    // the ahead reading; the excluded equation does not count.
    virtual double InternalToDisplayStation(double internal, int mode, const StaEquation* excluded) const;
    virtual int ParseStation(const QString& text, double* internal, QString* error);
    virtual Object* GetElementAt(int index) const;
    virtual int GetElementCount() const;

    // Distance from the start of the geometry and internal station; the
    // start station counts as 0 when it has none.
    double StationToDistance(double station) const;
    double DistanceToStation(double distance) const;

protected:
    // Start tag with the attributes.
    void writeOpen(FStream& s) const;

    Start* m_start = nullptr;
    StaEquationCollection* m_staEquations = nullptr;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Name, "name"))((DoubleObject, Length, "length"))((DoubleObject, StaStart, "staStart"))(
        (StringObject, Desc, "desc"))((StringObject, OID, "oID"))((EnumStateType, State, "state")))
};
