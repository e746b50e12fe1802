#pragma once

#include <QString>

#include "job/TDSRaw.h"

// A raw file of that many records as a busy job writes them: points, side
// shots, GNSS epochs and GNSS points in turn; with statistics, every GNSS
// point's epoch follows its statistics note, as the GNSS store writes them
// (then every fifth record, from index 4, is a GNSS point).
inline void WriteBusyRawFile(const QString& path, int records, CSurveyUtility* units = nullptr,
                             bool statistics = false)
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
        const int kind = statistics ? i % 5 : (i % 4 < 2 ? i % 4 : i % 4 + 1);
        switch (kind) {
        case 0: raw.WriteSPRecord(p); break;
        case 1: raw.WriteSSRecord(station, p, shot); break;
        case 2:
            raw.WriteNote(QStringLiteral("GNSS Statistics RT: Obs=%1,Solution=RTK Fixed,PDOPMax=1.%2,SVMin=%3,"
                                         "StdDevH=0.011m,StdDevV=0.020m,MountPoint=RTCM3")
                              .arg(5 + i % 7)
                              .arg(i % 10)
                              .arg(8 + i % 9));
            break;
        case 3: raw.WriteEPRecord(101112.0, 35.0, 139.0, 40.0, 0.01, 0.01, 0.02, 1.0, 1.5, 3); break;
        default: raw.WriteGSRecord(p); break;
        }
    }
    raw.Close();
}
