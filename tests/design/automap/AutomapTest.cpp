// The automap library in memory: an entry's record and its fields, the
// style it draws with, adding codes, and saving the library (read back by
// GDAL's CSV reader and converted by iconv).

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/DesignTestHost.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "support/TestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/Wnd.h"
#include "tools/EdFcfDocBase.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks feature-code entries and the library that keeps them, with a stub host, a document and a
// scene model. The tests change entries through their setters, then look for the change in the
// comma-separated record, in the entry's feature and in the style segment the kit draws with. The
// saving tests add an application object and this header, and compare what reaches the disk. The
// host and the scene model are set program-wide, so the fixture installs them before entries are
// made and removes them afterwards. The header names 19 columns, while a record is padded to 32
// fields.
const char* const kHeader =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,CONNECT,"
    "LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";

class EncodingApp : public CQVBaseApp
{
public:
    int GetEncodingType() override { return encoding; }
    int encoding = 0;
};

class FeatureHost : public TestHost
{
public:
    CEdFcfDocBase* featureDoc() const override { return doc; }
    HWND topoToolbarWindow() const override { return bar; }
    CEdFcfDocBase* doc = nullptr;
    HWND bar = HWND_NULL;
};

// A window standing in for the topo tool bar: counts the commands it gets.
struct ToolbarWindow : CWnd
{
    ToolbarWindow()
    {
        Create(nullptr, CRect(0, 0, 10, 10));
        // The handler captures this, so the object must stay where it is while its window can
        // still receive commands. The low word of wParam holds the command number.
        MapMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            commands.push_back(int(LOWORD(w)));
            return LRESULT(0);
        });
    }
    std::vector<int> commands;
};

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Automap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDesignHost(&host);
        host.doc = &doc;
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("codes.csv"));
        library.SetFileName(path);
        model.Init();
        model.SetMapColourScheme(2);
        SetSceneModel(&model);
        // The default feature counts as one of the document's features: GetCount gives 1 before a
        // code is added and 2 after the first.
        doc.SetDefaultFeature(new FeatureControl());
    }
    void TearDown() override
    {
        // Clears the entries while the host and the scene model are still in place, because
        // unloading an entry also drops its style segment.
        library.Clear();
        SetSceneModel(nullptr);
        setDesignHost(nullptr);
        ModalScript::Clear();
    }
    // An entry of the library for a code, with a feature of the document.
    AutomapObjectQV* Entry(const QString& code) { return library.GetOrAddEntry(code); }
    hk::NetAttributes Style(const AutomapObjectQV* e) const
    {
        return hk::ShowNetAttributes(hk::Key(e->getSegmentKey()));
    }
    QColor Index(int i) const { return QColor(hk::ShowColourMapEntry(hk::Key(entryKey), i)); }

    QTemporaryDir dir;
    QString path;
    // Members are destroyed in reverse order, so the library goes before the document, the host,
    // the model and the kit database declared above it.
    HDB db;
    NDCModel model;
    FeatureHost host;
    CEdFcfDocBase doc;
    AutomapCollectionQV library;
    std::intptr_t entryKey = 0;
};

