// The reader on small hand-made drawings: layer tables, damaged files and
// what a failed read leaves, cancelling, block names, inserts and their
// highlight, and the entity rules the peers do not cover.

#include "view/dxf/DxfTestSupport.h"

#include "platform/mfc/App.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/EndRequestReset.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/DXFObject.h"
#include "tools/lx/Line.h"
#include "view/DoublePrecision.h"
#include "view/NDCColours.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

// A drawing from code/value pairs given as "code\nvalue\n..." lines.
QByteArray Drawing(const QByteArray& tables, const QByteArray& blocks, const QByteArray& entities)
{
    // A null array leaves its section out altogether, which is what passing {} does, while an
    // empty but non-null one would still write the section's frame. ENTITIES is written in either
    // case.
    QByteArray d;
    if (!tables.isNull())
        d += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
    if (!blocks.isNull())
        d += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    d += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    return d;
}

// The count in group 70 stays 1 whatever the number of entries passed.
QByteArray LayerTable(const QByteArray& entries)
{
    return "0\nTABLE\n2\nLAYER\n70\n1\n" + entries + "0\nENDTAB\n";
}

// A negative colour switches the layer off and bit 1 of flags freezes it, as the cases of
// LayerTablesOnBothMapSchemes use them.
QByteArray LayerEntry(const QByteArray& name, int colour, int flags)
{
    return "0\nLAYER\n2\n" + name + "\n70\n" + QByteArray::number(flags) + "\n62\n" + QByteArray::number(colour) + "\n";
}

// The text ends in a line break, so more groups or entities can be appended directly.
// QByteArray::number writes six significant digits, enough for the small coordinates here but not
// for map coordinates in the millions.
QByteArray Line(const QByteArray& layer, double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n" + layer + "\n10\n" + QByteArray::number(x1) + "\n20\n" + QByteArray::number(y1) + "\n11\n"
           + QByteArray::number(x2) + "\n21\n" + QByteArray::number(y2) + "\n";
}

class DxfReader : public DxfScene
{
protected:
    // The layer is used without a null check, here and in LayerItems, so it must exist. The mask
    // drops the alpha byte, as Palette does, so that the two can be compared.
    QRgb LayerColour(const QString& name) const
    {
        return hk::ShowNetAttributes(hk::Key(Layer(name)->getSegmentKey())).lineColour.rgb() & 0xffffff;
    }
    static QRgb Palette(int i) { return NDCColourMap()[i] & 0xffffff; }
    std::vector<SceneItem> LayerItems(const QString& name) const
    {
        return Items(hk::Key(Layer(name)->getSegmentKey()));
    }
};

TEST_F(DxfReader, LayerTablesOnBothMapSchemes)
{
    struct Case
    {
        const char* entry;     // name as written
        int colour, flags;
        // On scheme 1, the dark map, colour 7 stays 7 and 0 is shown as 255; on scheme 2, the
        // light one, 7 and 255 are both shown as palette entry 0. A colour of -3 gives entry 3 on
        // a hidden layer.
        int scheme;
        const char* name;      // layer object's name
        int shownColour;
        bool visible;
    } cases[] = {
        {"WALLS", 3, 0, 1, "WALLS", 3, true},
        {"FROZEN", 4, 1, 1, "FROZEN", 4, false},
        {"OFF", -3, 0, 1, "OFF", 3, false},
        {"WHITE", 7, 0, 1, "WHITE", 7, true},
        {"WHITE", 7, 0, 2, "WHITE", 0, true},
        {"LAST", 255, 0, 1, "LAST", 255, true},
        {"LAST", 255, 0, 2, "LAST", 0, true},
        {"BLACK", 0, 0, 1, "BLACK", 255, true},
        {"CAF\\U+00E9", 2, 0, 1, "CAF\u00E9", 2, true},
        {"caf\\u+00e9", 2, 0, 1, "caf\u00E9", 2, true},
    };
    // Nothing is unloaded between the cases, and WHITE and LAST come twice under different
    // schemes. The later read must still give the layer the new scheme's colour and leave exactly
    // one polyline in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " scheme " + std::to_string(c.scheme));
        model.SetMapColourScheme(c.scheme);
        const QString path = Write("layers.dxf", Drawing(LayerTable(LayerEntry(c.entry, c.colour, c.flags)), {},
                                                          Line(QByteArray(c.entry), 0, 0, 5, 0)));
        ASSERT_EQ(Read(path), 1);
        DXFObject* layer = Layer(QString::fromUtf8(c.name));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(LayerColour(QString::fromUtf8(c.name)), Palette(c.shownColour));
        EXPECT_EQ(layer->isVisible(), c.visible);
        EXPECT_EQ(layer->GetDxfLayerVisible(), c.visible ? 1 : 0);
        const auto net = hk::ShowNetAttributes(hk::Key(layer->getSegmentKey()));
        // The layer object's own flags could be right while the scene still shows the lines, so
        // the resolved attribute of the segment is looked at too.
        EXPECT_EQ((net.visible & hk::VisLines) != 0, c.visible);
        EXPECT_EQ(Count(LayerItems(QString::fromUtf8(c.name)), "polyline"), 1) << "its entity drew into it";
    }
}

