// The project files page with scripted answers: the proposal on a fixed
// clock, the enciphering toggle and question, the copy-raw box, names that
// would leave the project folder, and what reaches the file set.
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "menus/project/ProjFilesDlg.h"
#include "support/FileChooserScript.h"
#include "support/TestSupport.h"
#include "tools/ProjectFiles.h"
#include "ui/dialogs/DialogTestSupport.h"

using namespace dlgtest;

namespace {

// Runs the page inside a scripted modal loop: Run fills it from the shared file set, queues a
// callback and calls DoModal, and the callback works the live controls and returns the dialog's
// result. The page's services are one program-wide object, so SetUp replaces its clock and its
// default-enciphering hook, and TearDown puts a fresh object back. Tests either check the page
// within the callback or keep it and call Apply afterwards to see what reaches a file set.
class ProjFilesDlgTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        folder = dir.path() + "/Site1/";
        QDir().mkpath(folder);
        // The project is named without an extension, and its path is that of the folder just made.
        // Its last part, Site1, begins the names the page proposes, such as Site1_automap.csv.
        files.SetProjectFile(dir.path() + "/Site1");
        files.SetRawFile(folder + "Site1.raw");
        // Setup reads the enciphering from the file set, so a test that wants the page to open
        // enciphered must change this before Run; ticking the box later is the other way.
        files.SetRawEncrypt(CProjFilesDlg::RawPlain);
        ProjFilesServices& s = projFilesServices();
        // Month, day, minute and second have one digit here, so the proposed name also shows the
        // zero padding: 2024-03-05_140709.
        s.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        s.setDefaultRawEncrypt = [this](int code) { defaultCode = code; };
    }
    void TearDown() override
    {
        // The hooks hold this fixture and, in one test, a local variable by reference. They must
        // go before a later test opens the page, or they would write into objects that no longer
        // exist.
        projFilesServices() = ProjFilesServices();
        DialogTest::TearDown();
    }
    // Runs the page set up from the file set; act gives the result.
    int Run(int use, std::function<int(CProjFilesDlg&)> act, CProjFilesDlg* keep = nullptr)
    {
        // A caller that passes keep can look at the page after the modal run has ended, for
        // example to call Apply; otherwise the page lives only as long as Run.
        CProjFilesDlg local;
        CProjFilesDlg& page = keep ? *keep : local;
        page.Setup(files, use);
        // Answers are taken in the order they were queued, so nothing may be pending when Run is
        // called: the page would take that answer, and act would get some other dialog through the
        // unchecked cast. Capturing act by reference holds because DoModal uses the callback
        // before Run returns.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) { return act(*static_cast<CProjFilesDlg*>(d)); });
        return page.DoModal();
    }
    qvtest::TempFolder dir;
    QString folder;
    CProjectFiles files;
    // Last code given to the default-enciphering hook. GoogleTest makes a new fixture for each
    // test, so it starts at 0 each time.
    int defaultCode = 0;
};

TEST_F(ProjFilesDlgTest, ProposalFollowsTheClockAndTheEnciphering)
{
    Run(1, [](CProjFilesDlg& p) {
        p.ProposeRawName();
        EXPECT_EQ(p.RawEdit().GetWindowText(), "Site1_2024-03-05_140709.raw");
        // SetCheck only moves the tick, as in MFC. The OnCommand after it stands for the user's
        // click and is what makes the page swap .raw for .rae; the time stamp in the name stays.
        p.EncryptBox().SetCheck(1);
        p.OnCommand(CProjFilesDlg::IdEncrypt);
        EXPECT_EQ(p.m_strRawName, "Site1_2024-03-05_140709.rae");
        p.EncryptBox().SetCheck(0);
        p.OnCommand(CProjFilesDlg::IdEncrypt);
        EXPECT_EQ(p.m_strRawName, "Site1_2024-03-05_140709.raw");
        // A name without an extension stays as it is.
        p.RawEdit().SetWindowText("plain");
        p.EncryptBox().SetCheck(1);
        p.OnCommand(CProjFilesDlg::IdEncrypt);
        EXPECT_EQ(p.m_strRawName, "plain");
        return IDCANCEL;
    });
    // Without a clock each date and time field is expected as -1, padded to its width: the year
    // gives -001, month and day -1 each behind a hyphen, and the time -1-1-1. The page must still
    // propose a name rather than call an empty function.
    projFilesServices().now = nullptr; // no clock
    Run(1, [](CProjFilesDlg& p) {
        p.ProposeRawName();
        EXPECT_EQ(p.m_strRawName, "Site1_-001--1--1_-1-1-1.raw");
        return IDCANCEL;
    });
}

