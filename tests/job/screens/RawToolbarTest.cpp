// The raw-file editor driven through its controls on raw files of every
// form (UTF-8, UTF-16LE, enciphered), with scripted answers: the edits
// written back line by line, the backup byte-equal to the old file, the
// reprocess button, the next point ID, and the checks that refuse a line.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "exchange/replay/PointReplay.h"
#include "tools/DuzStat.h"
#include "job/rawedit/RawToolbar.h"
#include "ui/dialogs/BottomButton.h"
#include "support/TestSupport.h"

using namespace screenstest;

namespace {

// Drives CRawToolbar over a real file on disk and compares three things: the editor's list, the
// records read back from the file, and the numbered backups. MakeFile writes these lines in one of
// three forms and sets file, which the editor reaches through its services; Open() then loads it,
// and Select, Type and Press act as the user. Answers to modal questions must be queued before the
// press that raises them. Rows count from 0 and match the indexes here until an insert moves them:
// JB is 0, the SP lines are 2 and 3, OC 4, BK 5 and SS 6.
const QStringList kLines = {
    "JB,NMjob,DT12-19-2026,TM08:00:00",
    "MO,AD0,UN2,SF1.00000000,EC0,EO0.0,AU0",
    "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--STN",
    "SP,PN2,N 5100.0000,E 1000.0000,EL101.0000,--BS",
    "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--STN",
    "BK,OP1,BP2,BS0.0000,BC0.0000",
    "SS,OP1,FP10,AR90.0000,ZE90.0000,SD25.000,--TOPO",
};

// Fixture that owns the raw file object and the editor, and records what the editor does to the
// next point ID and the main menu. Each test makes its file first and opens the editor after it.
class RawEditor : public JobScreens
{
protected:
    void SetUp() override
    {
        JobScreens::SetUp();
        RawEditorServices& s = rawEditorServices();
        // Read at the time of the call, so a test may choose its file after SetUp has run.
        s.rawFile = [this] { return file; };
        s.nextPointId = [this] { return nextId; };
        s.setNextPointId = [this](const QString& id) { nextId = id; ++nextIdSets; };
        s.showMainMenu = [this] { ++mainMenus; };
        // No map view here: the editor has to show and edit records without one.
        s.mapView = []() -> NDCView* { return nullptr; };
        interpreter.SetHooks(&pointHooks);
        rawReplayServices().stationState = [this] { return &station; };
    }
    void TearDown() override
    {
        // The editor goes first, while the services and the raw object it works with are still
        // there.
        editor.reset();
        rawEditorServices() = RawEditorServices();
        JobScreens::TearDown();
    }

    // A raw file of the lines in the form, the editor's raw object on it.
    void MakeFile(const QString& name, int form)
    {
        path = dir.file(name);
        own = std::make_unique<CTDSRaw>();
        // The enciphered file is written by CTDSRaw itself, with the mode and the key set before
        // Open(1). The other two forms are laid down byte by byte, so the reader is tested on
        // input that its own writer did not make.
        if (form == FormEnciphered) {
            own->SetEnciphered(1);
            own->OpenForJob(path, 1);
            own->SetCipherKey(key);
            ASSERT_EQ(own->Open(1), 1);
            for (const QString& line : kLines)
                ASSERT_EQ(own->WriteRecordText(line), 1);
            own->Close();
        } else {
            QByteArray bytes;
            if (form == FormUtf16) {
                bytes = QByteArray("\xFF\xFE", 2);
                for (const QString& line : kLines) {
                    const QString text = line + "\n";
                    // size() counts 16-bit units, so the byte length is twice that. utf16() gives
                    // them in the machine's own order, which matches the FF FE mark on a
                    // little-endian machine.
                    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                }
            } else {
                bytes = QByteArray("\xEF\xBB\xBF", 3);
                for (const QString& line : kLines)
                    bytes.append(line.toUtf8() + "\n");
            }
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            // Closed before OpenForJob, so that all the bytes are on disk when the raw object
            // looks at the file.
            f.close();
            own->OpenForJob(path, 1);
        }
        own->SetUtility(&util);
        own->SetRecordInterpreter(&interpreter);
        // A plain pointer to what own holds. It is good until the next MakeFile replaces own, so
        // an editor on the old file must be gone by then.
        file = own.get();
    }

