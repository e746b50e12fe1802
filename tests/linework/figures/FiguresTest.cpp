// The figure model: the append rules of the line actions, new figures and
// their numbers, loading a table again, points renamed and deleted under
// figures, refused table writes, and the Chain output.
#include <QFile>
#include <map>
#include <QProcess>
#include <QStandardPaths>

#include "FiguresFixture.h"
#include "linework/figures/FigureText.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/LXStream.h"

using figtest::dump;
using figtest::Figures;

namespace {

QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

} // namespace

// Every line action against every kind of last node: the type of the node
// that is appended, or a refusal that returns the figure unchanged.
TEST_F(Figures, AppendRulesByActionAndLastNode)
{
    enum Last { None, SameId, Near6, Far6, Near3, Far3, ArcMiddle };
    struct Case
    {
        int action;
        Last last;
        int longWay;
        int type; // -1 refused
    };
    const Case cases[] = {
        {2332, None, 0, 0},       {2332, SameId, 0, -1},   {2332, Near6, 0, 0},     {2332, Near3, 0, 0},
        {2332, ArcMiddle, 0, 0},  {2333, None, 0, 6},      {2333, SameId, 0, -1},   {2333, Near6, 0, -1},
        {2333, Far6, 0, 6},       {2333, ArcMiddle, 0, 6}, {2334, None, 0, -1},     {2334, SameId, 0, -1},
        {2334, Near3, 0, -1},     {2334, Far3, 0, 3},      {2334, ArcMiddle, 0, -1}, {2336, None, 0, -1},
        {2336, Near3, 1, -1},     {2336, Far3, 0, 1},      {2336, Far3, 1, 2},      {2336, ArcMiddle, 1, -1},
    };
    const Pnt base = point("B", 1000, 2000);
    const Pnt arc = point("ARC", 1010, 2010);
    const Pnt same = point("SAME", 1050, 2050);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " last " << c.last << " long " << c.longWay);
        FigInfo* fig = nullptr;
        if (c.last == None) {
            // A figure with no node yet, as the figure list makes one.
            fig = figures->CreateFigInfo();
            fig->number = figures->GetNextNumAvailFrom(1);
            figures->InsertFigure(fig, 0);
        } else {
            fig = figures->AddPointToFigure(c.last == SameId ? same : base, 2332, ep, nullptr);
            ASSERT_NE(fig, nullptr);
            if (c.last == ArcMiddle) {
                ASSERT_EQ(figures->AddPointToFigure(arc, 2334, nullptr, fig), fig);
                ASSERT_EQ(fig->nodeCount, 2);
            }
        }
        const double offset = c.last == Near6 ? 0.000005 : c.last == Far6 ? 0.00002 : c.last == Near3 ? 0.0009
                              : c.last == Far3 ? 0.0011 : 5.0;
        const Pnt& from = c.last == ArcMiddle ? arc : base;
        Pnt p = c.last == SameId ? same : point(QStringLiteral("P%1").arg(++i), from.GetX() + offset, from.GetY());
        const int before = fig->nodeCount;
        ASSERT_EQ(figures->AddPointToFigure(p, c.action, nullptr, fig, c.longWay), fig);
        if (c.type < 0) {
            EXPECT_EQ(fig->nodeCount, before);
            continue;
        }
        ASSERT_EQ(fig->nodeCount, before + 1);
        const SegmentPnt* last = figures->GetLastSegment(fig);
        EXPECT_EQ(last->type, c.type);
        EXPECT_EQ(last->sequence, before + 1);
        EXPECT_EQ(last->pnt.GetIdTxt(), p.GetIdTxt());
        EXPECT_EQ(CFigures::CountNodes(fig), fig->nodeCount);
    }
    // No line work: nothing is made or changed.
    FigInfo* any = figures->GetFirstFigure();
    const int nodes = any->nodeCount;
    EXPECT_EQ(figures->AddPointToFigure(point("Z", 1, 1), 0, ep, any), nullptr);
    EXPECT_EQ(figures->AddPointToFigure(point("Z2", 1, 1), 0, ep, nullptr), nullptr);
    EXPECT_EQ(any->nodeCount, nodes);
}

