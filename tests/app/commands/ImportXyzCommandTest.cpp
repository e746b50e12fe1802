// The coordinate import command of the running program: lines of each
// layout and delimiter into the job's points and raw file, automatic and
// replaced IDs, WGS84 lines against PROJ's cs2cs, the questions a refused
// line asks, and files that cannot be read.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "design/CgPointsQV.h"
#include "job/points/db/CgPointDB.h"
#include "exchange/import/DlgImportXYZ.h"
#include "job/points/db/JobPoint.h"
#include "setup/TraverseCtrl.h"
#include "support/FileChooserScript.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using cmdtest::RunningApp;

// One modal run after another answered with the value; what each asked is kept.
void QueueReplies(QStringList& asked, std::initializer_list<int> replies)
{
    for (int r : replies)
        ModalScript::QueueAnswer([&asked, r](CDialog*, const QString& text) {
            asked << text;
            return r;
        });
}

// The end notice: the count, and the encoding the file was read in.
QString Imported(int count, const QString& encoding = QStringLiteral("UTF-8"))
{
    return CLoadStr(CDlgImportXYZ::TextImported).arg(count) + "\r\n"
           + CLoadStr(CDlgImportXYZ::TextEncoding).arg(encoding);
}

class ImportCommand : public RunningApp
{
protected:
    void SetUp() override
    {
        RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        app->GetUtility()->SetCoordinateOrder(1);
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(doc->GetProjectFolder()).filePath(name);
        WriteFile(path, bytes);
        return path;
    }
    // Runs the command on the file with these choices; the modal runs after
    // OK (questions, then the count message) are queued by after.
    int Import(const QString& path, int layout, int blankDelimiter, int overwrite, const std::function<void()>& after,
               int writeRaw = 1)
    {
        ModalScript::QueueAnswer([=, this](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<CDlgImportXYZ*>(d);
            if (!dlg)
                return IDCANCEL;
            // Nothing to import before a file is chosen.
            EXPECT_FALSE(dlg->GetLeftButton()->IsWindowEnabled());
            EXPECT_EQ(dlg->LayoutCombo().GetCurSel(), 3);
            EXPECT_EQ(dlg->RoleCombo().GetSelData(), 2);
            EXPECT_EQ(dlg->GetFolder(), app->GetDataPath());
            dlg->LayoutCombo().SetCurSel(layout);
            dlg->DelimiterCombo().SetCurSel(blankDelimiter);
            dlg->OverwriteBox().SetCheck(overwrite);
            dlg->WriteRawBox().SetCheck(writeRaw);
            dlg->OnBrowse();
            EXPECT_EQ(dlg->PathEdit().GetWindowText(), path);
            EXPECT_TRUE(dlg->GetLeftButton()->IsWindowEnabled());
            return IDOK;
        });
        qvtest::ChooserRun seen;
        qvtest::QueueChooseFile(path, &seen);
        after();
        const int result = app->RunImportXyzDialog();
        EXPECT_EQ(seen.flags, 34);
        return result;
    }
    // The raw records written since the import's note, the note left out.
    QStringList RawAfterImport()
    {
        QStringList lines = QString::fromUtf8(ReadAll(app->GetRawFile()->GetPath())).split(u'\n', Qt::SkipEmptyParts);
        for (QString& l : lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        const qsizetype note = [&] {
            for (qsizetype i = lines.size() - 1; i >= 0; --i)
                if (lines[i].startsWith("--Import Coordinate File: "))
                    return i;
            return qsizetype(-1);
        }();
        return note < 0 ? QStringList() : lines.mid(note + 1);
    }
    CgPoint* Find(const QString& id) { return doc->GetPoints()->FindPoint(id); }
};

struct ImportCase
{
    const char* name;
    int layout;
    int blank; // delimiter entry: 0 comma, 1 blank
    const char* file;
    int stored;
    int badLines; // questions 25112 answered Yes
    std::vector<const char*> raw;
};

TEST_F(ImportCommand, LinesOfEachLayoutReachThePointsAndTheRawFile)
{
    const ImportCase cases[] = {
        {"standard comma: empty fields merged", 3, 0, "1,,200,10\n", 1, 0, {"SP,PN1,N 200.0000,E 10.0000,EL-99999999.0000,--"}},
        // The empty northing is no value: without WGS84 columns the line cannot be stored.
        {"extended comma: empty northing kept", 1, 0, "2,,200,10\n", 0, 1, {}},
        {"three words of description", 3, 1, "7 100 200 12.0 CURB LEFT SIDE\n", 1, 0,
         {"SP,PN7,N 100.0000,E 200.0000,EL12.0000,--CURB LEFT SIDE"}},
        {"dot and word as field 4", 1, 0, "9,100,200,.,TREE\r\n5,110,210,FENCE\r\n", 2, 0,
         {"SP,PN9,N 100.0000,E 200.0000,EL-99999999.0000,--TREE", "SP,PN5,N 110.0000,E 210.0000,EL-99999999.0000,--FENCE"}},
        {"header lines are dropped", 2, 0, "10,1,2,3,HEAD\n11,5,6,7,MH\n\n12 ,8,9,1\n", 2, 0,
         {"SP,PN11,N 5.0000,E 6.0000,EL7.0000,--MH", "SP,PN12,N 8.0000,E 9.0000,EL1.0000,--"}},
        {"extended header", 0, 0, "ID,N,E,Z\n13,1,2,3,D,the note\n", 1, 0, {"SP,PN13,N 1.0000,E 2.0000,EL3.0000,--D", "--the note"}},
        {"short and bad lines", 3, 1, "14 100\n15 abc 200 5\n16 1e3 2 3\n17 1 2 3\n", 1, 3,
         {"SP,PN17,N 1.0000,E 2.0000,EL3.0000,--"}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write("pts.txt", c.file);
        QStringList asked, told;
        ASSERT_EQ(Import(path, c.layout, c.blank, 0, [&] {
                      for (int i = 0; i < c.badLines; ++i)
                          QueueReplies(asked, {1});
                      QueueTold(told, 1);
                  }),
                  1);
        EXPECT_EQ(asked, QStringList(c.badLines, CLoadStr(CDlgImportXYZ::TextBadLine)));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0], Imported(c.stored));
        QStringList raw;
        for (const char* r : c.raw)
            raw << QString::fromUtf8(r);
        EXPECT_EQ(RawAfterImport(), raw);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
    // The stored values as the point store keeps them.
    const Pnt p7 = Find("7")->getPnt();
    EXPECT_DOUBLE_EQ(p7.GetY(), 100.0);
    EXPECT_DOUBLE_EQ(p7.GetX(), 200.0);
    EXPECT_DOUBLE_EQ(p7.GetZ(), 12.0);
    ASSERT_NE(dynamic_cast<JobPoint*>(Find("7")), nullptr);
    EXPECT_EQ(dynamic_cast<JobPoint*>(Find("7"))->getRoleValue(), 2);
    EXPECT_FALSE(Find("9")->getPnt().HasZ()); // "." stores no elevation, not 0
    EXPECT_EQ(Find("10"), nullptr);
    EXPECT_EQ(Find("2"), nullptr);
    // The next point ID follows the last stored point.
    EXPECT_EQ(app->GetTraverseCtrl()->GetNextPointIdText(), "18");
}

TEST_F(ImportCommand, BlankAndAccentedIdsGetAutomaticIds)
{
    Pnt taken("QV_Auto_1", 1, 1, 1);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&taken, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0), 1);
    const QString path = Write("auto.csv", QString::fromUtf8(" ,100,200,5\n,\n\u00c4pfel,110,210,6,TREE\n").toUtf8());
    QStringList asked, told;
    ASSERT_EQ(Import(path, 1, 0, 0, [&] {
                  QueueReplies(asked, {1}); // the line "," has too few fields
                  QueueTold(told, 2);
              }),
              1);
    ASSERT_EQ(told.size(), 2);
    // The replaced ID is told once, at the end of the import, then the count.
    EXPECT_EQ(told[0], CLoadStr(CDlgImportXYZ::TextIdsReplaced));
    EXPECT_EQ(told[1], Imported(2));
    EXPECT_EQ(RawAfterImport(), QStringList({"SP,PNQV_Auto_2,N 100.0000,E 200.0000,EL5.0000,--",
                                             "SP,PNQV_Auto_3,N 110.0000,E 210.0000,EL6.0000,--TREE"}));
}

