// The feature-code document reading automap library files: encodings,
// fields against Python's csv reader, defaults, repeated codes, odd lines,
// failures, and the library written back.

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "job/features/EdFcfDoc.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "tools/HiDpi.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Names 19 columns, while records may run to 32 fields and beyond. The values the tests read from
// fields 21 to 24 and 32 therefore have no name here.
const QString kHeader = QStringLiteral(
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,CONNECT,"
    "LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC");

// Lets a test choose the encoding a save uses: SaveLibrary follows the value that GetEncodingType
// returns, and the field starts at 0, the 8-bit form without a mark.
class EncodingApp : public CQVBaseApp
{
public:
    int GetEncodingType() override { return encoding; }
    int encoding = 0;
};

// Records of every shape the reader meets; the text after the header.
QStringList Records()
{
    return {
        QStringLiteral("TREE,Tree"),
        QStringLiteral("CURB,Curb west,,,,,,,,,,1,KERBS,,3,,0"),
        QStringLiteral("FENCE,Fence,,,,,,,,,,1,FENCES,,5,,1,,,,7,1.5,4,1"),
        QStringLiteral("HEDGE,Hedge,,,,,,,,,,0,L,,,,0"),
        QString(),
        QStringLiteral("TREE,Second tree,,,,,,,,,,,,,,,,,,,3"),
        QString(60, u'K') + QStringLiteral(",Long key"),
        QStringLiteral("BIG,") + QString(2000, u'd'),
        QStringLiteral("ODD,Bad numbers,,,,,,,,,,yes,,,abc,,,,,,x9,zero,-4,maybe,,,,,,,,7"),
        QStringLiteral("WIDE,Scale ten,,,,,,,,,,,,,256,,,,,,30,10,300,1,e,f,g,h,i,j,k,12,extra33,extra34"),
        QStringLiteral("ÉCOLE,Café \"quoted\""),
    };
}

// 2 is UTF-8 with its mark, 3 is UTF-16 little-endian with its mark, and other values give Latin-1
// without one. The same numbers go into app.encoding when a library is saved.
QByteArray Encode(const QString& text, int encoding)
{
    switch (encoding) {
    case 2: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case 3: {
        QByteArray out("\xFF\xFE");
        for (QChar c : text) {
            // Low byte first: É, U+00C9, becomes the bytes C9 00.
            out += char(c.unicode() & 0xFF);
            out += char(c.unicode() >> 8);
        }
        return out;
    }
    default: return text.toLatin1();
    }
}

// Returns void because ASSERT_TRUE needs that. A failed open ends only this function, so the
// caller goes on and meets the absent file itself. The file is flushed and closed when f goes out
// of scope.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives the standard output alone. A program that cannot be started or that runs longer than 30
// seconds reports -1 as its exit code, so it can't be taken for a success.
QString RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(30000);
    if (exitCode)
        *exitCode = done ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The records (after the header) as Python's csv module reads the file,
// without any quoting, in the encoding its mark names.
QList<QStringList> PythonRows(const QString& path)
{
    // The encoding is chosen from the first bytes, and both marked forms drop their mark while
    // decoding. QUOTE_NONE keeps the quotation marks of the last record as plain characters. A
    // blank line comes out as an empty list, which the tests use to recognise it, and rows[1:]
    // leaves out the header. json.dump escapes non-ASCII letters, so the output does not depend on
    // the locale.
    const char* script = R"PY(
import csv, json, sys
raw = open(sys.argv[1], 'rb').read()
enc = 'utf-8-sig' if raw.startswith(b'\xef\xbb\xbf') else 'utf-16' if raw.startswith(b'\xff\xfe') else 'latin-1'
with open(sys.argv[1], newline='', encoding=enc) as f:
    rows = list(csv.reader(f, delimiter=',', quoting=csv.QUOTE_NONE))
json.dump(rows[1:], sys.stdout)
)PY";
    int code = -1;
    // The system's interpreter: it has the csv module and starts fast.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    const QString out = RunTool(python, {QStringLiteral("-c"), QString::fromLatin1(script), path}, &code);
    // When Python fails, the rows stay empty and the callers' comparisons fail as well.
    EXPECT_EQ(code, 0);
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(out.toUtf8()).array()) {
        QStringList fields;
        for (const QJsonValue& v : row.toArray())
            fields << v.toString();
        rows << fields;
    }
    return rows;
}

