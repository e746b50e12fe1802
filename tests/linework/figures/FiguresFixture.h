/*
 * Sets up a small project in a temporary folder, with points, features and figures, for tests that
 * run the real point store and figure table. SetUp installs three host objects through which the
 * design, point store and figure code call back, and openProject then creates the store and the
 * figures and hands their addresses to those hosts. Renames and deletions in the store travel
 * through its host to the figures. The fixture owns store and figures while the hosts only borrow
 * them, so whatever replaces one must update the hosts too. A text dump of the figure list lets
 * tests compare states before and after reopening.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "linework/figures/CFigures.h"
#include "linework/figures/FiguresHost.h"
#include "linework/figures/PointLookup.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"
#include "tools/EdFcfDocBase.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "tools/lx/CgPoint.h"

#include <QStringList>

namespace figtest {

// One line per figure, newest first (or in number order when sorted, as a
// reopened table may list them otherwise): number, name, code, feature
// sequence, ended, closed and the nodes as name/type/sequence.
inline QString dump(const CFigures& figs, bool sorted = false)
{
    QStringList lines;
    for (const FigInfo* f = figs.GetFirstFigure(); f; f = f->next) {
        // n is the count kept in the figure, while the nodes after it are found by walking the
        // list, so a mismatch between the two shows in the text.
        QString out = QStringLiteral("%1 %2 [%3] s%4 e%5 c%6 n%7:").arg(f->number).arg(f->name, f->FeatureCode())
                          .arg(f->featureSequence).arg(f->ended).arg(f->closed).arg(f->nodeCount);
        for (const SegmentPnt* n = f->first; n; n = n->next) {
            out += QStringLiteral(" %1/%2/%3").arg(n->pnt.GetIdTxt()).arg(n->type).arg(n->sequence);
        }
        lines << out;
    }
    if (sorted) {
        // The number is the text before the first blank and is compared as an integer, so 10 comes
        // after 9.
        std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char(' '), 0, 0).toInt() < b.section(QLatin1Char(' '), 0, 0).toInt();
        });
    }
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The open project as the design code sees it.
class Rules : public DesignHost
{
public:
    bool alnum = true;
    // openProject fills job, store and figures anew each time; doc and dxf stay null unless a test
    // sets them.
    CgPointsQV* job = nullptr;
    CSvPnts* store = nullptr;
    CFigures* figures = nullptr;
    CEdFcfDocBase* doc = nullptr;
    DXFCollectionQV* dxf = nullptr;
    bool alphaNumericIds() const override { return alnum; }
    DXFCollectionQV* projectDxfCollection() const override { return dxf; }
    CEdFcfDocBase* featureDoc() const override { return doc; }
    CgPointsQV* jobPointGroup() const override { return job; }
    CFiguresBase* jobFigures() const override { return figures; }
    int storeComputedPoint(Pnt& p) override { return store ? store->StoreComputedPoint(p) : 0; }
    FigInfo* addPointToFigure(const Pnt& p, int action, FigInfo* f, FeatureControl* feature) override
    {
        // The figure and the feature change places between the two calls.
        return figures ? figures->AddPointToFigure(p, action, feature, f) : nullptr;
    }
    FeatureControl* topoFeature = nullptr;
    FeatureControl* topoToolbarFeature() const override { return topoFeature; }
};

// The program's side as the application fills it: the point store tells the
// figures of renamed and deleted points.
class StoreHost : public CSvPntsHost
{
public:
    // While this is null, renames and deletions in the store do not reach the figures. A test uses
    // that to remove a point behind their back.
    CFigures* figures = nullptr;
    QString nextId;
    QString NextPointId() const override { return nextId; }
    void ShowRefusedPoint(CSvPnts* store) override
    {
        // The error must be taken from the store first, because the call that shows it is given no
        // store.
        TakePointLookupError(store);
        ShowPointLookupError();
    }
    void FiguresDeletePoint(const QString& n) override
    {
        if (figures)
            figures->DeleteByPnt(n);
    }
    void FiguresRenamePoint(const QString& o, const QString& n, CgPoint*) override
    {
        if (figures)
            figures->RenamePnt(o, n);
    }
};

class Host : public FiguresHost
{
public:
    CEdFcfDocBase* doc = nullptr;
    CSvPnts* store = nullptr;
    // The search for a new figure's number starts here: with 5 set and already taken, the next
    // figure gets 6.
    int lastNumber = 0;
    bool prefix = false;
    int started = 0;
    CEdFcfDocBase* featureDoc() const override { return doc; }
    CSvPnts* pointStore() const override { return store; }
    int lastFigureNumber() const override { return lastNumber; }
    bool prefixCode() const override { return prefix; }
    void newFigureStarted(FigInfo*) override { ++started; }
    std::vector<int> lineModes;
    void setLineMode(int mode) override { lineModes.push_back(mode); }
};

// A project folder with a point database "job.dbf", a feature-code document
// (default feature "", features EP and FENCE) and the figures over
// "job_figures.dbf".
class Figures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hosts and the feature document must be in place before openProject, since loading
        // the table looks up each stored feature code.
        setDesignHost(&rules);
        setPointStoreHost(&storeHost);
        setFiguresHost(&host);
        auto* def = new FeatureControl;
        def->SetName(QStringLiteral("Default"));
        features.SetDefaultFeature(def);
        ep = features.AddFeature(QStringLiteral("EP"));
        ep->SetName(QStringLiteral("Edge of pavement"));
        fence = features.AddFeature(QStringLiteral("FENCE"));
        host.doc = &features;
        openProject();
    }
    void TearDown() override
    {
        // The figures were opened over the store, so they go first. The hosts are members of this
        // fixture and must be unregistered before it disappears.
        delete figures;
        delete store;
        setFiguresHost(nullptr);
        setPointStoreHost(nullptr);
        setDesignHost(nullptr);
        ModalScript::Clear();
    }
    // Closes and opens the project: a new point store over job.dbf and new
    // figures over its table.
    int openProject()
    {
        // Deleting null does nothing, so this also works on the first call and after a test has
        // deleted the figures itself.
        delete figures;
        figures = nullptr;
        // Cleared before the store is deleted, so a callback during that finds null and not freed
        // figures.
        storeHost.figures = nullptr;
        rules.figures = nullptr;
        rules.store = nullptr;
        delete store;
        store = new CSvPnts;
        auto* g = new CgPointsQV;
        rules.job = g;
        store->SetPointGroup(g);
        // The points must be loaded before the figures open, because figure records whose point is
        // not found are skipped.
        if (g->OpenDatabase(dir.file("job.dbf")) == 1)
            g->LoadFromDatabase();
        host.store = store;
        figures = new CFigures;
        storeHost.figures = figures;
        rules.store = store;
        rules.figures = figures;
        // Gives 1 when the table was opened or newly made, and 0 when an existing one cannot be
        // opened.
        return figures->Open(store);
    }
    // Stores a point and hands back its stored copy.
    Pnt point(const QString& name, double e, double n, double z = 10.0, const QString& code = QString())
    {
        Pnt p(name, e, n, z, code);
        // A function that returns a value cannot use the ASSERT macros, so a failure here is
        // recorded and the test goes on.
        EXPECT_EQ(store->AddPoint(&p, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0), 1) << name.toStdString();
        Pnt out;
        EXPECT_EQ(store->LookupPnt(out, name), 1);
        out.SetIdTxt(name);
        return out;
    }
    QString tablePath() const { return dir.file("job_figures.dbf"); }

    // Declared first and so destroyed last, after the other members.
    qvtest::TempFolder dir;
    Rules rules;
    StoreHost storeHost;
    Host host;
    CEdFcfDocBase features;
    // Both features belong to the document, which outlives a reopening, so these pointers stay
    // valid across openProject.
    FeatureControl* ep = nullptr;
    FeatureControl* fence = nullptr;
    CSvPnts* store = nullptr;
    CFigures* figures = nullptr;
};

} // namespace figtest
