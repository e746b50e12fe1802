#pragma once
// The CR5 binary coordinate file: a 38-byte header and 45-byte little-endian
// records of numbered points, sparse (one per numbered point) or contiguous
// (one per number from 1, the gaps held by placeholders).

#include <QString>

class CSvPnts;

class CExportCR5
{
public:
    static constexpr int HeaderSize = 38;
    static constexpr int RecordSize = 45;
    static constexpr int TextNoPath = 16344;
    static constexpr int TextNoPoints = 16345;
    static constexpr int TextExists = 16346;
    static constexpr int TextNotWritten = 16347;
    static constexpr int TextSkipped = 92360;

    CExportCR5() = default;
    virtual ~CExportCR5() = default;

    // The job name of the header (the device shows it); its first 10 bytes.
    void SetJobName(const QString& name) { m_jobName = name; }

    // The number a point ID stands for, or -1: the ID must be the number
    // exactly as it is written back ("007", "1.0", " 12" are not numbers)
    // and must fit the record's 32 bits.
    static int ParsePointNumber(const QString& text);

    // 1 written; 0 with the reason in *error (none when there is no job).
    // An existing file is never replaced, and a failed write leaves none.
    int WriteSparse(CSvPnts* points, const QString& path, QString* error);
    int WriteContiguous(CSvPnts* points, const QString& path, QString* error);

    // Points of the contiguous layout whose number was not above the last
    // one written, left out.
    int SkippedCount() const { return m_skipped; }

private:
    int Write(CSvPnts* points, const QString& path, QString* error, bool contiguous);

    QString m_jobName;
    int m_skipped = 0;
};
