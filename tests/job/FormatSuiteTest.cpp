// The job's own files in the suite every reader and writer passes: SIMA
// (iconv is the other program, for code page 932), the raw file plain and
// enciphered, and the data-recorder export made from it.
#include "support/FormatSuite.h"

#include "RawTestSupport.h"
#include "ReplayTestSupport.h"
#include "job/SimaFile.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Number;
using formatsuite::Takes;

// Every point of the job in its database's order.
Items JobItems(ReplayJob& job)
{
    Items out;
    Pnt p;
    // Nothing here goes back to the first point, so the job must be one whose points have not been
    // stepped through yet; Read makes a fresh job for each file.
    while (job.points->GetNextPoint(p))
        out.append({p.GetIdTxt(), p.GetDesc(), p.GetX(), p.GetY(), p.GetZ()});
    return out;
}

// Each line a reader stops at is answered "go on", so damaged files are read
// to their end.
void GoOnAtEveryQuestion()
{
    // The handler stays in force for every later message until SetStrict(nullptr) takes it away,
    // so a caller must undo it once its reading is done.
    ModalScript::SetStrict([](const QString&) { return 1; });
}

// SIMA point records; IDs are numbers (others are renumbered on export).
struct SimaTraits
{
    static constexpr const char* kName = "SIMA file";
    static constexpr const char* kSuffix = ".sim";
    static constexpr Takes kEmptyFile = Takes::Nothing;
    static constexpr Takes kGarbage = Takes::Nothing;
    static constexpr Takes kTruncation = Takes::Prefix;
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer()
    {
        // A text returned here is the reason to leave the peer tests out; the null pointers above
        // mean that nothing stands in the way.
        return formatsuite::MissingTool("iconv", "iconv is not installed");
    }

