#pragma once

#include <QString>

#include "job/TDSRaw.h"

// A raw file of that many records as a busy job writes them: points, side
// shots, GNSS epochs and GNSS points in turn.
inline void WriteBusyRawFile(const QString& path, int records, CSurveyUtility* units = nullptr)
{
    CTDSRaw raw;
    if (units)
        raw.SetUtility(units);
    raw.OpenForJob(path, 1);
    raw.Open(1);
    raw.SetFlushEachWrite(0);
    const Pnt station("1", 5000.0, 1000.0, 100.0, "STN");
    const Shot shot(12.5043, 91.25, 25.1234, 1.5);
    for (int i = 0; i < records; ++i) {
        Pnt p(QString::number(1000 + i), 5000.0 + i * 0.01, 1000.0 + i * 0.02, 100.0 + i * 0.001, "FENCE");
        switch (i % 4) {
        case 0: raw.WriteSPRecord(p); break;
        case 1: raw.WriteSSRecord(station, p, shot); break;
        case 2: raw.WriteEPRecord(101112.0, 35.0, 139.0, 40.0, 0.01, 0.01, 0.02, 1.0, 1.5, 3); break;
        default: raw.WriteGSRecord(p); break;
        }
    }
    raw.Close();
}
