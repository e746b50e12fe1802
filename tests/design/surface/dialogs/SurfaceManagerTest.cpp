// The surface manager, volume and settings dialogs inside the running
// program, with scripted answers for every question.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "design/LXDocQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "design/surface/SurfaceSets.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/surface/dialogs/SurfaceSettingDlg.h"
#include "design/surface/dialogs/SurfaceVolumeDlg.h"
#include "view/background/BackgroundManager.h"
#include "support/TestSupport.h"
#include "platform/mfc/ModalScript.h"
#include "platform/surface/TwSurface.h"
#include "support/FileChooserScript.h"
#include "tools/Pnt.h"
#include "tools/lx/Surface.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up. The
// condition is evaluated again for the result, so it must bear being called repeatedly.
template <class Pred>
bool PumpUntil(Pred pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// A file that cannot be opened reads as an empty string, the same as an empty file. It is opened
// without text mode, so line ends stay as written and the tests can look for \r\n.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A flat square 10 m by 10 m at one elevation, written as a surface file and
// dropped from the engine again so that only the file holds it.
void WritePlane(const QString& path, const char* name, double z)
{
    twAddListStart(name);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
        twAddListPnt(x, y, z);
    // A failed ASSERT leaves this helper but not its caller, so SetUp would go on and later steps
    // would fail too.
    ASSERT_EQ(twAddListEnd(), 1);
    ASSERT_EQ(twWriteTWBfile(name, QFile::encodeName(path).constData(), "test"), 1);
    twClearSurface(name);
}

// Answers the next message box and keeps its text.
void QueueMessage(QStringList* seen)
{
    // The answer runs later, when the box appears, so the list behind the pointer must still exist
    // then.
    ModalScript::QueueAnswer([seen](CDialog* dlg, const QString& text) {
        auto* prompt = dynamic_cast<CPrompt*>(dlg);
        seen->append(prompt ? prompt->GetScriptText() : text);
        return IDOK;
    });
}

// Runs the whole program for each test: a new project Site1, and two surface files in its folder
// at elevations 5 and 3 that the tests open themselves. Questions are answered from a queue filled
// beforehand, and a question without an answer fails the test in TearDown.
class SurfaceManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        // A question nobody scripted is noted and cancelled instead of blocking the run in a modal
        // dialog. The handler is set before the program starts so that questions during startup
        // are caught as well.
        ModalScript::SetStrict([this](const QString& what) {
            unanswered.append(what);
            return IDCANCEL;
        });
        // The tree's check images, beside the texts the fixture copies.
        const QString images = folder.program() + "/kvresources/images";
        QDir().mkpath(images);
        for (int id : {2841, 2842, 2843, 2844})
            QFile::copy(QString::fromUtf8(QV_SOURCE_DIR) + QString("/resources/kvresources/images/%1.png").arg(id),
                        images + QString("/%1.png").arg(id));
        Start();
        apptest::QueueNewProject("Site1");
        // The project is created through queued answers while events are processed, so the
        // document may be fetched only once the program reports ready.
        ASSERT_TRUE(PumpUntil([&] { return app->IsReady() == 1; }));
        doc = app->GetProjDoc();
        ASSERT_NE(doc, nullptr);
        folderOfJob = doc->GetProjectFolder();
        ASSERT_FALSE(folderOfJob.isEmpty());
        WritePlane(Job("top.twb"), "Top", 5.0);
        WritePlane(Job("base.twb"), "Base", 3.0);
    }
    void TearDown() override
    {
        // The program stops while the strict handler is still in place, so a question asked during
        // shutdown is recorded too. The handler is removed afterwards because it captures this
        // fixture.
        Stop();
        ModalScript::SetStrict(nullptr);
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join("|").toStdString();
    }
    void Start()
    {
        app = std::make_unique<CQuorvexApp>();
        // The hosts have to be in place before InitInstance, so that startup already runs with
        // them.
        if (programHosts)
            InstallProgramHosts(app.get());
        ASSERT_TRUE(app->InitInstance());
        app->FirstLoadLanguage = 0;
    }
    void Stop()
    {
        // The check makes a second call harmless: a test may stop and start the program itself,
        // and TearDown stops it again. The hosts received the app pointer, and they are removed
        // after the app is gone.
        if (app) {
            app->ShutDown();
            app->ExitInstance();
            app.reset();
            if (programHosts)
                RemoveProgramHosts();
        }
    }
    void Reopen(const std::function<void()>& thenQueue = {})
    {
        // A blank document replaces the open project first, so that choosing Site1 in the start
        // dialog really loads it from disk. The doc member is not updated here; a test that goes
        // on using it must fetch it again.
        app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            auto* start = dynamic_cast<CDlgStart*>(dlg);
            return start && start->SelectProject("Site1") ? IDOK : IDCANCEL;
        });
        // Runs after the start dialog's answer is queued, so extra answers come behind it and meet
        // the questions asked while the project loads.
        if (thenQueue)
            thenQueue();
        ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    }
    QString Job(const QString& name) const { return QDir(folderOfJob).filePath(name); }
    SurfacesCollectionQV* Sets() const { return doc->GetDesignDoc()->GetSurfacesCollection(); }
    SurfaceQV* Surface(const QString& set, const QString& name) const
    {
        // A missing set and a missing surface both give null: dynamic_cast passes a null pointer
        // through, and the set is checked before its collection is used.
        auto* s = dynamic_cast<SurfacesQV*>(Sets()->find(set));
        return s ? dynamic_cast<SurfaceQV*>(s->GetSurfaceCollection()->find(name)) : nullptr;
    }
    // Opens a file through the manager's open button and chooser.
    void OpenThroughChooser(CSurfaceMgrDlg* manager, const QString& path)
    {
        // The choice is queued first because OnOpenFile asks for the file during the call.
        qvtest::QueueChooseFile(path);
        manager->OnOpenFile();
    }
    CSurfaceMgrDlg* ShownManager()
    {
        CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
        manager->ShowModeless(1);
        manager->RefreshSurfaceTree();
        auto* tree = qobject_cast<QTreeWidget*>(manager->GetTree().GetWidget());
        // Waits until the tree has a real height; Tap needs item rectangles from a finished layout
        // to click on.
        EXPECT_TRUE(PumpUntil([&] { return tree && tree->height() > 100; }));
        return manager;
    }
    HTREEITEM Top(CTreeCtrl& tree, const QString& text) const
    {
        for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
            if (tree.GetItemText(i) == text)
                return i;
        return nullptr;
    }
    // A left click on an item's image, or a little right of it on its text.
    void Tap(CTreeCtrl& tree, HTREEITEM item, bool onImage)
    {
        auto* widget = qobject_cast<QTreeWidget*>(tree.GetWidget());
        // The item is scrolled into view before its rectangle is read, since scrolling moves it
        // and a click must land on a visible point. The cast relies on a tree handle being the
        // widget item's own pointer.
        widget->scrollToItem(reinterpret_cast<QTreeWidgetItem*>(item));
        const QRect image = tree.GetItemImageRect(item).ToQt();
        ASSERT_FALSE(image.isEmpty());
        QPoint at = onImage ? image.center() : QPoint(image.right() + 20, image.center().y());
        UINT flags = 0;
        // Confirms that the point meets the intended item and the intended part of it, so that a
        // tap without effect cannot pass merely because the click went astray.
        ASSERT_EQ(tree.HitTest(CPoint(at.x(), at.y()), &flags), item);
        EXPECT_EQ(flags, onImage ? TVHT_ONITEMICON : TVHT_ONITEMLABEL);
        // The point is in the tree widget's coordinates, but the click goes to the viewport, so
        // the viewport's offset within the widget is taken off.
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at - widget->viewport()->pos());
    }

    ProgramFolder folder;
    // Members are built in the order of declaration, and both guards take their paths from folder,
    // so folder must stay above them. The app stands below and is destroyed before them.
    EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    std::unique_ptr<CQuorvexApp> app;
    CQuorvexDoc* doc = nullptr;
    QString folderOfJob;
    QStringList unanswered;
    // With the program's own hosts the dialogs format as the program does.
    bool programHosts = false;
};

