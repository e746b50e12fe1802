/*
 * Builds a small working job around the edit point screen, so that tests can drive the dialog
 * against a real point store, raw file and figures. The host classes answer the program's
 * questions from plain public fields, which a test sets before a run and reads afterwards. SetUp
 * installs the hosts, then fills the store, features and figures, and TearDown takes them apart in
 * the reverse direction. Run queues a script, opens the screen and hands the script's result back
 * as the pressed button. Messages and prompts are collected in lists for the tests to check.
 */
#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <functional>
#include <memory>

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "gnss/config/CGPSConfig.h"
#include "job/RawTestSupport.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/editpoints/EditPointsHost.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "linework/figures/CFigures.h"
#include "linework/figures/FiguresHost.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/DuzStat.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace edittest {

// The project's naming rules as the point store reads them.
class Rules : public DesignHost
{
public:
    bool alnum = true;
    // Borrowed from the store's group and null until SetUp has made it.
    CgPointsQV* job = nullptr;
    bool alphaNumericIds() const override { return alnum; }
    CgPointsQV* jobPointGroup() const override { return job; }
};

class StoreHost : public CSvPntsHost
{
public:
    QString lo, hi;
    QStringList advanced;
    QString PointIdRangeMin() const override { return lo; }
    QString PointIdRangeMax() const override { return hi; }
    // Nothing is advanced here; the stored IDs are noted in order, so a test can see which ones
    // were reported and how often.
    void AdvanceNextPointId(const QString& stored) override { advanced << stored; }
};

class FigHost : public FiguresHost
{
public:
    // Both pointers are borrowed and filled in SetUp, before the figures are created and opened.
    CEdFcfDocBase* doc = nullptr;
    CSvPnts* store = nullptr;
    CEdFcfDocBase* featureDoc() const override { return doc; }
    CSvPnts* pointStore() const override { return store; }
};

// The program around the routine: a real job's point store, raw file,
// figures, feature codes and group codes, with the instrument answers set
// by each test.
class Host : public CEditPointsHost
{
public:
    // The host owns none of the objects behind these pointers. They belong to the fixture or the
    // test, and stay null until assigned.
    CSvPnts* points = nullptr;
    CTDSRaw* raw = nullptr;
    CSurveyUtility* util = nullptr;
    CFigures* figures = nullptr;
    CGroupCodeEngine* codes = nullptr;
    CEdFcfDocBase* features = nullptr;
    AutomapCollectionQV* automap = nullptr;
    // Held by value, so StationState has an object to return even if the test sets nothing up.
    DuzStat stat;
    CGPSConfig* gnss = nullptr;
    int lineMode = 0;
    int repeat = 0;
    QString repeatedNote;
    QString currentCode;
    QStringList codesSet;
    int topoKind = 0;
    int gisOn = 0;
    // Counts the calls instead of doing any work, as redraws and alnumAllowed do.
    int pendingResets = 0;
    QStringList attributesSaved;
    int laser = 0;
    int online = 0;
    int averager = 0;
    int redraws = 0;
    int alnumAllowed = 0;
    QString translated; // what the automap library makes of any code; empty: none

    CSvPnts* Points() override { return points; }
    CTDSRaw* RawFile() override { return raw; }
    CSurveyUtility* Utility() override { return util; }
    CFigures* Figures() override { return figures; }
    CGroupCodeEngine* GroupCodes() override { return codes; }
    CEdFcfDocBase* FeatureDoc() override { return features; }
    AutomapCollectionQV* Automap() override { return automap; }
    DuzStat* StationState() override { return &stat; }
    int GetLineMode() override { return lineMode; }
    void SetLineMode(int mode) override { lineMode = mode; }
    int GetRepeatNoteFlag() override { return repeat; }
    QString GetRepeatedNote() override { return repeatedNote; }
    // Writes the same fields the getters above return, so a note kept for repeating is seen again
    // by the next screen opened on this host.
    void SetRepeatedNote(int flag, const QString& note) override
    {
        repeat = flag;
        repeatedNote = note;
    }
    QString GetCurrentCode() override { return currentCode; }
    void SetCurrentCode(const QString& code) override
    {
        currentCode = code;
        // The current code holds just the latest value; the list keeps every one set, in order,
        // including repeats.
        codesSet << code;
    }
    int GetTopoBarKind() override { return topoKind; }
    int TranslateAutomapCode(QString& code) override
    {
        // Without a translation the caller's code is left untouched and 0 is returned; otherwise
        // it is overwritten whatever it was.
        if (translated.isEmpty())
            return 0;
        code = translated;
        return 1;
    }
    void AllowAlphaNumericIds() override { ++alnumAllowed; }
    int IsGisAttributesOn() override { return gisOn; }
    void ResetPendingAttributes() override { ++pendingResets; }
    void SavePendingAttributes(const QString& id) override { attributesSaved << id; }
    int IsLaserLayoutMode() override { return laser; }
    // A level sight straight north: the target sits the height below the
    // instrument at 101.5 and the distance north of the station at (1000, 5000).
    int ComputePointFromShot(const Shot& shot, Pnt& point) override
    {
        // Only the distance and the target height count; the angles are ignored. A distance of 25
        // with a height of 1.5 gives (1000, 5025, 100).
        point.SetXYZ(1000.0, 5000.0 + shot.GetSD(), 101.5 - shot.GetTH());
        return 1;
    }
    CGPSConfig* GnssConfig() override { return gnss; }
    int IsReceiverOnline() override { return online; }
    int HasAverager(const CgPoint*) override { return averager; }
    void RedrawMap() override { ++redraws; }
};