// Field numbers count from 1 and a record is filled up to 32 fields, that is 31 commas. A longer
// record keeps its own length, so 40 fields stay 40.
TEST_F(Automap, RecordFieldsAsATable)
{
    const QString c19 = QStringLiteral("A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S");
    const QString c40 = QStringLiteral("X") + QString(39, u',');
    struct Case
    {
        // For field 24 of "ABC" the text needs 23 commas before the value and 8 after it, which
        // again makes 31. In texts a comma becomes a space, so "Curb, west" ends up with two,
        // double quotes are dropped, and a line break, be it one or two characters long, becomes a
        // single space.
        const char* what;
        QString record;
        int field;
        QString value; // null: no change
        QString expected;
        int count;
    } cases[] = {
        {"19 fields padded", c19, 0, QString(), c19 + QString(13, u','), 32},
        {"40 fields kept", c40, 0, QString(), c40, 40},
        {"field 24 of a bare code", QStringLiteral("ABC"), 24, QStringLiteral("1"),
         QStringLiteral("ABC") + QString(23, u',') + QStringLiteral("1") + QString(8, u','), 32},
        {"first field", QStringLiteral("OLD,Tree"), 1, QStringLiteral("NEW"),
         QStringLiteral("NEW,Tree") + QString(30, u','), 32},
        {"last field", QStringLiteral("K") + QString(31, u','), 32, QStringLiteral("9"),
         QStringLiteral("K") + QString(31, u',') + QStringLiteral("9"), 32},
        {"a comma in a text", QStringLiteral("CURB"), 2, QStringLiteral("Curb, west"),
         QStringLiteral("CURB,Curb  west") + QString(30, u','), 32},
        {"quotes and line breaks", QStringLiteral("CURB"), 13, QStringLiteral("\"Edge\"\r\nof\nroad"),
         QStringLiteral("CURB") + QString(12, u',') + QStringLiteral("Edge of road") + QString(19, u','), 32},
        {"line end of the line dropped", QStringLiteral("T,Tree\r\n"), 0, QString(),
         QStringLiteral("T,Tree") + QString(30, u','), 32},
    };
    for (const Case& c : cases) {
        AutomapObjectQV e;
        e.SetRecord(c.record);
        if (!c.value.isNull()) {
            EXPECT_EQ(e.SetFieldText(c.field, c.value), 1) << c.what;
        }
        EXPECT_EQ(e.GetRecord(), c.expected) << c.what;
        EXPECT_EQ(e.GetFieldCount(), c.count) << c.what;
    }

    AutomapObjectQV e;
    e.SetRecord(QStringLiteral("ABC"));
    // The record is "ABC" followed by 31 commas, so field 2 starts right after the comma at index
    // 3. Field 33 does not exist and gives -1, and writing to it returns 0 and leaves the record
    // as it was.
    EXPECT_EQ(e.GetFieldStart(1), 0);
    EXPECT_EQ(e.GetFieldStart(2), 4);
    EXPECT_EQ(e.GetFieldStart(33), -1);
    EXPECT_EQ(e.SetFieldInt(33, 5), 0) << "a field the record does not have";
    EXPECT_EQ(e.GetRecord(), QStringLiteral("ABC") + QString(31, u','));
    EXPECT_EQ(e.SetFieldFloat(22, 1.25f), 1);
    EXPECT_EQ(e.GetField(22), QStringLiteral("1.250000"));
}

// The fields are 12, 13, 15 and 21 to 24. A connect value of 'Y' is written as 1, and the
// description stays out: field 2 is still empty afterwards although the feature has a text.
TEST_F(Automap, UpdateFromFeatureWritesItsSevenFields)
{
    AutomapObjectQV* e = Entry(QStringLiteral("FENCE"));
    ASSERT_NE(e, nullptr);
    FeatureControl* f = e->GetFeature();
    f->SetSymbolScale(1.5f);
    f->SetSymbol(7);
    f->SetSymbolColour(3);
    f->SetLineColour(4);
    f->SetConnect('Y');
    f->SetLineLayer(QStringLiteral("FENCES"));
    f->SetExcludeFromSurface(1);
    f->SetDescription(QStringLiteral("not written"));
    e->UpdateFromFeature();
    EXPECT_EQ(e->GetRecord(), QStringLiteral("FENCE,,,,,,,,,,,1,FENCES,,4,,,,,,7,1.500000,3,1,,,,,,,,"));
}