TEST_F(DxfReader, DrawingsWithoutLayerTables)
{
    // TABLES without LAYER: layer "0" in 7 on a dark map, the text colour on a light one
    for (int scheme : {1, 2}) {
        model.SetMapColourScheme(scheme);
        ASSERT_EQ(Read(Write("t.dxf", Drawing("0\nTABLE\n2\nLTYPE\n70\n0\n0\nENDTAB\n", {}, {}))), 1);
        ASSERT_NE(Layer("0"), nullptr);
        EXPECT_EQ(LayerColour("0"), Palette(scheme == 1 ? 7 : 0));
        // The LTYPE table is there but holds no entries, so no record may come of it.
        EXPECT_TRUE(reader().LineTypeRecords().empty());
    }
    // no TABLES at all: entities still draw, their layers made by name
    dxf.CacheUnload();
    // Without this the layer "0" of the loop above would still be there when the next drawing is
    // read.
    doc.BuildSceneSegments(0, 0);
    ASSERT_EQ(Read(Write("n.dxf", Drawing({}, {}, Line("ROAD", 0, 0, 3, 4) + "0\nPOINT\n10\n1\n20\n1\n"))), 1);
    EXPECT_TRUE(reader().LayerRecords().empty());
    ASSERT_NE(Layer("ROAD"), nullptr);
    const auto road = LayerItems("ROAD");
    EXPECT_EQ(Count(road, "polyline"), 1);
    EXPECT_EQ(Count(road, "marker"), 1) << "a point without a layer group stays on the layer before";
}

TEST_F(DxfReader, DamagedFilesLeaveEarlierDrawingsAlone)
{
    // The good drawing has a layer, a block and an insert of it, so the loop below can tell
    // whether a failed read disturbs one of the three.
    const QByteArray good = Drawing(LayerTable(LayerEntry("BASE", 1, 0)), "0\nBLOCK\n2\nB\n0\nLINE\n11\n1\n0\nENDBLK\n",
                                    Line("BASE", 0, 0, 4, 0) + "0\nINSERT\n8\nBASE\n2\nB\n10\n1\n");
    ASSERT_EQ(Read(Write("good.dxf", good)), 1);
    // BlockFolder() changes with the reads, so the first folder's path is kept here to be looked
    // up again after the failures.
    const QString firstBlocks = reader().BlockFolder();
    const auto before = AllItems();
    const int layersBefore = dxf.count();
    ASSERT_EQ(layersBefore, 1);

    // The damaged variants reuse the names BASE and B with a different colour and shape and add a
    // layer NEW. A read that fails halfway and leaves something behind would thus show in the
    // counts or as a layer that should not exist.
    const QByteArray body = Drawing(LayerTable(LayerEntry("BASE", 2, 0) + LayerEntry("NEW", 3, 0)),
                                    "0\nBLOCK\n2\nB\n0\nCIRCLE\n40\n2\n0\nENDBLK\n",
                                    Line("BASE", 0, 0, 9, 9) + Line("NEW", 1, 1, 2, 2) + "0\nINSERT\n8\nBASE\n2\nB\n");
    QByteArray nul = body;
    // "ENTITIES" and its line break are 9 bytes, so the line holding a NUL lands where the next
    // group code is expected. The length 2 is given because the literal would otherwise end at its
    // first byte.
    nul.insert(nul.indexOf("ENTITIES") + 9, QByteArray("\0\n", 2));
    QByteArray emptyCode = body;
    // Only the code's digit goes, not its line break: the reader meets an empty line in the place
    // of a group code, and the lines after it keep their pairing.
    emptyCode.replace("0\nINSERT", "\nINSERT");
    struct Case
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"binary DXF", QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\x02SECTION\0", 30) + body},
        {"DWG renamed", QByteArray("AC1015\0\0\0\0\0\x01\x05\xff\xfe", 15) + QByteArray(200, '\xaa')},
        {"truncated", body.left(body.indexOf("0\nINSERT") + 4)},
        {"empty code line", emptyCode},
        {"code not a number", QByteArray(body).replace("40\n2\n", "4x\n2\n")},
        {"NUL line", nul},
        {"empty file", QByteArray()},
        {"no section", "0\nLINE\n0\nEOF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(Read(Write("bad.dxf", c.bytes), &error), 0);
        // The kind of damage makes no difference to the message: the eight cases share one string,
        // unlike the opening failures further down.
        EXPECT_EQ(error, CLoadStr(15238));
        EXPECT_EQ(dxf.count(), layersBefore);
        ASSERT_NE(Layer("BASE"), nullptr);
        EXPECT_EQ(Layer("NEW"), nullptr);
        const auto after = AllItems();
        EXPECT_EQ(after.size(), before.size()) << "nothing of the failed read is drawn, nothing earlier is gone";
        // The failed read's own block folder must be gone, while the first drawing's still holds
        // its block, under the lower-case name "b".
        EXPECT_FALSE(hk::SegmentExists(reader().BlockFolder()));
        EXPECT_TRUE(hk::SegmentExists(firstBlocks + "/b"));
        EXPECT_EQ(reader().FindInsert("Ins0"), nullptr);
    }
    // the opening failures
    QString error;
    // A missing file and an empty path have messages of their own. For a folder in place of a file
    // only the refusal is checked, not the wording.
    EXPECT_EQ(Read(folder.file("missing.dxf"), &error), 0);
    EXPECT_EQ(error, CLoadStr(16174));
    EXPECT_EQ(Read(QString(), &error), 0);
    EXPECT_EQ(error, CLoadStr(16171));
    EXPECT_EQ(Read(folder.path(), &error), 0);
    EXPECT_EQ(dxf.count(), layersBefore);
}

