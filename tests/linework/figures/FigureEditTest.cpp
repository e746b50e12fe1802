// Changing figures: deleting segments of every kind, closing, splitting,
// switching spline nodes, ending and deleting figures and the questions in
// front of the deletions. After each change the project is opened again and
// must give the same figures, with no record left over in the table.
#include <QHash>

#include "FigureTestSupport.h"
#include "FiguresFixture.h"
#include "linework/figures/FigureText.h"
#include "tools/Pnt.h"

using figtest::dump;

namespace {

class FigureEdit : public figtest::Figures
{
protected:
    // Builds a figure of the EP code from "1 2a 3c 4s": a point name, then
    // the line action of its node (a arc through a point, c arc about a
    // centre, s spline, none a line). Points lie on a gentle zigzag.
    FigInfo* build(const char* spec)
    {
        FigInfo* f = nullptr;
        for (const QString& token : QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString name = token;
            int action = CFigures::ActionLine;
            if (name.back().isLetter()) {
                const char c = name.back().toLatin1();
                action = c == 'a' ? CFigures::ActionArcPoint : c == 'c' ? CFigures::ActionArcCentre : CFigures::ActionSpline;
                name.chop(1);
            }
            f = figures->AddPointToFigure(at(name), action, ep, f);
        }
        return f;
    }
    Pnt at(const QString& name)
    {
        if (!points.contains(name)) {
            const int i = name.toInt();
            points.insert(name, point(name, 10.0 * i, (i % 2) * 4.0));
        }
        return points.value(name);
    }
    // Figures in number order: "<number> n<count>[ c]: name/type/sequence ...".
    QString shape() const
    {
        QStringList out;
        for (const QString& line : dump(*figures, true).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString head = line.section(QLatin1Char(':'), 0, 0);
            const QString nodes = line.section(QLatin1Char(':'), 1);
            QString s = head.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + head.section(QLatin1Char(' '), -1);
            if (head.contains(QLatin1String(" c1 "))) {
                s += QStringLiteral(" c");
            }
            out << s + QLatin1Char(':') + nodes;
        }
        return out.join(QStringLiteral("; "));
    }
    int storedNodes() const
    {
        int n = 0;
        for (const FigInfo* f = figures->GetFirstFigure(); f; f = f->next) {
            n += f->nodeCount;
            EXPECT_EQ(f->nodeCount, CFigures::CountNodes(f)) << f->number;
        }
        return n;
    }
    // The project opens again with the same figures and one record per node.
    void expectReopensSame()
    {
        const QString before = dump(*figures, true);
        const int nodes = storedNodes();
        ASSERT_EQ(openProject(), 1);
        EXPECT_EQ(dump(*figures, true), before);
        EXPECT_EQ(figures->Table().RecCount(), nodes);
    }
    QHash<QString, Pnt> points;
};

} // namespace

