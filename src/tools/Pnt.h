#pragma once

#include <QString>
#include <cstdint>

#include "tools/QvConst.h"

// A point value: coordinates as easting, northing, elevation. A point read
// from the point store carries the identity of the stored object in `Ref`;
// a measured or computed point carries 0.
class Pnt
{
public:
    Pnt() = default;
    Pnt(const QString& id, double x, double y, double z, const QString& desc = QString())
        : Id(id), Desc(desc), X(x), Y(y), Z(z), Defined(1)
    {
    }

    void InitPnt() { *this = Pnt(); }

    std::intptr_t GetRef() const { return Ref; }
    void SetRef(std::intptr_t r) { Ref = r; }

    const QString& GetIdTxt() const { return Id; }
    void SetIdTxt(const QString& id) { Id = id; }
    const QString& GetDesc() const { return Desc; }
    void SetDesc(const QString& d) { Desc = d; }
    const QString& GetNote() const { return Note; }
    void SetNote(const QString& n) { Note = n; }

    double GetX() const { return X; }
    double GetY() const { return Y; }
    double GetZ() const { return Z; }
    void SetX(double v) { X = v; }
    void SetY(double v) { Y = v; }
    void SetZ(double v) { Z = v; }
    void SetXYZ(double x, double y, double z) { X = x; Y = y; Z = z; }

    int IsDefined() const { return Defined; }
    void SetDefined(int d) { Defined = d; }

    bool HasXY() const { return X != NOVALUE && Y != NOVALUE; }
    bool HasZ() const { return Z != NOVALUE; }

    bool operator==(const Pnt&) const = default;

    std::intptr_t Ref = 0;
    QString Id;
    QString Desc;
    QString Note;
    double X = NOVALUE;
    double Y = NOVALUE;
    double Z = NOVALUE;
    int Defined = 0;
};