TEST_F(Automap, StyleSegmentPerEntry)
{
    AutomapObjectQV* a = Entry(QStringLiteral("A"));
    AutomapObjectQV* b = Entry(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetStyleNumber(), a->GetStyleNumber() + 1) << "one program-wide counter";
    const QString path = hk::ShowSegment(hk::Key(a->getSegmentKey()));
    EXPECT_EQ(path.toLower(), QStringLiteral("/style library/featurecodes/csvrec%1").arg(a->GetStyleNumber()));
    EXPECT_EQ(a->GetFeature()->GetStyleKey(), a->getSegmentKey());
    const hk::NetAttributes s = Style(a);
    EXPECT_EQ(s.textAlignment, QStringLiteral("**|"));
    EXPECT_EQ(s.markerSymbol, QStringLiteral("+")) << "a new code's feature draws symbol 2";
    EXPECT_DOUBLE_EQ(s.markerSize, 0.5);

    // Unloading drops the segment.
    const hk::Key key = hk::Key(a->getSegmentKey());
    a->CacheUnload();
    EXPECT_EQ(a->getSegmentKey(), 0);
    EXPECT_FALSE(hk::IsValidKey(key));
}

TEST_F(Automap, ApplyStepsChangeTheStyleOrRefuse)
{
    AutomapObjectQV* e = Entry(QStringLiteral("POST"));
    ASSERT_NE(e, nullptr);
    entryKey = e->getSegmentKey();
    // Scale: refused values leave the feature, field 22 and the style alone.
    struct Scale
    {
        // The accepted range is above 0 and below 10, both ends excluded: 9.99 passes and 10 does
        // not.
        float value;
        int accepted;
    } scales[] = {{10.0f, 0}, {0.0f, 0}, {-1.0f, 0}, {9.99f, 1}, {0.25f, 1}};
    for (const Scale& c : scales) {
        const float before = e->GetFeature()->GetSymbolScale();
        const QString field = e->GetField(22);
        const double size = Style(e).markerSize;
        EXPECT_EQ(e->SetSymbolScale(c.value), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(e->GetFeature()->GetSymbolScale(), c.value);
            EXPECT_EQ(e->GetField(22), QString::asprintf("%f", double(c.value)));
            EXPECT_NEAR(Style(e).markerSize, c.value, 1e-6);
        } else {
            EXPECT_EQ(e->GetFeature()->GetSymbolScale(), before) << c.value;
            EXPECT_EQ(e->GetField(22), field) << c.value;
            EXPECT_EQ(Style(e).markerSize, size) << c.value;
        }
    }
    // Symbols: the glyph table; out of range draws as 10 but is kept.
    struct Symbol
    {
        // Unlike a scale, a symbol number is not refused when it is out of range: 30 and -1 both
        // return 1 and are stored in field 21, and only the drawn glyph falls back to that of
        // symbol 10.
        int value;
        const char* glyph;
    } symbols[] = {{0, "*"}, {1, "X"}, {4, "()"}, {9, "(())"}, {10, "[]"}, {18, "/\\"}, {26, "\\*/"},
                   {30, "[]"}, {-1, "[]"}};
    for (const Symbol& c : symbols) {
        EXPECT_EQ(e->SetSymbol(c.value), 1);
        EXPECT_EQ(Style(e).markerSymbol, QString::fromLatin1(c.glyph)) << c.value;
        EXPECT_EQ(e->GetField(21), QString::number(c.value));
        EXPECT_EQ(e->GetFeature()->GetSymbol(), c.value);
    }
    // Colours on the white map (background 255, text 0).
    struct Colour
    {
        // The last number is the colour index that is drawn; the -1 in the refused row is not
        // read. The values 255, 7 and 0 all draw as index 0, while 120 draws as itself, and 256 is
        // past the last index and is refused.
        int value, accepted, drawn;
    } colours[] = {{1, 1, 1}, {255, 1, 0}, {7, 1, 0}, {0, 1, 0}, {120, 1, 120}, {256, 0, -1}};
    for (const Colour& c : colours) {
        const QColor markerBefore = Style(e).markerColour;
        EXPECT_EQ(e->SetSymbolColour(c.value), c.accepted) << c.value;
        EXPECT_EQ(e->SetLineColour(c.value), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_EQ(e->GetFeature()->GetSymbolColour(), c.value) << "stored as given";
            EXPECT_EQ(e->GetField(23), QString::number(c.value));
            EXPECT_EQ(e->GetField(15), QString::number(c.value));
            EXPECT_EQ(Style(e).markerColour, Index(c.drawn)) << c.value;
            EXPECT_EQ(Style(e).lineColour, Index(c.drawn)) << c.value;
            EXPECT_EQ(Style(e).faceColour, Index(c.drawn)) << c.value;
        } else {
            EXPECT_EQ(Style(e).markerColour, markerBefore);
            EXPECT_NE(e->GetField(23), QStringLiteral("256"));
        }
    }
    // On the black map 7 is a colour of its own and 0 is the background.
    model.SetMapColourScheme(1);
    // The drawing rule depends on the scheme: 7 drew as index 0 on the white map and draws as 7
    // here, and 0 turns into 255.
    e->ApplySymbolColour(7);
    EXPECT_EQ(Style(e).markerColour, Index(7));
    e->ApplySymbolColour(0);
    EXPECT_EQ(Style(e).markerColour, Index(255));
}