// Joins a document to a library and a scene model for each test. The tests write a file into the
// temporary folder, open it through doc, and then look at the features in doc and the entries in
// library.
class FeatureDoc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        model.Init();
        model.SetMapColourScheme(2);
        // The scene model is reached through a global pointer, so it must be set before a library
        // is opened and taken back before model is destroyed.
        SetSceneModel(&model);
        doc.SetAutomapCollection(&library);
    }
    void TearDown() override
    {
        // Cleared while the scene model is still registered; the entries hold segment keys, so
        // they go before the scene does.
        library.Clear();
        SetSceneModel(nullptr);
        ModalScript::Clear();
    }
    QString Fixture(const QString& name, const QString& text, int encoding)
    {
        const QString path = dir.filePath(name);
        WriteAll(path, Encode(text, encoding));
        return path;
    }
    // Writes the header and all records with plain line feeds. The default name is the same for
    // each call, so a later call in a test overwrites the file of an earlier one.
    QString Library(int encoding, const QString& name = QStringLiteral("codes.csv"))
    {
        return Fixture(name, kHeader + u'\n' + Records().join(u'\n') + u'\n', encoding);
    }
    std::vector<AutomapObjectQV*> Entries() const
    {
        // A copy of the pointers in library order; the library keeps the entries, and opening or
        // clearing it ends their use.
        return {library.Records().begin(), library.Records().end()};
    }

    // Members are destroyed in reverse order: doc goes before the library it was given, and the
    // model before db.
    QTemporaryDir dir;
    HDB db;
    NDCModel model;
    EncodingApp app;
    AutomapCollectionQV library;
    CEdFcfDoc doc;
};

// Checks the test data itself with outside programs, so that an error in Encode cannot hide behind
// a reader that makes the same error.
TEST_F(FeatureDoc, FixturesAreTheEncodingsThatToolsSee)
{
    struct Case
    {
        int encoding;
        const char* fileSays;
    } cases[] = {{2, "with BOM"}, {3, "UTF-16, little-endian"}, {0, "ISO-8859"}};
    for (const Case& c : cases) {
        const QString path = Library(c.encoding, QStringLiteral("enc%1.csv").arg(c.encoding));
        EXPECT_TRUE(RunTool(QStringLiteral("file"), {QStringLiteral("-b"), path}).contains(QLatin1String(c.fileSays)))
            << c.encoding;
    }
    // iconv turns the UTF-16LE and the 8-bit file into the UTF-8 one (it
    // drops the UTF-16 mark).
    const QByteArray utf8 = qvtest::ReadAll(dir.filePath(QStringLiteral("enc2.csv"))).mid(3);
    // Converts one of the files written above to UTF-8, so that files in different encodings can
    // be compared byte for byte.
    auto toUtf8 = [this](const char* from, const char* file) {
        return RunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"),
                                                 QStringLiteral("UTF-8"), dir.filePath(QString::fromLatin1(file))})
            .toUtf8();
    };
    EXPECT_EQ(toUtf8("UTF-16LE", "enc3.csv"), utf8);
    EXPECT_EQ(toUtf8("ISO-8859-1", "enc0.csv"), utf8);
}

