// DXF drawings in the suite every reader and writer passes: read only;
// ezdxf writes the drawings we read.
#include "support/FormatSuite.h"

#include "design/DXFCollectionQV.h"
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"
#include "view/dxf/NDCDxf.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Number;
using formatsuite::Takes;

// One group: code and value on lines of their own.
QString Group(int code, const QString& value)
{
    return QString::number(code) + u'\n' + value + u'\n';
}

// The collection pointer stays null until ReadScope sets it, which it does before it installs this
// host.
class DxfHost : public DesignHost
{
public:
    DXFCollectionQV* dxf = nullptr;
    DXFCollectionQV* projectDxfCollection() const override { return dxf; }
};

// A scene of its own and a project layer collection for one read; every
// message is kept instead of shown.
class ReadScope
{
public:
    // The scene model and the host are both in place before the document builds its segments, so
    // that step already finds this scope's objects.
    ReadScope()
    {
        model.Init();
        SetSceneModel(&model);
        host.dxf = &dxf;
        setDesignHost(&host);
        doc.BuildSceneSegments(0, 0);
    }
    // This body runs before the members are destroyed, so the global pointers let go of the model
    // and the host while both still exist. It sets null and not the former values, so two scopes
    // must not overlap.
    ~ReadScope()
    {
        setDesignHost(nullptr);
        SetSceneModel(nullptr);
    }
    // Members are destroyed in reverse order: the document goes before the collection, and the
    // collection before the host and the model. Keep that in mind when reordering these lines.
    NDCModel model;
    DxfHost host;
    DXFCollectionQV dxf;
    LXDocQV doc;
    formatsuite::KeptMessages kept;
};

// The inserts of a drawing: the inserted block's name and the insertion
// point in world coordinates, in file order.
struct DxfTraits
{
    static constexpr const char* kName = "DXF drawing";
    static constexpr const char* kSuffix = ".dxf";
    static constexpr Takes kEmptyFile = Takes::Refused;
    static constexpr Takes kGarbage = Takes::Refused;
    // A drawing is a flat run of groups, so a file cut short can still hold whole inserts ahead of
    // the cut.
    static constexpr Takes kTruncation = Takes::Prefix;
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return "DXF drawings are read only (the DXF export is not built)"; }
    static const char* NoPeer()
    {
        // ezdxf is slow to load: asked once per run.
        static const char* const why = [] {
            // A python3 that can't be started or runs past 30 seconds fails the wait, and a failed
            // import ends with a nonzero exit code. Each of these gives the text instead of null.
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                       ? nullptr
                       : "ezdxf (Debian package python3-ezdxf) is not installed";
        }();
        return why;
    }
    // The item's text is left out, since Read fills in an empty one for every insert.
    static QString Key(const Item& i)
    {
        return i.name + u'|' + Number(i.x) + u'|' + Number(i.y) + u'|' + Number(i.z);
    }

    // The names stay within ASCII because SampleFile encodes them as Latin-1. 2500000.001 needs
    // ten significant digits, so a figure cut to six would lose the thousandth.
    static Items Sample()
    {
        return {{QStringLiteral("MANHOLE"), QString(), 500.25, 1000.5, 101.125},
                {QStringLiteral("TREE"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("VALVE_2"), QString(), 2500000.001, 5600000.999, 0.5}};
    }
    // Latin-1 has no 測, so SampleFile could not carry these names; the list PeerWrite makes is
    // UTF-8 and can.
    static Items NonAscii()
    {
        return {{QStringLiteral("Schacht_Süd"), QString(), 5, 6, 7},
                {QStringLiteral("測量杭"), QString(), 1, 2, 3},
                {QStringLiteral("Ø_Ventil"), QString(), 8, 9, 10}};
    }
    // An R12 drawing as the simplest writer makes it: blocks, then inserts.
    static QByteArray SampleFile()
    {
        // Every block has its base point at the origin, so the point of an insert is where the
        // block's own zero lands.
        QString dxf = Group(0, QStringLiteral("SECTION")) + Group(2, QStringLiteral("BLOCKS"));
        for (const Item& i : Sample())
            dxf += Group(0, QStringLiteral("BLOCK")) + Group(8, QStringLiteral("0")) + Group(2, i.name) +
                   Group(70, QStringLiteral("0")) + Group(10, QStringLiteral("0.0")) + Group(20, QStringLiteral("0.0")) +
                   Group(30, QStringLiteral("0.0")) + Group(0, QStringLiteral("CIRCLE")) + Group(8, QStringLiteral("0")) +
                   Group(10, QStringLiteral("0.0")) + Group(20, QStringLiteral("0.0")) +
                   Group(30, QStringLiteral("0.0")) + Group(40, QStringLiteral("0.5")) + Group(0, QStringLiteral("ENDBLK"));
        dxf += Group(0, QStringLiteral("ENDSEC")) + Group(0, QStringLiteral("SECTION")) +
               Group(2, QStringLiteral("ENTITIES"));
        // MANHOLE gets 500.25 under code 10, 1000.5 under 20 and 101.125 under 30. No scale or
        // rotation is written, which leaves both at the format's defaults.
        for (const Item& i : Sample())
            dxf += Group(0, QStringLiteral("INSERT")) + Group(8, QStringLiteral("SYMBOLS")) + Group(2, i.name) +
                   Group(10, Number(i.x)) + Group(20, Number(i.y)) + Group(30, Number(i.z));
        dxf += Group(0, QStringLiteral("ENDSEC")) + Group(0, QStringLiteral("EOF"));
        return dxf.toLatin1();
    }

    static bool Write(const Items&, const QString&, QString* error)
    {
        *error = QString::fromUtf8(NoWriter());
        return false;
    }
    static formatsuite::Read Read(const QString& path)
    {
        // A fresh scope for each call keeps the inserts of one read out of the next.
        ReadScope scope;
        QString error;
        // A refusal without a message still gets a reason, the word "refused".
        if (!scope.dxf.GetDxfReader()->ReadFile(&scope.model, path, &error))
            return formatsuite::Refused(error.isEmpty() ? QStringLiteral("refused") : error);
        formatsuite::Read r{true, {}, {}};
        // The figures are copied into the result because the collection that holds the reader ends
        // with the scope.
        for (const CDxfInsert* i : scope.dxf.GetDxfReader()->Inserts())
            r.items.append({i->block, QString(), i->x, i->y, i->z});
        return r;
    }

    // The script gets its points through a tab-separated list beside the drawing, one line of
    // name, x, y and z per item. A tab or line break in a name would shift the columns, and the
    // item's text is not passed on.
    static bool PeerWrite(const Items& items, const QString& path, QString* error)
    {
        QFile list(path + QStringLiteral(".tsv"));
        if (!list.open(QIODevice::WriteOnly)) {
            *error = list.errorString();
            return false;
        }
        for (const Item& i : items)
            list.write((i.name + u'\t' + Number(i.x) + u'\t' + Number(i.y) + u'\t' + Number(i.z) + u'\n').toUtf8());
        // Closing flushes what QFile still buffers; the script opens the list by name and could
        // otherwise find it short.
        list.close();
        return formatsuite::RunPeer(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(QV_SOURCE_DIR "/tests/design/dxf/ezdxf_inserts.py"),
                                     list.fileName(), path},
                                    nullptr, error);
    }
};

} // namespace

