// Cut sheets through their controls: the report dialog (types, the hidden
// every-stake option, create with a scripted chooser, several reports in
// one visit, a cancelled chooser, a failed pass that leaves the earlier
// file, viewing any file) and the CSV viewer (field splitting, counts,
// ragged and empty lines, encodings, number formats, the fixed header row,
// a file that cannot be opened), each looked at on a 640 x 480 screen.
#include "../../ui/dialogs/DialogTestSupport.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "exchange/cutsheet/CSVViewerDlg.h"
#include "exchange/cutsheet/CutSheetHost.h"
#include "exchange/cutsheet/CutSheetRpt.h"
#include "exchange/replay/RawRecordReplay.h"
#include "exchange/replay/StakeReplay.h"
#include "job/RawReplay.h"
#include "job/TDSRaw.h"
#include "support/FileChooserScript.h"
#include "tools/DuzStat.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

using namespace dlgtest;

namespace {

// A project folder with a raw file of staked points, replayed by the
// program's interpreter with the stake hooks.
class CutSheetJob : public CCutSheetHost
{
public:
    // The chain runs from the raw file to the interpreter to the hooks: the raw file hands its
    // records to interp, which reports stakes through hooks. All three are held as plain pointers
    // to members, so the object must stay where it was built.
    CutSheetJob()
    {
        interp.SetHooks(&hooks);
        raw.SetRecordInterpreter(&interp);
        // The reference names a table shared by the whole program. Assigning a fresh value drops
        // services an earlier test may have set, and then only the station state is supplied, from
        // this object's own stat.
        RawReplayServices& s = rawReplayServices();
        s = RawReplayServices();
        s.stationState = [this] { return &stat; };
    }
    // The station-state lambda captures this, and the shared table outlives the object, so the
    // table goes back to its defaults here. Without that, a later replay could call into a
    // destroyed job.
    ~CutSheetJob() override { rawReplayServices() = RawReplayServices(); }

    // The closing slash is part of the value: the create test compares the chooser's start folder
    // with this exact text.
    QString ProjectFolder() override { return dir.path() + u'/'; }
    // Returning null is how a test plays a job with no raw file; the failed-report test switches
    // this between its two attempts.
    CTDSRaw* RawFile() override { return withRaw ? &raw : nullptr; }

    // Opens the raw file of these records.
    void Records(const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += l.toUtf8() + '\n';
        dir.write(QStringLiteral("job.raw"), bytes);
        // Closing first lets a test call this again on the same object. A failed assertion ends
        // only this function, but when the call comes from SetUp, GoogleTest then skips the test
        // body.
        raw.Close();
        ASSERT_EQ(raw.OpenForJob(dir.file(QStringLiteral("job.raw")), 1), 1);
    }
    QString File(const QString& name) const { return dir.file(name); }