    // Shows and sizes the window before loading the lines. The reference returned is valid until
    // editor is reset or Open() is called again.
    CRawToolbar& Open()
    {
        editor = std::make_unique<CRawToolbar>();
        editor->ShowModeless(1);
        editor->MoveWindow(0, 0, 640, 480);
        editor->Open();
        return *editor;
    }
    // Selects one row and then runs the click handler, since setting the range from code is not a
    // click. The grid has no header row, so the row number is the line's index.
    void Select(int row)
    {
        editor->List().SetSelectedRange(row, 0, row, 0);
        editor->OnGridClick();
    }
    // Replaces the whole text of the box, including a line or default proposed by the editor.
    void Type(const QString& text) { editor->EditBox().SetWindowText(text); }
    // Presses a button of the screen as the user would.
    void Press(UINT id) { editor->SendMessage(WM_COMMAND, id, 0); }
    // False also when there is no middle button at all.
    bool ReprocessEnabled() { return editor->GetMiddleButton() && editor->GetMiddleButton()->IsWindowEnabled(); }
    // Reads the records from disk again, so it shows what was saved and not what the editor holds
    // in memory. The key is passed for an enciphered file only.
    QStringList FileLines() const
    {
        return ReadAllRecords(path, file->IsEnciphered(), file->IsEnciphered() ? key : QByteArray());
    }