// The traits have only static members, so the suite works from the type alone and no object of it
// is needed.
INSTANTIATE_TYPED_TEST_SUITE_P(Dxf, FormatSuite, DxfTraits);

// Names outside the drawing's code page come as \U+XXXX escapes, in the
// block table and in the inserts alike; the insert names its block plainly.
TEST(DxfNames, EscapedBlockNamesAreReadAsTheirCharacters)
{
    // The doubled backslashes put the escapes into the file as plain ASCII. An escape takes
    // exactly four hex digits: in \U+00FCd the d is a hex digit too, but must stay a letter,
    // giving üd.
    const QString name = QStringLiteral("\\U+6E2C\\U+91CF_S\\U+00FCd");
    const QByteArray dxf = (Group(0, QStringLiteral("SECTION")) + Group(2, QStringLiteral("BLOCKS")) +
                            Group(0, QStringLiteral("BLOCK")) + Group(2, name) + Group(10, QStringLiteral("0")) +
                            Group(20, QStringLiteral("0")) + Group(0, QStringLiteral("ENDBLK")) +
                            Group(0, QStringLiteral("ENDSEC")) + Group(0, QStringLiteral("SECTION")) +
                            Group(2, QStringLiteral("ENTITIES")) + Group(0, QStringLiteral("INSERT")) +
                            Group(8, QStringLiteral("\\U+5C64")) + Group(2, name) + Group(10, QStringLiteral("1")) +
                            Group(20, QStringLiteral("2")) + Group(30, QStringLiteral("3")) +
                            Group(0, QStringLiteral("ENDSEC")) + Group(0, QStringLiteral("EOF")))
                               .toLatin1();
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("names.dxf"), dxf);
    const formatsuite::Read r = DxfTraits::Read(dir.file(QStringLiteral("names.dxf")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // This has to stop the test, since the lines below index the first item.
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].name, QStringLiteral("測量_Süd"));
    EXPECT_EQ(r.items[0].z, 3.0);
}
