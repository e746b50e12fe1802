#pragma once

#include <QString>

// One control-point pair of the local transformation: where a point is in
// the source system and where it belongs in the job.
class CCtrlPnt
{
public:
    virtual ~CCtrlPnt() = default;
    void Reset();
    void Copy(const CCtrlPnt* source);
    // One value of a foreign pair record. True for a recognised name; *ok
    // is false when a recognised number cannot be read.
    bool ParseLocValue(const QString& name, const QString& value, bool* ok = nullptr);

    int SourceKind = 0;   // 0 geodetic (X lon, Y lat, Z ellipsoid height), 1 grid metres
    QString SourceId, SourceDesc;
    double SourceX = 0, SourceY = 0, SourceZ = 0;
    QString DestId, DestDesc;
    double DestX = 0, DestY = 0, DestZ = 0;
    int UseHorizontal = 1, UseVertical = 1;
};