    enum { FormUtf8, FormUtf16, FormEnciphered };
    const QByteArray key = "field-crew-key";
    std::unique_ptr<CTDSRaw> own;
    CTDSRaw* file = nullptr;
    QString path;
    std::unique_ptr<CRawToolbar> editor;
    QString nextId = "57";
    int nextIdSets = 0;
    int mainMenus = 0;
    CPointReplayHooks pointHooks{CPointReplayHooks::Services()};
    DuzStat station;
};

TEST_F(RawEditor, EditsAreWrittenBackInTheFilesOwnForm)
{
    const struct
    {
        const char* name;
        int form;
    } cases[] = {{"plain.raw", FormUtf8}, {"wide.raw", FormUtf16}, {"sealed.rae", FormEnciphered}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(c.name, c.form);
        // Raw bytes, with the mark or the cipher included, for comparison with the first backup.
        const QByteArray original = qvtest::ReadAll(path);
        CRawToolbar& ed = Open();
        ASSERT_EQ(ed.GetLineCount(), kLines.size());
        EXPECT_EQ(ed.List().GetRowCount(), kLines.size());
        // Opening selects the last line and puts it in the box.
        EXPECT_EQ(ed.SelectedRow(), kLines.size() - 1);
        EXPECT_EQ(ed.EditBox().GetWindowText(), kLines.last());
        EXPECT_FALSE(ReprocessEnabled());

        // Insert before the OC line: a comment, "--" put in front.
        Select(4);
        Press(CRawToolbar::IdInsertNote);
        EXPECT_TRUE(ed.IsEditing());
        EXPECT_TRUE(Shown(ed.Button(CRawToolbar::IdSave)));
        EXPECT_FALSE(Shown(ed.Button(CRawToolbar::IdEditRecord)));
        Type("Pin found");
        // Saving asks first, so the answer is queued before the press.
        AnswerPrompt(IDOK);
        Press(CRawToolbar::IdSave);
        EXPECT_FALSE(ed.IsEditing());
        EXPECT_EQ(qvtest::ReadAll(CTDSRaw::BackupName(path, 1)), original);
        // A comment changes no point: nothing to reprocess.
        EXPECT_FALSE(ReprocessEnabled());

        // Edit the station's SP line: the old line goes before it as a note.
        Select(2);
        Press(CRawToolbar::IdEditRecord);
        EXPECT_EQ(ed.EditBox().GetWindowText(), kLines[2]);
        const QString changed = "SP,PN1,N 5000.0000,E 1000.0000,EL100.5000,--STN";
        Type(changed);
        AnswerPrompt(IDOK);
        Press(CRawToolbar::IdSave);
        // An SP line sets a point's coordinates, so unlike the comment this save gives something
        // to reprocess.
        EXPECT_TRUE(ReprocessEnabled());

        // Heights on the SS line, with no LS line above: the default proposed.
        Select(8);
        Press(CRawToolbar::IdHeights);
        EXPECT_EQ(ed.EditBox().GetWindowText(), "LS,HI0.000,HR0.000");
        Type("LS,HI1.500,HR1.800");
        AnswerPrompt(IDOK);
        Press(CRawToolbar::IdSave);

        // From now on the LS line above is the one proposed.
        Select(10);
        Press(CRawToolbar::IdHeights);
        EXPECT_EQ(ed.EditBox().GetWindowText(), "LS,HI1.500,HR1.800");
        // Cancelled, so this step adds neither a line nor a backup.
        Press(CRawToolbar::IdCancelEdit);

        // Append a text that is already a comment: unchanged.
        Press(CRawToolbar::IdAppendNote);
        Type("--checked by office");
        AnswerPrompt(IDOK);
        Press(CRawToolbar::IdSave);
        EXPECT_EQ(ed.SelectedRow(), ed.GetLineCount() - 1);

        const QString editedNote = "--" + CLoadStr(CRawToolbar::TextEditedNote) + kLines[2];
        const QString heightsNote = "--" + CLoadStr(CRawToolbar::TextHeightsNote);
        // Twelve lines: the seven at the start, the comment, the note with the old SP line, the
        // heights note, the LS line and the appended comment.
        const QStringList expected = {kLines[0], kLines[1], editedNote, changed,  kLines[3], "--Pin found",
                                      kLines[4], kLines[5], heightsNote, "LS,HI1.500,HR1.800", kLines[6],
                                      "--checked by office"};
        EXPECT_EQ(ed.Lines(), expected);
        EXPECT_EQ(FileLines(), expected);
        // One backup per save, the first one the file as it was.
        EXPECT_TRUE(QFileInfo::exists(CTDSRaw::BackupName(path, 4)));
        EXPECT_FALSE(QFileInfo::exists(CTDSRaw::BackupName(path, 5)));
        EXPECT_EQ(qvtest::ReadAll(CTDSRaw::BackupName(path, 1)), original);
        // The form must survive the rewrites: the mark is still in front, or the text still cannot
        // be read from the bytes.
        const QByteArray now = qvtest::ReadAll(path);
        if (c.form == FormUtf16)
            EXPECT_TRUE(now.startsWith(QByteArray("\xFF\xFE", 2)));
        else if (c.form == FormUtf8)
            EXPECT_TRUE(now.startsWith(QByteArray("\xEF\xBB\xBF", 3)));
        else
            EXPECT_FALSE(now.contains("Pin found")); // still enciphered

        // Reprocess runs once, then is disabled until the next saved change:
        // the database takes the points of the file's records again (the
        // backsight's elevation, changed in the database since, comes back),
        // and with no record left unreplayed nothing needs telling.
        Pnt moved(QStringLiteral("2"), 1000.0, 5100.0, 90.0);
        // Point 2 gets elevation 90 in the database while its SP line in the file says 101, so 101
        // afterwards can only come from the replay.
        ASSERT_EQ(store->AddPoint(&moved, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0), 1);
        // Prompts pile up over the three forms, so the count before the press is compared, not
        // zero.
        const qsizetype told = prompts.size();
        Press(CRawToolbar::IdReprocess);
        EXPECT_EQ(prompts.size(), told);
        ASSERT_NE(store->FindPoint(QStringLiteral("2")), nullptr);
        EXPECT_DOUBLE_EQ(store->FindPoint(QStringLiteral("2"))->getElevation(), 101.0);
        EXPECT_FALSE(ed.IsChanged());
        EXPECT_FALSE(ReprocessEnabled());
        Press(IDCANCEL);
        // Dropped before the next round, where MakeFile replaces the raw object under it.
        editor.reset();
    }
}

TEST_F(RawEditor, RefusedAndDeclinedEditsChangeNothing)
{
    MakeFile("job2.raw", FormUtf8);
    const QByteArray original = qvtest::ReadAll(path);
    CRawToolbar& ed = Open();

    // An incomplete record is refused and stays in the box.
    Select(3);
    Press(CRawToolbar::IdEditRecord);
    Type("SP,PN2,N 5100.0000");
    AnswerPrompt(IDOK);
    Press(CRawToolbar::IdSave);
    // One prompt only: the refusal comes before the question whether to save, which is never
    // asked.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], CLoadStr(CRawToolbar::TextRefused));
    EXPECT_TRUE(ed.IsEditing());
    EXPECT_EQ(ed.EditBox().GetWindowText(), "SP,PN2,N 5100.0000");
    // Closing is refused while editing.
    Press(IDCANCEL);
    EXPECT_EQ(mainMenus, 0);
    Press(CRawToolbar::IdCancelEdit);
    EXPECT_FALSE(ed.IsEditing());
    // Cancelling puts the selected row's own line back in the box, and the refused text is gone.
    EXPECT_EQ(ed.EditBox().GetWindowText(), kLines[3]);

    // A good line answered No is dropped.
    Press(CRawToolbar::IdEditRecord);
    Type("SP,PN2,N 5100.0000,E 1000.0000,EL102.0000,--BS");
    AnswerPrompt(IDCANCEL);
    Press(CRawToolbar::IdSave);
    EXPECT_FALSE(ed.IsEditing());
    EXPECT_EQ(ed.Lines(), kLines);
    // The question comes before any writing, so after a No the file is byte-equal and no backup
    // has been made.
    EXPECT_EQ(qvtest::ReadAll(path), original);
    EXPECT_FALSE(QFileInfo::exists(CTDSRaw::BackupName(path, 1)));
    EXPECT_FALSE(ReprocessEnabled());

    // Commands need exactly one selected row.
    ed.List().SetSelectedRange(2, 0, 4, 0);
    // Three rows are selected, 2 to 4, and each command must leave the editor out of edit mode.
    // The empty selection below is the other side of the same rule.
    for (UINT id : {CRawToolbar::IdEditRecord, CRawToolbar::IdHeights, CRawToolbar::IdInsertNote}) {
        Press(id);
        EXPECT_FALSE(ed.IsEditing()) << id;
    }
    ed.List().SetSelectedRange(-1, -1, -1, -1);
    Press(CRawToolbar::IdEditRecord);
    EXPECT_FALSE(ed.IsEditing());
}

TEST_F(RawEditor, AFailedRewriteLeavesTheListAsTheFileWas)
{
    MakeFile("gone.raw", FormUtf8);
    CRawToolbar& ed = Open();
    // The file went away under the editor: there is nothing to back up.
    ASSERT_TRUE(QFile::remove(path));
    Select(2);
    Press(CRawToolbar::IdInsertNote);
    Type("lost");
    AnswerPrompt(IDOK);
    // The first answer confirms the save, the second closes the notice that the file was not
    // rewritten.
    AnswerPrompt(IDOK);
    Press(CRawToolbar::IdSave);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1], CLoadStr(CRawToolbar::TextNotRewritten));
    // The new line is taken out of the list again, so the list does not show a comment that the
    // file never got.
    EXPECT_EQ(ed.Lines(), kLines);
    // A failed backup stops the rewrite, so no new file appears in place of the missing one.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(CTDSRaw::BackupName(path, 1)));
}