// Sets the flag in the constructor because SetUp runs after it and Start reads the flag there.
class SurfaceManagerInProgram : public SurfaceManager
{
protected:
    SurfaceManagerInProgram() { programHosts = true; }
};

} // namespace

// Covers the tree's structure, its images and the remove button. Sets come from two opened files
// and from one built by hand, and the taps then go through the states partly on, off, on and
// partly on again.
TEST_F(SurfaceManager, TreeListsEverySetAndTogglesOnlyOnAnImage)
{
    CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
    OpenThroughChooser(manager, Job("top.twb"));
    OpenThroughChooser(manager, Job("base.twb"));
    // A design set as a LandXML document brings it.
    auto* design = new SurfacesQV(Sets());
    // The keys passed to setAt are the same as the names, as lookups in the collections go by key.
    design->setName("Design.xml");
    Sets()->setAt("Design.xml", design);
    auto* eg = new SurfaceQV(design);
    eg->setName("EG");
    design->GetSurfaceCollection()->setAt("EG", eg);

    manager = ShownManager();
    EXPECT_EQ(manager->GetButton(CSurfaceMgrDlg::IdVolumes).GetWindowText(), CLoadStr(15634));
    CTreeCtrl& tree = manager->GetTree();
    for (const char* set : {"top.twb", "base.twb", "Design.xml"})
        EXPECT_NE(Top(tree, set), nullptr) << set;
    HTREEITEM topSet = Top(tree, "top.twb");
    ASSERT_NE(topSet, nullptr);
    EXPECT_EQ(tree.GetItemImage(topSet), int(surfacesets::ImageSet));
    HTREEITEM topItem = tree.GetChildItem(topSet);
    ASSERT_NE(topItem, nullptr);
    SurfaceQV* top = Surface("top.twb", "Top");
    ASSERT_NE(top, nullptr);
    // A surface item carries the pointer to its surface, while its three children carry the option
    // numbers 0, 1 and 2.
    EXPECT_EQ(reinterpret_cast<SurfaceQV*>(tree.GetItemData(topItem)), top);
    int options = 0;
    for (HTREEITEM o = tree.GetChildItem(topItem); o; o = tree.GetNextSiblingItem(o))
        EXPECT_EQ(tree.GetItemData(o), LPARAM(options++));
    EXPECT_EQ(options, 3);

    // One option on: the surface shows partly on.
    top->setFlags(SurfaceQV::ShowTriangles);
    // Setting flags on the surface does not go through the tree, so the images have to be
    // refreshed by hand before they are read.
    manager->UpdateCheckImages();
    EXPECT_EQ(tree.GetItemImage(topItem), int(surfacesets::ImagePartly));
    // With no active surface to begin with, the later check proves that it was the tap that made
    // this one active.
    app->SetActiveSurface(nullptr);

    // The text does nothing.
    Tap(tree, topItem, false);
    EXPECT_EQ(top->getFlags() & SurfaceQV::DisplayBits, int(SurfaceQV::ShowTriangles));
    // The image: everything off, then everything on and active.
    Tap(tree, topItem, true);
    // A surface that is partly on goes off first, and switching it off must not make it active.
    // The second tap sets the three bits and activates it.
    EXPECT_EQ(top->getFlags() & SurfaceQV::DisplayBits, 0);
    EXPECT_EQ(app->GetActiveSurface(), nullptr);
    EXPECT_EQ(tree.GetItemImage(topItem), int(surfacesets::ImageOff));
    Tap(tree, topItem, true);
    EXPECT_EQ(top->getFlags() & SurfaceQV::DisplayBits, int(SurfaceQV::DisplayBits));
    EXPECT_EQ(app->GetActiveSurface(), top);
    EXPECT_EQ(tree.GetItemImage(topItem), int(surfacesets::ImageOn));
    // An option's image switches its own bit.
    HTREEITEM contours = tree.GetChildItem(topItem);
    Tap(tree, contours, true);
    EXPECT_EQ(top->getFlags() & SurfaceQV::ShowContours, 0);
    EXPECT_EQ(tree.GetItemImage(contours), int(surfacesets::ImageOff));
    // Two of the three options are still on, so the surface falls back from on to partly on
    // without being tapped itself.
    EXPECT_EQ(tree.GetItemImage(topItem), int(surfacesets::ImagePartly));

    // Remove is for sets only, and never for the job's own.
    struct Case
    {
        HTREEITEM item;
        BOOL enabled;
    };
    const Case cases[] = {{topItem, FALSE}, {contours, FALSE}, {Top(tree, "base.twb"), TRUE},
                          {Top(tree, "User Surfaces"), FALSE}};
    // The job's own set may be absent from the tree, in which case Top gives null and the case is
    // passed over.
    for (const Case& c : cases) {
        if (!c.item)
            continue;
        tree.SelectItem(c.item);
        // Selecting an item in code is followed by one empty message, so that the dialog's message
        // handling brings the button's state up to date before it is read.
        manager->PreTranslateMessage(std::make_unique<MSG>().get());
        EXPECT_EQ(manager->GetButton(CSurfaceMgrDlg::IdRemove).IsWindowEnabled(), c.enabled)
            << tree.GetItemText(c.item).toStdString();
    }

    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    manager->GetWidget()->grab().save(shots + "/surface_manager.png");
}