    // Members are destroyed from the last to the first, so raw goes before the interpreter and
    // hooks it points to, and the folder goes after the raw file that lies in it.
    qvtest::TempFolder dir;
    CStakeReplayHooks hooks;
    CRawRecordReplay interp;
    CTDSRaw raw;
    DuzStat stat;
    bool withRaw = true;
};

// One point stake and one slope stake. DE, SD and SK together make the point row. SL carries the
// slope figures but no point name; the GK after it supplies the number and the SLOPE description,
// so the two must stay in this order.
const QStringList kStakes = {
    QStringLiteral("JB,NMjob,DT12-18-2020,TM08:00:00"),
    QStringLiteral("CF,EL100.0500,GD100.0000"),
    QStringLiteral("DE,PND1,N 1000.000,E 5000.000,EL100.000,--DES"),
    QStringLiteral("SD,ND0.020,ED-0.010,LD-0.050"),
    QStringLiteral("SK,OP1,FPS1,AR12.30000,ZE90.00000,SD25.1234,--ASB"),
    QStringLiteral("SL,ST20.000,OD2,EL98.000,GD99.000,AS0.010,HH3.000,VH-1.250,HC10.000,VC-0.500,CF0,DS2.000000,"
                   "OB1.500000"),
    QStringLiteral("GK,PNG3,N 1020.0000,E 5020.0000,EL98.0000,--SLOPE"),
};

// Each test gets its own job, so its folder, raw file and replay services start fresh. Dialogs are
// worked by queued answers: a test queues what the next modal runs shall do and then sets off the
// run.
class CutSheetDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        App().SetScreen(640, 480, true);
        // The expected rows depend on these two settings: with three decimals the record's N
        // 1000.0000 style values come out as 1000.000.
        units.SetUnitLen(UL_Metre);
        units.SetPrecLen(3);
        App().SetUtility(&units);
        job = std::make_unique<CutSheetJob>();
        job->Records(kStakes);
    }
    void TearDown() override
    {
        // The job goes before the utility is withdrawn and before the base fixture closes down,
        // which is the reverse of the order in SetUp.
        job.reset();
        App().SetUtility(nullptr);
        DialogTest::TearDown();
    }

    // Runs the report dialog; act works it and gives the way it ends.
    void Run(const std::function<int(CCutSheetRpt*)>& act)
    {
        // The answer is queued before DoModal because DoModal does not return until the dialog
        // ends. Dialogs that act opens inside this run take further answers from the queue, so act
        // has to queue those before it presses the button.
        CCutSheetRpt dlg(*job);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return act(&dlg); });
        dlg.DoModal();
    }
    static void Click(CCutSheetRpt* d, UINT id)
    {
        // Turns a control id into its index in the option table and clicks the real widget, so the
        // dialog's own click handling runs. An id that is not in the table clicks nothing.
        for (int i = 0; i < CCutSheetRpt::OptionCount; ++i)
            if (CCutSheetRpt::Options[i].id == id)
                qobject_cast<QAbstractButton*>(d->Option(i).GetWidget())->click();
    }
    // Sends the command a button click would send. The call returns after the handler has
    // finished, with any chooser or viewer it opened, so results can be checked on the next line.
    static void Press(CDialog* d, UINT id) { d->SendMessage(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0); }
    // The next modal run is the viewer: its grid's texts are kept.
    static void OnViewer(QList<QStringList>* cells, QString* path = nullptr, const QString& shot = QString())
    {
        // The lambda runs after this function has returned, so it captures copies. The lists and
        // strings behind the pointers belong to the caller and must live until the viewer has been
        // shown.
        ModalScript::QueueAnswer([cells, path, shot](CDialog* d, const QString&) {
            auto* v = dynamic_cast<CCSVViewerDlg*>(d);
            EXPECT_NE(v, nullptr) << "the viewer was to open";
            // The lambda returns a value, so a fatal assertion cannot be used in it. A wrong
            // dialog is recorded as a failure and cancelled, which lets the run end.
            if (!v)
                return IDCANCEL;
            if (!shot.isEmpty()) {
                const QImage img = Shoot(v, shot);
                EXPECT_EQ(img.width(), 640);
                EXPECT_EQ(LayoutFaults(v), QStringList());
            }
            if (path)
                *path = v->GetFilePath();
            CGridCtrl& g = v->Grid();
            // A filled grid has one fixed row, the header; a grid without rows has none, hence the
            // smaller of 1 and the row count.
            EXPECT_EQ(g.GetFixedRowCount(), std::min(1, g.GetRowCount()));
            // Reading starts at row 0, the fixed one, so in the kept texts the header is entry 0
            // and the first stake is entry 1.
            for (int r = 0; r < g.GetRowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < g.GetColumnCount(); ++c)
                    row << g.GetItemText(r, c);
                *cells << row;
            }
            return IDCANCEL;
        });
    }

    // Declared before the job so that it outlives it, and the application holds its address
    // between SetUp and TearDown.
    CSurveyUtility units;
    std::unique_ptr<CutSheetJob> job;
};

// For expected rows without empty fields: this split gives an empty text between two commas, where
// the viewer gives a single blank.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u',');
}

} // namespace