TEST_F(ImportCommand, ASecondImportWithoutOverwriteAsksForEveryLineAndNoEndsIt)
{
    const QString path = Write("twice.txt", "1 10 20 30\n2 11 21 31\n3 12 22 32\n");
    QStringList asked, told;
    ASSERT_EQ(Import(path, 3, 1, 0, [&] { QueueTold(told, 1); }), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], Imported(3));

    told.clear();
    ASSERT_EQ(Import(path, 3, 1, 0, [&] {
                  QueueReplies(asked, {1, 0});
                  QueueTold(told, 1);
              }),
              1);
    EXPECT_EQ(asked, QStringList({CLoadStr(CDlgImportXYZ::TextNotStored).arg(1),
                                  CLoadStr(CDlgImportXYZ::TextNotStored).arg(2)}));
    EXPECT_EQ(told.value(0), Imported(0));
    EXPECT_TRUE(RawAfterImport().isEmpty());

    // With overwrite on the points take the file's values again.
    Pnt moved("2", 0, 0, 0);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&moved, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0), 1);
    told.clear();
    ASSERT_EQ(Import(path, 3, 1, 1, [&] { QueueTold(told, 1); }), 1);
    EXPECT_EQ(told.value(0), Imported(3));
    EXPECT_DOUBLE_EQ(Find("2")->getPnt().GetY(), 11.0);
}