// A cancel at a progress step fails the read and takes back its layers;
// a read started while the first one pumps messages is refused.
TEST_F(DxfReader, CancelAndSecondReadWhilePumping)
{
    QByteArray entities;
    // The lines are spread over L0 to L6, of which only L0 is in the table, so the cancel has to
    // take back layers made by name as well as one from the table.
    for (int i = 0; i < 400; ++i)
        entities += Line("L" + QByteArray::number(i % 7), i, 0, i, 5);
    const QString path = Write("big.dxf", Drawing(LayerTable(LayerEntry("L0", 1, 0)), {}, entities));
    ASSERT_EQ(Read(Write("first.dxf", Drawing({}, {}, Line("KEEP", 0, 0, 1, 1)))), 1);

    // One cancel near the start and one well into the read, so that little and then much has been
    // added when it comes.
    for (int cancelAt : {1, 40}) {
        SCOPED_TRACE(cancelAt);
        QString nested;
        // -1 is neither a success nor a refusal, so it shows when the nested read never ran.
        int nestedResult = -1;
        int seenAt = -1;
        // Runs inside the read's message pump and queues itself again until the bar reaches
        // cancelAt. When no visible window has a bar it ends without queuing, so the progress
        // window must be up at the first pump; otherwise seenAt stays -1 and the test fails.
        std::function<void()> poll = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* bar = w->isVisible() ? w->findChild<QProgressBar*>() : nullptr;
                if (!bar)
                    continue;
                if (bar->value() < cancelAt) {
                    QMetaObject::invokeMethod(qApp, poll, Qt::QueuedConnection);
                    return;
                }
                seenAt = bar->value();
                // The nested read comes before the click, while the outer one is still under way.
                // It must be turned away with its own message and leave the outer read's state
                // alone.
                nestedResult = reader().ReadFile(&model, path, &nested);
                // Clicking whatever buttons the window has reaches its cancel button without
                // depending on a name or caption.
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    b->click();
                return;
            }
        };
        // Queued before Read because Read does not return until it is done; the call is delivered
        // when the read first pumps messages.
        QMetaObject::invokeMethod(qApp, poll, Qt::QueuedConnection);
        QString error;
        EXPECT_EQ(Read(path, &error), 0);
        EXPECT_EQ(error, CLoadStr(15238));
        // The bar may jump past cancelAt between two polls, so the value seen can be higher than
        // the one asked for.
        EXPECT_GE(seenAt, cancelAt);
        EXPECT_EQ(nestedResult, 0);
        EXPECT_EQ(nested, CLoadStr(16173));
        EXPECT_EQ(dxf.count(), 1) << "only the first drawing's layer";
        EXPECT_EQ(Count(AllItems(), "polyline"), 1);
        // Delivers what is still queued while the locals that poll refers to are alive; a call
        // arriving after this pass would use dead references.
        QApplication::processEvents();
    }
}