TEST_F(FeatureDoc, EveryFieldAsPythonReadsIt)
{
    // The same path and the same doc are used three times, so OpenLibrary has to replace the
    // former contents; features that piled up would break the count below.
    for (int encoding : {2, 3, 0}) {
        SCOPED_TRACE(encoding);
        const QString path = Library(encoding);
        ASSERT_EQ(doc.OpenLibrary(path), 1);
        const QList<QStringList> rows = PythonRows(path);
        ASSERT_EQ(rows.size(), Records().size());
        // Feature 0 is the default one, so the 11 records give 12 features. The library has 10
        // entries, since the blank line gets none.
        ASSERT_EQ(doc.GetCount(), 1 + rows.size());
        EXPECT_EQ(library.GetHeader(), kHeader + u'\n');
        EXPECT_EQ(library.GetFileName(), path);

        const std::vector<AutomapObjectQV*> entries = Entries();
        ASSERT_EQ(entries.size(), size_t(rows.size() - 1)) << "all but the line-break-only line";
        size_t next = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList& fields = rows[i];
            // Counts fields from 1 as GetField does, and gives an empty string for a field the
            // record is too short to have.
            auto at = [&fields](int n) { return n <= fields.size() ? fields[n - 1] : QString(); };
            const FeatureControl* f = doc.GetAt(i + 1);
            SCOPED_TRACE(i);
            EXPECT_EQ(f->GetNumber(), QString::number(i + 1));
            EXPECT_EQ(f->GetCode(), at(1).left(50));
            EXPECT_EQ(f->GetDescription(), at(2).left(50));
            EXPECT_EQ(f->IsConnected(), at(12) == QStringLiteral("1"));
            // Lines are suppressed only for a connected code whose field 17 is not "1". CURB has 1
            // and 0 there and gives 1, FENCE has 1 and 1 and gives 0, HEDGE is not connected and
            // gives 0.
            EXPECT_EQ(f->GetSuppressLines(), f->IsConnected() && at(17) != QStringLiteral("1") ? 1 : 0);
            // A record without a line layer falls back to layer "0".
            EXPECT_EQ(f->GetLineLayer(), at(13).isEmpty() ? QStringLiteral("0") : at(13).left(50));
            if (fields.isEmpty())
                continue; // a blank line: a feature, no entry
            // Needs its own counter because the blank line moves i but not next: the second TREE
            // is row 5 and entry 4, both counted from 0.
            const AutomapObjectQV* e = entries[next++];
            EXPECT_EQ(e->GetFeature(), f);
            EXPECT_EQ(e->getName(), at(1)) << "the whole key";
            // Short records are filled up to 32 fields and longer ones keep their length, so TREE
            // has 32 and WIDE 34.
            const int count = std::max<int>(32, fields.size());
            ASSERT_EQ(e->GetFieldCount(), count);
            for (int n = 1; n <= count; ++n)
                EXPECT_EQ(e->GetField(n), at(n)) << "field " << n;
        }
    }
}