TEST_F(Automap, GetOrAddEntry)
{
    ToolbarWindow bar;
    host.bar = bar.GetSafeHwnd();
    // Refused codes add nothing and tell nobody.
    for (const char* bad : {"", "A,B", "SAY\"HI\"", "TWO\nLINES", "CR\r"}) {
        // A comma, a double quote or a line break in the code would upset the unquoted record
        // line, and an empty code names nothing. The call returns null for these and leaves the
        // created flag at 0.
        int created = 0;
        EXPECT_EQ(library.GetOrAddEntry(QString::fromLatin1(bad), &created), nullptr) << bad;
        EXPECT_EQ(created, 0);
    }
    // The queue is emptied first, as an empty list of commands would otherwise prove nothing about
    // messages still waiting.
    Pump();
    EXPECT_TRUE(bar.commands.empty());
    EXPECT_EQ(library.count(), 0);
    EXPECT_EQ(doc.GetCount(), 1);

    int created = 0;
    AutomapObjectQV* tree = library.GetOrAddEntry(QStringLiteral("TREE"), &created);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(tree->getName(), QStringLiteral("TREE"));
    EXPECT_EQ(tree->GetRecord(), QStringLiteral("TREE") + QString(31, u','));
    EXPECT_EQ(tree->GetFeature(), doc.FindFeatNotDefault(QStringLiteral("TREE")));
    EXPECT_EQ(tree->GetFeature()->GetName(), QStringLiteral("TREE"));
    EXPECT_NE(tree->getSegmentKey(), 0);

    // The flag is set back by hand, so the check below shows that finding a known code does not
    // raise it.
    created = 0;
    EXPECT_EQ(library.GetOrAddEntry(QStringLiteral("TREE"), &created), tree);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(doc.GetCount(), 2) << "no second feature";
    Pump();
    EXPECT_EQ(bar.commands, (std::vector<int>{2268, 2268})) << "new and existing codes alike";
}

class AutomapSave : public Automap
{
protected:
    void SetUp() override
    {
        Automap::SetUp();
        library.SetHeader(QString::fromLatin1(kHeader));
    }
    // GDAL's reading of a library: per feature, column name to value.
    static std::vector<std::map<QString, QString>> Ogr(const QString& file, QString* error)
    {
        QProcess p;
        // Type detection is switched off so that every column is listed as a string, which the
        // search for " (String) = " below relies on. The file is opened read-only.
        p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"),
                                            QStringLiteral("-oo"), QStringLiteral("AUTODETECT_TYPE=NO"), file});
        std::vector<std::map<QString, QString>> out;
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            *error = QString::fromUtf8(p.readAllStandardError());
            return out;
        }
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("OGRFeature(")))
                out.emplace_back();
            const qsizetype eq = line.indexOf(QStringLiteral(" (String) = "));
            // The marker is 12 characters long and the name starts after two spaces. In "  KEY
            // (String) = CURB" eq is 5, so the name is the 3 characters from index 2 and the value
            // starts at 17.
            if (!out.empty() && line.startsWith(QStringLiteral("  ")) && eq > 0)
                out.back()[line.mid(2, eq - 2)] = line.mid(eq + 12);
        }
        return out;
    }
    EncodingApp app;
};