TEST_F(ProjFilesDlgTest, DeclinedEncipheringTurnsItOffAndStays)
{
    std::vector<QString> asked;
    Run(1, [&](CProjFilesDlg& p) {
        p.ShowWindow(SW_SHOW); // closing would hide it
        p.EncryptBox().SetCheck(1);
        p.RawEdit().SetWindowText("Site1.rae");
        // Queued from inside the page's own answer, this one is taken by the question that OnOK
        // raises on the next line. The captured locals are still alive then, since OnOK returns
        // only after the question is answered.
        ModalScript::QueueAnswer([&](CDialog*, const QString& t) { asked.push_back(t); return IDCANCEL; });
        p.OnOK();
        // Declining has to undo the flag, the tick and the extension together, Site1.rae becoming
        // Site1.raw. If one stayed behind, the name and the stored enciphering would disagree.
        EXPECT_EQ(p.m_nEncrypt, 0);
        EXPECT_EQ(p.RawEdit().GetWindowText(), "Site1.raw");
        EXPECT_EQ(p.EncryptBox().GetCheck(), 0);
        EXPECT_TRUE(p.IsWindowVisible());
        return IDCANCEL;
    });
    // One question in all: after the refusal OnOK stops and leaves the page up, so the user has to
    // press OK again.
    ASSERT_EQ(asked.size(), 1u);
}

TEST_F(ProjFilesDlgTest, CancelledCopyRawChooserUnticksTheBox)
{
    Run(1, [&](CProjFilesDlg& p) {
        p.CopyRawBox().SetCheck(1);
        // The chooser runs within OnCommand, so its answer has to be waiting before the command is
        // sent.
        ModalScript::QueueAnswer(IDCANCEL); // the chooser
        p.OnCommand(CProjFilesDlg::IdCopyRaw);
        EXPECT_EQ(p.m_nCopyRaw, 0);
        EXPECT_EQ(p.CopyRawBox().GetCheck(), 0);
        EXPECT_TRUE(p.m_strCopyRawFile.isEmpty());
        // The raw name can be typed again because nothing is copied; with a copied file chosen,
        // the edit is disabled.
        EXPECT_TRUE(p.RawEdit().IsWindowEnabled());
        return IDCANCEL;
    });
}