// Follows the two files through the project's life: opened, written to the ini, loaded again, one
// removed, and finally one listed but gone from disk.
TEST_F(SurfaceManager, FilesComeBackWithTheProjectAndRemoveTakesOnlyTheSelectedSet)
{
    CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
    OpenThroughChooser(manager, Job("top.twb"));
    OpenThroughChooser(manager, Job("base.twb"));
    ASSERT_EQ(doc->GetLayers()->SurfaceCount(), 2);
    // Files in the job's folder are listed by bare name, and an index past the last layer gives an
    // empty string.
    EXPECT_EQ(manager->GetLayerFile(0), "top.twb");
    EXPECT_EQ(manager->GetLayerFile(1), "base.twb");
    EXPECT_EQ(manager->GetLayerFile(2), "");
    // Each file is written with the preserve flag of its set and the names
    // of the job's sets.
    Sets()->find("top.twb")->addFlags(0x8000);
    const QString topConf = manager->GetLayerConf(0), baseConf = manager->GetLayerConf(1);
    EXPECT_TRUE(topConf.startsWith("1,")) << topConf.toStdString();
    EXPECT_TRUE(baseConf.startsWith("0,")) << baseConf.toStdString();
    for (const char* set : {",top.twb", ",base.twb"})
        EXPECT_TRUE(topConf.contains(set) && baseConf.contains(set)) << baseConf.toStdString();
    ASSERT_TRUE(doc->SaveProjectIni());
    const QString written = ReadText(Job("Site1.ini"));
    // Either line end is accepted, but one must follow directly, so nothing may be appended to the
    // value in the file.
    EXPECT_TRUE(written.contains("=" + topConf + "\n") || written.contains("=" + topConf + "\r\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("=" + baseConf)) << written.toStdString();

    Reopen();
    // Reopening goes through another document, so the pointer kept from SetUp is replaced before
    // it is used again.
    doc = app->GetProjDoc();
    const QString ini = ReadText(Job("Site1.ini"));
    EXPECT_TRUE(ini.contains("top.twb"));
    EXPECT_TRUE(ini.contains("base.twb"));
    for (auto [set, name] : {std::pair{"top.twb", "Top"}, {"base.twb", "Base"}}) {
        SurfaceQV* s = Surface(set, name);
        ASSERT_NE(s, nullptr) << set;
        double z = 0;
        EXPECT_EQ(twGetZ(name, 5, 5, &z), 1) << name;
    }

    manager = ShownManager();
    CTreeCtrl& tree = manager->GetTree();
    ASSERT_NE(Top(tree, "base.twb"), nullptr);
    tree.SelectItem(Top(tree, "base.twb"));
    manager->OnRemove();
    EXPECT_EQ(Sets()->find("base.twb"), nullptr);
    EXPECT_NE(Sets()->find("top.twb"), nullptr);
    // Removal has to reach the engine as well as the collection: Base no longer answers at the
    // square's centre, while Top still does.
    double z = 0;
    EXPECT_EQ(twGetZ("Base", 5, 5, &z), 0);
    EXPECT_EQ(twGetZ("Top", 5, 5, &z), 1);
    EXPECT_EQ(Top(tree, "base.twb"), nullptr);
    ASSERT_EQ(doc->GetLayers()->SurfaceCount(), 1);

    // A listed file that is gone is told once; the project still opens.
    ASSERT_TRUE(QFile::remove(Job("top.twb")));
    QStringList seen;
    // One answer is queued on purpose. A second message would find none, be recorded by the strict
    // handler and fail the test in TearDown.
    Reopen([&seen] { QueueMessage(&seen); });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].contains("top.twb")) << seen[0].toStdString();
    EXPECT_EQ(app->GetProjDoc()->GetProjectName(), "Site1");
}