TEST_F(FeatureDoc, ValuesDefaultsAndLimits)
{
    ASSERT_EQ(doc.OpenLibrary(Library(2)), 1);
    struct Case
    {
        int index; // feature position
        int symbol;
        float scale;
        // Taken from the record by position: the symbol is field 21, its scale 22, its colour 23,
        // the exclusion 24, the zone 32 and the line colour 15. For FENCE that reads 7, 1.5, 4, 1,
        // nothing and 5.
        int symbolColour, lineColour, exclude, zone;
    } cases[] = {
        {1, 2, 0.5f, 0, 0, 0, 0},     // TREE,Tree: every default
        {2, 2, 0.5f, 0, 3, 0, 0},     // CURB: colour 3, fields from 21 on missing
        {3, 7, 1.5f, 4, 5, 1, 0},     // FENCE
        {9, 0, 0.5f, 0, 0, 0, 7},     // ODD: what is no number reads 0; scale 0 is no scale
        {10, 30, 0.5f, 0, 0, 1, 12},  // WIDE: scale 10 refused, colours above 255 refused
    };
    for (const Case& c : cases) {
        const FeatureControl* f = doc.GetAt(c.index);
        SCOPED_TRACE(f->GetCode().toStdString());
        EXPECT_EQ(f->GetSymbol(), c.symbol);
        EXPECT_FLOAT_EQ(f->GetSymbolScale(), c.scale);
        EXPECT_EQ(f->GetSymbolColour(), c.symbolColour);
        EXPECT_EQ(f->GetLineColour(), c.lineColour);
        EXPECT_EQ(f->GetExcludeFromSurface(), c.exclude);
        EXPECT_EQ(f->GetZone(), c.zone);
    }
    // The example record: TREE,Tree with all defaults and 32 fields.
    const AutomapObjectQV* tree = library.Records().first();
    // Two fields joined by one comma, and 30 more commas for the 30 empty fields that complete the
    // 32.
    EXPECT_EQ(tree->GetRecord(), QStringLiteral("TREE,Tree") + QString(30, u','));
    // Symbol 30 draws as 10.
    const AutomapObjectQV* wide = library.Find(QStringLiteral("WIDE"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(hk::ShowNetAttributes(hk::Key(wide->getSegmentKey())).markerSymbol, QStringLiteral("[]"));
    // The style number of the entry is part of its segment name. The path is lowered first, so the
    // comparison does not depend on its case.
    EXPECT_EQ(hk::ShowSegment(hk::Key(wide->getSegmentKey())).toLower(),
              QStringLiteral("/style library/featurecodes/csvrec%1").arg(wide->GetStyleNumber()));
}

TEST_F(FeatureDoc, RepeatedCodesKeepBothAndTheLaterIsInUse)
{
    ASSERT_EQ(doc.OpenLibrary(Library(0)), 1);
    // The second TREE is record 6, because the blank line before it counts as a feature too.
    const FeatureControl* later = doc.GetAt(6);
    ASSERT_EQ(later->GetDescription(), QStringLiteral("Second tree"));
    EXPECT_EQ(doc.FindFeat(QStringLiteral("TREE")), later);
    EXPECT_EQ(doc.FindFeatNotDefault(QStringLiteral("TREE")), later);
    EXPECT_EQ(library.Find(QStringLiteral("TREE"))->GetFeature(), later);
    EXPECT_EQ(doc.GetAt(1)->GetCode(), QStringLiteral("TREE")) << "the earlier one stays a feature";
    // Unknown and empty codes give the default feature.
    EXPECT_EQ(doc.FindFeat(QStringLiteral("NONE")), doc.GetDefaultFeature());
    EXPECT_EQ(doc.FindFeat(QString()), doc.GetDefaultFeature());
    // Here lies the difference between the two lookups: FindFeat falls back to the default
    // feature, this one gives null, so its callers must test the result.
    EXPECT_EQ(doc.FindFeatNotDefault(QString()), nullptr);
    // The long key: cut for the feature, whole in the record and the library.
    EXPECT_EQ(doc.GetAt(7)->GetCode(), QString(50, u'K'));
    EXPECT_NE(library.Find(QString(60, u'K')), nullptr);
}

TEST_F(FeatureDoc, SavingWritesBackEveryRecordInFileOrder)
{
    for (int encoding : {0, 2, 3}) {
        SCOPED_TRACE(encoding);
        const QString path = Library(encoding);
        // Has to be read before the save, which writes over the same file.
        const QList<QStringList> before = PythonRows(path);
        ASSERT_EQ(doc.OpenLibrary(path), 1);
        // Set after opening and before saving, since the save takes its encoding from the app.
        app.encoding = encoding;
        ASSERT_EQ(library.SaveLibrary(), 1);
        // CheckBOM answers 1 for a file without a mark, whereas the app's number for that form is
        // 0.
        EXPECT_EQ(CProjectFiles::CheckBOM(path), encoding == 0 ? 1 : encoding);
        EXPECT_TRUE(qvtest::ReadAll(path).startsWith(Encode(kHeader + u'\n', encoding)));
        const QList<QStringList> after = PythonRows(path);
        QList<QStringList> expected;
        // A copy of each row, so that it can be padded to the 32 fields a saved record has. WIDE
        // already has 34 and passes unchanged, which also proves that the extra fields survive a
        // save.
        for (QStringList fields : before) {
            if (fields.isEmpty())
                continue; // a blank line holds nothing to keep
            while (fields.size() < 32)
                fields << QString();
            expected << fields;
        }
        EXPECT_EQ(after, expected);
    }
}

TEST_F(FeatureDoc, DefaultFeatureAndHeaderOnlyLibrary)
{
    const QString path = Fixture(QStringLiteral("new.csv"), kHeader + u'\n', 0);
    ASSERT_EQ(doc.OpenLibrary(path), 1);
    ASSERT_EQ(doc.GetCount(), 1);
    EXPECT_EQ(library.count(), 0);
    const FeatureControl* f = doc.GetDefaultFeature();
    ASSERT_EQ(f, doc.GetAt(0));
    EXPECT_EQ(f->GetCode(), QString());
    EXPECT_EQ(f->GetDescription(), QStringLiteral("<No Description>"));
    EXPECT_FLOAT_EQ(f->GetSymbolScale(), 0.5f);
    EXPECT_EQ(f->GetSymbolColour(), 0) << "the white map's foreground";
    EXPECT_FALSE(f->IsConnected());
    // The text is the code, a dash and the description. With an empty code it begins with the
    // blank before the dash.
    EXPECT_EQ(doc.GetListStrings(), QStringList{QStringLiteral(" - <No Description>")});
    const hk::Key key = hk::Key(f->GetStyleKey());
    EXPECT_EQ(hk::ShowSegment(key).toLower(), QStringLiteral("/style library/featurecodes/nocode"));
    const hk::NetAttributes s = hk::ShowNetAttributes(key);
    EXPECT_EQ(s.markerSymbol, QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(s.markerSize, 0.5);
    EXPECT_EQ(s.textAlignment, QStringLiteral("**|"));
    // The expected colours come from the map itself, entry 0 for marker and line and entry 127 for
    // the face, so no colour value is fixed here.
    EXPECT_EQ(s.markerColour, QColor(hk::ShowColourMapEntry(key, 0)));
    EXPECT_EQ(s.lineColour, QColor(hk::ShowColourMapEntry(key, 0)));
    EXPECT_EQ(s.faceColour, QColor(hk::ShowColourMapEntry(key, 127)));

    // An empty file: the default feature, and a save writes the standard header.
    const QString empty = Fixture(QStringLiteral("empty.csv"), QString(), 0);
    ASSERT_EQ(doc.OpenLibrary(empty), 1);
    EXPECT_EQ(doc.GetCount(), 1);
    // app.encoding is still 0, which is why the bytes are compared with the Latin-1 form without a
    // mark.
    ASSERT_EQ(library.SaveLibrary(), 1);
    EXPECT_EQ(qvtest::ReadAll(empty), (kHeader + u'\n').toLatin1());
}

TEST_F(FeatureDoc, DefaultScaleFollowsTheScreenScaling)
{
    // Must come before the library is opened, as the default scale is worked out from it: 0.5
    // times 2 gives the 1.0 expected below.
    app.GetHiDpi()->InitScaling(640, 480); // twice the base screen
    ASSERT_EQ(doc.OpenLibrary(Library(2)), 1);
    EXPECT_FLOAT_EQ(doc.GetDefaultFeature()->GetSymbolScale(), 1.0f);
    EXPECT_DOUBLE_EQ(hk::ShowNetAttributes(hk::Key(doc.GetDefaultFeature()->GetStyleKey())).markerSize, 1.0);
    const FeatureControl* tree = doc.FindFeat(QStringLiteral("HEDGE"));
    EXPECT_FLOAT_EQ(tree->GetSymbolScale(), 1.0f) << "a record without a scale";
    const AutomapObjectQV* fence = library.Find(QStringLiteral("FENCE"));
    EXPECT_DOUBLE_EQ(hk::ShowNetAttributes(hk::Key(fence->getSegmentKey())).markerSize, 0.75) << "1.5 over 2";
}

TEST_F(FeatureDoc, PathsThatAreNoLibrary)
{
    // A good library is loaded first, so that the failed attempts have contents they could
    // destroy.
    ASSERT_EQ(doc.OpenLibrary(Library(2)), 1);
    const int count = doc.GetCount();
    QStringList shown;
    // Collects the message texts. It is queued once for each path that should bring up a message.
    auto answer = [&shown](CDialog*, const QString& text) {
        shown << text;
        return 0;
    };
    // A wrong extension gives 0 and no message: no answer is queued for it, and the list of shown
    // texts holds just two in the end.
    EXPECT_EQ(doc.OpenLibrary(dir.filePath(QStringLiteral("codes.txt"))), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    // Both names pass the extension check, whatever the case of its letters, and fail only on
    // opening, hence -1 instead of 0.
    for (const char* name : {"missing.CsV", "folder.csv"}) {
        ModalScript::QueueAnswer(answer);
        EXPECT_EQ(doc.OpenLibrary(dir.filePath(QString::fromLatin1(name))), -1) << name;
    }
    EXPECT_EQ(shown, QStringList(2, QStringLiteral("The automap library file could not be opened.")));
    EXPECT_EQ(doc.GetCount(), count) << "the old contents stay";
    EXPECT_NE(library.Find(QStringLiteral("FENCE")), nullptr);
    // Upper-case extension reads.
    const QString upper = Fixture(QStringLiteral("CODES.CSV"), kHeader + QStringLiteral("\r\nA,b\r\n"), 0);
    // The file has CR LF line ends. The header still comes back with a plain line feed, and the
    // description is "b" without a trailing CR.
    EXPECT_EQ(doc.OpenLibrary(upper), 1);
    EXPECT_EQ(doc.GetCount(), 2);
    EXPECT_EQ(library.GetHeader(), kHeader + u'\n');
    EXPECT_EQ(doc.GetAt(1)->GetDescription(), QStringLiteral("b"));
}

} // namespace