TEST_F(CutSheetDialogs, OpensOnPointStakesWithTheEveryStakeOptionHidden)
{
    // The page is written before the dialog runs, and the help folder is pointed at the project
    // folder, so the full path the dialog finds can be compared.
    job->dir.write(QStringLiteral("cut_sheet_reports.htm"), "<html></html>");
    host.helpFolder = job->ProjectFolder();
    const QString help = job->File(QStringLiteral("cut_sheet_reports.htm"));
    Run([&help](CCutSheetRpt* d) {
        EXPECT_EQ(d->GetReportType(), 1);
        EXPECT_EQ(d->GetTitle(), CLoadStr(CCutSheetRpt::TextTitle));
        EXPECT_EQ(d->GetHelpPage(), help);
        EXPECT_NE(d->GetMiddleButton(), nullptr);
        const QImage img = Shoot(d, QStringLiteral("cutsheet_dialog_640x480"));
        EXPECT_EQ(img.width(), 640);
        EXPECT_EQ(LayoutFaults(d), QStringList());
        for (int i = 0; i < CCutSheetRpt::OptionCount; ++i) {
            const auto& o = CCutSheetRpt::Options[i];
            SCOPED_TRACE(o.type);
            EXPECT_EQ(d->Option(i).GetCheck(), o.id == 1195 ? 1 : 0);
            // isHidden tells whether the widget itself was hidden, whatever the state of its
            // parent, so it singles out the one option the dialog hides.
            EXPECT_EQ(d->Option(i).GetWidget()->isHidden(), o.id == CCutSheetRpt::IdHiddenOption);
            EXPECT_FALSE(d->Option(i).GetWindowText().isEmpty());
        }
        // Each option stores its type and is the one checked.
        for (int i = 0; i < CCutSheetRpt::OptionCount; ++i) {
            const auto& o = CCutSheetRpt::Options[i];
            if (o.id == CCutSheetRpt::IdHiddenOption)
                continue;
            Click(d, o.id);
            EXPECT_EQ(d->GetReportType(), o.type);
            // Goes through the whole table after each click, the hidden option included: exactly
            // the clicked entry may be checked, so a check mark left on the previous option would
            // show.
            for (int k = 0; k < CCutSheetRpt::OptionCount; ++k)
                EXPECT_EQ(d->Option(k).GetCheck(), k == i ? 1 : 0) << o.type;
        }
        return IDCANCEL;
    });
}

TEST_F(CutSheetDialogs, CreateWritesEachReportAndShowsItWithoutClosing)
{
    qvtest::ChooserRun seen;
    QList<QStringList> points, slopes;
    QString shown;
    Run([&](CCutSheetRpt* d) {
        // Answers are used in the order they were queued. Create opens the chooser first and the
        // viewer after the file is written, so the two are queued in that order.
        qvtest::QueueSaveAs(QStringLiteral("points.csv"), &seen);
        OnViewer(&points, &shown, QStringLiteral("cutsheet_viewer_640x480"));
        Press(d, XGDlg::IdLeft);
        // Still open: a second report in the same visit.
        Click(d, 1197);
        // The name is given without an extension on purpose; the check for slopes.csv at the end
        // of the test relies on it being added.
        qvtest::QueueSaveAs(QStringLiteral("slopes"));
        OnViewer(&slopes);
        Press(d, XGDlg::IdLeft);
        return IDCANCEL;
    });
    EXPECT_EQ(seen.flags, CCutSheetRpt::SaveChooserFlags);
    EXPECT_EQ(seen.start, job->ProjectFolder());
    EXPECT_EQ(seen.title, CLoadStr(CCutSheetRpt::TextSaveChooser));
    EXPECT_EQ(shown, job->File(QStringLiteral("points.csv")));
    // The header and one stake. The slope records in the same raw file must not add a row to the
    // point report, nor the point stake one to the slope report.
    ASSERT_EQ(points.size(), 2);
    // Trimming removes white space at the ends of the stored header text, so that its last field
    // equals the one the viewer shows.
    EXPECT_EQ(points[0], CLoadStr(25728).trimmed().split(u','));
    // D1, the coordinates and DES come from DE, S1 and ASB from SK. The -0.050 is LD of the SD
    // record, and its ND and ED follow the elevation as 0.020 and -0.010.
    EXPECT_EQ(points[1], split("D1,S1,-0.050,1000.000,5000.000,100.000,0.020,-0.010,DES,ASB"));
    ASSERT_EQ(slopes.size(), 2);
    // DS2.000000 comes out as 2.00:1 and OB1.500000 as 1.50:1, while G3 and SLOPE come from the GK
    // record. The distances keep the sign they have in SL, such as VH-1.250.
    EXPECT_EQ(slopes[1],
              split("20.000,Left,Cut,2.00:1,N/A,G3,98.000,99.000,0.010,3.000,-1.250,10.000,-0.500,1.50:1,SLOPE"));
    EXPECT_TRUE(QFile::exists(job->File(QStringLiteral("slopes.csv")))) << "the chooser gives the extension";
}