TEST_F(ImportCommand, WithoutRawRecordsOnlyTheNoteIsWritten)
{
    CTDSRaw* raw = app->GetRawFile();
    raw->SetJobHeaderPending(1);
    const QString path = Write("quiet.txt", "1 10 20 30\n");
    QStringList told;
    ASSERT_EQ(Import(path, 3, 1, 0, [&] { QueueTold(told, 1); }, 0), 1);
    // The pending job record comes right after the note, and stays pending
    // for the program afterwards.
    const QStringList after = RawAfterImport();
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].startsWith("JB,NM")) << after[0].toStdString();
    EXPECT_EQ(raw->GetJobHeaderPending(), 1);
    EXPECT_EQ(raw->GetFlushEachWrite(), 1);
    EXPECT_EQ(doc->GetCgPoints()->GetAutoFlush(), 1);
    EXPECT_NE(Find("1"), nullptr);
}

TEST_F(ImportCommand, CancelInTheProgressWindowEndsTheImportAfterThePoint)
{
    QByteArray file = "bad\n";
    for (int i = 1; i <= 40; ++i)
        file += QByteArray::number(i) + " 10 20 30\n";
    const QString path = Write("long.txt", file);
    QStringList asked, told;
    bool pressed = false;
    ASSERT_EQ(Import(path, 3, 1, 0, [&] {
                  // While the first line is asked about, the user presses Cancel.
                  ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                      asked << text;
                      for (QWidget* w : QApplication::topLevelWidgets())
                          if (w->isVisible() && w->findChild<QProgressBar*>())
                              if (auto* b = w->findChild<QPushButton*>()) {
                                  b->click();
                                  pressed = true;
                              }
                      return 1;
                  });
                  QueueTold(told, 1);
              }),
              1);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(asked, QStringList(CLoadStr(CDlgImportXYZ::TextBadLine)));
    // The progress is looked at once a twentieth of the file (23 of its 475
    // bytes) is read: after point 2, which stays with the one before it.
    EXPECT_EQ(told.value(0), Imported(2));
    EXPECT_NE(Find("2"), nullptr);
    EXPECT_EQ(Find("3"), nullptr);
    EXPECT_EQ(app->GetTraverseCtrl()->GetNextPointIdText(), "3");
}