TEST_F(ProjFilesDlgTest, FilesChosenInTheChooserReachThePageAndTheFileSet)
{
    dir.write("old/old.raw", "JB,NMold\n");
    dir.write("old/old.rae", "enciphered\n");
    dir.write("library/roads.csv", "code,desc\n");
    dir.write("codes/kerbs.fea", "x");
    QString defaultAutomap;
    projFilesServices().setDefaultAutomap = [&](const QString& path) { defaultAutomap = path; };
    // encrypt sets how the file set starts, and copy has the extension that goes with it: .raw for
    // plain, .rae for enciphered.
    struct Case
    {
        const char* what;
        int encrypt;
        QString copy; // chosen through the copy-raw box
    };
    for (const Case& c : {Case{"plain", 0, "old/old.raw"}, Case{"enciphered", 1, "old/old.rae"}}) {
        SCOPED_TRACE(c.what);
        // Emptied for each round, so that the second cannot pass on the path left by the first.
        defaultAutomap.clear();
        files.SetRawEncrypt(c.encrypt ? CProjFilesDlg::RawEnciphered : CProjFilesDlg::RawPlain);
        qvtest::ChooserRun copySeen, templateSeen, featureSeen;
        // Kept outside Run because Apply is called on it after the dialog has closed.
        CProjFilesDlg page;
        EXPECT_EQ(Run(1, [&](CProjFilesDlg& p) {
                      qvtest::QueueChooseFile(dir.file(c.copy), &copySeen);
                      p.CopyRawBox().SetCheck(1);
                      p.OnCommand(CProjFilesDlg::IdCopyRaw);
                      EXPECT_EQ(p.CopyRawLabel().GetWindowText(), QFileInfo(c.copy).fileName());
                      EXPECT_FALSE(p.RawEdit().IsWindowEnabled());

                      // Unticking first makes the automap edit usable, so the tick and the
                      // disabled edit seen below can only come from choosing a template.
                      p.TemplateBox().SetCheck(0);
                      p.OnCommand(CProjFilesDlg::IdUseTemplate);
                      EXPECT_TRUE(p.AutomapEdit().IsWindowEnabled());
                      qvtest::QueueChooseFile(dir.file("library/roads.csv"), &templateSeen);
                      p.OnCommand(CProjFilesDlg::IdBrowseTemplate);
                      // The template names the automap file and takes its edit away.
                      EXPECT_EQ(p.AutomapEdit().GetWindowText(), "roads.csv");
                      EXPECT_FALSE(p.AutomapEdit().IsWindowEnabled());
                      EXPECT_EQ(p.TemplateBox().GetCheck(), 1);
                      EXPECT_EQ(p.TemplateLabel().GetWindowText(), "roads.csv");

                      qvtest::QueueChooseFile(dir.file("codes/kerbs.fea"), &featureSeen);
                      p.OnCommand(CProjFilesDlg::IdBrowseFeature);
                      EXPECT_EQ(p.FeatureEdit().GetWindowText(), dir.file("codes/kerbs.fea"));
                      // These answers wait for the page's OK, in the order it asks: first the
                      // enciphering question, only in the enciphered round, then the recompute
                      // question. With recompute declined there is no overwrite question, so no
                      // third answer is queued.
                      if (c.encrypt)
                          ModalScript::QueueAnswer(IDOK); // keep the raw file enciphered
                      ModalScript::QueueAnswer(IDCANCEL); // recompute the copied raw file? no
                      return IDOK;
                  }, &page),
                  IDOK);
        // An answer left over would mean that OK, or one of the choosers, did not ask what it
        // should have.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        // What each chooser was opened with.
        EXPECT_TRUE(copySeen.found);
        EXPECT_EQ(copySeen.flags, 0x22);
        EXPECT_EQ(copySeen.title, CLoadStr(CProjFilesDlg::TextChooseCopyRaw));
        // Both sides are made canonical because a temporary folder may be reached through a
        // symbolic link, which would make equal folders differ as text.
        EXPECT_EQ(QDir(copySeen.start).canonicalPath(), QDir(dir.path()).canonicalPath());
        EXPECT_EQ(templateSeen.title, CLoadStr(CProjFilesDlg::TextChooseTemplate));
        EXPECT_EQ(featureSeen.title, CLoadStr(CProjFilesDlg::TextChooseFeature));
        EXPECT_TRUE(templateSeen.found);
        EXPECT_EQ(templateSeen.flags, 0x22);
        EXPECT_TRUE(featureSeen.found);
        EXPECT_EQ(featureSeen.flags, 0x2);
        EXPECT_EQ(defaultAutomap, dir.file("library/roads.csv"));

        // Applied to a copy, so the second round starts from the same file set apart from its
        // enciphering.
        CProjectFiles out = files;
        ASSERT_EQ(page.Apply(out), 1);
        EXPECT_EQ(out.IsCopyRawFile(), 1);
        EXPECT_EQ(out.GetCopyRawFile(1), dir.file(c.copy));
        EXPECT_EQ(out.GetUseTemplateFlag(), 1);
        EXPECT_EQ(out.GetAutomapTemplateFile(1), dir.file("library/roads.csv"));
        // The template keeps its own path, while the automap file takes only its name and lies in
        // the project folder: library/roads.csv gives Site1/roads.csv.
        EXPECT_EQ(out.GetAutomapFile(1), folder + "roads.csv");
        EXPECT_EQ(out.GetFeatureFile(1), dir.file("codes/kerbs.fea"));
        EXPECT_EQ(out.GetRawEncrypt(), c.encrypt ? CProjFilesDlg::RawEnciphered : CProjFilesDlg::RawPlain);
    }
}