TEST_F(AutomapSave, EverySetterSavesTheLibrary)
{
    AutomapObjectQV* e = Entry(QStringLiteral("WALL"));
    ASSERT_NE(e, nullptr);
    struct Case
    {
        const char* what;
        std::function<int()> set;
        int field;
        const char* value;
    } cases[] = {
        {"scale", [e] { return e->SetSymbolScale(1.5f); }, 22, "1.500000"},
        {"symbol", [e] { return e->SetSymbol(5); }, 21, "5"},
        {"symbol colour", [e] { return e->SetSymbolColour(9); }, 23, "9"},
        {"line colour", [e] { return e->SetLineColour(11); }, 15, "11"},
        {"connect", [e] { return e->SetConnect(1); }, 12, "1"},
        {"surface", [e] { return e->SetExcludeFromSurface(1); }, 24, "1"},
        {"layer", [e] { return e->SetLineLayer(QStringLiteral("WALLS,OLD")); }, 13, "WALLS OLD"},
        {"description", [e] { return e->SetDescription(QStringLiteral("Wall \"A\"")); }, 2, "Wall A"},
    };
    for (const Case& c : cases) {
        // Removing the file before each call means that the file found afterwards was written by
        // this very setter.
        QFile::remove(path);
        EXPECT_EQ(c.set(), 1) << c.what;
        // Splitting gives the header, one record and the empty piece after the last line end,
        // hence 3.
        const QList<QByteArray> lines = qvtest::ReadAll(path).split('\n');
        ASSERT_EQ(lines.size(), 3) << c.what;
        // A plain split at commas finds the field because texts are stored without commas; field
        // numbers count from 1 and the list from 0.
        EXPECT_EQ(lines[1].split(',').value(c.field - 1), QByteArray(c.value)) << c.what;
    }
    EXPECT_EQ(e->GetFeature()->GetLineLayer(), QStringLiteral("WALLS OLD"));
    // A refused value saves nothing.
    QFile::remove(path);
    EXPECT_EQ(e->SetSymbolScale(12.0f), 0);
    EXPECT_FALSE(QFile::exists(path));

    // Unloading the library empties it.
    library.CacheUnload();
    EXPECT_EQ(library.count(), 0);
    EXPECT_TRUE(library.Records().isEmpty());
    EXPECT_FALSE(library.isLoadedCache());
}

TEST_F(AutomapSave, MarkerSizeFollowsTheScreenScaling)
{
    app.GetHiDpi()->InitScaling(640, 480); // twice the base screen
    AutomapObjectQV* e = Entry(QStringLiteral("POLE"));
    ASSERT_NE(e, nullptr);
    // The screen factor divides the drawn size only: 3.0 on a screen of twice the base size gives
    // a marker of 1.5, while the feature keeps 3.0.
    ASSERT_EQ(e->ApplySymbolScale(3.0f), 1);
    EXPECT_DOUBLE_EQ(Style(e).markerSize, 1.5);
    EXPECT_FLOAT_EQ(e->GetFeature()->GetSymbolScale(), 3.0f);
}

TEST_F(AutomapSave, EmptyLibraryWritesTheHeaderOnly)
{
    EXPECT_EQ(library.SaveLibrary(), 1);
    EXPECT_EQ(qvtest::ReadAll(path), QByteArray(kHeader));
    // A header read without its line end still ends its line.
    library.SetHeader(QStringLiteral("KEY,DESC TEXT"));
    Entry(QStringLiteral("A"));
    EXPECT_EQ(library.SaveLibrary(), 1);
    // The line end is added only where the header lacks one. The record is the code and 31 commas
    // even though this header names two columns: its length does not follow the header.
    EXPECT_EQ(qvtest::ReadAll(path), QByteArray("KEY,DESC TEXT\nA,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n"));
}

