// The point note screen, driven through its controls with scripted answers:
// the note text, the voice-note and photo buttons and their enable rules,
// the camera program and the settings save on leaving.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include "PulseServer.h"
#include "job/notes/NoteDlg.h"
#include "tools/PathCheck.h"
#include "ui/dialogs/DialogTestSupport.h"

using namespace dlgtest;

namespace {

// Clicks a control as a person would: a disabled one takes no click.
void Click(CWnd& w)
{
    // The cast gives null when the control is not a button, and the test then fails here instead
    // of clicking nothing.
    auto* b = qobject_cast<QAbstractButton*>(w.GetWidget());
    ASSERT_NE(b, nullptr);
    b->click();
}

// Records what the camera program got, one argument a line-free NUL-ended
// entry, and writes the picture where the arguments say.
const char* const kFakeCamera = R"(#!/bin/sh
printf '%s\0' "$@" > "$(dirname "$0")/camera-args"
printf '%s' "$0" > "$(dirname "$0")/camera-ran"
printf '\377\330\377\340fake jpeg' > "$2$3"
)";

// Notes, at each full-screen change, whether the note screen was visible at that moment. The base
// class records the flags, so the two lists run side by side, one entry per change.
class NoteHost : public TestHost
{
public:
    void SetMainFrameFullScreen(int flag) override
    {
        TestHost::SetMainFrameFullScreen(flag);
        // A null dialog counts as not visible, so calls made outside Run are harmless to the list.
        dialogVisible.push_back(dialog && dialog->IsWindowVisible());
    }
    CNoteDlg* dialog = nullptr;
    std::vector<bool> dialogVisible;
};

// Each test runs the dialog against two temporary folders, one for the project and one for the
// programs. The services are replaced by lambdas that read the fixture's fields.
class NoteDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App().Reset();
        SetDialogHost(&host);
        ModalScript::Clear();
        // Recording must fail in the plain tests even on a machine with a sound server; the sound
        // tests start one of their own afterwards.
        notetest::UseNoSoundServer(project.path());
        project.write(".keep", "");
        // The blank in the name shows whether paths survive being passed to another program. The
        // closing slash is needed because file names are simply appended.
        projectFolder = project.path() + "/Site One/";
        QDir().mkpath(projectFolder);
        NoteServices& s = noteServices();
        // The lambdas read the fields when they are called, so a test may change camera, runtime
        // or the folder after SetUp.
        s.projectFolder = [this] { return projectFolder; };
        s.programFolder = [this] { return program.path(); };
        s.cameraPresent = [this] { return camera; };
        s.managedRuntimeVersion = [this] { return runtime; };
        s.saveSettings = [this] { ++saves; return 1; };
    }
    void TearDown() override
    {
        // Has to stand before Clear, which would remove the very answers it counts.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        ModalScript::Clear();
        // The lambdas hold a pointer to this fixture and must not outlive it; the same goes for
        // the host pointer below.
        noteServices() = NoteServices();
        SetDialogHost(nullptr);
        QCoreApplication::processEvents();
    }

    // Puts a shell script in place of the camera program. It leaves its arguments and its own path
    // in the program folder, where CameraArguments and the tests find them.
    void InstallCamera(const QString& name)
    {
        const QString path = program.file(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kFakeCamera);
        // Closing writes the buffered script to disk before anything starts it. The execute
        // permission that follows is needed for it to start at all.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList CameraArguments() const
    {
        QFile f(program.file("camera-args"));
        // No file means that the camera never ran, and the caller gets an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList args;
        // Three arguments, each ended by a NUL, split into four parts of which the last is empty.
        // It is dropped below, while an argument that is itself empty would be kept.
        for (const QByteArray& a : f.readAll().split('\0'))
            args << QString::fromUtf8(a);
        args.removeLast(); // after the last NUL
        return args;
    }

    // Runs the screen for the point; the script acts on it and gives the result.
    int Run(const QString& name, const QString& note, std::function<int(CNoteDlg&)> act)
    {
        point.SetIdTxt(name);
        point.SetNote(note);
        CNoteDlg dlg;
        dlg.m_nRepeat = repeat;
        dlg.SetPoint(&point);
        host.dialog = &dlg;
        // The script refers to act, which is a parameter, and that holds because DoModal uses the
        // script before this function returns.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) { return act(*static_cast<CNoteDlg*>(d)); });
        const int result = dlg.DoModal();
        // Copied out because dlg ends with this function and the tests compare the values
        // afterwards.
        resultNote = dlg.m_strNote;
        resultRepeat = dlg.m_nRepeat;
        // The host must not keep a pointer to the local dialog.
        host.dialog = nullptr;
        return result;
    }

    // Enabled states in the order Record, Play, Stop, Delete voice, Take
    // photo, Delete photo, marker.
    static QString Enabled(CNoteDlg& d)
    {
        // "-E-EE--", for example, means that Play, Delete voice and Take photo are enabled and the
        // rest are not.
        QString s;
        for (CWnd* w : {static_cast<CWnd*>(&d.RecordButton()), static_cast<CWnd*>(&d.PlayButton()),
                        static_cast<CWnd*>(&d.StopButton()), static_cast<CWnd*>(&d.DeleteVoiceButton()),
                        static_cast<CWnd*>(&d.TakePhotoButton()), static_cast<CWnd*>(&d.DeletePhotoButton()),
                        static_cast<CWnd*>(&d.PhotoMarker())})
            s += w->IsWindowEnabled() ? 'E' : '-';
        return s;
    }

    // The file name comes from CSound, so the tests look wherever the dialog puts the recording,
    // whatever the rule for the name is.
    QString VoicePath(const QString& name) const { return projectFolder + CSound::VoiceNoteName(name) + ".wav"; }

    NoteHost host;
    qvtest::TempFolder project;
    qvtest::TempFolder program;
    QString projectFolder;
    int camera = 1;
    double runtime = 1.0;
    int saves = 0;
    int repeat = 0;
    Pnt point;
    QString resultNote;
    // -1 cannot be mistaken for either state of the box, so a Run that did not deliver a value
    // shows up.
    int resultRepeat = -1;
};