// New figures: numbers searched from the last figure number, per-feature
// sequences, the default feature when none is given, the first node's type
// by action; the ended and closed flags do not stop an append.
TEST_F(Figures, NewFiguresTakeNumbersSequencesAndFeatures)
{
    const Pnt a = point("1", 0, 0), b = point("2", 10, 0), c = point("3", 10, 10);
    host.lastNumber = 5;
    FigInfo* f1 = figures->AddPointToFigure(a, 2332, ep, nullptr);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->number, 5);
    EXPECT_EQ(f1->name, "EP");
    EXPECT_EQ(f1->featureSequence, 1);
    EXPECT_EQ(f1->first->type, 0);
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr) << "the caller makes it active";

    FigInfo* f2 = figures->AddPointToFigure(b, 2333, ep, nullptr);
    EXPECT_EQ(f2->number, 6) << "5 is taken";
    EXPECT_EQ(f2->featureSequence, 2);
    EXPECT_EQ(f2->first->type, 6);

    FigInfo* f3 = figures->AddPointToFigure(c, 2334, nullptr, nullptr);
    EXPECT_EQ(f3->first->type, 0) << "an arc action starts a figure with a line node";
    EXPECT_EQ(f3->featureSequence, 0);
    EXPECT_EQ(f3->feature, features.GetDefaultFeature());
    EXPECT_EQ(figures->NextFeatureSequence(fence), 1);
    EXPECT_EQ(figures->NextFeatureSequence(nullptr), 0);

    host.lastNumber = 32767;
    FigInfo* f4 = figures->AddPointToFigure(a, 2332, fence, nullptr);
    EXPECT_EQ(f4->number, 32767);
    FigInfo* f5 = figures->AddPointToFigure(b, 2332, fence, nullptr);
    EXPECT_EQ(f5->number, 1) << "the search goes on from 1";

    // Closing by returning to the first point, then going on past it.
    figures->AddPointToFigure(b, 2332, nullptr, f1);
    figures->AddPointToFigure(c, 2332, nullptr, f1);
    figures->AddPointToFigure(a, 2332, nullptr, f1);
    f1->ended = 1;
    EXPECT_EQ(figures->AddPointToFigure(b, 2332, nullptr, f1), f1);
    EXPECT_EQ(f1->nodeCount, 5);

    EXPECT_EQ(figures->FindFigure(6), f2);
    EXPECT_EQ(figures->FindFigure(0), nullptr);
    EXPECT_EQ(figures->FindFigure(-3), nullptr);
    EXPECT_EQ(figures->FindFigure(77), nullptr);
}

// A free number is looked for from the given one upwards, then from 1; a
// figure taken out of the list gives its number back.
TEST_F(Figures, FreeNumbersFromTheGivenOneThenFromOne)
{
    const Pnt a = point("1", 0, 0);
    std::map<int, FigInfo*> made;
    for (int n : {1, 2, 3, 63, 64, 65, 127, 128, 200, 32766, 32767}) {
        host.lastNumber = n;
        FigInfo* f = figures->AddPointToFigure(a, 2332, ep, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->number, n);
        made[n] = f;
    }
    const std::pair<int, int> cases[] = {{1, 4},     {-5, 4},    {0, 4},       {40000, 4}, {62, 62},
                                         {63, 66},   {126, 126}, {127, 129},   {200, 201}, {32765, 32765},
                                         {32766, 4}, {32767, 4}};
    for (const auto& [start, expected] : cases)
        EXPECT_EQ(figures->GetNextNumAvailFrom(start), expected) << "from " << start;
    figures->DeleteFigure(made[2]);
    figures->DeleteFigure(made[64]);
    EXPECT_EQ(figures->GetNextNumAvailFrom(1), 2);
    EXPECT_EQ(figures->GetNextNumAvailFrom(63), 64);
    EXPECT_EQ(figures->GetNextNumAvailFrom(32767), 2);
}