TEST_F(ProjFilesDlgTest, ACancelledChooserChangesNothing)
{
    files.SetFeatureFile(dir.file("keep.fea"));
    dir.write("keep.fea", "x");
    Run(0, [&](CProjFilesDlg& p) {
        // Each command gets its own cancel, queued just before it. The checks after the loop then
        // cover all three choosers at once: the fields must still hold what Setup put there.
        for (UINT id : {CProjFilesDlg::IdBrowseTemplate, CProjFilesDlg::IdBrowseFeature, CProjFilesDlg::IdBrowseCopyRaw}) {
            ModalScript::QueueAnswer(IDCANCEL);
            p.OnCommand(id);
        }
        EXPECT_EQ(p.FeatureEdit().GetWindowText(), dir.file("keep.fea"));
        EXPECT_EQ(p.AutomapEdit().GetWindowText(), "Site1_automap.csv");
        EXPECT_TRUE(p.AutomapEdit().IsWindowEnabled());
        EXPECT_EQ(p.CopyRawBox().GetCheck(), 0);
        EXPECT_TRUE(p.TemplateLabel().GetWindowText().isEmpty());
        return IDCANCEL;
    });
}

TEST_F(ProjFilesDlgTest, NamesThatLeaveTheFolderAreRefused)
{
    EXPECT_TRUE(CProjFilesDlg::IsBareFileName("Site1.raw"));
    EXPECT_TRUE(CProjFilesDlg::IsBareFileName(""));
    // Steps to a parent or the same folder, both kinds of slash on whatever platform the test
    // runs, and a control character. An empty name is not in the list, since it counts as bare.
    for (const QString& bad : {QString("../x.raw"), QString(".."), QString("."), QString("a/b"),
                               QString("a\\b"), QString("a\tb.raw")}) {
        SCOPED_TRACE(bad.toStdString());
        // In the wizard before the project has a name.
        CProjectFiles unnamed;
        // The file set has no project name yet, so the refusal has to come from the typed name
        // alone and not from comparing folders.
        CProjFilesDlg page;
        page.Setup(unnamed, 1);
        int messages = 0;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto& p = *static_cast<CProjFilesDlg*>(d);
            p.RawEdit().SetWindowText(bad);
            ModalScript::QueueAnswer([&](CDialog*, const QString& t) {
                ++messages;
                EXPECT_EQ(t, CLoadStr(CProjFilesDlg::TextBadName));
                return IDOK;
            });
            // OnOK is called directly so that the callback goes on after the refusal and can end
            // the page with cancel. The inner answer is used up during this call.
            p.OnOK();
            return IDCANCEL;
        });
        page.DoModal();
        // The check of the text sits inside the message's callback and would never run if no
        // message came; the count catches that.
        EXPECT_EQ(messages, 1);
        // And again when the names are applied to a named project.
        const QString before = files.GetRawFile(1);
        // Apply checks the names again by itself, since they can be set on the page without
        // passing through OnOK.
        page.m_strRawName = bad;
        EXPECT_EQ(page.Apply(files), 0);
        page.m_strRawName = "ok.raw";
        page.m_strAutomapName = bad;
        EXPECT_EQ(page.Apply(files), 0);
        // In the second attempt the raw name is good and only the automap name is bad, yet the raw
        // file must be unchanged. Apply therefore has to check both names before it stores either.
        EXPECT_EQ(files.GetRawFile(1), before);
    }
}