// First a title with a blank before a hyphen is refused, then a file name of the same kind; after
// that a good name goes through and the file is read back.
TEST_F(SurfaceManager, SaveRefusesBlankHyphensAndWritesAFileTheEngineReads)
{
    CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
    OpenThroughChooser(manager, Job("top.twb"));
    Surface("top.twb", "Top")->addFlags(SurfaceQV::ShowTriangles);
    manager->UpdateAllTins(nullptr, 1);
    ASSERT_TRUE(Surface("top.twb", "Top")->isBuilt());
    manager = ShownManager();
    CTreeCtrl& tree = manager->GetTree();
    tree.SelectItem(tree.GetChildItem(Top(tree, "top.twb")));

    const auto answerTitle = [](const QString& title) {
        // The title is captured by value because the answer runs after the helper has returned. A
        // dialog of another type is cancelled instead of being filled in.
        ModalScript::QueueAnswer([title](CDialog* dlg, const QString&) {
            auto* prompt = dynamic_cast<CPrompt*>(dlg);
            if (!prompt)
                return IDCANCEL;
            prompt->Entry().SetWindowText(title);
            return IDOK;
        });
    };
    QStringList seen;
    answerTitle("site -2");
    QueueMessage(&seen);
    manager->OnSaveFile();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], CLoadStr(26562));
    // The refused title ends the save: the prompt and its message have used up the two answers.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    seen.clear();
    answerTitle("Finished ground");
    qvtest::QueueSaveAs("copy -1.twb");
    QueueMessage(&seen);
    // The refused name must lead to the chooser again. This second choice is queued behind the
    // first and its message, in the order in which the save asks for them.
    qvtest::QueueSaveAs("copy.twb");
    QueueMessage(&seen); // the file-written notice
    manager->OnSaveFile();
    ASSERT_GE(seen.size(), 1);
    EXPECT_EQ(seen[0], CLoadStr(26561));
    std::vector<std::string> names;
    ASSERT_EQ(twReadTwb(QFile::encodeName(Job("copy.twb")).constData(), &names), 1);
    // The file gives back the surface's own name, not the title typed for it and not the file
    // name.
    EXPECT_EQ(names, std::vector<std::string>{"Top"});
    EXPECT_FALSE(QFile::exists(Job("copy -1.twb")));
}