// With all 32767 numbers taken a new figure is refused with a message; no
// number is repeated or wrapped below 1.
TEST_F(Figures, NoFreeNumberRefusesANewFigure)
{
    const Pnt a = point("1", 0, 0);
    figures->dbSetFlushImmediate(0);
    figures->SetImmediateMode(false);
    for (int n = 1; n <= CFiguresBase::MaxFigureNumber; ++n) {
        host.lastNumber = n;
        FigInfo* f = figures->AddPointToFigure(a, 2332, ep, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->number, n);
    }
    figures->dbSetFlushImmediate(1);
    EXPECT_EQ(figures->GetNextNumAvailFrom(100), 0);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(figures->AddPointToFigure(a, 2332, ep, nullptr), nullptr);
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(figures->FigureCount(), CFiguresBase::MaxFigureNumber);
    EXPECT_EQ(figures->Table().RecCount(), CFiguresBase::MaxFigureNumber);
}

// Built figures come back from the table the same: numbers, names,
// sequences, types, ended and closed flags and list order. Renaming and
// deleting a point through the point store carries through to the table.
TEST_F(Figures, RoundTripThroughTheTable)
{
    const Pnt p1 = point("1", 0, 0), p2 = point("2", 10, 0), p3 = point("3", 20, 5), p4 = point("4", 30, 0),
              p5 = point("5", 15, 15);
    host.lastNumber = 3;
    FigInfo* edge = figures->AddPointToFigure(p1, 2332, ep, nullptr);
    figures->AddPointToFigure(p2, 2332, nullptr, edge);
    figures->AddPointToFigure(p3, 2334, nullptr, edge);
    figures->AddPointToFigure(p4, 2332, nullptr, edge);
    FigInfo* hedge = figures->AddPointToFigure(p4, 2333, fence, nullptr);
    figures->AddPointToFigure(p5, 2333, nullptr, hedge);
    figures->AddPointToFigure(p1, 2333, nullptr, hedge);
    figures->AddPointToFigure(p4, 2332, nullptr, hedge);
    hedge->ended = 1;
    ASSERT_EQ(figures->SaveFigure(hedge), 1);
    FigInfo* centre = figures->AddPointToFigure(p1, 2332, ep, nullptr);
    figures->AddPointToFigure(p5, 2336, nullptr, centre, 1);
    figures->AddPointToFigure(p2, 2332, nullptr, centre);

    const QString before = dump(*figures);
    ASSERT_EQ(openProject(), 1);
    const QString after = dump(*figures);
    // The closed flag is computed when a figure is inserted, so the hedge
    // that came back to its first point shows closed once loaded.
    ASSERT_TRUE(before.contains("4 FENCE [FENCE] s1 e1 c0 n4"));
    EXPECT_EQ(after, QString(before).replace("e1 c0", "e1 c1"));
    EXPECT_TRUE(after.contains("4 FENCE [FENCE] s1 e1 c1 n4"));
    EXPECT_EQ(figures->FindFigure(4)->feature, fence);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
    EXPECT_EQ(figures->GetPickedNode(), nullptr);

    // Curve flags follow the nodes: arc and spline nodes 2, all others 1.
    auto geometry = [&](const char* n) { return dynamic_cast<JobPoint*>(store->FindPoint(n))->GetGeometry(); };
    EXPECT_EQ(geometry("3"), 2);
    EXPECT_EQ(geometry("2"), 1);

    ASSERT_EQ(store->RenamePoint("2", "20"), 1);
    ASSERT_EQ(store->DeletePoint(store->FindPoint("3"), 0), 1);
    const QString edited = dump(*figures);
    EXPECT_FALSE(edited.contains(" 2/")) << edited.toStdString();
    EXPECT_TRUE(edited.contains(" 20/0/2")) << edited.toStdString();
    EXPECT_FALSE(edited.contains(" 3/")) << edited.toStdString();
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(dump(*figures), edited);
}