// The user unloads the drawings while one is read: the read ends without
// touching the layers that went.
TEST_F(DxfReader, UnloadWhileReading)
{
    QByteArray entities;
    for (int i = 0; i < 300; ++i)
        entities += Line("L" + QByteArray::number(i % 5), i, 0, i, 5);
    const QString path = Write("big.dxf", Drawing(LayerTable(LayerEntry("L0", 1, 0)), {}, entities));
    // L0 is in both drawings, so the unload below takes away a layer that the first drawing made
    // and the running read also draws into.
    ASSERT_EQ(Read(Write("first.dxf", Drawing(LayerTable(LayerEntry("L0", 2, 0)), {}, Line("L0", 0, 0, 1, 1)))), 1);
    bool unloaded = false;
    // Unlike the poll of the cancel test, this one queues itself again even when no progress
    // window is found yet, and stops only after it has unloaded.
    std::function<void()> poll = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QProgressBar* bar = w->isVisible() ? w->findChild<QProgressBar*>() : nullptr; bar && bar->value() >= 20) {
                // The collection is emptied from within the read's own pump, so when the read goes
                // on, layer pointers it held before are no longer valid. The click afterwards asks
                // it to stop.
                dxf.CacheUnload();
                unloaded = true;
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    b->click();
                return;
            }
        QMetaObject::invokeMethod(qApp, poll, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(qApp, poll, Qt::QueuedConnection);
    EXPECT_EQ(Read(path), 0);
    EXPECT_TRUE(unloaded);
    // The first drawing's layer went with the unload too, so nothing may be left, and the read's
    // clean-up must not bring a layer back.
    EXPECT_EQ(dxf.count(), 0);
    QApplication::processEvents();
}

// The program's window is closed, or the program asked to end, while a
// drawing read pumps its progress: the read stops as if cancelled and takes
// back what it added, and only then does the program close, never with the
// collection the read works in freed under it. The end request comes last:
// it stays set for the rest of the process.
TEST_F(DxfReader, ACloseOrAnEndDuringTheReadComesAfterIt)
{
    QByteArray entities;
    for (int i = 0; i < 300; ++i)
        entities += Line("L" + QByteArray::number(i % 5), i, 0, i, 5);
    const QString path = Write("big.dxf", Drawing(LayerTable(LayerEntry("L0", 1, 0)), {}, entities));
    ASSERT_EQ(Read(Write("first.dxf", Drawing({}, {}, Line("KEEP", 0, 0, 1, 1)))), 1);

    // Notes whether the closing handler runs while Read is still on the stack. The reading flag is
    // set around the call, and the handler copies it at the moment of closing.
    struct ClosingApp : CWinApp
    {
        CFrameWnd frame;
        std::function<int()> read;
        int result = -1;
        bool reading = false, closed = false, closedInsideTheRead = false;

        BOOL InitInstance() override
        {
            if (!frame.LoadFrame(QStringLiteral("map"), 200, 100))
                return FALSE;
            m_pMainWnd = &frame;
            // The read starts from a timer so that it runs inside Run()'s message loop, as a
            // user's command would, and not before the loop exists.
            QTimer::singleShot(0, qApp, [this] {
                reading = true;
                result = read();
                reading = false;
            });
            return TRUE;
        }
        void OnMainWindowClosing() override
        {
            // Both flags are set before the base class handler goes on with the closing.
            closed = true;
            closedInsideTheRead = reading;
            CWinApp::OnMainWindowClosing();
        }
    };
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "end request" : "window closed");
        ClosingApp app;
        // The end request is the process's own; the next application of
        // this process must not start out asked to end.
        const struct Forget { ~Forget() { AfxForgetEndRequest(); } } forget;
        app.read = [&] { return Read(path); };
        bool asked = false;
        std::function<void()> poll = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (QProgressBar* bar = w->isVisible() ? w->findChild<QProgressBar*>() : nullptr;
                    bar && bar->value() >= 10) {
                    asked = true;
                    if (end)
                        app.RequestEnd();
                    else
                        app.frame.SendMessage(WM_CLOSE);
                    // SendMessage returns only after the message has been handled, so a close
                    // carried out at once would already show here. The request has to be held
                    // until the read has unwound.
                    EXPECT_FALSE(app.closed) << "closed inside the read's pump";
                    return;
                }
            QMetaObject::invokeMethod(qApp, poll, Qt::QueuedConnection);
        };
        // Queued before Run(), so the poll goes round from the start of the loop until the read's
        // progress window is up.
        QMetaObject::invokeMethod(qApp, poll, Qt::QueuedConnection);
        app.Run();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(app.closed);
        EXPECT_FALSE(app.closedInsideTheRead);
        // 0 is the cancelled read; the initial -1 would mean that the timer never got to it.
        EXPECT_EQ(app.result, 0) << "the read stops as cancelled";
        EXPECT_EQ(dxf.count(), 1) << "only the first drawing's layer";
    }
}

