#pragma once

#include <QByteArray>
#include <QString>

class CSvPnts;

// SIMA files (".sim"): the comma-separated survey exchange format used with
// Japanese coordinate systems, in code page 932 with line-feed ends. The
// job's points go out as A01 records between the header and trailer records
// and come back in from the A01 records of a file.
class SimaFile
{
public:
    SimaFile() = default;
    virtual ~SimaFile() = default;

    // 1 written; 0 when the file cannot be created or a write failed (the
    // write error is shown).
    int Export(const QString& outputPath, const QString& projectPath);
    // The number of points stored; -1 when the file cannot be opened.
    int Import(const QString& inputPath);

    static QByteArray ToShiftJis(const QString& text);
    static QString FromShiftJis(const QByteArray& bytes);
    // Whether every job point's ID holds only digits (an empty one counts).
    static int AllIdsNumeric(CSvPnts* points);
    // The two plane coordinates in the user's order and the elevation, each
    // followed by a comma; a missing value is an empty field.
    static QString FormatCoordinates(double north, double east, double elevation, int coordinateOrder);

private:
    QString m_formatNumber = QStringLiteral("4");
};