// Records whose point is gone are skipped but stay in the table; records
// with figure number 0 or below are skipped; an empty table loads nothing.
TEST_F(Figures, LoadingSkipsWhatItCannotPlace)
{
    const Pnt a = point("1", 0, 0), b = point("2", 5, 0), c = point("3", 9, 0);
    FigInfo* f = figures->AddPointToFigure(a, 2332, ep, nullptr);
    figures->AddPointToFigure(b, 2332, nullptr, f);
    figures->AddPointToFigure(c, 2332, nullptr, f);
    SegmentRec bad;
    bad.figureNumber = 0;
    bad.sequence = 1;
    bad.pointName = "1";
    ASSERT_EQ(figures->Table().AddRecord(bad), 1);
    bad.figureNumber = -4;
    ASSERT_EQ(figures->Table().AddRecord(bad), 1);
    ASSERT_EQ(figures->Table().DBFlush(), 1);
    // The point goes behind the figures' back (another program, a restore).
    storeHost.figures = nullptr;
    ASSERT_EQ(store->DeletePoint(store->FindPoint("2"), 0), 1);

    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(figures->FigureCount(), 1);
    EXPECT_EQ(dump(*figures), "1 EP [EP] s1 e0 c0 n2: 1/0/1 3/0/3\n");
    EXPECT_EQ(figures->Table().RecCount(), 5) << "nothing is removed from the table";

    QFile::remove(tablePath());
    ASSERT_EQ(openProject(), 1);
    EXPECT_TRUE(QFile::exists(tablePath()));
    EXPECT_EQ(figures->GetFirstFigure(), nullptr);
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(figures->GetFirstFigure(), nullptr);
}

// A stored code that the document does not define is looked up by its first
// 32 characters; the stored code itself is kept whole.
TEST_F(Figures, LongUndefinedCodesAreLookedUpByTheirFirst32Characters)
{
    const QString code40 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ");
    FeatureControl* cut = features.AddFeature(code40.left(32));
    FeatureControl* whole = new FeatureControl;
    whole->SetCode(code40);
    const Pnt a = point("1", 0, 0);
    figures->AddPointToFigure(a, 2332, whole, nullptr);
    delete whole; // the document never had it
    ASSERT_EQ(openProject(), 1);
    FigInfo* f = figures->GetFirstFigure();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->feature, cut);
    EXPECT_EQ(f->FeatureCode(), code40);
    SegmentRec r;
    figures->Table().RecFirst();
    figures->Table().RecGet(r);
    EXPECT_EQ(r.featureCode, code40);
}

// An existing table that cannot be opened or upgraded gets the notice and
// stays byte for byte; an older layout is upgraded and loaded.
TEST_F(Figures, OpeningDamagedAndOlderTables)
{
    const Pnt a = point("1", 0, 0);
    figures->AddPointToFigure(a, 2332, ep, nullptr);
    delete figures;
    figures = nullptr;
    storeHost.figures = nullptr;
    const QByteArray sound = dir.read("job_figures.dbf");

    const QByteArray cut = sound.left(sound.size() - 20);
    dir.write("job_figures.dbf", cut);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(openProject(), 0);
    // The text as this process reads it: its id alone without a text module.
    EXPECT_TRUE(told.startsWith(FigureText(CFigures::TextOpenFailed))) << told.toStdString();
    EXPECT_EQ(figures->GetFirstFigure(), nullptr);
    EXPECT_EQ(dir.read("job_figures.dbf"), cut);
    EXPECT_EQ(figures->AddPointToFigure(a, 2332, ep, nullptr), nullptr) << "no table, no figure shown as saved";
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    {
        CDbfTable old;
        QFile::remove(tablePath());
        ASSERT_TRUE(old.Create(tablePath(), {{"FIGNUM", 'N', 6, 0},
                                             {"NODESEQ", 'N', 6, 0},
                                             {"SEGTYPE", 'N', 4, 0},
                                             {"PNTNAME", 'C', 32, 0},
                                             {"FIGNAME", 'C', 32, 0},
                                             {"FEATCODE", 'C', 32, 0}}));
        old.WriteDouble(0, 0, 8);
        old.WriteDouble(0, 1, 1);
        old.WriteDouble(0, 2, 0);
        old.WriteString(0, 3, "1");
        old.WriteString(0, 4, "Old edge");
        old.WriteString(0, 5, "EP");
        ASSERT_TRUE(old.Close());
    }
    ModalScript::Clear();
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(dump(*figures), "8 Old edge [EP] s0 e0 c0 n1: 1/0/1\n");
}