// Works one dialog through four situations: against a surface, against an elevation, within an
// area, and with an area off the surface. Mode, elevation and area flag carry over from one step
// to the next, so the order of the steps matters.
TEST_F(SurfaceManager, VolumesThroughTheDialogMatchClosedForms)
{
    CSurfaceMgrDlg* manager = app->GetSurfaceMgrDlg();
    OpenThroughChooser(manager, Job("top.twb"));
    OpenThroughChooser(manager, Job("base.twb"));
    for (const char* set : {"top.twb", "base.twb"})
        for (Object* s : dynamic_cast<SurfacesQV*>(Sets()->find(set))->GetSurfaceCollection()->map())
            s->addFlags(SurfaceQV::ShowTriangles);
    manager->UpdateAllTins(nullptr, 1);
    for (const char* set : {"top.twb", "base.twb"})
        for (Object* s : dynamic_cast<SurfacesQV*>(Sets()->find(set))->GetSurfaceCollection()->map())
            ASSERT_TRUE(static_cast<SurfaceQV*>(s)->isBuilt());

    CSurfaceVolumeDlg* volumes = app->GetSurfaceVolumeDlg();
    volumes->ShowModeless(1);
    volumes->ShowVolumes();
    CComboBox& first = volumes->FirstCombo();
    ASSERT_EQ(first.GetCount(), 2);
    // The order of the combo's entries is not taken for granted; with two entries, Top is either
    // the first or the second.
    int topEntry = first.GetLBText(0) == "Top" ? 0 : 1;
    first.SetCurSel(topEntry);
    volumes->SetMode(CSurfaceVolumeDlg::IdModeSurface);
    // The second combo never offers the first surface.
    ASSERT_EQ(volumes->SecondCombo().GetCount(), 1);
    EXPECT_EQ(volumes->SecondCombo().GetLBText(0), "Base");

    QString shown;
    const auto keepReport = [&shown] {
        // If some other dialog appears, the text is emptied, so a report kept from an earlier step
        // cannot satisfy the checks.
        ModalScript::QueueAnswer([&shown](CDialog* dlg, const QString&) {
            auto* text = dynamic_cast<CTextDlg*>(dlg);
            shown = text ? text->GetText() : QString();
            return IDOK;
        });
    };
    keepReport();
    volumes->OnOK();
    // Top lies 2 above Base over an area of 100, hence 200. The expected text comes from the same
    // service as the dialog's, so the check does not depend on the number format.
    EXPECT_TRUE(shown.contains(surfaceServices().formatVolume(200))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Base"));
    // The calculation history in the job's folder must hold the dialog's title, a line end and
    // then exactly the report that was shown.
    const QString history = ReadText(Job("CogoCalcs.txt"));
    EXPECT_TRUE(history.contains(volumes->GetTitle() + "\r\n" + shown)) << history.toStdString();

    // Against an elevation, typed in the job's unit: a bad text keeps the
    // last value.
    CSurveyUtility* units = app->GetUtility();
    const SurfaceServices& f = surfaceServices();
    volumes->SetMode(CSurfaceVolumeDlg::IdModeElevation);
    QStringList seen;
    volumes->ElevationEdit().SetWindowText("4");
    volumes->ParseElevation();
    // The typed 4 is turned into a value by the program's own parser, so the expectation follows
    // the unit and format in force.
    const double e = units->RecallDistance("4", 0, 1, 0, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(volumes->GetElevation(), e);
    volumes->ElevationEdit().SetWindowText("abc");
    volumes->ParseElevation();
    EXPECT_DOUBLE_EQ(volumes->GetElevation(), e);
    // The bad text is replaced before OnOK, so that the calculation starts from a valid entry with
    // the value e.
    volumes->ElevationEdit().SetWindowText("4");
    keepReport();
    volumes->OnOK();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    // The plane at 5 stands 5 - e above the elevation over an area of 100; with e at 4 that is
    // 100. Base must be gone from the report although it was chosen in the mode before.
    EXPECT_TRUE(shown.contains(f.formatVolume((5 - e) * 100))) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Base")) << shown.toStdString();

    volumes->SetAreaFlag(1);
    volumes->ClearArea();
    volumes->AddAreaVertex(Pnt("a", 2.5, 2.5, 0));
    volumes->AddAreaVertex(Pnt("b", 7.5, 2.5, 0));
    seen.clear();
    // Two vertices enclose nothing, so a message is expected here in place of a report.
    QueueMessage(&seen);
    volumes->OnOK();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], CLoadStr(26647));
    volumes->AddAreaVertex(Pnt("c", 7.5, 7.5, 0));
    volumes->AddAreaVertex(Pnt("d", 2.5, 7.5, 0));
    keepReport();
    volumes->OnOK();
    // With the four corners the area is 5 by 5, so the depth of 5 - e is now multiplied by 25
    // instead of 100.
    EXPECT_TRUE(shown.contains(f.formatVolume((5 - e) * 25))) << shown.toStdString();
    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    volumes->GetWidget()->grab().save(shots + "/surface_volume.png");

    // An area the surface does not reach is told, as the plain volume is.
    volumes->ClearArea();
    for (auto [x, y] : {std::pair{100.0, 100.0}, {110.0, 100.0}, {110.0, 110.0}})
        volumes->AddAreaVertex(Pnt("o", x, y, 0));
    seen.clear();
    QueueMessage(&seen);
    volumes->OnOK();
    ASSERT_EQ(seen.size(), 1);
    // The message opens with the fixed text and ends with the surface concerned, so the user can
    // tell which one gave no volume.
    EXPECT_TRUE(seen[0].startsWith(CLoadStr(32117)));
    EXPECT_TRUE(seen[0].endsWith("Top"));
}