// A job folder with a point database, a raw file, the figures, a feature
// document and an automap library of MH100, MH200 and TREE (TREE without a
// feature, so it is not offered), in metres.
class EditPoints : public dlgtest::DialogTest
{
protected:
    // The hosts go in before the store and the figures are created, so that these find the test's
    // answers from the start. A failed ASSERT in here keeps the test body from running, but
    // TearDown still follows.
    void SetUp() override
    {
        DialogTest::SetUp();
        setDesignHost(&rules);
        setPointStoreHost(&storeHost);
        setFiguresHost(&figHost);
        setEditPointsHost(&host);
        // The sink captures this fixture and is set for the class as a whole, so TearDown has to
        // remove it before the fixture goes.
        CgPointsQV::SetMessageSink([this](const QString& t, const QString& m) { storeMessages << t + ": " + m; });
        // Metres with three decimals are what the tests rely on when they expect texts such as
        // "1.500m".
        util.SetUnitLen(UL_Metre);
        util.SetPrecLen(3);
        util.SetCoordinateOrder(1);
        host.util = &util;
        util.SetMessageHook([this](const UnitsMessage& m) { unitMessages << m.text; });

        store = std::make_unique<CSvPnts>();
        // The group is handed to the store and not deleted here; the rules keep a plain pointer to
        // the same object.
        auto* group = new CgPointsQV;
        rules.job = group;
        store->SetPointGroup(group);
        ASSERT_EQ(group->OpenDatabase(dir.file("job.dbf")), 1);
        host.points = store.get();

        auto* def = new FeatureControl;
        def->SetName(QStringLiteral("Default"));
        features.SetDefaultFeature(def);
        // Each code gets both a feature and a library entry pointing to it, and it is the link
        // between the two that gets a code offered.
        for (const char* code : {"MH100", "MH200"}) {
            FeatureControl* f = features.AddFeature(QString::fromLatin1(code));
            auto* entry = new AutomapObjectQV;
            entry->SetFeature(f);
            automap.setAt(QString::fromLatin1(code), entry);
        }
        // A zone of its own lets a test see that choosing this code also brings its zone along.
        features.FindFeatNotDefault("MH200")->SetZone(17);
        automap.setAt(QStringLiteral("TREE"), new AutomapObjectQV);
        host.features = &features;
        host.automap = &automap;
        figHost.doc = &features;
        figHost.store = store.get();
        figures = std::make_unique<CFigures>();
        ASSERT_EQ(figures->Open(store.get()), 1);
        host.figures = figures.get();

        rawPath = dir.file("job.raw");
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        raw.SetUtility(&util);
        host.raw = &raw;
    }
    void TearDown() override
    {
        // The figures were opened on the store, so they go first. Both go while the hosts are
        // still installed, in case they ask them something on the way out.
        figures.reset();
        store.reset();
        CgPointsQV::SetMessageSink(nullptr);
        setEditPointsHost(nullptr);
        setFiguresHost(nullptr);
        setPointStoreHost(nullptr);
        setDesignHost(nullptr);
        DialogTest::TearDown();
    }

    // Stores a point directly, as an earlier session would have.
    void Stored(const QString& id, double e, double n, double z, const QString& desc = QString())
    {
        Pnt p(id, e, n, z, desc);
        // Goes straight to the store without the screen. A failure names the ID and returns from
        // this helper only, so the calling test carries on.
        ASSERT_EQ(store->AddPoint(&p, 0, 0, 6, 1, 0, 1, 0, 0, 0, 0), 1) << id.toStdString();
    }
    Pnt StoredPnt(const QString& id)
    {
        // Meant for an ID that is already in the store, as the outcome of the lookup is not
        // reported to the caller.
        Pnt p;
        store->LookupPnt(p, id);
        return p;
    }
    QStringList RawRecords() const { return ReadAllRecords(rawPath); }

    // Runs the screen with the script acting on it; the script's result
    // presses that button.
    int Run(CDlgEditPnts& dlg, Pnt& pnt, int flags, std::function<int(CDlgEditPnts&)> act, Shot* shot = nullptr,
            G2DataPosition* gnss = nullptr, const QString& title = QString())
    {
        // Queued before EditPoint, which returns only after the dialog has closed. The cast relies
        // on the edit screen being the next dialog to open, so a test must not leave an earlier
        // answer waiting. The script is copied into the answer, while what it captured by
        // reference must live until Run returns.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(*static_cast<CDlgEditPnts*>(d)); });
        return dlg.EditPoint(&pnt, flags, shot, gnss, title);
    }
    // Answers the next prompt, noting its text.
    void AnswerPrompt(int result)
    {
        // The result is captured by value because the prompt comes after this function has
        // returned.
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            prompts << text;
            return result;
        });
    }

    qvtest::TempFolder dir;
    Rules rules;
    StoreHost storeHost;
    FigHost figHost;
    Host host;
    CSurveyUtility util;
    std::unique_ptr<CSvPnts> store;
    std::unique_ptr<CFigures> figures;
    CEdFcfDocBase features;
    AutomapCollectionQV automap;
    CTDSRaw raw;
    QString rawPath;
    QStringList storeMessages;
    QStringList unitMessages;
    QStringList prompts;
};

// Whether a control is shown within its dialog (the dialog itself need not
// be on screen).
inline bool Shown(CWnd& w)
{
    // Qt's isVisible would be false for every control while the dialog is off screen, so the
    // control's own hidden flag is asked. A control without a widget counts as not shown.
    return w.GetWidget() && !w.GetWidget()->isHidden();
}

inline void Click(CWnd& w)
{
    // Does nothing for a control that is not a button or has no widget. Qt also ignores a click on
    // a disabled button, so a test sees no effect rather than an error.
    if (auto* b = qobject_cast<QAbstractButton*>(w.GetWidget()))
        b->click();
}

} // namespace edittest