TEST_F(ImportCommand, FilesThatCannotBeReadStoreNothing)
{
    QStringList told;
    const QString gone = Write("gone.txt", "1 2 3 4\n");
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CDlgImportXYZ*>(d);
        if (!dlg)
            return IDCANCEL;
        dlg->SetFilePath(gone);
        QFile::remove(gone);
        return IDOK;
    });
    QueueTold(told, 1);
    EXPECT_EQ(app->RunImportXyzDialog(), 1);
    EXPECT_EQ(told.value(0), CLoadStr(CDlgImportXYZ::TextImported).arg(0));
    EXPECT_TRUE(RawAfterImport().isEmpty());
    // Cancelled: the command reports it.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(app->RunImportXyzDialog(), 0);
}

TEST_F(ImportCommand, ByteOrderMarksChooseTheEncoding)
{
    const QString text = QString::fromUtf8("20 1 2 3 B\u00e4ume\n");
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* encoding;
    } files[] = {{"utf8.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "UTF-8"},
                 {"utf16.txt", utf16, "UTF-16LE"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        QStringList told;
        ASSERT_EQ(Import(Write(f.name, f.bytes), 3, 1, 1, [&] { QueueTold(told, 1); }), 1);
        EXPECT_EQ(told.value(0), Imported(1, f.encoding));
        ASSERT_NE(Find("20"), nullptr);
        EXPECT_EQ(Find("20")->getPnt().GetDesc(), QString::fromUtf8("B\u00e4ume"));
    }
}

// PROJ's cs2cs from WGS 84 (3D) into a system: easting, northing, height.
QList<double> Cs2cs(double lat, double lon, double h, const QString& to)
{
    if (QStandardPaths::findExecutable("cs2cs").isEmpty())
        return {};
    QProcess p;
    p.start("cs2cs", {"-f", "%.6f", "EPSG:4979", to});
    if (!p.waitForStarted(5000))
        return {};
    p.write(QStringLiteral("%1 %2 %3\n").arg(lat, 0, 'f', 10).arg(lon, 0, 'f', 10).arg(h, 0, 'f', 4).toLatin1());
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    QList<double> out;
    for (const QString& f : QString::fromLatin1(p.readAllStandardOutput()).simplified().split(u' '))
        out << f.toDouble();
    return out.size() == 3 ? out : QList<double>();
}

TEST_F(ImportCommand, Wgs84LinesGetTheGridOfTheJobSystem)
{
    app->SetCoordSysKey("UTM84-32N");
    CSurveyUtility* units = app->GetUtility();
    auto metres = [units](double v) { return units->ConvertDistance(v, UL_Job, UL_Metre); };
    const struct
    {
        const char* id;
        double lat, lon, h;
    } marks[] = {{"G1", 48.1371079, 11.5753822, 519.25}, {"G2", 47.5, 9.75, 401.5}};
    QByteArray file;
    for (const auto& m : marks)
        file += QStringLiteral("%1,,,,GPS,rover,%2,%3,%4,0.010,0.012,0.020\n")
                    .arg(m.id)
                    .arg(m.lat, 0, 'f', 10)
                    .arg(m.lon, 0, 'f', 10)
                    .arg(m.h, 0, 'f', 4)
                    .toLatin1();
    // A line with grid values keeps them.
    file += "G3,5000,6000,7,GPS,,48,11,500\n";
    QStringList told;
    ASSERT_EQ(Import(Write("wgs.csv", file), 1, 0, 0, [&] { QueueTold(told, 1); }), 1);
    EXPECT_EQ(told.value(0), Imported(3));
    for (const auto& m : marks) {
        SCOPED_TRACE(m.id);
        CgPoint* cg = Find(m.id);
        ASSERT_NE(cg, nullptr);
        const Pnt p = cg->getPnt();
        EXPECT_TRUE(cg->HasGeodetic());
        EXPECT_DOUBLE_EQ(cg->GetLat(), m.lat);
        EXPECT_NEAR(cg->GetHgtStdDev(), metres(0.020), 1e-9);
        // The file's heights and precisions are in the job's length unit.
        const QList<double> truth = Cs2cs(m.lat, m.lon, metres(m.h), "EPSG:32632");
        if (truth.isEmpty()) {
            ADD_FAILURE() << "cs2cs of PROJ (proj-bin) is needed";
            continue;
        }
        EXPECT_NEAR(metres(p.GetX()), truth[0], 0.001);
        EXPECT_NEAR(metres(p.GetY()), truth[1], 0.001);
        EXPECT_NEAR(metres(p.GetZ()), truth[2], 0.001);
    }
    EXPECT_DOUBLE_EQ(Find("G3")->getPnt().GetY(), 5000.0);
    // EP and GS records for points with a WGS84 position.
    QStringList raw;
    for (const QString& r : RawAfterImport())
        if (!r.startsWith("--"))
            raw << r;
    ASSERT_EQ(raw.size(), 6) << raw.join('\n').toStdString();
    EXPECT_TRUE(raw[0].startsWith("EP,TM")) << raw[0].toStdString();
    EXPECT_TRUE(raw[0].contains(",LA48.13710790000,LN11.57538220000,HT519.2500,")) << raw[0].toStdString();
    EXPECT_TRUE(raw[0].contains(",DH0.0,DV0.0,GM1,")) << raw[0].toStdString();
    EXPECT_TRUE(raw[1].startsWith("GS,PNG1,")) << raw[1].toStdString();
    EXPECT_TRUE(raw[5].startsWith("GS,PNG3,N 5000.0000,E 6000.0000,")) << raw[5].toStdString();
}

// The note a job point keeps (the plain point's copy has none).
QString NoteOf(const CgPoint* cg)
{
    const auto* job = dynamic_cast<const JobPoint*>(cg);
    return job ? job->GetNote() : QStringLiteral("<no job point>");
}

// The points and raw records an import of WGS84 lines leaves in a job in
// feet, written out with every digit: the same as when each line was
// converted on its own. Lines with grid values, an unreadable line, an
// automatic ID and positions the job system cannot take sit among them;
// each refused line is asked about where it stands.
TEST_F(ImportCommand, Wgs84ImportStoresWhatItAlwaysStored)
{
    app->GetUtility()->SetUnitLen(UL_IntlFoot);
    app->SetCoordSysKey("UTM84-32N");
    QByteArray file;
    for (int i = 1; i <= 40; ++i) {
        const double lat = 47.2 + i * 0.0173456789, lon = 9.1 + (i % 9) * 0.0411122233, h = 1200.0 + i * 3.37;
        QString id = QString("W%1").arg(i);
        if (i == 9)
            id = " "; // an automatic ID
        if (i == 12)
            file += "W12,5\n"; // too short
        else if (i == 17)
            file += "W17,,,,GPS,rover,95.0000000000,9.5000000000,1500.0000,0.010,0.012,0.020\n";
        else if (i == 23)
            file += "W23,,,,GPS,rover,47.5000000000,-171.0000000000,1500.0000,0.010,0.012,0.020\n";
        else if (i == 30)
            file += QStringLiteral("W30,%1,%2,7.5,GPS,kept,%3,%4,%5\n").arg(16404000.5).arg(2297000.25).arg(lat, 0, 'f', 10).arg(lon, 0, 'f', 10).arg(h, 0, 'f', 4).toLatin1();
        else
            file += QStringLiteral("%1,,,,GPS,rover %6,%2,%3,%4,0.010,0.012,0.020\n")
                        .arg(id)
                        .arg(lat, 0, 'f', 10)
                        .arg(lon, 0, 'f', 10)
                        .arg(h, 0, 'f', 4)
                        .arg(i)
                        .toLatin1();
    }
    QStringList asked;
    ASSERT_EQ(Import(Write("wgs.csv", file), 1, 0, 0, [&] { QueueReplies(asked, {1, 1, 1}); }), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << asked.join('|').toStdString();

    QStringList lines = asked;
    auto number = [](double v) { return QString::number(v, 'g', 17); };
    CCgPointDB* table = doc->GetPoints()->GetPointGroup()->GetDatabase();
    ASSERT_NE(table, nullptr);
    for (int more = table->RecFirst(); more; more = table->RecNext()) {
        const CgPoint* cg = Find(table->RecName());
        ASSERT_NE(cg, nullptr) << table->RecName().toStdString();
        const Pnt p = cg->getPnt();
        QStringList f{p.GetIdTxt(), number(p.GetY()), number(p.GetX()), number(p.GetZ()), p.GetDesc(), NoteOf(cg)};
        if (cg->HasGeodetic())
            for (double v : {cg->GetLat(), cg->GetLon(), cg->GetHgt(), cg->GetLatStdDev(), cg->GetLonStdDev(),
                             cg->GetHgtStdDev()})
                f << number(v);
        lines << f.join('|');
    }
    // The records, their times left out.
    const QRegularExpression time("^EP,TM[0-9:.]+,");
    for (QString r : RawAfterImport())
        lines << r.replace(time, "EP,TM*,");
    const QByteArray written = (lines.join('\n') + '\n').toUtf8();
    const QString golden = qvtest::dataFile("conversion/xyz_wgs_import.txt");
    if (written != qvtest::ReadAll(golden)) {
        const QString kept = QCoreApplication::applicationDirPath() + "/xyz_wgs_import.txt";
        WriteFile(kept, written);
        ADD_FAILURE() << "the import differs from " << golden.toStdString() << "; written to " << kept.toStdString();
    }
}

// One point of a file: ID, northing, easting, elevation, description, note.
struct Row
{
    QString id, n, e, z, description, note;
};

// The rows as python's csv module writes them in the encoding (its own
// quoting of commas and quotes); odd rows end in LF, even ones in CRLF.
bool PythonCsv(const QString& path, const QString& encoding, const QList<Row>& rows)
{
    QJsonArray all;
    for (const Row& r : rows)
        all.append(QJsonArray({r.id, r.n, r.e, r.z, r.description, r.note}));
    const QString script = QStringLiteral(
        "import csv,json,sys\n"
        "rows = json.loads(sys.argv[3])\n"
        "with open(sys.argv[1], 'w', encoding=sys.argv[2], newline='') as f:\n"
        "    crlf, lf = csv.writer(f), csv.writer(f, lineterminator='\\n')\n"
        "    for i, r in enumerate(rows):\n"
        "        (lf if i % 2 else crlf).writerow(r)\n");
    QProcess p;
    p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
            {"-c", script, path, encoding, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact))});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(ImportCommand, FilesThatPythonsCsvWritesReadBackAsWritten)
{
    const QList<Row> latin = {
        {"31", "100.5", "200.25", "10", "B\u00f6schung", "Stra\u00dfe, links"},
        {"32", "101", "201", "11", "KERB,LEFT", "say \"hi\""},
        {"33", "102", "202", "12", "\u00c4rger \"gro\u00df\"", ""},
        {"34", "103", "203", "13", "plain", "no quotes"},
    };
    QList<Row> western = latin;
    western.append({"35", "104", "204", "14", "\u20ac 5 \u2013 Ma\u00dfe", "\u201eZitat\u201c"});
    const struct
    {
        const char* python;
        const char* read;
        const QList<Row>* rows;
    } files[] = {{"utf-8", "UTF-8", &western},
                 {"utf-8-sig", "UTF-8", &western},
                 {"cp1252", "Windows-1252", &western},
                 {"latin-1", "Windows-1252", &latin}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.python);
        const QString path = QDir(doc->GetProjectFolder()).filePath(QStringLiteral("csv-%1.csv").arg(f.python));
        ASSERT_TRUE(PythonCsv(path, f.python, *f.rows)) << "python3 is in scripts/install-deps";
        QStringList told;
        ASSERT_EQ(Import(path, 1, 0, 1, [&] { QueueTold(told, 1); }), 1);
        EXPECT_EQ(told.value(0), Imported(int(f.rows->size()), f.read));
        for (const Row& r : *f.rows) {
            SCOPED_TRACE(r.id.toStdString());
            CgPoint* cg = Find(r.id);
            ASSERT_NE(cg, nullptr);
            const Pnt p = cg->getPnt();
            EXPECT_EQ(p.GetDesc(), r.description);
            EXPECT_EQ(NoteOf(cg), r.note);
            EXPECT_DOUBLE_EQ(p.GetY(), r.n.toDouble());
            EXPECT_DOUBLE_EQ(p.GetX(), r.e.toDouble());
            EXPECT_DOUBLE_EQ(p.GetZ(), r.z.toDouble());
        }
    }
}