// Surfaces of a LandXML file in feet loaded beside a job work in the job's
// unit, as its points and roads do: an L-shaped pad 10 ft high over 7500
// square feet on a flat base gives its elevation where a job position lies
// on it, and the volume dialog its volume, mean depth and area, in a metre
// job and in feet jobs alike.
TEST_F(SurfaceManagerInProgram, SurfacesOfAFileInFeetWorkInTheJobsUnit)
{
    // The two feet differ by about two parts in a million. On the 10 foot pad that is 0.00002,
    // still above the tolerance of 0.000001, so the elevation check tells them apart.
    constexpr double kUsFoot = 1200.0 / 3937.0, kFoot = 0.3048;
    struct Case
    {
        const char* fixture;
        double fileUnit; // metres per unit of the file
        int jobUnit;
        double jobMetres; // metres per unit of the job
    };
    const Case cases[] = {
        {"road_us_survey_feet.xml", kUsFoot, UL_Metre, 1.0},
        {"road_international_feet.xml", kFoot, UL_Metre, 1.0},
        {"road_us_survey_feet.xml", kUsFoot, UL_UsFoot, kUsFoot},
        {"road_international_feet.xml", kFoot, UL_IntlFoot, kFoot},
        {"road_international_feet.xml", kFoot, UL_UsFoot, kUsFoot},
    };
    CSurveyUtility* units = app->GetUtility();
    int loaded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " in job unit " + std::to_string(c.jobUnit));
        // The job's unit is set before the file is loaded, as the surfaces are expected in that
        // unit from then on.
        units->SetUnitLen(c.jobUnit);
        const double m = c.fileUnit;       // the file's numbers in metres
        const double k = m / c.jobMetres; // and in the job's unit
        // The question is expected just where the units differ. The exact comparison works because
        // both sides come from the same constants. An unexpected question is caught by the strict
        // handler, and an answer left over by the check on pending answers.
        if (c.fileUnit != c.jobMetres)
            ModalScript::QueueAnswer([](CDialog*, const QString&) { return 1; }); // the units question: load it
        LXDocQV* design = nullptr;
        ASSERT_EQ(doc->GetBackgroundManager()->LoadDoc(qvtest::dataFile(QString("design/") + c.fixture), &design), 1);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ++loaded;
        auto* set = design->GetSurfacesCollection()->findAs<SurfacesQV>("LandXML Surfaces");
        ASSERT_NE(set, nullptr);
        QList<SurfaceQV*> pair;
        for (const char* name : {"Pad", "Base"}) {
            auto* s = set->GetSurfaceCollection()->findAs<SurfaceQV>(name);
            ASSERT_NE(s, nullptr) << name;
            s->addFlags(SurfaceQV::ShowTriangles);
            ASSERT_EQ(s->UpdateTin(1), 1) << name;
            pair << s;
        }
        // The stake bar and the road staking ask the engine at a job position.
        double z = 0;
        // For a file in international feet and a metre job, k is 0.3048: the position is 7.62,
        // 7.62 and the elevation 3.048. Were the surface still in feet, it would answer 10.
        ASSERT_EQ(twGetZ("Pad", 25.0 * k, 25.0 * k, &z), 1) << "a job position on the pad";
        EXPECT_NEAR(z, 10.0 * k, 1e-6);
        EXPECT_EQ(twGetZ("Pad", 75.0 * k, 75.0 * k, &z), 0) << "the pad's notch";

        CSurfaceVolumeDlg* volumes = app->GetSurfaceVolumeDlg();
        volumes->ShowModeless(1);
        volumes->ShowVolumes();
        volumes->SetMode(CSurfaceVolumeDlg::IdModeSurface);
        CComboBox& first = volumes->FirstCombo();
        // Entries are matched by surface pointer and not by name: the documents of earlier cases
        // stay loaded, and each brings its own Pad and Base.
        for (int i = 0; i < first.GetCount(); ++i)
            if (reinterpret_cast<SurfaceQV*>(first.GetItemData(i)) == pair[0])
                first.SetCurSel(i);
        ASSERT_EQ(reinterpret_cast<SurfaceQV*>(first.GetItemData(first.GetCurSel())), pair[0]);
        // The mode is set again after the first surface is chosen, so that the second combo is
        // offered in keeping with that choice.
        volumes->SetMode(CSurfaceVolumeDlg::IdModeSurface);
        CComboBox& second = volumes->SecondCombo();
        for (int i = 0; i < second.GetCount(); ++i)
            if (reinterpret_cast<SurfaceQV*>(second.GetItemData(i)) == pair[1])
                second.SetCurSel(i);
        QString shown;
        ModalScript::QueueAnswer([&shown](CDialog* dlg, const QString&) {
            auto* text = dynamic_cast<CTextDlg*>(dlg);
            shown = text ? text->GetText() : QString();
            return IDOK;
        });
        // For international feet the true figures are 75000 * 0.3048 cubed, about 2123.8 cubic
        // metres, a mean depth of 3.048 m and an area of about 696.8 square metres. The program's
        // formatter then turns them into the job's unit.
        volumes->OnOK();
        // What the job shows for the true figures, given in metres.
        EXPECT_TRUE(shown.contains(units->FormatVolume(75000.0 * m * m * m, UV_CubicMetre, UV_Job)))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(units->FormatLength(10.0 * m, 0, UL_Metre, UL_Job, -1))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(units->FormatArea(7500.0 * m * m, UAR_SqMetre, UAR_Job))) << shown.toStdString();
        volumes->HideModeless();
    }
    // Loading adds a document and replaces none, so after the loop the count equals the number of
    // cases.
    EXPECT_EQ(doc->GetBackgroundManager()->GetDocCount(), loaded);
    units->SetUnitLen(UL_Metre);
}