TEST_F(RawEditor, AnUnusualRecordIsEditedAfterANotice)
{
    MakeFile("job3.raw", FormUtf8);
    CRawToolbar& ed = Open();
    Select(0); // JB
    // Queued before the edit button, not before Save: the notice comes when editing starts, and OK
    // lets it go on.
    AnswerPrompt(IDOK);
    Press(CRawToolbar::IdEditRecord);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], CLoadStr(CRawToolbar::TextUnusualRecord));
    EXPECT_TRUE(ed.IsEditing());
    Press(CRawToolbar::IdCancelEdit);
    Select(5); // BK: no notice
    Press(CRawToolbar::IdEditRecord);
    // Still the one prompt from the JB line.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(ed.GetEditMode(), CRawToolbar::ModeEdit);
    Press(CRawToolbar::IdCancelEdit);
}

TEST_F(RawEditor, CheckingAnEditedBacksightLeavesTheLiveOrientation)
{
    MakeFile("job4.raw", FormUtf8);
    // Azimuth 12 differs from both the old 0 and the new 45 in the BK line, so any write from the
    // check into live would show.
    COrientate live;
    live.BacksightAzimuth = 12.0;
    live.SetStationPoint("1");
    interpreter.SetServices({.survey = nullptr,
                             .orientation = [&live] { return &live; },
                             .jobHasPoint = nullptr,
                             .transform = nullptr});
    CRawToolbar& ed = Open();
    Select(5);
    Press(CRawToolbar::IdEditRecord);
    Type("BK,OP1,BP2,BS45.0000,BC0.0000");
    AnswerPrompt(IDOK);
    Press(CRawToolbar::IdSave);
    // The note with the old line took row 5, so the edited BK line is at 6.
    EXPECT_EQ(ed.GetLine(6), "BK,OP1,BP2,BS45.0000,BC0.0000");
    EXPECT_DOUBLE_EQ(live.BacksightAzimuth, 12.0);
    // live is a local, and the lambda holds a reference to it, so the interpreter must let go of
    // it before the test returns.
    interpreter.SetServices({});
}