TEST_F(ImportCommand, UnreadableLinesAreRefusedAndToldAndTheRestIsImported)
{
    // A UTF-8 mark, CRLF and LF mixed, a quote that never closes and a NUL byte.
    QByteArray file = "\xEF\xBB\xBF" "41,1,2,3,\"A,B\",n1\r\n"
                      "42,1,2,3,\"never closed,n2\n"
                      "43,1,2,3,C,n3\r\n";
    file += QByteArray("44,1,2,3,D") + '\0' + QByteArray("E,n4\n");
    file += "45,1,2,3,\"F\"\"G\"\n";
    const QString path = Write("bad.csv", file);
    QStringList asked, told;
    ASSERT_EQ(Import(path, 1, 0, 0, [&] {
                  QueueReplies(asked, {1, 1});
                  QueueTold(told, 1);
              }),
              1);
    EXPECT_EQ(asked, QStringList(2, CLoadStr(CDlgImportXYZ::TextBadLine)));
    EXPECT_EQ(told.value(0), Imported(3));
    for (const char* gone : {"42", "44"})
        EXPECT_EQ(Find(gone), nullptr) << gone;
    ASSERT_NE(Find("41"), nullptr);
    EXPECT_EQ(Find("41")->getPnt().GetDesc(), "A,B");
    EXPECT_EQ(NoteOf(Find("41")), "n1");
    ASSERT_NE(Find("43"), nullptr);
    EXPECT_EQ(NoteOf(Find("43")), "n3");
    ASSERT_NE(Find("45"), nullptr);
    EXPECT_EQ(Find("45")->getPnt().GetDesc(), "F\"G");
}

