// The ASCII export in the suite every reader and writer passes: written
// only, read by Python's csv module.
#include "support/FormatSuite.h"

#include "AsciiExportJob.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Takes;

// The job's points in the "Standard" columns: ID, northing, easting,
// elevation, code; the points sorted by ID as the job's database keeps them.
struct AsciiTraits : formatsuite::WrittenOnly
{
    static constexpr const char* kName = "ASCII export";
    static constexpr const char* kSuffix = ".csv";
    static const char* NoReader() { return "the ASCII export is written only"; }
    static const char* NoWriter() { return nullptr; }
    // Python does the reading back, so the suite needs a reason to give when the interpreter is
    // absent.
    static const char* NoPeer()
    {
        return formatsuite::MissingTool("python3", "python3 is not installed");
    }

    static Items Sample()
    {
        // The second code holds both a comma and quotes, which survive only if the field is quoted
        // and its inner quotes are doubled. The IDs are already in sorted order, so the rows come
        // back in the order given.
        return {{QStringLiteral("1"), QStringLiteral("brass cap"), 500.25, 1000.5, 101.125},
                {QStringLiteral("2"), QStringLiteral("fence, \"north\""), -12.5, 7.75, -3.0},
                {QStringLiteral("T17"), QStringLiteral("oak"), 0.001, 99999.999, 0.5}};
    }
    static Items NonAscii()
    {
        return {{QStringLiteral("Süd-Ø"), QStringLiteral("Straße über Brücke – km 3"), 5, 6, 7},
                {QStringLiteral("基準点"), QStringLiteral("測量杭 №4 😀"), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        ReplayJob job;
        job.app.CreateUtility();
        CCoordAv_CollectionManager manager;
        // These two are static pointers to objects that live only in this function, so they must
        // be cleared before it returns.
        CRawRecord::SetUtility(&job.app.utility);
        CRawRecord::SetAveragingManager(&manager);
        const QString rawPath = job.dir.file(QStringLiteral("job.raw"));
        CTDSRaw raw;
        raw.SetProjectPath(job.dir.file(QStringLiteral("job")));
        bool ok = raw.OpenForJob(rawPath, 1) == 1 && raw.Open(1) == 1;
        raw.WriteLine("JB,NM%s,DT%s,TM%s", "job", "03-15-2024", "10:11:12");
        // After a failure the remaining steps are skipped by short circuit instead of an early
        // return, so that the clearing of the static pointers at the end still runs.
        for (const Item& i : items)
            ok = ok && job.store(i.name, i.x, i.y, i.z, i.text) == 1;
        // The raw file is closed before the engine is given its path.
        raw.Close();
        CSettingsXML store;
        CAsciiOutFormatCollection formats{&store};
        CAsciiOutSpec spec{&formats};
        ok = ok && spec.SetAll(QStringLiteral("All"), 3, 0, 1, 0, 0, QStringLiteral("Standard"), &formats, error) == 1;
        CAsciiOutEngine engine(&manager);
        ok = ok && engine.Export(path, rawPath, &spec, job.points, nullptr, error) == 1;
        CRawRecord::SetUtility(nullptr);
        CRawRecord::SetAveragingManager(nullptr);
        return ok;
    }

    static formatsuite::Read PeerRead(const QString& path)
    {
        formatsuite::Read r{true, {}, {}};
        for (const QStringList& row : asciitest::pythonRows(path, u',')) {
            // A separator left unquoted in a code would show here as a sixth field.
            if (row.size() != 5)
                return formatsuite::Refused(QStringLiteral("a row of %1 fields: ").arg(row.size()) + row.join(u'|'));
            // The row has northing before easting, while an item takes x, the easting, first;
            // hence column 2 before column 1.
            r.items.append({row[0], row[4], row[2].toDouble(), row[1].toDouble(), row[3].toDouble()});
        }
        return r;
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ascii, FormatSuite, AsciiTraits);