TEST_F(NoteDlgTest, TheNoteIsCutToItsFirst31CharactersWhenTheBoxIsLeft)
{
    // One character more than is kept: the box accepts 32, and the X at the end is what the cut to
    // 31 removes.
    const QString typed = "0123456789012345678901234567890X"; // 32
    // Run copies this into the dialog before it opens, so it must be set first.
    repeat = 1;
    const int r = Run("101", "old note", [&](CNoteDlg& d) {
        EXPECT_EQ(d.GetTitle(), "Note for 101");
        EXPECT_EQ(d.NoteEdit().GetWindowText(), "old note");
        EXPECT_EQ(d.RepeatBox().GetCheck(), 1);
        EXPECT_EQ(d.NoteEdit().GetLimitText(), 32);
        d.NoteEdit().SetWindowText(typed);
        // Leaving the box is played by calling its handler. The member is updated at that moment
        // already, before OK.
        d.NoteEdit().OnFocusOut();
        EXPECT_EQ(d.NoteEdit().GetWindowText(), typed.left(31));
        EXPECT_EQ(d.m_strNote, typed.left(31));
        d.RepeatBox().SetCheck(0);
        return IDOK;
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(resultNote, typed.left(31));
    EXPECT_EQ(resultRepeat, 0);
    EXPECT_EQ(saves, 1);
}

TEST_F(NoteDlgTest, LeavingSavesTheSettingsEitherWayAndOkTakesTheTextAsShown)
{
    struct Case
    {
        int answer;
        QString expectNote;
    };
    // OK without leaving the box still keeps at most 31 characters; Cancel
    // leaves the caller's values alone.
    const Case cases[] = {{IDOK, QString(31, 'a')}, {IDCANCEL, "kept"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The counter runs on over the whole test, so it is reset to let each case expect exactly
        // one save.
        saves = 0;
        const int r = Run("7", "kept", [&](CNoteDlg& d) {
            d.NoteEdit().SetWindowText(QString(32, 'a'));
            return c.answer;
        });
        EXPECT_EQ(r, c.answer);
        if (c.answer == IDOK) {
            EXPECT_EQ(resultNote, c.expectNote);
        } else {
            EXPECT_EQ(resultNote, "kept"); // as SetPoint gave it
        }
        EXPECT_EQ(saves, 1);
    }
}

TEST_F(NoteDlgTest, ButtonsFollowTheFilesAndTheCamera)
{
    struct Case
    {
        const char* what;
        bool voice;
        bool photo;
        int camera;
        const char* enabled;
    };
    const Case cases[] = {
        {"nothing yet", false, false, 1, "E---E--"},
        {"voice note", true, false, 1, "-E-EE--"},
        {"photo", false, true, 1, "E---EE-"},
        {"both, no camera", true, true, 0, "-E-E-E-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the same point, so files left by the case before would change which
        // buttons are enabled.
        QFile::remove(VoicePath("P9"));
        QFile::remove(projectFolder + "P9.jpg");
        if (c.voice)
            project.write("Site One/" + CSound::VoiceNoteName("P9") + ".wav", WaveHeader::Recording(0, true));
        if (c.photo)
            project.write("Site One/P9.jpg", "jpeg");
        // Read through the service while the dialog runs, hence set before Run. Without a camera,
        // an existing photo can still be deleted: the last case reads "-E-E-E-".
        camera = c.camera;
        Run("P9", "", [&](CNoteDlg& d) {
            EXPECT_EQ(Enabled(d), c.enabled);
            EXPECT_EQ(d.IsVoiceNotePresent(), c.voice);
            return IDCANCEL;
        });
    }
}

TEST_F(NoteDlgTest, DeletingTheVoiceNoteAsksFirst)
{
    const QString voice = VoicePath("12");
    // write takes a path relative to the project folder, so only the file name is taken from the
    // full path.
    project.write("Site One/" + QFileInfo(voice).fileName(), WaveHeader::Recording(0, true));
    Run("12", "", [&](CNoteDlg& d) {
        QStringList asked;
        auto answer = [&](int result) {
            // asked is shared by both prompts and held by reference. result is copied, because the
            // parameter is gone by the time the prompt comes up.
            ModalScript::QueueAnswer([&asked, result](CDialog* p, const QString& text) {
                asked << static_cast<CXGDialog*>(p)->GetTitle() + "|" + text;
                return result;
            });
        };
        // The prompt runs inside the click, so its answer must be waiting beforehand.
        answer(0); // No
        Click(d.DeleteVoiceButton());
        EXPECT_TRUE(QFile::exists(voice));
        EXPECT_EQ(Enabled(d), "-E-EE--");
        answer(1); // Yes
        Click(d.DeleteVoiceButton());
        EXPECT_FALSE(QFile::exists(voice));
        // Without the file, Record is available again and Play and Delete voice go off, the same
        // state as for a new point.
        EXPECT_EQ(Enabled(d), "E---E--");
        EXPECT_EQ(asked, QStringList(2, "Delete Voice Note|Delete the voice note of this point?"));
        return IDOK;
    });
}

TEST_F(NoteDlgTest, DeletingThePhotoAsksUnderTheScreensTitle)
{
    project.write("Site One/12.jpg", "jpeg");
    Run("12", "", [&](CNoteDlg& d) {
        QString asked;
        // Unlike the voice note, this prompt carries the title of the screen, point name included.
        ModalScript::QueueAnswer([&](CDialog* p, const QString& text) {
            asked = static_cast<CXGDialog*>(p)->GetTitle() + "|" + text;
            return 1;
        });
        Click(d.DeletePhotoButton());
        EXPECT_EQ(asked, "Note for 12|Delete the photo of this point?");
        EXPECT_FALSE(QFile::exists(projectFolder + "12.jpg"));
        EXPECT_EQ(Enabled(d), "E---E--");
        return IDOK;
    });
}

TEST_F(NoteDlgTest, AFailedRecordingLeavesNoFileAndRecordPushedOff)
{
    Run("5", "", [&](CNoteDlg& d) {
        QString message;
        // Answers the message that the failed start brings up; its title is kept to show that it
        // was the one about sound input.
        ModalScript::QueueAnswer([&](CDialog* p, const QString&) {
            message = static_cast<CXGDialog*>(p)->GetTitle();
            return 0;
        });
        Click(d.RecordButton());
        EXPECT_EQ(message, "Sound Input");
        // The click pushed the button in, so the dialog has to release it again when recording
        // does not start.
        EXPECT_EQ(d.RecordButton().GetCheck(), 0);
        EXPECT_FALSE(d.Sound().IsRecording());
        EXPECT_FALSE(QFile::exists(VoicePath("5")));
        EXPECT_EQ(Enabled(d), "E---E--");
        return IDCANCEL;
    });
}

TEST_F(NoteDlgTest, TheCameraGetsThreeWholeArgumentsAndTheScreenComesBack)
{
    InstallCamera("Camera");
    struct Case
    {
        QString name;
    };
    // Blanks, both kinds of quotation marks, letters outside ASCII and characters special to a
    // shell: each name must arrive as one unchanged argument.
    const Case cases[] = {{"101"}, {"Gate post \"A\" 'west'"}, {"Brücke Süd ÆØÅ"}, {"$(touch x) ; *"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Removes the record of the case before, so an old one cannot pass for this run.
        QFile::remove(program.file("camera-args"));
        host.frameFullScreen.clear();
        host.dialogVisible.clear();
        Run(c.name, "", [&](CNoteDlg& d) {
            // The dialog is shown on purpose, so that the later entries of false in dialogVisible
            // mean it was hidden for the camera.
            d.ShowWindow(SW_SHOW);
            EXPECT_EQ(Enabled(d).mid(4, 2), "E-");
            Click(d.TakePhotoButton());
            // Read directly after the click, so the click has to wait until the camera program has
            // ended. The script joins the second and third argument into the picture's path.
            EXPECT_EQ(CameraArguments(), QStringList({"Varnholt Layout Camera", projectFolder, c.name + ".jpg"}));
            EXPECT_TRUE(QFile::exists(projectFolder + c.name + ".jpg"));
            EXPECT_EQ(Enabled(d).mid(4, 2), "EE");
            EXPECT_TRUE(d.IsWindowVisible());
            return IDOK;
        });
        // The frame leaves full screen with the screen hidden, and both return.
        EXPECT_EQ(host.frameFullScreen, std::vector<int>({0, 1}));
        EXPECT_EQ(host.dialogVisible, std::vector<bool>({false, false}));
    }
    // If a shell had interpreted the last name, its touch command would have left a file x in one
    // of these folders.
    EXPECT_FALSE(QFile::exists(projectFolder + "x"));
    EXPECT_FALSE(QFile::exists(program.file("x")));
}

TEST_F(NoteDlgTest, TheNewerCameraProgramIsTakenOnlyUnderItsRule)
{
    InstallCamera("Camera");
    InstallCamera("Camera35");
    struct Case
    {
        double runtime;
        bool camera35IsFolder;
        QString expect;
    };
    // Camera35 is taken from runtime 3.5 on, with 2.0 tried below it, and only if it is a file.
    // The folder case must stay last, because it removes the script and nothing installs it again.
    const Case cases[] = {
        {1.0, false, "Camera"},
        {2.0, false, "Camera"},
        {3.5, false, "Camera35"},
        {3.5, true, "Camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime);
        if (c.camera35IsFolder) {
            QFile::remove(program.file("Camera35"));
            QDir().mkpath(program.file("Camera35"));
        }
        runtime = c.runtime;
        // The script writes its own path here, so the file must be from this run to tell which
        // program was started.
        QFile::remove(program.file("camera-ran"));
        Run("1", "", [&](CNoteDlg& d) {
            Click(d.TakePhotoButton());
            return IDOK;
        });
        EXPECT_EQ(QFileInfo(QString::fromUtf8(program.read("camera-ran"))).fileName(), c.expect);
    }
}

TEST_F(NoteDlgTest, NoCameraOrNoProgramChangesNothing)
{
    // No camera program installed: the screen goes on as it was.
    Run("3", "", [&](CNoteDlg& d) {
        Click(d.TakePhotoButton());
        EXPECT_EQ(Enabled(d), "E---E--");
        return IDOK;
    });
    // The frame left full screen and came back even though no program could be started.
    EXPECT_EQ(host.frameFullScreen, std::vector<int>({0, 1}));
    // A device without a camera: the button is off and the command does nothing.
    InstallCamera("Camera");
    camera = 0;
    host.frameFullScreen.clear();
    Run("3", "", [&](CNoteDlg& d) {
        EXPECT_FALSE(d.TakePhotoButton().IsWindowEnabled());
        // Calls the handler past the disabled button, so the handler's own check of the camera is
        // tested as well.
        d.OnTakePhoto();
        return IDOK;
    });
    EXPECT_FALSE(QFile::exists(program.file("camera-args")));
    EXPECT_TRUE(host.frameFullScreen.empty());
}

TEST_F(NoteDlgTest, ANameThatLeavesTheProjectStartsNothingAndDeletesNothing)
{
    InstallCamera("Camera");
    // Lies one level above the project folder, exactly where "../evil" plus ".jpg" would lead.
    project.write("evil.jpg", "not the project's");
    for (const QString name : {"../evil", "..", "a/b"}) {
        SCOPED_TRACE(name.toStdString());
        Run(name, "", [&](CNoteDlg& d) {
            EXPECT_FALSE(d.DeletePhotoButton().IsWindowEnabled());
            // The handlers are called directly, since disabled buttons would take no click and the
            // check of the name would not be reached.
            d.OnTakePhoto();
            // Even a yes must not delete anything outside the project. TearDown also demands that
            // this answer is used up.
            ModalScript::QueueAnswer(1);
            d.OnDeletePhoto();
            const QString voice = d.Sound().GetPath();
            // The sound side may either refuse the name with an empty path or turn it into a file
            // name that stays in the project folder.
            EXPECT_TRUE(voice.isEmpty() || qvfile::LiesInFolder(voice, projectFolder)) << voice.toStdString();
            return IDOK;
        });
    }
    EXPECT_FALSE(QFile::exists(program.file("camera-args")));
    EXPECT_TRUE(QFile::exists(project.file("evil.jpg")));
}

// ---- with a sound server ----

class NoteDlgSoundTest : public NoteDlgTest
{
protected:
    void SetUp() override
    {
        // Must run first: it switches sound off, and the server started below gives it back.
        NoteDlgTest::SetUp();
        // A skip in SetUp leaves out the test body, but TearDown still runs and undoes what the
        // base class set up.
        if (!notetest::PulseServer::ToolsPresent())
            GTEST_SKIP() << "pulseaudio or sox is not installed (scripts/install-deps)";
        ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    }
    notetest::PulseServer server;
};

TEST_F(NoteDlgSoundTest, RecordStopPlayAndTheRulesAroundThem)
{
    const QString voice = VoicePath("101");
    const int r = Run("101", "", [&](CNoteDlg& d) {
        EXPECT_EQ(Enabled(d), "E---E--");
        Click(d.RecordButton());
        EXPECT_EQ(d.RecordButton().GetCheck(), 1);
        EXPECT_TRUE(d.Sound().IsRecording());
        // The file exists while recording; Stop is the way out.
        EXPECT_EQ(Enabled(d), "-EEEE--");
        // Keeps handling events while it waits, and gives up after 20 seconds.
        EXPECT_TRUE(PumpUntil([&] { return d.Sound().CapturedBytes() > 2000; }, 20000));
        Click(d.StopButton());
        EXPECT_EQ(d.RecordButton().GetCheck(), 0);
        EXPECT_FALSE(d.Sound().IsRecording());
        EXPECT_EQ(Enabled(d), "-E-EE--");
        // 44 bytes of WAV header come before the samples.
        EXPECT_EQ(QFileInfo(voice).size(), 44 + d.Sound().RecordedBytes());
        Click(d.PlayButton());
        EXPECT_TRUE(d.Sound().IsPlaying());
        return IDCANCEL; // stops the playback
    });
    EXPECT_EQ(r, IDCANCEL);
    // Cancel keeps the new voice note.
    EXPECT_TRUE(QFile::exists(voice));
    EXPECT_EQ(saves, 1);
}

TEST_F(NoteDlgSoundTest, LeavingWhileRecordingCompletesTheFile)
{
    const QString voice = VoicePath("102");
    qint64 recorded = -1;
    Run("102", "", [&](CNoteDlg& d) {
        Click(d.RecordButton());
        EXPECT_TRUE(PumpUntil([&] { return d.Sound().CapturedBytes() > 100; }, 20000));
        // Called while the recording is still running, so OnOK itself has to stop it and complete
        // the header.
        d.OnOK();
        recorded = d.Sound().RecordedBytes();
        EXPECT_FALSE(d.Sound().IsRecording());
        return IDOK;
    });
    const QByteArray file = [&] {
        QFile f(voice);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Starts at -1, so both a script that never ran and an empty recording end the test here.
    ASSERT_GT(recorded, 0);
    EXPECT_EQ(file.size(), 44 + recorded);
    // Bytes 40 to 43 of the header give the length of the sample data in little-endian order; they
    // are right only if the file was completed after the last samples came in.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 40), quint32(recorded));
}

TEST_F(NoteDlgSoundTest, PlayDuringARecordingFinishesTheRecordingFirst)
{
    Run("103", "", [&](CNoteDlg& d) {
        Click(d.RecordButton());
        EXPECT_TRUE(PumpUntil([&] { return d.Sound().CapturedBytes() > 100; }, 20000));
        // Playing needs a finished file, so the recording is stopped and its button released
        // before Play goes on.
        Click(d.PlayButton());
        EXPECT_EQ(d.RecordButton().GetCheck(), 0);
        EXPECT_FALSE(d.Sound().IsRecording());
        EXPECT_EQ(QFileInfo(VoicePath("103")).size(), 44 + d.Sound().RecordedBytes());
        return IDOK;
    });
}

// ---- pictures ----

TEST_F(NoteDlgTest, Screenshots)
{
    // With both files in place, the picture shows the screen with Play and both delete buttons
    // enabled.
    project.write("Site One/" + CSound::VoiceNoteName("2041") + ".wav", WaveHeader::Recording(0, true));
    project.write("Site One/2041.jpg", "jpeg");
    struct Shot
    {
        int w, h;
        const char* name;
    };
    for (const Shot s : {Shot{640, 480, "note_640x480"}, Shot{480, 640, "note_480x640"}}) {
        SCOPED_TRACE(s.name);
        // Set before Run builds the dialog, which takes its size from the screen.
        App().SetScreen(s.w, s.h, true);
        QImage img;
        Run("2041", "Fence corner, NE", [&](CNoteDlg& d) {
            d.ShowWindow(SW_SHOW);
            d.GetWidget()->grab();
            img = d.GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + s.name + ".png");
            // Every control lies inside the screen and below the header.
            const QRect screen(0, 0, s.w, s.h);
            for (CWnd* w : {static_cast<CWnd*>(&d.NoteEdit()), static_cast<CWnd*>(&d.RepeatBox()),
                            static_cast<CWnd*>(&d.RecordButton()), static_cast<CWnd*>(&d.DeletePhotoButton())}) {
                const QRect g = w->GetWidget()->geometry();
                EXPECT_TRUE(screen.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
                // Touching the header's lower edge is allowed; a control that starts above it
                // would be drawn under the title.
                EXPECT_GE(g.top(), d.GetHeaderHeight());
            }
            return IDCANCEL;
        });
        EXPECT_EQ(img.size(), QSize(s.w, s.h));
    }
}

} // namespace