TEST_F(SurfaceManager, ABadSettingKeepsTheDialogOpenOnItAndKeepsNothing)
{
    struct Case
    {
        UINT field;
        const char* label;
        bool limitOn;
    };
    // The longest side is read just when its limit is switched on, so that case alone ticks the
    // box; otherwise its bad text would be ignored.
    const std::vector<Case> cases = {
        {CSurfaceSettingDlg::IdInterval, "Contour interval", false},
        {CSurfaceSettingDlg::IdMinZ, "Lowest elevation", false},
        {CSurfaceSettingDlg::IdMaxSide, "Longest triangle side", true},
    };
    for (const Case& c : cases) {
        const double interval = twGetContourInterval();
        const int colours = app->SurfaceColours;
        QString told;
        bool stayed = false, onField = false;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* s = dynamic_cast<CSurfaceSettingDlg*>(dlg);
            if (!s)
                return IDCANCEL;
            s->Check(CSurfaceSettingDlg::IdLimit).SetCheck(c.limitOn ? 1 : 0);
            // SetCheck changes the box without sending a click notice, so the notice is sent by
            // hand to let the dialog react as it would to the user.
            s->SendMessage(WM_COMMAND, WPARAM((UINT(BN_CLICKED) << 16) | CSurfaceSettingDlg::IdLimit), 0);
            // A good new interval and a flipped colour option go in beside the bad field. If the
            // dialog stored values before checking them all, these two would leak through and the
            // checks after DoModal would show it.
            if (c.field != CSurfaceSettingDlg::IdInterval)
                s->Edit(CSurfaceSettingDlg::IdInterval).SetWindowText("0.5");
            s->Check(CSurfaceSettingDlg::IdColours).SetCheck(colours ? 0 : 1);
            s->Edit(c.field).SetWindowText("12x");
            // Queued from within the running answer, just before OnOK raises the message, so that
            // it is there when the box asks.
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                told = text;
                return IDOK;
            });
            s->OnOK();
            // The dialog must still be running after OnOK. The IDCANCEL returned below is what
            // closes it.
            stayed = !s->HasScriptedRunEnded();
            // The refused text is selected, ready to be typed over.
            auto* line = qobject_cast<QLineEdit*>(s->Edit(c.field).GetWidget());
            onField = line && line->selectedText() == "12x";
            return IDCANCEL;
        });
        CSurfaceSettingDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.label;
        EXPECT_TRUE(stayed) << c.label;
        EXPECT_TRUE(onField) << c.label;
        EXPECT_TRUE(told.contains(c.label)) << told.toStdString();
        EXPECT_TRUE(told.contains("12x")) << told.toStdString();
        EXPECT_FALSE(told.contains("station", Qt::CaseInsensitive)) << told.toStdString();
        // Neither the valid interval of 0.5 nor the flipped colour option may have been kept,
        // whichever field was refused.
        EXPECT_DOUBLE_EQ(twGetContourInterval(), interval) << c.label;
        EXPECT_EQ(app->SurfaceColours, colours) << c.label;
        // Drops an answer that was not used, so that a failure in one case does not disturb the
        // next.
        ModalScript::Clear();
    }
}