// A write the table refuses is told once, and the node or figure it would
// have stored is not kept in memory either.
TEST_F(Figures, RefusedWritesAreToldOnceAndNotShownAsSaved)
{
    const Pnt a = point("1", 0, 0), b = point("2", 5, 5);
    FigInfo* f = figures->AddPointToFigure(a, 2332, ep, nullptr);
    ASSERT_NE(f, nullptr);
    int told = 0;
    const qint64 size = QFile(tablePath()).size();
    {
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(size));
        ASSERT_TRUE(limit.active());
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            ++told;
            return 0;
        });
        EXPECT_EQ(figures->AddPointToFigure(b, 2332, nullptr, f), f);
        EXPECT_EQ(f->nodeCount, 1);
        EXPECT_EQ(figures->AddPointToFigure(b, 2333, ep, nullptr), nullptr);
        EXPECT_EQ(figures->FigureCount(), 1);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    const QString kept = dump(*figures);
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(dump(*figures), kept);
}

// Labels by code, by name when the code is empty, and nothing for none;
// picking and activating by number.
TEST_F(Figures, LabelsActiveFigureAndPicking)
{
    const Pnt a = point("1", 0, 0), b = point("2", 5, 0);
    FigInfo* f1 = figures->AddPointToFigure(a, 2332, ep, nullptr);
    figures->AddPointToFigure(b, 2332, ep, f1);
    FigInfo* f2 = figures->AddPointToFigure(b, 2332, nullptr, nullptr);
    EXPECT_EQ(CFigures::GetFigureLabel(f1), "EP:1");
    EXPECT_EQ(CFigures::GetFigureLabel(f2), "Default:0");
    f2->name = QStringLiteral("Ditch");
    EXPECT_EQ(CFigures::GetFigureLabel(f2), "Default:0Ditch");
    f2->name = QStringLiteral("DEFAULT");
    EXPECT_EQ(CFigures::GetFigureLabel(f2), "Default:0");
    EXPECT_EQ(CFigures::GetFigureLabel(nullptr), "");

    figures->SetPickedNode(f1->first->next);
    figures->SetActiveFigure(f1->number);
    EXPECT_EQ(figures->GetActiveFigure(), f1);
    EXPECT_EQ(figures->GetPickedNode(), f1->first->next) << "the picked node belongs to the figure";
    figures->SetActiveFigure(f2->number);
    EXPECT_EQ(figures->GetPickedNode(), f2->first);
    figures->SetActiveFigure(0);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
    figures->SetPickedNode(nullptr);
    EXPECT_EQ(figures->GetPickedNode(), f2->first);

    figures->SetNodeGraphicsKey(f1->first, 0x51);
    figures->SetNodeGraphicsKey(f2->first, 0x52);
    EXPECT_EQ(figures->FindNodeByGraphicsKey(0x51), f1->first);
    EXPECT_EQ(figures->FindNodeByGraphicsKey(0x52), f2->first);
    EXPECT_EQ(figures->FindNodeByGraphicsKey(0), nullptr);
    figures->SetNodeGraphicsKey(f1->first, 0x53);
    EXPECT_EQ(figures->FindNodeByGraphicsKey(0x51), nullptr);
    // A figure that goes takes its keys, its active and picked state along.
    figures->ActivateFigure(f2);
    EXPECT_EQ(store->DeletePoint(store->FindPoint("2"), 0), 1);
    EXPECT_EQ(figures->FindNodeByGraphicsKey(0x52), nullptr);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
    EXPECT_EQ(figures->GetPickedNode(), nullptr);
    EXPECT_EQ(figures->FindFigure(f1->number)->nodeCount, 1);
}