TEST_F(DxfReader, BlockNamesStayInTheirOwnSegment)
{
    // Letters and digits stay, an underscore is doubled, '*' becomes _star_, '?' becomes _what_,
    // and the other signs here become _x with the hexadecimal code and a closing underscore: '.'
    // gives _x2e_ and a space _x20_.
    struct Case
    {
        QByteArray name;
        QString segment;
    } cases[] = {
        {"*U3", "_star_U3"},
        {"../../dxf layers", "_x2e__x2e__x2f__x2e__x2e__x2f_dxf_x20_layers"},
        {"?include library/model_0", "_what_include_x20_library_x2f_model__0"},
        {"A_B", "A__B"},
        {"@1", "_x40_1"},
    };
    int inserts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ++inserts; // layer P gathers one insert per drawing
        EXPECT_EQ(NDCDxf::MakeBlockName(QString::fromUtf8(c.name)), c.segment);
        const QByteArray drawing = Drawing({}, "0\nBLOCK\n2\n" + c.name + "\n0\nLINE\n11\n2\n0\nENDBLK\n",
                                           "0\nINSERT\n8\nP\n2\n" + c.name + "\n10\n5\n20\n5\n");
        // Slashes, dots and wildcards mean something in a segment path. The number of the model's
        // child segments is taken before and after the read to show that such a name neither
        // creates nor reaches a segment outside the block folder.
        const int modelChildren = int(hk::FindContents(hk::ShowSegment(model.GetModelKey()), "segment").size());
        ASSERT_EQ(Read(Write("names.dxf", drawing)), 1);
        const QString folderPath = reader().BlockFolder();
        const auto blocks = hk::FindContents(folderPath, "segment");
        ASSERT_EQ(blocks.size(), 1u);
        // Segment names come back in lower case, so the expected name is lowered before comparing.
        EXPECT_EQ(hk::ShowSegmentName(blocks[0].key), c.segment.toLower());
        EXPECT_EQ(Count(Items(blocks[0].key), "polyline"), 1);
        EXPECT_EQ(int(hk::FindContents(hk::ShowSegment(model.GetModelKey()), "segment").size()), modelChildren);
        // BLOCK and INSERT meet: the line shows at the insertion point
        const auto shown = LayerItems("P");
        // The layer is not emptied between the names, so the newest insert is the last item. Its
        // block line runs from 0 to 2 and the insert is at 5, hence a start at 5 and a length of
        // 2.
        ASSERT_EQ(Count(shown, "polyline"), inserts);
        EXPECT_NEAR(shown.back().points[1].x - shown.back().points[0].x, 2, 1e-4);
        EXPECT_NEAR(shown.back().points[0].x, 5, 1e-4);
    }
    // names differing in more than letter case never share a segment
    EXPECT_NE(NDCDxf::MakeBlockName("A B"), NDCDxf::MakeBlockName("A_B"));
    // Doubling the underscore is what keeps these two apart: "A_x20_B" becomes "A__x20__B", while
    // "A B" becomes "A_x20_B". Without it a name could spell out another name's escape.
    EXPECT_NE(NDCDxf::MakeBlockName("A_x20_B"), NDCDxf::MakeBlockName("A B"));
}

TEST_F(DxfReader, BlocksReadTwiceOrFromTwoFilesDoNotMerge)
{
    // TREE is defined twice in this file, with radius 1 and then 3, and once more in the other
    // file as a line. The same name thus meets itself within a file, across two reads of that file
    // and across files.
    const QByteArray a = Drawing({}, "0\nBLOCK\n2\nTREE\n0\nCIRCLE\n40\n1\n0\nENDBLK\n0\nBLOCK\n2\nTREE\n0\nCIRCLE\n40\n3\n0\nENDBLK\n",
                                 "0\nINSERT\n8\nA\n2\nTREE\n");
    const QByteArray b = Drawing({}, "0\nBLOCK\n2\nTREE\n0\nLINE\n11\n1\n0\nENDBLK\n", "0\nINSERT\n8\nB\n2\nTREE\n");
    ASSERT_EQ(Read(Write("a.dxf", a)), 1);
    ASSERT_EQ(Read(Write("a.dxf", a)), 1);
    ASSERT_EQ(Read(Write("b.dxf", b)), 1);
    const auto inA = LayerItems("A");
    // both reads of a.dxf drew one insert each of its single (last) TREE
    EXPECT_EQ(Count(inA, "circle"), 2);
    // A line here would mean that the inserts of a.dxf had picked up the TREE of b.dxf, which was
    // read after them.
    EXPECT_EQ(Count(inA, "polyline"), 0);
    const auto inB = LayerItems("B");
    EXPECT_EQ(Count(inB, "polyline"), 1);
    EXPECT_EQ(Count(inB, "circle"), 0);
}