TEST_F(RawEditor, ClosingGivesBackTheNextPointIdAndShowsTheMenu)
{
    MakeFile("job5.raw", FormUtf8);
    CRawToolbar& ed = Open();
    // The ID is saved on opening, before any record is shown.
    EXPECT_EQ(ed.GetSavedNextPointId(), "57");
    // Showing records moves the controller's next ID on.
    nextId = "311";
    Select(6);
    Press(IDCANCEL);
    // Closing restores the ID saved at opening, not the 311 in force at that moment.
    EXPECT_EQ(nextId, "57");
    EXPECT_EQ(mainMenus, 1);
    EXPECT_EQ(ed.GetLineCount(), 0);
    EXPECT_FALSE(ed.IsWindowVisible());
}

TEST_F(RawEditor, AppendOnAnEmptyFileAddsTheFirstLine)
{
    // Built by hand because MakeFile writes all the lines of kLines. The file holds the UTF-8 mark
    // and no record, and the inner block closes it before the raw object opens it.
    path = dir.file("empty.raw");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF");
    }
    own = std::make_unique<CTDSRaw>();
    own->OpenForJob(path, 1);
    own->SetRecordInterpreter(&interpreter);
    file = own.get();
    CRawToolbar& ed = Open();
    EXPECT_EQ(ed.GetLineCount(), 0);
    // Append works with no row selected, unlike the commands that edit or insert at a row.
    Press(CRawToolbar::IdAppendNote);
    Type("first");
    AnswerPrompt(IDOK);
    Press(CRawToolbar::IdSave);
    EXPECT_EQ(FileLines(), QStringList{"--first"});
    EXPECT_EQ(ed.SelectedRow(), 0);
}

TEST_F(RawEditor, LineBreaksTypedIntoTheBoxAreDropped)
{
    MakeFile("job6.raw", FormUtf8);
    CRawToolbar& ed = Open();
    Press(CRawToolbar::IdAppendNote);
    ed.EditBox().SetWindowText("two\r\nparts");
    // Called directly, so that the text is filtered before it is checked. Both characters of the
    // break go and no blank takes their place.
    ed.OnEditUpdate();
    EXPECT_EQ(ed.EditBox().GetWindowText(), "twoparts");
    Press(CRawToolbar::IdCancelEdit);
}

TEST_F(RawEditor, CommentWithoutTheScreen)
{
    MakeFile("job7.raw", FormUtf8);
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        // Fills the prompt's entry field, then answers OK. The text has no dashes, and the record
        // must get them in front.
        d->SetDlgItemText(CPrompt::IdEntry, "Rain from here on");
        return IDOK;
    });
    EXPECT_TRUE(CRawToolbar::AddComment());
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(CRawToolbar::AddComment());
    // One line more than at the start: the cancelled second prompt wrote nothing.
    QStringList expected = kLines;
    expected << "--Rain from here on";
    EXPECT_EQ(FileLines(), expected);
}

TEST_F(RawEditor, ARewriteWithoutLinesTakesTheEditorsAndNeedsABackup)
{
    MakeFile("job8.raw", FormUtf8);
    const QStringList lines = {"--only"};
    // A null list makes the rewrite ask this service for the lines.
    rawReplayServices().editorLines = [&lines] { return &lines; };
    EXPECT_EQ(file->RewriteWithBackup(nullptr), 1);
    EXPECT_EQ(FileLines(), lines);
    // With no service there are no lines to write: the call returns 0 and the file keeps its
    // content instead of being emptied. Clearing it also drops the reference to the local lines.
    rawReplayServices().editorLines = nullptr;
    EXPECT_EQ(file->RewriteWithBackup(nullptr), 0);
    EXPECT_EQ(FileLines(), lines);
}

} // namespace