TEST_F(AutomapSave, RecordsComeOutInTheOrderKeptWithEarlierRepeats)
{
    auto add = [this](const QString& key, const QString& line) {
        auto* e = new AutomapObjectQV();
        e->SetRecord(line);
        library.AddRecord(key, e);
        return e;
    };
    add(QStringLiteral("ZED"), QStringLiteral("ZED,last in name order"));
    AutomapObjectQV* first = add(QStringLiteral("AB"), QStringLiteral("AB,first of two"));
    AutomapObjectQV* second = add(QStringLiteral("AB"), QStringLiteral("AB,second of two"));
    // With two entries under one key, the lookup gives the later one; the earlier stays in the
    // library and is still saved.
    EXPECT_EQ(library.Find(QStringLiteral("AB")), second);
    EXPECT_NE(first, second);
    Entry(QStringLiteral("NEW"));
    ASSERT_EQ(library.SaveLibrary(), 1);
    const QList<QByteArray> lines = qvtest::ReadAll(path).split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[1].startsWith("ZED,last"));
    EXPECT_TRUE(lines[2].startsWith("AB,first of two"));
    EXPECT_TRUE(lines[3].startsWith("AB,second of two"));
    EXPECT_TRUE(lines[4].startsWith("NEW,"));
    EXPECT_EQ(lines[5], QByteArray());
}

TEST_F(AutomapSave, GdalReadsEverySavedValueInItsColumn)
{
    AutomapObjectQV* curb = Entry(QStringLiteral("CURB"));
    AutomapObjectQV* tree = Entry(QStringLiteral("TRÉE"));
    ASSERT_TRUE(curb && tree);
    curb->SetDescription(QStringLiteral("Curb, west \"side\""));
    curb->SetConnect(1);
    curb->SetLineLayer(QStringLiteral("KERBS"));
    curb->SetLineColour(3);
    tree->SetDescription(QStringLiteral("Tree"));
    tree->SetSymbolScale(2.0f);
    QString error;
    const QStringList columns = QString::fromLatin1(kHeader).trimmed().split(u',');
    // Only filled columns are listed, and the loop below expects every other one to be empty. The
    // tree's scale is missing because field 22 lies past the 19 named columns.
    const std::vector<std::map<QString, QString>> expected = {
        {{"KEY", "CURB"}, {"DESC TEXT", "Curb  west side"}, {"CONNECT", "1"}, {"LINE LAYER", "KERBS"},
         {"COLOR", "3"}},
        {{"KEY", "TRÉE"}, {"DESC TEXT", "Tree"}}};
    for (int encoding : {0, 2, 3}) {
        app.encoding = encoding;
        ASSERT_EQ(library.SaveLibrary(), 1);
        QString readable = path;
        if (encoding == 3) {
            EXPECT_TRUE(qvtest::ReadAll(path).startsWith("\xFF\xFE"));
            // GDAL reads no UTF-16: iconv makes it UTF-8 first.
            readable = dir.filePath(QStringLiteral("converted.csv"));
            QProcess iconv;
            iconv.setStandardOutputFile(readable);
            // Naming UTF-16LE outright makes iconv carry the byte order mark over as a character,
            // so the converted text begins with UTF-8's own mark, like the file of encoding 2.
            iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16LE"),
                                                  QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
            ASSERT_TRUE(iconv.waitForFinished(30000));
            ASSERT_EQ(iconv.exitCode(), 0);
        } else if (encoding == 2) {
            EXPECT_TRUE(qvtest::ReadAll(path).startsWith("\xEF\xBB\xBF"));
        } else {
            // The literal is split because the E after \xC9 would otherwise be read as another
            // hexadecimal digit.
            EXPECT_TRUE(qvtest::ReadAll(path).contains("TR\xC9" "E")) << "8-bit text";
            // GDAL takes unmarked text as UTF-8.
            readable = dir.filePath(QStringLiteral("converted.csv"));
            // The file is closed, and with that flushed, when out leaves this block, which happens
            // before GDAL opens it.
            QFile out(readable);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // Latin-1 maps each byte to the character of the same number, so the single byte C9
            // becomes the two bytes C3 89.
            out.write(QString::fromLatin1(qvtest::ReadAll(path)).toUtf8());
        }
        const auto features = Ogr(readable, &error);
        ASSERT_EQ(features.size(), expected.size()) << encoding << " " << error.toStdString();
        for (size_t i = 0; i < features.size(); ++i) {
            for (const QString& column : columns) {
                ASSERT_TRUE(features[i].count(column)) << column.toStdString();
                const auto want = expected[i].find(column);
                EXPECT_EQ(features[i].at(column), want == expected[i].end() ? QString() : want->second)
                    << encoding << " feature " << i << " " << column.toStdString();
            }
        }
    }
}