TEST_F(DxfReader, InsertsRecordsAndHighlight)
{
    const QByteArray drawing = Drawing({}, "0\nBLOCK\n2\nMARK\n10\n1\n20\n0\n0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n0\nENDBLK\n",
                                       "0\nINSERT\n8\nP\n2\nMARK\n10\n10\n20\n5\n41\n2\n42\n2\n50\n90\n"
                                       "0\nINSERT\n8\nP\n2\nMARK\n10\n5\n20\n0\n210\n0\n220\n0\n230\n-1\n");
    // The numbering runs on from earlier reads, so the expected names are built from the counter
    // as it stands before this one.
    const int first = NDCDxf::InsertCounter();
    ASSERT_EQ(Read(Write("ins.dxf", drawing)), 1);
    const QString n0 = QStringLiteral("Ins%1").arg(first), n1 = QStringLiteral("Ins%1").arg(first + 1);
    CDxfInsert* a = reader().FindInsert(n0);
    CDxfInsert* b = reader().FindInsert(n1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(hk::ShowSegmentName(a->segmentKey), n0.toLower());
    EXPECT_DOUBLE_EQ(a->x, 10);
    EXPECT_DOUBLE_EQ(a->y, 5);
    // With the normal (0, 0, -1) the object x axis points along -x of the world, so an insertion
    // point given as 5 lies at -5.
    EXPECT_DOUBLE_EQ(b->x, -5) << "the insertion point is in the insert's object coordinates";
    // base point (1, 0) at the insertion point; (2, 0) scaled 2 and turned 90 degrees
    const auto shown = Items(a->segmentKey);
    ASSERT_EQ(shown.size(), 1u);
    // The base point is taken off first: (2, 0) less (1, 0) is (1, 0), scaled to (2, 0), turned to
    // (0, 2), and moved by (10, 5) to (10, 7). Turning before taking off the base would put the
    // line elsewhere.
    EXPECT_NEAR(shown[0].points[0].x, 10, 1e-4);
    EXPECT_NEAR(shown[0].points[1].x, 10, 1e-4);
    EXPECT_NEAR(shown[0].points[1].y, 7, 1e-4);
    const auto mirrored = Items(b->segmentKey);
    // The line's far end is 1 from the base, so it is at 6 in object coordinates and at -6 in the
    // world.
    EXPECT_NEAR(mirrored[0].points[1].x, -6, 1e-4) << "the block turns into the insert's plane";

    b->AddPoint(new CgPoint);
    // The highlight is a copy of the insert's geometry under the view's work area, with a colour
    // and weight of its own. The copy must already carry the insert's scale and turn, which the y
    // of 7 shows.
    ShowBlockInsertHighlight(a, 1);
    const QString highlight = hk::ShowSegment(view.GetSceneKey()) + "/workarea/blockInsert";
    const auto copied = Items(hk::KeyOfSegment(highlight));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NEAR(copied[0].points[1].y, 7, 1e-4);
    const auto net = hk::ShowNetAttributes(hk::KeyOfSegment(highlight));
    EXPECT_EQ(net.lineColour.rgb() & 0xffffff, NDCColourMap()[5] & 0xffffff);
    EXPECT_DOUBLE_EQ(net.lineWeight, 2.0);
    ShowBlockInsertHighlight(a, 0);
    // Switching off empties the highlight segment, so a later highlight does not pile up on this
    // one.
    EXPECT_TRUE(hk::FindContents(highlight, "everything").empty());

    // a second file: the first one's inserts are no longer found, numbering goes on
    ASSERT_EQ(Read(Write("ins2.dxf", drawing)), 1);
    // Only the inserts of the latest read can be looked up. Each read of this drawing takes two
    // numbers, so the second starts at first + 2.
    EXPECT_EQ(reader().FindInsert(n0), nullptr);
    EXPECT_NE(reader().FindInsert(QStringLiteral("Ins%1").arg(first + 2)), nullptr);
}

TEST_F(DxfReader, NestedBlocksAndCycles)
{
    // OUTER names INNER before it is defined; LOOP names itself and ping/pong each other
    const QByteArray blocks = "0\nBLOCK\n2\nOUTER\n0\nINSERT\n2\nINNER\n10\n3\n0\nENDBLK\n"
                              "0\nBLOCK\n2\nINNER\n0\nLINE\n11\n1\n0\nENDBLK\n"
                              "0\nBLOCK\n2\nLOOP\n0\nINSERT\n2\nLOOP\n0\nLINE\n11\n1\n0\nENDBLK\n"
                              "0\nBLOCK\n2\nPING\n0\nINSERT\n2\nPONG\n0\nENDBLK\n"
                              "0\nBLOCK\n2\nPONG\n0\nINSERT\n2\nPING\n0\nLINE\n11\n1\n0\nENDBLK\n";
    ASSERT_EQ(Read(Write("nest.dxf", Drawing({}, blocks,
                                             "0\nINSERT\n8\nN\n2\nOUTER\n10\n100\n0\nINSERT\n8\nC\n2\nLOOP\n"
                                             "0\nINSERT\n8\nC\n2\nPING\n"))),
              1);
    const auto nested = LayerItems("N");
    ASSERT_EQ(nested.size(), 1u);
    // The offsets add up through the nesting: OUTER is placed at 100 and INNER inside it at 3, so
    // the line starts at 103.
    EXPECT_NEAR(nested[0].points[0].x, 103, 1e-4);
    const auto cyclic = LayerItems("C");
    // LOOP leaves out the insert of itself and draws its one line; PING draws PONG's line and
    // leaves out PONG's insert of PING. That makes one line for each of the two inserts.
    EXPECT_EQ(cyclic.size(), 2u) << "each cycle stops at its first repeat";
    view.RenderImage(); // and drawing ends
}

TEST_F(DxfReader, EntityRules)
{
    QByteArray longText = QByteArray(300, 'x');
    // The first vertex has bulge 1, a half circle from (0, 0) to (2, 0). The bulge of 0.0001 on
    // the edge from (2, 2) to (0, 2) would rise only 0.0001 above its chord of 2, so the edge is
    // expected as a plain part of the straight run.
    const QByteArray entities =
        // flags 129 close; bulge arc at the vertices' elevation; a tiny bulge draws its chord
        "0\nLWPOLYLINE\n8\nLW\n70\n129\n38\n5\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n10\n2\n20\n2\n42\n0.0001\n10\n0\n20\n2\n"
        // texts: every control code, no group 1, a value line longer than 254 characters
        "0\nTEXT\n8\nT\n1\n%%c5 %%p1 %%d %%uU%%oO\n"
        "0\nTEXT\n8\nT\n10\n1\n"
        "0\nTEXT\n8\nT\n1\n" + longText + "\n10\n2\n"
        // unsupported kinds are counted; an MTEXT without text draws nothing
        "0\nSPLINE\n8\nT\n0\nHATCH\n0\nSPLINE\n0\nMTEXT\n0\nVIEWPORT\n0\n3DFACE\n"
        "0\nPOINT\n8\nPS\n67\n1\n";
    ASSERT_EQ(Read(Write("rules.dxf", Drawing({}, {}, entities))), 1);
    const auto lw = LayerItems("LW");
    ASSERT_EQ(Count(lw, "circular arc"), 1);
    for (const SceneItem& i : lw)
        for (const hk::DPt& p : i.points)
            EXPECT_NEAR(p.z, 5, 1e-4) << i.type.toStdString();
    // arc (0,0)-(2,0); then the straight run 2,0 - 2,2 - 0,2 - 0,0 with the chord
    ASSERT_EQ(Count(lw, "polyline"), 1);
    for (const SceneItem& i : lw)
        if (i.type == "polyline") {
            // The run is (2, 0), (2, 2), (0, 2) and then (0, 0), which comes from the closing flag
            // and not from a vertex of its own.
            ASSERT_EQ(i.points.size(), 4u);
            EXPECT_NEAR(i.points[3].x, 0, 1e-4);
            EXPECT_NEAR(i.points[3].y, 0, 1e-4);
        }
    QStringList texts;
    for (const SceneItem& i : LayerItems("T"))
        texts << i.text;
    // Three TEXT entities were written, but in the second the 1 is the value of group 10 and no
    // text group follows, so it draws nothing.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QString::fromUtf8("\u00D85 \u00B11 \u00B0 UO"));
    // Of the 300 characters the first 255 are kept; the rest is cut and the entity is not dropped.
    EXPECT_EQ(texts[1], QString(255, 'x'));
    EXPECT_TRUE(LayerItems("PS").empty()) << "paper space is not drawn";
    QString skipped;
    ASSERT_EQ(reader().GetSkippedReport(&skipped), 1);
    // Kinds are listed in the order first met, with their totals: SPLINE twice, though HATCH comes
    // between. The VIEWPORT, the bare 3DFACE, the empty MTEXT and the paper space point are not
    // reported.
    EXPECT_EQ(skipped, CLoadStr(16297) + CLoadStr(16298).arg("SPLINE").arg(2) + CLoadStr(16298).arg("HATCH").arg(1));
}

// Each line is read into the bytes of the one before: lines that grow and
// shrink, with either line break, and lines cut by the end of a read chunk
// (a 1 MiB comment puts the chunk's end among the texts) all come out whole.
TEST_F(DxfReader, LinesOfEveryLengthAndBreakComeOutWhole)
{
    // With the section's opening lines the comment ends 1048026 bytes into the file, 550 short of
    // 1 MiB. The first five texts take 491 of those, so the chunk ends inside the sixth.
    QByteArray entities = "999\n" + QByteArray(1048000, 'c') + "\n";
    QStringList expected;
    for (int i = 0; i < 400; ++i) {
        // The filler length steps by 37 and wraps at 250: 222 letters at i = 6, then 9 at i = 7.
        // The letter changes as well, so bytes left over from a longer line would be seen. The
        // longest text is 253 characters, below the length at which texts are cut.
        const QByteArray text = "T" + QByteArray::number(i) + QByteArray((i * 37) % 250, char('a' + i % 26));
        // Every third entity uses CR LF. A carriage return not taken off would end up in the texts
        // or in the layer name.
        const QByteArray br = i % 3 ? "\n" : "\r\n";
        entities += "0" + br + "TEXT" + br + "8" + br + "L" + br + "1" + br + text + br + "10" + br +
                    QByteArray::number(i) + br;
        expected << QString::fromLatin1(text);
    }
    ASSERT_EQ(Read(Write("lengths.dxf", Drawing({}, {}, entities))), 1);
    ASSERT_NE(Layer("L"), nullptr) << "the layer name kept no leftover bytes";
    QStringList texts;
    for (const SceneItem& i : LayerItems("L"))
        texts << i.text;
    // The list comparison checks the order and the number of the texts along with their content.
    EXPECT_EQ(texts, expected);
}

TEST_F(DxfReader, EightBitDrawingsUseTheirCodePage)
{
    // The code page stands in the header, ahead of the texts it applies to. In ANSI_1251 the bytes
    // C4 EE EC are the three Cyrillic letters expected below.
    const QByteArray header = "0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\nANSI_1251\n0\nENDSEC\n";
    ASSERT_EQ(Read(Write("cp.dxf", header + Drawing({}, {}, "0\nTEXT\n8\nA\n1\n\xc4\xee\xec\n"))), 1);
    auto items = LayerItems("A");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, QString::fromUtf8("Дом"));
    // without a code page: Windows-1252; valid UTF-8 stays UTF-8
    ASSERT_EQ(Read(Write("w.dxf", Drawing({}, {}, "0\nTEXT\n8\nB\n1\ncaf\xe9\n0\nTEXT\n8\nB\n1\ncaf\xc3\xa9\n"))), 1);
    items = LayerItems("B");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, QString::fromUtf8("café"));
    EXPECT_EQ(items[1].text, QString::fromUtf8("café"));
}

} // namespace