TEST_F(ImportCommand, OurAsciiExportImportsBack)
{
    const QList<Row> rows = {
        {"51", "2000.5", "1000.25", "12.125", "KERB,LEFT", "cracked, replaced"},
        {"52", "2001", "1001", "13", "6\" PIPE", "say \"hi\""},
        {"53", "2002", "1002", "14", "B\u00f6schung", ""},
    };
    for (const Row& r : rows) {
        Pnt p(r.id, r.e.toDouble(), r.n.toDouble(), r.z.toDouble(), r.description);
        p.SetNote(r.note);
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    }
    // ID, northing, easting, elevation, description and note, comma delimited.
    CSettingsXML* settings = app->GetSettingsXml();
    auto* format = new CAsciiOutFormat;
    const QList<int> codes{1, 2, 3, 4, 5, 6};
    ASSERT_EQ(format->Set("Back", &codes, 0, 1000, 2000), 1);
    ASSERT_EQ(settings->GetAsciiOutFormats()->Add(format), 1);
    QString error;
    ASSERT_EQ(settings->GetAsciiOutSpec()->SetAll("All", 3, 0, 1, 0, 0, "Back", settings->GetAsciiOutFormats(), &error),
              1)
        << error.toStdString();
    ModalScript::QueueAnswer(IDOK);
    qvtest::QueueSaveAs("back.csv");
    QStringList told;
    QueueTold(told, 1);
    ASSERT_EQ(app->ExportAscii(), 1);
    const QString out = QDir(doc->GetProjectFolder()).filePath("back.csv");
    ASSERT_TRUE(ReadAll(out).contains("\"KERB,LEFT\"")) << ReadAll(out).constData();

    // Other values in the job, then the file over them.
    for (const Row& r : rows) {
        Pnt p(r.id, 0, 0, 0, "X");
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    }
    told.clear();
    ASSERT_EQ(Import(out, 1, 0, 1, [&] { QueueTold(told, 1); }), 1);
    EXPECT_EQ(told.value(0), Imported(3));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id.toStdString());
        ASSERT_NE(Find(r.id), nullptr);
        const Pnt p = Find(r.id)->getPnt();
        EXPECT_EQ(p.GetDesc(), r.description);
        EXPECT_EQ(NoteOf(Find(r.id)), r.note);
        EXPECT_DOUBLE_EQ(p.GetY(), r.n.toDouble());
        EXPECT_DOUBLE_EQ(p.GetX(), r.e.toDouble());
        EXPECT_DOUBLE_EQ(p.GetZ(), r.z.toDouble());
    }
}

} // namespace

