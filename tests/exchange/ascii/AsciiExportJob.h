/*
 * Builds a job for an export test, exports it and reads the result back with outside tools. The
 * point helpers write a raw record and put the same point into the job's store; Format adds a
 * column layout to formats, and Options then fills spec, naming the layout to use. Export closes
 * the raw writer and hands raw file, spec and store to the engine, which writes out.csv. Lines and
 * CheckedRows read that file; CheckedRows takes the delimiter from spec, so spec must not change
 * in between.
 */
#pragma once
// A job for ASCII export tests: raw records through the job's raw writer,
// points in its point store, an output format list and options, and the
// outside readers (Python's csv module, csvkit) that check what was written.
#include "exchange/ascii/AsciiOutEngine.h"
#include "exchange/ascii/RawRecord.h"
#include "job/ReplayTestSupport.h"
#include "measure/averaging/CoordAverager.h"
#include "tools/Pnt.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

namespace asciitest {

using Rows = QList<QStringList>;

// Gives the tool's output followed by its error text, trimmed at both ends. A tool that is not
// installed gives an empty string and leaves exitCode untouched.
inline QString run(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The file's rows as Python's csv module reads them; encoding "utf-8-sig"
// takes a UTF-8 mark off, "utf-16" reads the UTF-16 mark.
inline Rows pythonRows(const QString& path, QChar delimiter, const char* encoding = "utf-8-sig")
{
    // newline='' leaves line breaks to the csv module, so a break inside a quoted field survives.
    // The rows travel as JSON, whose brackets also keep blanks in the outer cells from being
    // trimmed by run.
    const QString script = QStringLiteral(
        "import csv,json,sys\n"
        "with open(sys.argv[1], newline='', encoding=sys.argv[3]) as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n");
    const QString out = run("python3", {"-c", script, path, QString(delimiter), QString::fromLatin1(encoding)});
    Rows rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(out.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

// csvkit's verdict on the column counts of every line.
inline void expectCsvkitClean(const QString& path, QChar delimiter, int lines)
{
    if (QStandardPaths::findExecutable("csvclean").isEmpty() || lines < 2)
        return; // csvclean needs a header line and one more
    int rc = -1;
    const QString out = run("csvclean", {"-n", "-d", QString(delimiter), path}, &rc);
    EXPECT_EQ(out, "No errors.") << path.toStdString();
}

class AsciiExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Python is required, since CheckedRows depends on it; csvkit is optional and its check is
        // left out when it is absent.
        ASSERT_FALSE(QStandardPaths::findExecutable("python3").isEmpty());
        job.app.CreateUtility();
        CRawRecord::SetUtility(&job.app.utility);
        CRawRecord::SetAveragingManager(&manager);
        raw.SetProjectPath(job.dir.file("job"));
        ASSERT_EQ(raw.OpenForJob(RawPath(), 1), 1);
        ASSERT_EQ(raw.Open(1), 1);
        // GNSS points carry only a time of day, so their exported date comes from this record; a
        // later JB record changes it for the points after it.
        raw.WriteLine("JB,NM%s,DT%s,TM%s", "job", "03-15-2024", "10:11:12");
    }
    void TearDown() override
    {
        // CRawRecord holds these pointers for the class as a whole, so they are cleared before the
        // fixture's members they point to are destroyed.
        CRawRecord::SetUtility(nullptr);
        CRawRecord::SetAveragingManager(nullptr);
    }
    QString RawPath() const { return job.dir.file("job.raw"); }
    QString OutPath() const { return job.dir.file("out.csv"); }

    // Sort 1000 keeps the raw file's order, 1001 orders by name, 1002 by kind and then name. Time
    // 2000 gives GPS seconds and week, 2001 clock time and date.
    void Format(const QString& name, const QList<int>& codes, int sort = 1000, int time = 2000)
    {
        auto* f = new CAsciiOutFormat;
        f->Set(name, &codes, 0, sort, time);
        ASSERT_EQ(formats.Add(f), 1);
    }
    // delim 0 is a comma and 1 a blank. angular 1 packs degrees, minutes and seconds, so 45
    // degrees 30 minutes 15.12345 seconds is written 45.301512345; 0 gives 45.50420095833.
    void Options(const QString& format, int prec = 3, int delim = 0, int angular = 1, int header = 0, int avg = 0,
                 const QString& range = "All")
    {
        QString error;
        ASSERT_EQ(spec.SetAll(range, prec, delim, angular, header, avg, format, &formats, &error), 1)
            << error.toStdString();
    }
    // A side shot from station 1, stored in the job as well.
    void SideShot(const QString& id, double e, double n, double z, const QString& code = "SS")
    {
        Pnt station("1", 1000.0, 5000.0, 100.0);
        Pnt observed(id, e, n, z, code);
        raw.WriteSSRecord(station, observed, Shot(45.0, 90.0, 10.0));
        job.store(id, e, n, z, code);
    }
    void StoredPoint(const QString& id, double e, double n, double z, const QString& code = "SP")
    {
        Pnt p(id, e, n, z, code);
        raw.WriteSPRecord(p);
        job.store(id, e, n, z, code);
    }
    // A GNSS point through the job's GNSS point writer, at hhmmss.ss.
    void GnssPoint(const QString& id, double lat, double lon, double h, double timeOfDay, RawGnssStatistics st = {})
    {
        st.latitude = lat;
        st.longitude = lon;
        st.height = h;
        // Zero and empty mean not given here, so a caller cannot ask for zero observations. st is
        // a copy, and the caller's statistics can serve for many points.
        st.observations = st.observations ? st.observations : 20;
        st.solutionText = st.solutionText.isEmpty() ? QStringLiteral("FIXED") : st.solutionText;
        st.satelliteMin = st.satelliteMin ? st.satelliteMin : 7;
        st.sigmaNorth = 0.008;
        st.sigmaEast = 0.006;
        st.sigmaVertical = 0.02;
        // Only the first component is tested: a baseline that starts with 0.0 is replaced as a
        // whole.
        if (st.baseline[0] == 0.0)
            st.baseline[0] = 12.5, st.baseline[1] = -3.25, st.baseline[2] = 4.0;
        st.covariance[0] = 1e-6;
        st.covariance[4] = 2e-6;
        st.covariance[8] = 3e-6;
        RawAntenna antenna;
        antenna.hasAntenna = 1;
        antenna.hasMark = 1;
        antenna.description = "ANT1";
        Pnt p(id, 2000.0, 6000.0, h, "GPS");
        raw.WriteGnssPoint(p, 1.8, 1.8, timeOfDay, st, antenna, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        job.store(id, 2000.0, 6000.0, h, "GPS");
    }
    int Export(QString* summary = nullptr, QString* error = nullptr, CProgressWnd* progress = nullptr)
    {
        // The engine reads the raw file by its path, so the writer has to be finished with it
        // first.
        raw.Close();
        CAsciiOutEngine engine(&manager);
        return engine.Export(OutPath(), RawPath(), &spec, job.points, summary, error, progress);
    }
    QStringList Lines() const { return OutputLines(job.dir.read("out.csv")); }
    // The rows as Python reads them, all of one width, and csvkit agreeing.
    Rows CheckedRows(int width)
    {
        const QChar d = spec.GetDelimType() == 1 ? QLatin1Char(' ') : QLatin1Char(',');
        const Rows rows = pythonRows(OutPath(), d);
        for (const QStringList& r : rows)
            EXPECT_EQ(r.size(), width) << r.join('|').toStdString();
        expectCsvkitClean(OutPath(), d, int(rows.size()));
        return rows;
    }
    QStringList Column(const Rows& rows, int i)
    {
        QStringList out;
        for (const QStringList& r : rows)
            out << r.value(i);
        return out;
    }

    ReplayJob job;
    CTDSRaw raw;
    CCoordAv_CollectionManager manager;
    CSettingsXML store;
    // Declaration order matters: formats takes the address of store, and spec that of formats.
    CAsciiOutFormatCollection formats{&store};
    CAsciiOutSpec spec{&formats};
};

} // namespace asciitest