    static Items Sample()
    {
        // The points cover an empty text, negative values and both ends of the size range, and
        // none needs more than three decimals. No text holds a comma, because PeerRead splits its
        // lines at every one.
        return {{QStringLiteral("1"), QStringLiteral("BM 4"), 1000.25, 2000.5, 101.125},
                {QStringLiteral("2"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("17"), QStringLiteral("FENCE-NE"), 0.001, 99999.999, 0.5}};
    }
    // What code page 932 holds: kanji, kana, full-width and the characters in
    // which it differs from plain Shift_JIS.
    static Items NonAscii()
    {
        // Half-width kana take one byte in this code page and full-width characters two, so the
        // second text mixes both widths in one field.
        return {{QStringLiteral("1"), QStringLiteral("基準点～－①髙"), 5, 6, 7},
                {QStringLiteral("2"), QStringLiteral("ｶﾅ かな カナ Ａ１"), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        ReplayJob job;
        // Read sets the same order. The two must agree, and they must also fit the peer functions,
        // which take y as the northing and x as the easting.
        job.app.utility.SetCoordinateOrder(1);
        for (const Item& i : items)
            if (job.store(i.name, i.x, i.y, i.z, i.text) != 1) {
                *error = QStringLiteral("point not stored: ") + i.name;
                return false;
            }
        // The exporter is given neither the items nor the job: it finds the points through the
        // application state that the job sets up, so the job has to outlive this call.
        SimaFile sima;
        if (sima.Export(path, QStringLiteral("job")) != 1) {
            *error = QStringLiteral("export failed");
            return false;
        }
        return true;
    }
    static formatsuite::Read Read(const QString& path)
    {
        ReplayJob job;
        job.app.utility.SetCoordinateOrder(1);
        GoOnAtEveryQuestion();
        SimaFile sima;
        // Only a negative result is a refusal. Zero points is a good reading with an empty list,
        // which is what an empty or garbage file should give.
        const int n = sima.Import(path);
        // Taken away before the result is looked at, so that the refusal path does not leave the
        // handler behind for the next test.
        ModalScript::SetStrict(nullptr);
        if (n < 0)
            return formatsuite::Refused(QStringLiteral("cannot be opened"));
        return {true, JobItems(job), {}};
    }

    // iconv's reading of our file: its A01 records, northing first.
    static formatsuite::Read PeerRead(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return formatsuite::Refused(f.errorString());
        QByteArray out;
        QString error;
        if (!formatsuite::RunPeer(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"),
                                                            QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                  &out, &error, f.readAll()))
            return formatsuite::Refused(error);
        formatsuite::Read r{true, {}, {}};
        for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
            const QStringList f = line.split(u',');
            // For example "A01,1,BM 4,2000.5,1000.25,101.125," splits into seven parts, the last
            // one empty: part 3 is the northing and goes to y, part 4 is the easting and goes to
            // x. The size check keeps f[5] in range when a line is cut short.
            if (f.value(0) == QLatin1String("A01") && f.size() >= 6)
                r.items.append({f[1], f[2], f[4].toDouble(), f[3].toDouble(), f[5].toDouble()});
        }
        return r;
    }
    // iconv writes the records, as another program's export would be.
    static bool PeerWrite(const Items& items, const QString& path, QString* error)
    {
        QString text = QStringLiteral("G00,4,peer,\nZ00,\nZ01,\nA00,\n");
        // All five texts go to one arg call, which replaces the markers in a single pass; with
        // chained calls a "%2" inside a point's text would be taken for a marker.
        for (const Item& i : items)
            text += QStringLiteral("A01,%1,%2,%3,%4,%5,\n")
                        .arg(i.name, i.text, Number(i.y), Number(i.x), Number(i.z));
        text += QStringLiteral("A99,\nG99\n");
        QByteArray bytes;
        if (!formatsuite::RunPeer(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                            QStringLiteral("-t"), QStringLiteral("CP932")},
                                  &bytes, error, text.toUtf8()))
            return false;
        QFile f(path);
        // Comparing with the full size catches both a failed write, which gives -1, and a short
        // one.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

// The raw file's stored-point records, in the form the setting names.
template <bool Enciphered>
struct RawTraits
{
    static constexpr const char* kName = Enciphered ? "enciphered raw file" : "raw file";
    static constexpr const char* kSuffix = Enciphered ? ".rae" : ".raw";
    static constexpr Takes kEmptyFile = Takes::Nothing;
    static constexpr Takes kGarbage = Takes::Nothing;
    static constexpr Takes kTruncation = Takes::Prefix;
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer() { return "no program of another maker reads or writes this format of ours"; }

    static Items Sample()
    {
        // The comma in "oak, old" is deliberate: the description is the last field of a record,
        // and a comma in it must not end it.
        return {{QStringLiteral("CP1"), QStringLiteral("brass cap"), 1000.25, 2000.5, 101.125},
                {QStringLiteral("2"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("TREE17"), QStringLiteral("oak, old"), 0.001, 99999.999, 0.5}};
    }
    static Items NonAscii()
    {
        // No single 8-bit code page holds all of these characters, which is why Write and Read
        // both choose encoding 2, UTF-8.
        return {{QStringLiteral("Süd1"), QStringLiteral("Straße über Brücke – km 3"), 5, 6, 7},
                {QStringLiteral("基準1"), QStringLiteral("測量杭 №4 Ø"), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        RawTestApp app;
        app.encoding = 2;
        CTDSRaw raw;
        // The form is chosen before the file is opened, and Read must be told the same one through
        // its template argument.
        raw.SetEnciphered(Enciphered);
        if (raw.OpenForJob(path, 1) != 1) {
            *error = QStringLiteral("cannot open ") + path;
            return false;
        }
        for (const Item& i : items)
            if (raw.WriteSPRecord(Pnt(i.name, i.x, i.y, i.z, i.text)) != 1) {
                *error = raw.GetLastWriteError();
                return false;
            }
        raw.Close();
        return true;
    }
    static formatsuite::Read Read(const QString& path)
    {
        RawTestApp app;
        app.encoding = 2;
        // The reading counts as good from the start: a file without a usable record gives an empty
        // list, not a refusal.
        formatsuite::Read r{true, {}, {}};
        for (const QString& line : ReadAllRecords(path, Enciphered)) {
            Item i;
            QString desc;
            // Fields are found by position and code together. "SP,PN2,N 7.7500,E
            // -12.5000,EL-3.0000,--" gives y 7.75, x -12.5 and z -3; northing comes first, so
            // field 2 fills y. A record of another kind, or one cut before its elevation, is
            // passed over and the loop goes on.
            if (!line.startsWith(QLatin1String("SP,")) || !CTDSRaw::GetRecordField(line, 1, "PN", i.name, 1) ||
                !CTDSRaw::GetRecordDouble(line, 2, "N ", i.y, 1) || !CTDSRaw::GetRecordDouble(line, 3, "E ", i.x, 1) ||
                !CTDSRaw::GetRecordDouble(line, 4, "EL", i.z, 1))
                continue;
            // The result is not tested, so a point whose description is missing is still kept.
            CTDSRaw::GetRecordField(line, 5, "--", i.text, 1);
            r.items.append(i);
        }
        return r;
    }
};

// The data-recorder export, made from a raw file of stored points.
struct PxlTraits : formatsuite::WrittenOnly
{
    static constexpr const char* kName = "data-recorder export (.pxl)";
    static constexpr const char* kSuffix = ".pxl";
    static const char* NoReader() { return "the data-recorder export is written only"; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer() { return "no program at hand reads the data-recorder export"; }

    // The export is made from a plain raw file, so whatever points that form can hold serve here
    // too.
    static Items Sample() { return RawTraits<false>::Sample(); }
    static Items NonAscii() { return RawTraits<false>::NonAscii(); }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        ReplayJob job;
        job.app.SetUnattended(1);
        CTDSRaw raw;
        const QString rawPath = job.dir.file(QStringLiteral("job.raw"));
        if (raw.OpenForJob(rawPath, 1) != 1) {
            *error = QStringLiteral("cannot open the raw file");
            return false;
        }
        for (const Item& i : items)
            raw.WriteSPRecord(Pnt(i.name, i.x, i.y, i.z, i.text));
        // The path goes into the export's header. This one is short enough for its column; a
        // longer one would be cut and counted as a cut.
        raw.SetProjectPath(QStringLiteral("/p/job"));
        // The export reports texts it cut and records it left out. Whether that message comes
        // depends on the items, so a standing handler answers it instead of one queued answer.
        ModalScript::SetStrict([](const QString&) { return 0; });
        const int done = raw.ProcessRawFile(RawReplayPxlExport, path);
        // Removed before the result is tested, so a failed export leaves no handler behind either.
        ModalScript::SetStrict(nullptr);
        if (done != 1) {
            *error = QStringLiteral("the export failed");
            return false;
        }
        return true;
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Sima, FormatSuite, SimaTraits);
INSTANTIATE_TYPED_TEST_SUITE_P(Raw, FormatSuite, RawTraits<false>);
// The two raw forms are separate types, so each runs the whole suite under its own prefix and a
// failure names the form.
INSTANTIATE_TYPED_TEST_SUITE_P(RawEnciphered, FormatSuite, RawTraits<true>);
INSTANTIATE_TYPED_TEST_SUITE_P(Pxl, FormatSuite, PxlTraits);
