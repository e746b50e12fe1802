#pragma once

#include <QString>

#include "tools/Pnt.h"

// Where an averaged observation came from.
enum AvgSourceKind { AvgSourceUser = 0, AvgSourceGnss = 1, AvgSourceTotalStation = 2 };

// One measured observation whose raw records wait until the user has
// confirmed averaging it with an existing point; they are then written
// under that point's ID. One subclass per measuring source.
class CSaveRawHelper
{
public:
    static constexpr int StateNew = 1;
    static constexpr int StateHandedToAveraging = 123456;

    CSaveRawHelper() = default;
    virtual ~CSaveRawHelper() = default;
    // Writes the deferred records of the held measurement for the point.
    virtual int Store(const Pnt& point, int sideShot) = 0;

    void SetStoredPoint(int state, const Pnt& point, int source, const QString& timeStamp, int sideShot);
    // Does nothing when any out-argument is null.
    void GetStoredPoint(Pnt* point, int* source, QString* timeStamp, int* sideShot) const;
    // Where the held measurement came from (AvgSourceKind), for a store
    // screen that was handed neither the shot nor the GNSS record.
    virtual int MeasuredSource() const { return AvgSourceUser; }
    // Only GNSS helpers hold statistics; the base gives nothing.
    virtual void GetGnssValues(double* pdop, int* satellites, double* sigmaNorth, double* sigmaEast,
                               double* sigmaHeight, QString* solution) const;
    int GetState() const { return m_state; }

    // "yyyy-MM-ddThh:mm:ss" of the local time now.
    static QString NowTimeStamp();

private:
    int m_state = StateNew;
    Pnt m_point;
    int m_source = AvgSourceUser;
    QString m_timeStamp;
    int m_sideShot = 1;
};
