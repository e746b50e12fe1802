// The fixed-width data-recorder export through the replay pass.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QProcess>

#include <cstdlib>

#include "ReplayTestSupport.h"

namespace {

QStringList fixtureLines(const QString& name)
{
    QFile f(qvtest::dataFile(QStringLiteral("rawfile/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

enum Form { Plain, Utf16, EightBit, Enciphered };

// The fixture's records written in one of the raw file's forms.
QString writeForm(ReplayJob& job, const QStringList& records, Form form)
{
    switch (form) {
    case Plain:
        return job.rawFile(records, QStringLiteral("plain.raw"));
    case Utf16: {
        QByteArray bytes("\xFF\xFE");
        for (const QString& r : records)
            for (QChar c : r + u'\n')
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        job.dir.write(QStringLiteral("wide.raw"), bytes);
        return job.dir.file(QStringLiteral("wide.raw"));
    }
    case EightBit: {
        QByteArray bytes;
        for (const QString& r : records)
            bytes += r.toLatin1() + "\r\n";
        job.dir.write(QStringLiteral("old.raw"), bytes);
        return job.dir.file(QStringLiteral("old.raw"));
    }
    case Enciphered: {
        const QString path = job.dir.file(QStringLiteral("job.rae"));
        CTDSRaw writer;
        writer.SetEnciphered(1);
        writer.OpenForJob(path, 1);
        writer.Open(1);
        for (const QString& r : records)
            writer.WriteRecordText(r);
        writer.Close();
        return path;
    }
    }
    return QString();
}

} // namespace

// Every record kind, in every form of the raw file, gives the golden lines;
// the output takes the application's encoding.
TEST(PxlExport, EveryRecordKindInEveryRawForm)
{
    const QStringList records = fixtureLines(QStringLiteral("pxl_records.raw"));
    const QStringList golden = fixtureLines(QStringLiteral("pxl_records.pxl"));
    ASSERT_FALSE(records.isEmpty());
    ASSERT_EQ(golden.size(), 22);
    struct Case
    {
        Form form;
        int outputEncoding;
        const char* name;
    };
    const Case cases[] = {
        {Plain, 0, "plain to 8-bit"},
        {Utf16, 3, "UTF-16LE to UTF-16LE"},
        {EightBit, 2, "8-bit to UTF-8"},
        {Enciphered, 0, "enciphered to 8-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayJob job;
        job.app.SetUnattended(1);
        job.app.encoding = c.outputEncoding;
        CTDSRaw raw;
        raw.SetEnciphered(c.form == Enciphered);
        ASSERT_EQ(raw.OpenForJob(writeForm(job, records, c.form), 1), 1);
        raw.SetProjectPath(QStringLiteral("/p/job"));
        QString notice;
        ModalScript::QueueAnswer([&notice](CDialog*, const QString& text) {
            notice = text;
            return 0;
        });
        const QString out = job.dir.file(QStringLiteral("out.pxl"));
        ASSERT_EQ(raw.ProcessRawFile(RawReplayPxlExport, out), 1);
        const QByteArray bytes = job.dir.read(QStringLiteral("out.pxl"));
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.outputEncoding == 2);
        EXPECT_EQ(bytes.startsWith("\xFF\xFE"), c.outputEncoding == 3);
        EXPECT_FALSE(bytes.contains('\r'));
        const QStringList lines = OutputLines(bytes);
        EXPECT_EQ(lines, golden);
        // One description cut, a wide name and a wide number left out.
        EXPECT_EQ(raw.GetPxlCutCount(), 1);
        EXPECT_EQ(raw.GetPxlSkippedCount(), 2);
        EXPECT_EQ(notice, CLoadStr(91390).arg(1).arg(2));
        // The backsight azimuth of the BK record went to the orientation.
        ASSERT_EQ(job.backsightAzimuths.size(), 1);
        EXPECT_NEAR(job.backsightAzimuths.front(), 45.5, 1e-9);
        // Every data record keeps its columns.
        for (const QString& l : lines) {
            if (l.startsWith(QLatin1String("08NM")) || l.startsWith(QLatin1String("18RK")))
                EXPECT_EQ(l.size(), l.startsWith(QLatin1String("18RK")) ? 86 : 84) << l.toStdString();
        }
    }
}

// Face by the zenith angle in each angle unit of the raw file, and the
// header's unit digits.
TEST(PxlExport, FaceAndUnitDigitsByJobUnits)
{
    struct Case
    {
        int angleUnit, lengthUnit;
        const char* zenith;
        const char* face;
        const char* digits;
    };
    const Case cases[] = {
        {UA_Dms, UL_Metre, "180.0000", "09F2", "11"},   {UA_Dms, UL_Metre, "179.5959", "09F1", "11"},
        {UA_Gon, UL_Metre, "200.00000", "09F2", "21"},  {UA_Gon, UL_IntlFoot, "199.99990", "09F1", "22"},
        {UA_Radian, UL_UsFoot, "3.141593", "09F2", "42"}, {UA_Radian, UL_Metre, "3.141592", "09F1", "41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zenith);
        ReplayJob job;
        job.app.SetUnattended(1);
        job.app.utility.SetUnitAng(c.angleUnit);
        job.app.utility.SetUnitLen(c.lengthUnit);
        CTDSRaw raw;
        raw.SetUtility(&job.app.utility);
        ASSERT_EQ(raw.OpenForJob(job.rawFile({QStringLiteral("SS,OP1,FP2,AR0,ZE%1,SD1,--").arg(QLatin1String(c.zenith))}), 1),
                  1);
        ASSERT_EQ(raw.ProcessRawFile(RawReplayPxlExport, job.dir.file(QStringLiteral("f.pxl"))), 1);
        const QStringList lines = OutputLines(job.dir.read(QStringLiteral("f.pxl")));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].mid(40, 2), QString::fromLatin1(c.digits));
        EXPECT_TRUE(lines[2].startsWith(QLatin1String(c.face))) << lines[2].toStdString();
    }
}

// The date of the header in the locale's form, in its 16 columns.
TEST(PxlExport, HeaderCarriesTheExportTime)
{
    ReplayJob job;
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(job.rawFile({QStringLiteral("--x")}), 1), 1);
    raw.SetProjectPath(QStringLiteral("/a/very/long/folder/name/project"));
    ModalScript::QueueAnswer(0); // the path was cut to its column
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPxlExport, job.dir.file(QStringLiteral("h.pxl"))), 1);
    const QStringList lines = OutputLines(job.dir.read(QStringLiteral("h.pxl")));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 46);
    const QString when = lines[0].mid(24, 16).trimmed();
    EXPECT_TRUE(QLocale::system().toDateTime(when, QStringLiteral("dd-MMM-yy HH:mm")).isValid()) << when.toStdString();
    // A longer project path keeps its end in its column.
    EXPECT_EQ(lines[1], QStringLiteral("10NMder/name/project021111"));
    EXPECT_EQ(raw.GetPxlCutCount(), 1);
}