TEST_F(CutSheetDialogs, ACancelledChooserWritesNothing)
{
    Run([&](CCutSheetRpt* d) {
        // One answer is enough, for the chooser itself: after a cancel neither a notice nor the
        // viewer is expected.
        ModalScript::QueueAnswer(IDCANCEL);
        Press(d, XGDlg::IdLeft);
        return IDCANCEL;
    });
    // The filter is needed because the folder still holds job.raw.
    EXPECT_EQ(QDir(job->dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList());
}

TEST_F(CutSheetDialogs, AFailedReportIsNoticedAndLeavesTheEarlierFile)
{
    const QByteArray earlier = "an earlier report\n";
    job->dir.write(QStringLiteral("cut.csv"), earlier);
    QStringList notices;
    // Shared by both notices of the second attempt and the single one of the first. The texts
    // gather in order, so the last entry is the dialog's own notice.
    auto notice = [&notices](CDialog* d, const QString& text) {
        EXPECT_NE(dynamic_cast<CPrompt*>(d), nullptr);
        notices << text;
        return IDOK;
    };
    // No raw file to replay, then a disk that takes only a few bytes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        job->withRaw = attempt == 1;
        // Lives outside the dialog run so that the lambda can set the limit just before the press
        // and lift it straight after.
        std::unique_ptr<qvtest::FileSizeLimit> full;
        Run([&](CCutSheetRpt* d) {
            ModalScript::QueueAnswer([](CDialog* c, const QString&) {
                auto* chooser = dynamic_cast<CFileBrowseQV*>(c);
                EXPECT_NE(chooser, nullptr);
                if (chooser) {
                    // The edit's text is set first and the change notification sent after it, so
                    // the chooser reads the new name when it handles the message.
                    chooser->NameEdit().SetWindowText(QStringLiteral("cut.csv"));
                    chooser->SendMessage(WM_COMMAND, MAKELONG(WORD(CFileBrowseQV::IdName), EN_CHANGE), 0);
                }
                return IDOK;
            });
            // The chooser asks before it replaces a file.
            ModalScript::QueueAnswer(IDOK);
            // The first attempt takes three answers: chooser, replace question, notice. The second
            // takes four, as the failed write gives two notices.
            if (attempt == 1) {
                // The pass tells of the file it could not write, and so
                // does the dialog.
                ModalScript::QueueAnswer(notice);
                // Set this late because job.raw and the earlier cut.csv are already on disk; the
                // limit of 40 bytes then falls on the report alone.
                full = std::make_unique<qvtest::FileSizeLimit>(40);
            }
            ModalScript::QueueAnswer(notice);
            Press(d, XGDlg::IdLeft);
            full.reset();
            return IDCANCEL;
        });
        EXPECT_EQ(job->dir.read(QStringLiteral("cut.csv")), earlier);
        ASSERT_FALSE(notices.isEmpty());
        // The list is not cleared between the attempts: it holds one text after the first and
        // three after the second, so only the last one is compared.
        EXPECT_EQ(notices.last(), CLoadStr(CCutSheetRpt::TextNotWritten));
    }
    // The two files are job.raw and cut.csv. Hidden files are counted too, so a temporary with a
    // leading dot would also be found.
    EXPECT_EQ(QDir(job->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary left";
}

TEST_F(CutSheetDialogs, ViewShowsAnyFileOfTheProjectFolder)
{
    job->dir.write(QStringLiteral("notes.txt"), "name;value\nA;1\n");
    qvtest::ChooserRun seen;
    QList<QStringList> cells;
    Run([&](CCutSheetRpt* d) {
        // The full path of an existing file is chosen, and the .txt name shows that the viewer is
        // not tied to the .csv extension.
        qvtest::QueueChooseFile(job->File(QStringLiteral("notes.txt")), &seen);
        OnViewer(&cells);
        Press(d, XGDlg::IdMiddle);
        // Cancelled: nothing shown.
        ModalScript::QueueAnswer(IDCANCEL);
        Press(d, XGDlg::IdMiddle);
        return IDCANCEL;
    });
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, CCutSheetRpt::ViewChooserFlags);
    EXPECT_EQ(seen.title, CLoadStr(CCutSheetRpt::TextViewChooser));
    // The viewer splits at commas, so a line with semicolons stays one field: two rows of one
    // column.
    EXPECT_EQ(cells, (QList<QStringList>{{"name;value"}, {"A;1"}}));
}

// ------------------------------------------------------------ the viewer

class CsvViewer : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        App().SetScreen(640, 480, true);
    }
    // Loads the bytes as a file and gives the grid's texts.
    QList<QStringList> Show(const QByteArray& bytes, int headerRows = 1, int precision = -1)
    {
        // The same file name is used on each call and the old content replaced, so one test can
        // show many inputs in turn.
        dir.write(QStringLiteral("v.csv"), bytes);
        CCSVViewerDlg v;
        v.SetFile(dir.file(QStringLiteral("v.csv")), u',', headerRows, precision);
        QList<QStringList> out;
        // The grid is read while the dialog is up. Capturing by reference works because DoModal,
        // and with it the lambda, ends before this function returns.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            for (int r = 0; r < v.Grid().GetRowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < v.Grid().GetColumnCount(); ++c)
                    row << v.Grid().GetItemText(r, c);
                out << row;
            }
            return IDCANCEL;
        });
        v.DoModal();
        return out;
    }
    qvtest::TempFolder dir;
};