// Reversing keeps the node types on their points and renumbers.
TEST_F(Figures, ReverseRenumbersAndStores)
{
    const Pnt a = point("1", 0, 0), b = point("2", 5, 3), c = point("3", 10, 0);
    FigInfo* f = figures->AddPointToFigure(a, 2332, ep, nullptr);
    figures->AddPointToFigure(b, 2334, nullptr, f);
    figures->AddPointToFigure(c, 2332, nullptr, f);
    ASSERT_EQ(figures->ReverseFigure(f), 1);
    EXPECT_EQ(dump(*figures), "1 EP [EP] s1 e0 c0 n3: 3/0/1 2/3/2 1/0/3\n");
    const QString reversed = dump(*figures);
    ASSERT_EQ(openProject(), 1);
    EXPECT_EQ(dump(*figures), reversed);
}

// The Chain element of the three name cases, with PrefixCode off and on;
// texts with XML specials are escaped and a document of them is well formed.
TEST_F(Figures, WriteChainLines)
{
    const Pnt a = point("1", 0, 0, 1, "EP"), b = point("B&2", 5, 0, 1, QString());
    FeatureControl named;
    named.SetName(QStringLiteral("Top \"bank\""));
    named.SetExcludeFromSurface(1);
    FigInfo* coded = figures->AddPointToFigure(a, 2332, ep, nullptr);
    figures->AddPointToFigure(b, 2332, nullptr, coded);
    coded->name = QStringLiteral("Road <east>");
    FigInfo* byName = figures->AddPointToFigure(a, 2332, &named, nullptr);
    FigInfo* none = figures->CreateFigInfo();
    none->number = 40;
    none->featureSequence = 2;
    none->name = QStringLiteral("loose");
    figures->CreateSegment(none, b, 0, nullptr);
    figures->InsertFigure(none, 0);

    struct Case
    {
        const FigInfo* figure;
        bool prefix;
        const char* line;
    };
    const Case cases[] = {
        {coded, false,
         "<Chain name=\"EP1\" desc=\"Road &lt;east&gt;\" code=\"EP\" DTMAttribute=\"breakline\">1 B&amp;2</Chain>\n"},
        {coded, true,
         "<Chain name=\"EP1\" desc=\"Road &lt;east&gt;\" code=\"EP\" DTMAttribute=\"breakline\">EP1 NODESCB&amp;2</Chain>\n"},
        {byName, false, "<Chain name=\"Top &quot;bank&quot;1 \" code=\"Top &quot;bank&quot;\" DTMAttribute=\"ignore\">1</Chain>\n"},
        {none, false, "<Chain name=\"&quot;&quot;:2 loose\" code=\"\" DTMAttribute=\"ignore\">B&amp;2</Chain>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host.prefix = c.prefix;
        FStream s;
        figures->WriteChain(s, c.figure);
        EXPECT_EQ(QString::fromUtf8(s.bytes()), QString::fromUtf8(c.line));
    }
    host.prefix = false;
    byName->name = named.GetName().toLower();
    FStream s;
    figures->WriteChain(s, byName);
    EXPECT_FALSE(s.bytes().contains("desc=")) << "a name equal to the feature's goes without desc";

    const QString xmllint = tool("xmllint");
    if (xmllint.isEmpty()) {
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    host.prefix = true;
    FStream doc(dir.file("chains.xml"));
    doc.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Surfaces><Surface><SourceData>\n");
    figures->WriteChains(doc);
    doc.write("</SourceData></Surface></Surfaces>\n");
    ASSERT_TRUE(doc.close());
    QProcess p;
    p.start(xmllint, {"--noout", dir.file("chains.xml")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