// Numbers keep the columns and digits C's printf gives them (awk's printf
// reads the same records here): rounding ties, values that round to a
// negative zero, carries that widen a field past its columns (the record is
// left out), and ten decimals.
TEST(PxlExport, NumbersAsPrintfWritesThem)
{
    if (std::system("command -v awk > /dev/null") != 0)
        GTEST_SKIP() << "awk is not installed";
    const QStringList values{"0.00005",  "0.00015",          "2.5e-5",           "-0.00004",       "-0.0",
                             "1.23455",  "-1.23445",         "123456789.12345",  "99999999999.99995",
                             "1e15",     "-9999999999.99994", "0.1",             "5010.00005",     "7"};
    // The file's first line carries its mark, which awk would take as part
    // of the record code.
    QStringList records{QStringLiteral("JB,NMjob,DT03-15-2024,TM10:11:12")};
    for (int i = 0; i < values.size(); ++i) {
        const QString v = values[i], w = values[values.size() - 1 - i];
        records << QStringLiteral("SP,PN%1,N %2,E %3,EL%2,--D").arg(i).arg(v, w);
        records << QStringLiteral("SS,OP1,FP%1,AR%2,ZE89.%1,SD%3,--S").arg(i).arg(v, w);
        records << QStringLiteral("MO,AD0,UN2,SF%1,EC0,EO0.0,AU0").arg(v);
    }
    ReplayJob job;
    job.app.SetUnattended(1);
    const QString rawPath = job.rawFile(records, QStringLiteral("numbers.raw"));
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
    raw.SetProjectPath(QStringLiteral("/p/job"));
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return 0; });
    const QString out = job.dir.file(QStringLiteral("out.pxl"));
    ASSERT_EQ(raw.ProcessRawFile(RawReplayPxlExport, out), 1);
    QStringList lines = OutputLines(job.dir.read(QStringLiteral("out.pxl")));
    ASSERT_GE(lines.size(), 2);
    lines.erase(lines.begin(), lines.begin() + 2); // the header

    // The same records through awk; a line wider than its record's columns
    // is one our export leaves out.
    const QString script = QStringLiteral(
        "BEGIN{FS=\",\"}"
        "$1==\"SP\"{l=sprintf(\"08NM%16s%-16.4f%-16.4f%-16.4f%-16s\",substr($2,3),substr($3,3),substr($4,3),"
        "substr($5,3),substr($6,3)); if(length(l)==84) print l}"
        "$1==\"SS\"{l=sprintf(\"09F1%16s%16s%16.4f%16.7f%16.7f%-16s\",substr($2,3),substr($3,3),substr($6,3),"
        "substr($5,3),substr($4,3),substr($7,3)); if(length(l)==100) print l}"
        "$1==\"MO\"{l=sprintf(\"06NM%16.10f\",substr($4,3)); if(length(l)==20) print l}");
    QProcess awk;
    awk.start(QStringLiteral("awk"), {script, rawPath});
    ASSERT_TRUE(awk.waitForFinished(10000));
    QStringList expected = QString::fromUtf8(awk.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(expected.size(), 20);
    EXPECT_LT(expected.size(), records.size()); // some were too wide
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(raw.GetPxlSkippedCount(), int(records.size() - 1 - expected.size()));
}