namespace {

TEST_F(DxfReader, AbsurdDrawingsStayBoundedAndAreReportedOnce)
{
    // B0 inserts B1 twice, B1 inserts B2 twice, ... 30 deep: 2^30 lines
    // if followed through; texts of height 0 and 1e9.
    QByteArray blocks;
    // The second insert of a pair is moved by 1, so the two copies do not coincide. With B30
    // holding one line, B0 stands for 2^30 of them.
    for (int i = 0; i < 30; ++i) {
        const QByteArray next = "B" + QByteArray::number(i + 1);
        blocks += "0\nBLOCK\n2\nB" + QByteArray::number(i) + "\n0\nINSERT\n2\n" + next + "\n0\nINSERT\n2\n" + next +
                  "\n10\n1\n0\nENDBLK\n";
    }
    blocks += "0\nBLOCK\n2\nB30\n0\nLINE\n11\n1\n0\nENDBLK\n";
    // SMALL enters the same chain five doublings before its end, at B25, and so comes to 2^5 = 32
    // lines. It shows that the limit goes by what an insert would draw and not by the blocks it
    // shares with the deep ones.
    blocks += "0\nBLOCK\n2\nSMALL\n0\nINSERT\n2\nB25\n0\nENDBLK\n";
    const QByteArray entities = "0\nINSERT\n8\nN\n2\nB0\n"
                                "0\nINSERT\n8\nN\n2\nB0\n"
                                "0\nINSERT\n8\nS\n2\nSMALL\n"
                                "0\nTEXT\n8\nT\n1\nflat\n40\n0\n"
                                "0\nTEXT\n8\nT\n1\nhuge\n40\n1e9\n"
                                "0\nMTEXT\n8\nT\n1\nhuge too\n40\n1e9\n";
    ASSERT_EQ(Read(Write("absurd.dxf", Drawing({}, blocks, entities))), 1);
    // An insert that would grow too large is dropped whole, not drawn up to a limit, and dropping
    // it must not keep the SMALL insert after it from being drawn.
    EXPECT_TRUE(LayerItems("N").empty()) << "the deep inserts are left out";
    const auto small = LayerItems("S");
    EXPECT_EQ(small.size(), 32u) << "one smaller nest (2^5 lines) is drawn whole";
    QStringList texts;
    for (const SceneItem& i : LayerItems("T"))
        texts << i.text;
    // Height 0 is taken as no height given and the text is still drawn, while both texts of height
    // 1e9 are left out.
    EXPECT_EQ(texts, QStringList({"flat"})) << "a text of no height takes the map's size";
    QString skipped;
    ASSERT_EQ(reader().GetSkippedReport(&skipped), 1);
    // The two B0 inserts count as 2, one for each insert in the entities section, however many
    // nested inserts lie below them.
    EXPECT_EQ(skipped, CLoadStr(16297) + CLoadStr(16298).arg("INSERT").arg(2) + CLoadStr(16298).arg("TEXT").arg(1) +
                           CLoadStr(16298).arg("MTEXT").arg(1));
    // Fitting comes first so that the view is set from the scene's extent; a text of height 1e9
    // left in the scene would stretch that extent far beyond the rest of the drawing.
    view.FitToScene();
    view.RenderImage(); // and the picture comes
}

} // namespace