TEST_F(SurfaceManager, SettingsStartAtTheDefaultsAndOnlyTheFlagsSurviveARestart)
{
    QStringList texts;
    int grid = -1, limit = -1;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* s = dynamic_cast<CSurfaceSettingDlg*>(dlg);
        if (!s)
            return IDCANCEL;
        // The fields are read before they are changed, in the same order as the expected values in
        // metres further down.
        for (UINT id : {CSurfaceSettingDlg::IdInterval, CSurfaceSettingDlg::IdMinZ, CSurfaceSettingDlg::IdGridSize,
                        CSurfaceSettingDlg::IdMaxSide})
            texts.append(s->Edit(id).GetWindowText());
        grid = s->Check(CSurfaceSettingDlg::IdGrid).GetCheck();
        limit = s->Check(CSurfaceSettingDlg::IdLimit).GetCheck();
        const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(shots);
        s->GetWidget()->grab();
        s->GetWidget()->grab().save(shots + "/surface_settings.png");
        // New values; the side limit stays off, so its text is ignored.
        s->Edit(CSurfaceSettingDlg::IdInterval).SetWindowText("0.5");
        // With the limit off, 25 must have no effect, and the engine's longest side is expected to
        // stay 0 after OK.
        s->Edit(CSurfaceSettingDlg::IdMaxSide).SetWindowText("25");
        s->Check(CSurfaceSettingDlg::IdColours).SetCheck(0);
        s->Check(CSurfaceSettingDlg::IdPreserve).SetCheck(0);
        s->OnOK();
        return IDOK;
    });
    CSurfaceSettingDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(texts.size(), 4);
    CSurveyUtility* units = app->GetUtility();
    // Defaults in metres: interval 2, lowest elevation -100, grid size 0 and longest side 0. They
    // are formatted by the program before being compared with the texts.
    const double metres[4] = {2.0, -100.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texts[i], units->FormatLength(metres[i], 0, 1, 0, -1)) << i;
    EXPECT_EQ(grid, 0);
    EXPECT_EQ(limit, 0);
    bool ok = false;
    EXPECT_DOUBLE_EQ(twGetContourInterval(), units->RecallDistance("0.5", 0, 1, 0, nullptr, 0, 0, &ok));
    EXPECT_DOUBLE_EQ(twGetMaxside(), 0.0);
    EXPECT_EQ(app->SurfaceColours, 0);
    EXPECT_EQ(app->SurfacePreserveTIN, 0);

    // A new run: the engine is back at its defaults, the two flags are not.
    Stop();
    // A value that is neither the default nor the 0.5 from before. Finding 2.0 after the start
    // therefore proves that startup sets the interval and does not just leave the engine's state
    // alone.
    twSetContourInterval(7.0);
    Start();
    apptest::QueueNewProject("Site2");
    ASSERT_TRUE(PumpUntil([&] { return app->IsReady() == 1; }));
    // The interval is back at its default, while both flags are still 0 in a different project, so
    // they are kept with the program and not with Site1.
    EXPECT_DOUBLE_EQ(twGetContourInterval(), 2.0);
    EXPECT_EQ(app->SurfaceColours, 0);
    EXPECT_EQ(app->SurfacePreserveTIN, 0);
}
