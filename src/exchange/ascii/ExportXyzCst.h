#pragma once
// The CST baseline file of the ASCII export: one line of 38 values per GNSS
// point, with WGS84 geocentric coordinates of the reference and the rover,
// the baseline and its quality values, the epochs and the satellites.

#include <QString>

class CAsciiOutSpec;
class CRawRecordCollection;
class CSvPnts;

class CExportXyzCst
{
public:
    static constexpr int ColumnCount = 38;

    explicit CExportXyzCst(const QString& jobName);
    virtual ~CExportXyzCst() = default;

    // The 38 column names joined by commas, without a line end.
    static QString HeaderLine();

    // One line per usable record, added to the text and counted. 0 for an
    // empty list.
    int WriteRecords(QString* file, CRawRecordCollection* list, const CAsciiOutSpec* spec, CSvPnts* points,
                     int* count);
    // Fills the values of the record at the position; 1 when it is usable.
    int BuildBaseline(CRawRecordCollection* list, int position, const CAsciiOutSpec* spec, CSvPnts* points,
                      int allPoints);
    // The line of the values last built, without a line end.
    QString FormatLine(const CAsciiOutSpec* spec) const;

    static int GeodeticToXyz(double latitude, double longitude, double height, double* x, double* y, double* z);
    // 0 for an empty text; a last character that is no digit is dropped.
    static double ParseNumber(const QString& text);
    // Degrees, minutes, whole and decimal seconds from the digit runs; 0
    // unless degrees, minutes and seconds are all there.
    static double ParseDms(const QString& text);
    // As ParseDms, negative for a leading minus sign or a southern or
    // western hemisphere letter; false when the text gives no angle.
    static bool ParseSignedDms(const QString& text, double* degrees);

private:
    struct Side
    {
        bool known = false;
        double x = 0.0, y = 0.0, z = 0.0;
    };

    QString m_jobName;
    QString m_refId = QStringLiteral("----");
    Side m_ref;
    QString m_rovId = QStringLiteral("----");
    QString m_sensor = QStringLiteral("----");
    QString m_antennaName = QStringLiteral("----");
    QString m_antennaHeight = QStringLiteral("----");
    Side m_rov;
    double m_dx = 0.0, m_dy = 0.0, m_dz = 0.0;
    double m_slope = 0.0;
    QString m_firstEpoch = QStringLiteral("----");
    QString m_lastEpoch = QStringLiteral("----");
    QString m_duration = QStringLiteral("----");
    int m_satellites = 0, m_gps = 0, m_glonass = 0;
    QString m_cofactors[6] = {QStringLiteral("----"), QStringLiteral("----"), QStringLiteral("----"),
                              QStringLiteral("----"), QStringLiteral("----"), QStringLiteral("----")};
    double m_sdSlope = 0.0;
    double m_unitError = 0.0;
};