TEST_F(CsvViewer, FieldsOfALine)
{
    CCSVViewerDlg v;
    // No such file has to exist: SetFile takes the path and settings, and the splitting functions
    // work on the lines handed to them.
    v.SetFile(QStringLiteral("/a/b/report.csv"), u',', 1, -1);
    EXPECT_EQ(v.GetFileName(), QStringLiteral("report.csv"));
    struct Case
    {
        const char* name;
        QString line;
        QStringList fields; // every field there is
        int count;
    };
    const Case cases[] = {
        {"empty middle field holds a blank", "a,,c", {"a", " ", "c"}, 3},
        {"leading comma: empty first field", ",b,c", {" ", "b", "c"}, 3},
        {"several empty fields", "a,,,d", {"a", " ", " ", "d"}, 4},
        {"one word, line end left out", "word\r\n", {"word"}, 1},
        {"trailing comma ends the fields", "a,b,", {"a", "b"}, 2},
        {"blanks inside a field kept", " x , y ", {" x ", " y "}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(v.CountFields(c.line), c.count);
        QString out;
        for (int n = 0; n < c.fields.size(); ++n) {
            // An inner empty field succeeds and gives one blank, so "a,,c" yields "a", " " and
            // "c".
            EXPECT_TRUE(v.GetField(c.line, n, out)) << n;
            EXPECT_EQ(out, c.fields[n]) << n;
        }
        // The first index past the end must fail. For "a,b," that is index 2: nothing after the
        // closing comma counts as a field.
        EXPECT_FALSE(v.GetField(c.line, int(c.fields.size()), out));
    }
    // A line with no text has every field, each empty, and counts as one.
    for (const QString& line : {QString(), QStringLiteral("\n"), QStringLiteral("\r\nrest")}) {
        // Starts with a text so that the check for empty shows that GetField really clears it. In
        // "\r\nrest" the line ends at the first character, so rest is not read.
        QString out = QStringLiteral("x");
        EXPECT_TRUE(v.GetField(line, 0, out));
        EXPECT_TRUE(v.GetField(line, 99, out));
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(v.CountFields(line), 1);
    }
}

TEST_F(CsvViewer, RowsOfAnyShape)
{
    const QByteArray longField(5000, 'x');
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QList<QStringList> grid;
    };
    // The UTF-16 bytes are given with their length, 10, because the zeros in them would otherwise
    // end the string. The literal is broken after \xFE since the a that follows is a hex digit and
    // would be taken into the escape.
    const Case cases[] = {
        {"ragged rows padded to the widest", "h1,h2,h3\na\nb,c\n", {{"h1", "h2", "h3"}, {"a", "", ""}, {"b", "c", ""}}},
        {"an empty line is an empty row", "h1,h2\n\nx,y\r\n", {{"h1", "h2"}, {"", ""}, {"x", "y"}}},
        {"one word per line", "one\ntwo\r\nthree", {{"one"}, {"two"}, {"three"}}},
        {"a long line stays one row", "h\n" + longField + ",z\n", {{"h", ""}, {QString(longField), "z"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBFN\xC3\xA4me,b\n", {{QStringLiteral("N\u00e4me"), "b"}}},
        {"UTF-16LE with its mark", QByteArray("\xFF\xFE" "a\0,\0\xE9\0\n\0", 10), {{"a", QStringLiteral("\u00e9")}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(c.bytes), c.grid);
    }
    // A file that is not text still ends in a finite table.
    QByteArray binary;
    // 37 is odd, so each run of 256 steps meets every byte value once. The 4096 bytes thus hold
    // zeros, commas and line ends 16 times each.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37) % 256);
    const QList<QStringList> grid = Show(binary);
    EXPECT_FALSE(grid.isEmpty());
}

TEST_F(CsvViewer, NumbersAtAPrecision)
{
    CCSVViewerDlg v;
    struct Case
    {
        int precision;
        const char* cell;
        const char* shown;
    };
    // A number at the start is enough, so "-0.5x" becomes -0.500, while a leading blank leaves the
    // text as it is. An empty cell counts as zero, 12.5 with no decimals falls on the even 12, and
    // precision -1 changes nothing.
    const Case cases[] = {
        {-1, "12.5", "12.5"},     {3, "12.5", "12.500"},   {3, "-0.5x", "-0.500"}, {3, "+7", "7.000"},
        {3, ".25", "0.250"},      {3, "KERB", "KERB"},     {3, " 12.5", " 12.5"},  {0, "12.5", "12"},
        {3, "", "0.000"},         {-1, "abc", "abc"},
    };
    for (const Case& c : cases) {
        v.SetFile(QStringLiteral("x.csv"), u',', 0, c.precision);
        EXPECT_EQ(v.FormatNumber(QString::fromLatin1(c.cell)), QString::fromLatin1(c.shown))
            << c.precision << " " << c.cell;
    }
    // In the grid: every cell passes through, header included.
    EXPECT_EQ(Show("a,12.5\n3,x\n", 1, 3), (QList<QStringList>{{"a", "12.500"}, {"3.000", "x"}}));
}

TEST_F(CsvViewer, TheHeaderRowStaysWhileTheRowsScroll)
{
    QByteArray bytes = "Station,Offset,Cut(-)/Fill(+)\n";
    for (int i = 0; i < 200; ++i)
        bytes += QByteArray::number(i) + ",1.000,-0.050\n";
    dir.write(QStringLiteral("long.csv"), bytes);
    CCSVViewerDlg v;
    v.SetFile(dir.file(QStringLiteral("long.csv")), u',', 1, -1);
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        Shoot(&v, QStringLiteral("csvviewer_long_640x480"));
        QTableView* view = v.Grid().GetView();
        EXPECT_EQ(v.Grid().GetFixedRowCount(), 1);
        // The header counts as a row: 1 + 200 = 201.
        EXPECT_EQ(v.GetRowCount(), 201);
        const CCellRange before = v.Grid().GetVisibleNonFixedCellRange();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        const CCellRange after = v.Grid().GetVisibleNonFixedCellRange();
        EXPECT_GT(after.minRow, before.minRow) << "the rows moved";
        EXPECT_FALSE(view->horizontalHeader()->isHidden());
        // The header text comes from the view's own horizontal header and not from a table row,
        // which is why scrolling cannot move it away.
        EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Station"));
        // Columns as wide as their widest text and the margin.
        const QFontMetrics fm(view->font());
        // In column 2 the header is the widest text, since the cells below hold just -0.050; the
        // width must therefore take the fixed row into account.
        EXPECT_EQ(v.Grid().GetColumnWidth(2), fm.horizontalAdvance(QStringLiteral("Cut(-)/Fill(+)")) + DlgScaleX(12));
        return IDCANCEL;
    });
    v.DoModal();
}

TEST_F(CsvViewer, AFileThatCannotBeOpenedIsNoticedAndCloses)
{
    CCSVViewerDlg v;
    // The folder exists but the file was never written, so opening it fails. The title is already
    // set at this point, before the dialog runs.
    v.SetFile(dir.file(QStringLiteral("gone.csv")), u',', 1, -1);
    EXPECT_EQ(v.GetTitle(), CLoadStr(CCSVViewerDlg::TextTitle).arg(QStringLiteral("gone.csv")));
    QString told, title;
    ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
        told = text;
        if (auto* p = dynamic_cast<CPrompt*>(d))
            title = p->GetTitle();
        return IDOK;
    });
    // The start value of -1 cannot come from a grid, so the 0 at the end shows that the viewer had
    // its own modal run after the notice, with an empty grid.
    int gridRows = -1;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        gridRows = v.Grid().GetRowCount();
        return IDCANCEL;
    });
    EXPECT_EQ(v.DoModal(), IDCANCEL);
    // The stored text ends where the file name begins; the name and the closing quote are added to
    // it.
    EXPECT_EQ(told, CLoadStr(CCSVViewerDlg::TextOpenFailed) + QStringLiteral("gone.csv'"));
    EXPECT_EQ(title, CLoadStr(CCSVViewerDlg::TextOpenFailedTitle));
    EXPECT_EQ(gridRows, 0);
}