TEST_F(ProjFilesDlgTest, ValidateAndApply)
{
    struct Case
    {
        const char* what;
        QString copyRaw; // relative to the data folder; empty: no copy
        bool copyExists;
        QString feature;
        bool featureExists;
        // Message boxes take an answer too: a missing copied file uses one IDOK for its message
        // and is then refused.
        std::vector<int> answers; // to the questions, in order
        int accepted;
        int recompute, overwrite;
    };
    // The overwrite question follows only an accepted recompute: IDOK then IDCANCEL gives
    // recompute 1 and overwrite 0, while a single IDCANCEL gives 0 and 0. For a missing feature
    // file IDOK drops the path and goes on, and IDCANCEL refuses the page.
    const Case cases[] = {
        {"plain", "", false, "", false, {}, 1, 0, 0},
        {"copied raw gone", "old.raw", false, "", false, {IDOK}, 0, 0, 0},
        {"copy, recompute, overwrite", "old.raw", true, "", false, {IDOK, IDOK}, 1, 1, 1},
        {"copy, recompute, keep", "old.raw", true, "", false, {IDOK, IDCANCEL}, 1, 1, 0},
        {"copy as is", "old.raw", true, "", false, {IDCANCEL}, 1, 0, 0},
        {"feature gone, removed", "", false, "gone.fea", false, {IDOK}, 1, 0, 0},
        {"feature gone, kept", "", false, "gone.fea", false, {IDCANCEL}, 0, 0, 0},
        {"feature there", "", false, "codes.fea", true, {}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, so each creates or removes its copied file itself and does
        // not depend on the rows before it.
        if (c.copyExists)
            dir.write(c.copyRaw, "JB,NMold\n");
        else if (!c.copyRaw.isEmpty())
            QFile::remove(dir.file(c.copyRaw));
        if (c.featureExists)
            dir.write(c.feature, "x");
        CProjFilesDlg page;
        // No modal run here: Setup fills the members, the row overrides some of them, and Validate
        // and Apply work on the members directly.
        page.Setup(files, 1);
        page.m_nUseTemplate = 0;
        if (!c.copyRaw.isEmpty()) {
            page.m_nCopyRaw = 1;
            page.m_strCopyRawFile = dir.file(c.copyRaw);
        }
        page.m_strFeatureFile = c.feature.isEmpty() ? QString() : dir.file(c.feature);
        for (int a : c.answers)
            ModalScript::QueueAnswer(a);
        EXPECT_EQ(page.Validate(), c.accepted);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        // Keeps a leftover answer of a failed row from being taken by the next one.
        ModalScript::Clear();
        if (!c.accepted)
            continue;
        EXPECT_EQ(page.m_nRecompute, c.recompute);
        EXPECT_EQ(page.m_nOverwrite, c.overwrite);
        CProjectFiles out = files;
        ASSERT_EQ(page.Apply(out), 1);
        EXPECT_EQ(out.GetRawFile(1), folder + "Site1.raw");
        EXPECT_EQ(out.GetRawEncrypt(), CProjFilesDlg::RawPlain);
        EXPECT_EQ(defaultCode, CProjFilesDlg::RawPlain);
        EXPECT_EQ(out.GetRawCalculate(), c.recompute);
        EXPECT_EQ(out.GetRawOverwrite(), c.overwrite);
        EXPECT_EQ(out.IsCopyRawFile(), c.copyRaw.isEmpty() ? 0 : 1);
        // A feature file the user agreed to drop must arrive as an empty path, not as the name of
        // the missing file.
        EXPECT_EQ(out.GetFeatureFile(1), c.featureExists ? dir.file(c.feature) : QString());
        EXPECT_EQ(out.GetAutomapFile(1), folder + "Site1_automap.csv");
    }
}

TEST_F(ProjFilesDlgTest, Screenshot)
{
    struct Shot
    {
        int w, h;
        const char* name;
    };
    for (const Shot shot : {Shot{640, 480, "project_files_640x480"}, Shot{480, 640, "project_files_480x640"},
                            Shot{320, 240, "project_files_320x240"}}) {
        SCOPED_TRACE(shot.name);
        // The screen must be set before Run, which creates the page and lays it out for the size
        // it finds.
        App().SetScreen(shot.w, shot.h, true);
        App().landscape = shot.w > shot.h;
        QImage img;
        Run(1, [&](CProjFilesDlg& p) {
            p.ShowWindow(SW_SHOW);
            // This first picture is thrown away: taking it makes Qt carry out pending resizes and
            // layout, so the second picture and the geometry below are settled.
            p.GetWidget()->grab();
            img = p.GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + shot.name + ".png");
            const QRect screen(0, 0, shot.w, shot.h);
            for (CWnd* w : {static_cast<CWnd*>(&p.RawEdit()), static_cast<CWnd*>(&p.AutomapEdit()),
                            static_cast<CWnd*>(&p.FeatureEdit()), static_cast<CWnd*>(&p.TemplateBox())}) {
                const QRect g = w->GetWidget()->geometry();
                EXPECT_TRUE(screen.contains(g));
                EXPECT_GE(g.top(), p.GetHeaderHeight());
            }
            // The field labels whole, left of their fields.
            const std::pair<CStaticEx*, CWnd*> labelled[] = {{&p.RawFileLabel(), &p.RawEdit()},
                                                             {&p.AutomapFileLabel(), &p.AutomapEdit()}};
            for (const auto& [label, field] : labelled) {
                const QRect l = label->GetWidget()->geometry();
                // A label narrower than its text would be cut off. QRect::right() is left plus
                // width minus 1, so a label that ends just where its field begins still passes.
                EXPECT_GE(l.width(), label->GetTextExtent().cx) << label->GetWindowText().toStdString();
                EXPECT_LE(l.right(), field->GetWidget()->geometry().left());
            }
            return IDCANCEL;
        });
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
    }
}

} // namespace