// Every kind of segment deleted at every place it matters: the figures left,
// their node counts and sequences, and the same again from the table.
TEST_F(FigureEdit, DeleteNodeCases)
{
    struct Case
    {
        const char* build;
        int at;
        int result;
        const char* expect;
    };
    const Case cases[] = {
        {"1 2 3 4", 1, 1, "1 n2: 1/0/1 2/0/2; 2 n2: 3/0/1 4/0/2"},
        {"1 2", 0, 1, ""},
        {"1 2 3", 0, 1, "1 n2: 2/0/2 3/0/3"},
        {"1 2 3", 1, 1, "1 n2: 1/0/1 2/0/2"},
        {"1 2 3", 2, 0, "1 n3: 1/0/1 2/0/2 3/0/3"},
        {"1 2a 3 4", 0, 1, "1 n2: 3/0/3 4/0/4"},
        {"1 2a 3", 0, 1, ""},
        {"1 2 3a 4 5", 1, 1, "1 n2: 1/0/1 2/0/2; 2 n2: 4/0/1 5/0/2"},
        {"1 2 3a", 1, 1, "1 n2: 1/0/1 2/0/2"},
        {"1 2 3c 4", 1, 1, "1 n2: 1/0/1 2/0/2"},
        {"1 2s 3s 4s", 1, 1, "1 n2: 1/0/1 2/6/2; 2 n2: 3/0/1 4/6/2"},
        {"1s 2s 3s", 0, 1, "1 n2: 2/6/2 3/6/3"},
        {"1 2 3 1", 2, 1, "1 n3: 1/0/1 2/0/2 3/0/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.build) + " at " + std::to_string(c.at));
        FigInfo* f = build(c.build);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(figures->DeleteNode(figtest::FigureBuilder::at(f, c.at)), c.result);
        EXPECT_EQ(shape(), QString::fromLatin1(c.expect));
        expectReopensSame();
        for (FigInfo* g = figures->GetFirstFigure(); g; g = figures->GetFirstFigure()) {
            ASSERT_EQ(figures->DeleteFigure(g), 1);
        }
        ASSERT_EQ(openProject(), 1);
        ASSERT_EQ(figures->FigureCount(), 0);
        ASSERT_EQ(figures->Table().RecCount(), 0);
    }
}

// A figure of three nodes closes on its first point and is ended; closing it
// again adds nothing. Two nodes are refused with a message.
TEST_F(FigureEdit, CloseFigure)
{
    FigInfo* f = build("1 2 3");
    ASSERT_EQ(figures->CloseFigure(f), 1);
    EXPECT_EQ(shape(), "1 n4 c: 1/0/1 2/0/2 3/0/3 1/0/4");
    EXPECT_EQ(f->ended, 1);
    EXPECT_EQ(figures->CloseFigure(f), 1);
    EXPECT_EQ(f->nodeCount, 4);
    expectReopensSame();
    EXPECT_EQ(figures->FindFigure(1)->ended, 1);

    FigInfo* two = build("5 6");
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(figures->CloseFigure(two), 0);
    EXPECT_EQ(told, FigureText(CFigures::TextCloseTwoNodes));
    EXPECT_EQ(two->nodeCount, 2);
    EXPECT_EQ(two->closed, 0);
    EXPECT_EQ(two->ended, 0);

    FigInfo* one = build("7");
    EXPECT_EQ(figures->CloseFigure(one), 0);
    EXPECT_EQ(figures->CloseFigure(nullptr), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// A closing node the table refuses is told once; the figure is neither
// closed nor ended, in memory and in the table.
TEST_F(FigureEdit, CloseFigureThatCannotBeStoredStaysOpen)
{
    FigInfo* f = build("1 2 3");
    int told = 0;
    {
        qvtest::FileSizeLimit limit(static_cast<unsigned long long>(QFile(tablePath()).size()));
        ASSERT_TRUE(limit.active());
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            ++told;
            return 0;
        });
        EXPECT_EQ(figures->CloseFigure(f), 0);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(shape(), "1 n3: 1/0/1 2/0/2 3/0/3");
    EXPECT_EQ(f->ended, 0);
    expectReopensSame();
}

// Splitting moves the node and those after it to a new figure numbered from
// the old one, sequences 1, 2, 3, with their records rewritten under it.
TEST_F(FigureEdit, SplitFigureAt)
{
    FigInfo* f = build("1 2 3a 4 5");
    const int started = host.started;
    EXPECT_EQ(figures->SplitFigureAt(f->first), nullptr) << "a first node would leave an empty figure";
    EXPECT_EQ(figures->SplitFigureAt(nullptr), nullptr);
    FigInfo* g = figures->SplitFigureAt(figtest::FigureBuilder::at(f, 3));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(host.started, started + 1);
    EXPECT_EQ(g->number, 2);
    EXPECT_EQ(g->featureSequence, 2);
    EXPECT_EQ(g->feature, ep);
    EXPECT_EQ(shape(), "1 n3: 1/0/1 2/0/2 3/3/3; 2 n2: 4/0/1 5/0/2");
    FigureDB& db = figures->Table();
    EXPECT_EQ(db.RecFind(2, 1), 1);
    EXPECT_EQ(db.RecFind(2, 2), 1);
    EXPECT_EQ(db.RecFind(1, 4), 0);
    EXPECT_EQ(db.RecFind(1, 5), 0);
    expectReopensSame();

    // A closed figure split in two is closed no more.
    build("6 7 8 9 6");
    ASSERT_EQ(openProject(), 1); // closed is worked out as figures are loaded
    FigInfo* ring = figures->FindFigure(3);
    ASSERT_EQ(ring->closed, 1);
    ASSERT_NE(figures->SplitFigureAt(figtest::FigureBuilder::at(ring, 2)), nullptr);
    EXPECT_EQ(ring->closed, 0);
    expectReopensSame();
}

// Line nodes become spline nodes and back; arc nodes stay as they are.
TEST_F(FigureEdit, SplineConversion)
{
    FigInfo* f = build("1 2 3a 4 5");
    ASSERT_EQ(figures->MakeSpline(f), 1);
    EXPECT_EQ(shape(), "1 n5: 1/6/1 2/6/2 3/3/3 4/6/4 5/6/5");
    expectReopensSame();
    f = figures->FindFigure(1);
    ASSERT_EQ(figures->MakeTangent(f), 1);
    EXPECT_EQ(shape(), "1 n5: 1/0/1 2/0/2 3/3/3 4/0/4 5/0/5");
    expectReopensSame();
    EXPECT_EQ(figures->SetSplineNodes(nullptr, 1), 0);
}

// The end state is stored; deleting a figure from the store removes its
// records, and a figure that was never listed is only freed.
TEST_F(FigureEdit, EndStateAndDeletingFigures)
{
    FigInfo* f = build("1 2 3");
    FigInfo* g = build("4 5");
    ASSERT_EQ(figures->SaveFigureEndState(f, 0), 1);
    EXPECT_EQ(f->ended, 1);
    expectReopensSame();
    f = figures->FindFigure(1);
    ASSERT_EQ(figures->SaveFigureEndState(f, 1), 1);
    EXPECT_EQ(f->ended, 0);
    expectReopensSame();
    EXPECT_EQ(figures->SaveFigureEndState(nullptr, 0), 0);

    figures->SetActiveFigure(2);
    g = figures->FindFigure(2);
    ASSERT_EQ(figures->GetActiveFigure(), g);
    ASSERT_EQ(figures->DeleteFigure(g), 1);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
    EXPECT_EQ(shape(), "1 n3: 1/0/1 2/0/2 3/0/3");
    expectReopensSame();

    FigInfo* temp = figures->CreateFigInfo();
    figures->CreateSegment(temp, at("1"), 0, nullptr);
    figures->CreateSegment(temp, at("2"), 0, temp->first);
    EXPECT_EQ(figures->DeleteFigure(temp, 0), 1);
    EXPECT_EQ(shape(), "1 n3: 1/0/1 2/0/2 3/0/3");
    expectReopensSame();
    EXPECT_EQ(figures->DeleteFigure(nullptr), 0);
}

// The questions: their texts, No keeps everything, Yes deletes; deleting the
// active figure ends line work.
TEST_F(FigureEdit, AskBeforeDeleting)
{
    FigInfo* f = build("1 2 3");
    QString asked;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        asked = text;
        return 0;
    });
    EXPECT_EQ(figures->AskDeleteFigure(f), 0);
    EXPECT_EQ(asked, FigureText(CFigures::TextDeleteFigure).arg("1", "3", "2"));
    EXPECT_EQ(figures->FigureCount(), 1);

    figures->SetActiveFigure(1);
    ModalScript::QueueAnswer(1);
    EXPECT_EQ(figures->AskDeleteFigure(f), 1);
    EXPECT_EQ(host.lineModes, std::vector<int>{0});
    EXPECT_EQ(figures->FigureCount(), 0);
    expectReopensSame();

    // The segment line names the segment by its kind.
    struct Case
    {
        const char* build;
        int at;
        int text;
        std::vector<const char*> args;
    };
    const Case cases[] = {
        {"1 2", 0, CFigures::TextSegmentLine, {"1", "2"}},
        {"1 2c 3", 0, CFigures::TextSegmentArcCentre, {"1", "3"}},
        {"1 2c", 0, CFigures::TextSegmentArcCentreOpen, {"1", "2"}},
        {"1 2a 3", 0, CFigures::TextSegmentArcPoint, {"1", "2", "3"}},
        {"1 2a", 0, CFigures::TextSegmentArcPointOpen, {"1", "2"}},
        {"1 2s", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        FigInfo* g = build(c.build);
        QString line = c.text ? FigureText(c.text) : QString();
        for (const char* a : c.args) {
            line = line.arg(QString::fromLatin1(a));
        }
        const QString header = FigureText(CFigures::TextSegmentFigure).arg("EP", QString::number(g->featureSequence), "EP");
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            asked = text;
            return 0;
        });
        EXPECT_EQ(figures->AskDeleteNode(g->first), 0);
        EXPECT_EQ(asked, FigureText(CFigures::TextDeleteSegment) + "\n" + header + "\n" + line);
        ModalScript::QueueAnswer(1);
        EXPECT_EQ(figures->AskDeleteNode(g->first), 1);
        EXPECT_EQ(figures->FigureCount(), 0) << "a figure left with one node goes";
        expectReopensSame();
    }
    EXPECT_EQ(figures->AskDeleteNode(nullptr), 0);
    EXPECT_EQ(figures->AskDeleteFigure(nullptr), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

// Nothing to change: no crash and no change.
TEST_F(FigureEdit, NullAndOneNodeInput)
{
    FigInfo* one = build("1");
    EXPECT_EQ(figures->DeleteNode(nullptr), 0);
    EXPECT_EQ(figures->DeleteNode(one->first), 0);
    EXPECT_EQ(figures->RemoveNode(nullptr, 1), 0);
    EXPECT_EQ(figures->SplitFigureAt(one->first), nullptr);
    EXPECT_EQ(figures->MakeSpline(one), 1);
    EXPECT_EQ(shape(), "1 n1: 1/6/1");
    figures->DrawFigure(nullptr);
    figures->DrawActiveFigure(nullptr);
    figures->DrawSegmentArrow(nullptr, 0, 1);
    expectReopensSame();
}
