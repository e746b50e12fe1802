/*
 * Turns a completed scan into text records for the job's raw file. WriteScanDefinition first
 * refuses an incomplete scan or a missing raw file, then has definitionLines build the whole list
 * in memory, checks the length of each line and only then writes them in order. The values come
 * from the scan record and the controller's orientation, and the raw file's unit converter turns
 * degrees and metres into the job's units where the format asks for them.
 */
#include "onboard/scan/ScanRawRecords.h"

#include <QDateTime>
#include <QStringList>

#include "job/RawFormat.h"
#include "job/TDSRaw.h"
#include "onboard/scan/ScanParameters.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum Text {
    TextTooLong = 93080,
    TextNoRawFile = 93081,
};

QString line(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The point's Y is written as north and its X as east.
QString pointLine(const char* tag, const Pnt& p)
{
    return line(rawfmt::format("--scan_%s,PN%s,N %.6f,E %.6f,EL%.6f", tag, CTDSRaw::FieldText(p.GetIdTxt()).constData(),
                               p.GetY(), p.GetX(), p.GetZ()));
}

// Month, day, year, hour, minute, second; -1 in each place for a time that
// is no calendar date.
std::string timeFields(const QDateTime& when)
{
    // A time without a valid date comes out as DT-1--1--1,TM-1:-1:-1.
    const bool ok = when.isValid() && when.date().isValid();
    const QDate d = ok ? when.date() : QDate();
    const QTime t = ok ? when.time() : QTime();
    return rawfmt::format("DT%02d-%02d-%d,TM%02d:%02d:%02d", ok ? d.month() : -1, ok ? d.day() : -1,
                          ok ? d.year() : -1, ok ? t.hour() : -1, ok ? t.minute() : -1, ok ? t.second() : -1);
}

// A record of exactly MaxRecordChars passes. Characters and bytes differ outside ASCII: é is one
// character but two bytes in UTF-8, so a record can pass the first test and fail the second.
bool tooLong(const QString& record, bool enciphered)
{
    // An enciphered record is limited in its UTF-8 bytes as well.
    return record.size() > CTDSRaw::MaxRecordChars
           || (enciphered && record.toUtf8().size() > CTDSRaw::MaxRecordChars);
}

QStringList definitionLines(CTDSRaw& raw, const CScanParameters& scan)
{
    const CSurveyUtility* units = raw.Utility();
    QStringList lines;
    // FI carries the name as the instrument reported it, with its folder, not the bare name.
    lines << line(rawfmt::format("SC,TY%d,FI%s,NP-1,HS%.6f,VS%.6f", scan.GetRawTypeCode(),
                                 CTDSRaw::FieldText(scan.GetScanFileName(true)).constData(),
                                 units->ConvertAngle(scan.GetHzResolution(), UA_DecDeg, UA_Job),
                                 units->ConvertAngle(scan.GetVResolution(), UA_DecDeg, UA_Job)));

    // A copy: its point copies are refreshed from the job's points.
    CQVBaseApp* app = QVGetBaseApp();
    CTraverseCtrlBase* ctrl = app ? app->GetTraverseCtrlBase() : nullptr;
    COrientate* current = ctrl ? ctrl->GetOrientation() : nullptr;
    COrientate orientation = current ? *current : COrientate();
    // A missing station drops its line, while a missing backsight still gets one, with point 0 and
    // zero coordinates.
    if (const Pnt* station = orientation.GetStationPnt())
        lines << pointLine("setup", *station);
    if (const Pnt* backsight = orientation.GetBacksightPnt())
        lines << pointLine("backsight", *backsight);
    else
        lines << QStringLiteral("--scan_backsight,PN0,N 0.0,E 0.0,EL0.0");

    lines << line("--scan_time," + timeFields(scan.GetStartTime()) + "," + timeFields(scan.GetEndTime()));
    lines << line(rawfmt::format("--scan_mode_rate,MO%d,RA%d", scan.GetScanMode(), scan.GetScanRate()));
    lines << line(rawfmt::format("--scan_dist_filter,FL%d,MN%.6f,MX%.6f", scan.GetDistFilter(),
                                 units->ConvertDistance(scan.GetMinDistance(), UL_Metre, UL_Job),
                                 units->ConvertDistance(scan.GetMaxDistance(), UL_Metre, UL_Job)));
    // GetPoint adds the orientation offset and does not reduce the turn, so HZ can exceed a full
    // circle. The index stays inside the area, so the result needs no test.
    for (int i = 0; i < scan.GetPointCount(); ++i) {
        double hz = 0.0, v = 0.0;
        scan.GetPoint(i, hz, v);
        lines << line(rawfmt::format("--scan_def_dir,HZ%.6f,ZE%.6f", hz, v));
    }
    return lines;
}

void tell(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

} // namespace

int WriteScanDefinition(CTDSRaw& raw, const CScanParameters& scan, QString* error)
{
    if (error)
        error->clear();
    if (!scan.IsScanComplete())
        return 0;
    if (raw.GetPath().isEmpty()) {
        tell(error, CLoadStr(TextNoRawFile));
        return 0;
    }
    // Every line is made and looked at before the first is written, so that
    // a line too long leaves no part of the scan in the file.
    const QStringList lines = definitionLines(raw, scan);
    for (const QString& record : lines) {
        if (tooLong(record, raw.IsEnciphered() != 0)) {
            tell(error, CLoadStr(TextTooLong).arg(CTDSRaw::MaxRecordChars));
            return 0;
        }
    }
    for (const QString& record : lines) {
        // The first line the writer refuses ends the loop, and the writer's own text becomes the
        // reason.
        if (!raw.WriteRecordText(record)) {
            tell(error, raw.GetLastWriteError());
            return 0;
        }
    }
    return 1;
}