namespace {

// The projects folder on a small disk of its own, which the import fills.
class ImportOnFillingDisk : public ImportCommand
{
protected:
    void SetUp() override
    {
        disk.emplace(4 * 1024 * 1024, folder.root.path() + "/Projects");
        if (!disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();
        ImportCommand::SetUp();
    }
    void TearDown() override
    {
        ImportCommand::TearDown();
        disk.reset();
    }
    std::optional<qvtest::SmallDisk> disk;
};

// Rows of the table as GDAL reads them; -1 when it cannot.
int OgrRows(const QString& table)
{
    const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
    if (ogrinfo.isEmpty())
        return -1;
    QProcess p;
    p.start(ogrinfo, {"-ro", "-al", "-q", table});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(p.readAllStandardOutput()).count("OGRFeature"));
}

} // namespace

// The disk fills during an import whose refused lines the user lets go
// by: stores answered at once never reach the table, the refusal is told
// once, and the end notice counts only the rows the table holds (as GDAL
// reads them), with how many were not saved.
TEST_F(ImportOnFillingDisk, TheEndNoticeCountsWhatTheTableHolds)
{
    if (QStandardPaths::findExecutable("ogrinfo").isEmpty())
        GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) is not installed";
    const int lines = 1200;
    QByteArray file;
    for (int i = 1; i <= lines; ++i)
        file += QByteArray::number(1000 + i) + ",5000." + QByteArray::number(i % 1000) + ",2000.5,10.25,KERB\n";
    const QString path = Write("many.csv", file);
    const QString table = app->GetProjDoc()->GetPoints()->GetPointGroup()->GetDatabasePath();
    ASSERT_EQ(OgrRows(table), 0);
    // Room for some of the records and not all.
    ASSERT_TRUE(disk->fill());
    ASSERT_TRUE(QFile::resize(disk->file(".filler"), QFileInfo(disk->file(".filler")).size() - 64 * 1024));

    // Every question about a line not stored is answered "go on"; the end
    // notice is looked at on the small screen.
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), app->GetMainFrame(), 640, 480));
    QStringList asked, told, faults;
    ASSERT_EQ(Import(path, 3, 0, 0,
                     [&] {
                         for (int i = 0; i < lines + 2; ++i)
                             ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
                                 (text.contains("could not be stored") ? asked : told) << text;
                                 if (dlg && text.contains("points were imported")) {
                                     dlg->ShowWindow(SW_SHOW);
                                     qvtest::PumpUntil([&] { return dlg->GetWidget()->isVisible(); });
                                     dlg->GetWidget()->grab().save(ScreenshotPath("import_not_saved_640x480"));
                                     faults = dlgtest::LayoutFaults(dlg);
                                 }
                                 return 1;
                             });
                     },
                     0),
              1);
    EXPECT_EQ(faults, QStringList());
    ModalScript::Clear();
    // Room again, for what the program saves as it closes.
    disk->release();
    ASSERT_EQ(told.size(), 2) << told.join("\n---\n").toStdString();
    // The refusal, once, with the reason.
    EXPECT_TRUE(told[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << told[0].toStdString();
    const QRegularExpression counts(QStringLiteral("^(\\d+) points were imported\\.\\r\\n(\\d+) of the points read were "
                                                   "not saved"));
    const QRegularExpressionMatch m = counts.match(told[1]);
    ASSERT_TRUE(m.hasMatch()) << told[1].toStdString();
    const int imported = m.captured(1).toInt(), notSaved = m.captured(2).toInt();
    EXPECT_GT(imported, 0);
    EXPECT_GT(notSaved, 0);
    EXPECT_EQ(imported + notSaved + int(asked.size()), lines);
    EXPECT_EQ(OgrRows(table), imported);
}