TEST_F(AutomapSave, AFailedSaveSaysSoAndLeavesTheOldLibrary)
{
    QStringList shown;
    auto answer = [&shown](CDialog*, const QString& text) {
        shown << text;
        return 0;
    };
    // A folder that cannot be made.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ModalScript::QueueAnswer(answer);
    EXPECT_EQ(library.SaveLibrary(dir.filePath(QStringLiteral("notafolder/codes.csv"))), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], designText(27446));

    // A write that fails half-way: the file-size limit stops it.
    library.SetHeader(QString::fromLatin1(kHeader));
    ASSERT_EQ(library.SaveLibrary(), 1);
    const QByteArray old = qvtest::ReadAll(path);
    // The 50 records take 1890 bytes: 10 of 37 and 40 of 38, each made of the code, 31 commas and
    // a line end. That is well over the limit of 512. Adding codes does not save, so the file on
    // disk is still the old one.
    for (int i = 0; i < 50; ++i)
        Entry(QStringLiteral("CODE%1").arg(i));
    ModalScript::QueueAnswer(answer);
    int result = 0;
    {
        qvtest::FileSizeLimit limit(512);
        ASSERT_TRUE(limit.active());
        result = library.SaveLibrary();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(qvtest::ReadAll(path), old) << "the old library is whole";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

} // namespace

namespace {

// Each of the 27 feature symbols draws its own mark on the map: no two the
// same, and only the plus looks like a plus.
TEST(AutomapGlyphs, EverySymbolDrawsItsOwnMark)
{
    // Draws one glyph in white on black, centred and at the same size, so that two pictures differ
    // only if the marks do.
    auto picture = [](const QString& glyph) {
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setPen(QPen(Qt::white, 0));
        hk::PaintMarkerSymbol(&p, glyph, QPointF(12, 12), 16, Qt::white);
        p.end();
        return img;
    };
    std::vector<QImage> seen;
    for (int symbol = 0; symbol <= 26; ++symbol) {
        const QString glyph = AutomapObjectQV::MarkerGlyph(symbol);
        SCOPED_TRACE(glyph.toStdString());
        const QImage img = picture(glyph);
        // A "?" stands for a glyph the painter does not know and gives the plus; symbol 2 is the
        // plus itself and must be left out of this check.
        if (glyph != QLatin1String("+"))
            EXPECT_NE(img, picture(QStringLiteral("?"))) << "drawn as the fallback plus";
        // Comparing with the earlier pictures alone covers each pair once, 351 pairs for 27
        // symbols.
        for (size_t other = 0; other < seen.size(); ++other)
            EXPECT_NE(img, seen[other]) << "the same as symbol " << other;
        seen.push_back(img);
    }
}

} // namespace
