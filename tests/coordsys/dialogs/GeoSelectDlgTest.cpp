// The job's coordinate-system selection on a program of its own (list, job
// and default choices, a raw file, a conversion service): what applying
// writes and sets up, the bad lists and keys it is given, the forced choice,
// the list editor's removals carried out for user systems only, the backup,
// and the failures told in one message.
#include "CoordSysDialogTestSupport.h"
#include "coordsys/GeocsCollection.h"
#include "coordsys/UserSystemsBackup.h"
#include "coordsys/dialogs/GeoSelectDlg.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/GeocsListDlg.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/PositionTexts.h"
#include "job/TDSRaw.h"
#include "menus/MenuTestSupport.h"
#include "platform/csmap/ProjPeer.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/Prompt.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>

using namespace csdlgtest;

namespace {

// What the program holds of the choice, as the services see it.
struct ProgramState
{
    // The default key UTM83-10 is deliberately not in here; tests that need the dialog to show it
    // append it first.
    QStringList list{"UTM83-11", "LL84"};
    // Empty stands for a job that has no system yet.
    QString key;
    int mode = 0;
    QString model;
    QString defaultKey = "UTM83-10";
    int defaultMode = 0;
    QString defaultModel;
    // Counts the calls of saveSettings, whether or not they are told to succeed.
    int saves = 0;
    // What saveSettings answers: 1 for written, 0 for a failure.
    int saveResult = 1;
};

// Stands in for the program around the dialog. The services read and write state, while the raw
// file and the position object are real ones, so a test can check both what was stored and what it
// led to.
class GeoSelectDlgTest : public CoordSysDialogTest
{
protected:
    void SetUp() override
    {
        CoordSysDialogTest::SetUp();
        rawPath = files.file("job.raw");
        // Creates the raw file with its header. It is closed again so that the tests see what the
        // dialog appends to an existing file.
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        raw.Close();
        // rawStart is still 0 at this point, so Lines() returns the whole file and its size is the
        // length of the header. From here on Lines() skips that many lines.
        rawStart = Lines().size();
        // The position services look at the same state the dialog writes through its own services.
        // That is how LoadJobSystem finds the key that was stored a moment earlier.
        PositionServices& p = positionServices();
        p.jobCoordSysName = [this] { return state.key; };
        p.verticalMode = [this] { return state.mode; };
        p.verticalModelName = [this] { return state.model; };
        CoordSysDlgServices& s = coordSysDlgServices();
        s.openDictionaries = [](const QString&) { return 1; };
        s.coordSysList = [this] { return state.list; };
        s.setCoordSysList = [this](const QStringList& l) { state.list = l; };
        s.jobCoordSysName = [this] { return state.key; };
        s.setCoordSysKey = [this](const QString& k) { state.key = k; };
        // The comma joins two assignments: mode and model are stored together.
        s.setVerticalDatum = [this](int m, const QString& f) { state.mode = m, state.model = f; };
        s.defaultCoordSysName = [this] { return state.defaultKey; };
        s.defaultVerticalMode = [this] { return state.defaultMode; };
        s.defaultVerticalModel = [this] { return state.defaultModel; };
        s.setDefaultCoordSysName = [this](const QString& k) { state.defaultKey = k; };
        s.setDefaultVerticalDatum = [this](int m, const QString& f) { state.defaultMode = m, state.defaultModel = f; };
        // The comma operator counts the call first and then returns the result the test has set.
        s.saveSettings = [this] { return ++state.saves, state.saveResult; };
        // Sets up the real conversion for the stored key. On failure the position object's message
        // becomes the reason, which the dialog puts into its report.
        s.loadJobSystem = [this](QString& reason) {
            const int ok = position.LoadJobSystem(0, 0);
            if (!ok)
                reason = position.GetErrorMessage();
            return ok;
        };
        // A plain pointer; the fixture keeps ownership. One test replaces this service to hand out
        // a file that cannot be written.
        s.rawFile = [this] { return &raw; };
    }
    void TearDown() override
    {
        // The lambdas hold a pointer to this fixture, so they are dropped before it is destroyed.
        positionServices() = PositionServices();
        CoordSysDialogTest::TearDown();
    }
    // The raw file's lines after the job header.
    QStringList Lines() const
    {
        QFile f(rawPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the piece after the last newline, so the count equals the
        // number of records.
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        return lines.mid(rawStart);
    }
    // Runs the dialog with act in the user's place. DoModal returns what act returns, and the
    // queued answer is only valid until then because it refers to act.
    int Run(CGeoSelectDlg& d, std::function<int(CGeoSelectDlg&)> act)
    {
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) { return act(*static_cast<CGeoSelectDlg*>(dlg)); });
        return d.DoModal();
    }
    // Records every message box of the run with its title.
    void QueueMessage()
    {
        // One queued answer serves one box, so a test calls QueueMessage once for each message it
        // expects, before the step that brings it up.
        ModalScript::QueueAnswer([this](CDialog* box, const QString& text) {
            auto* shown = dynamic_cast<CXGDialog*>(box);
            messages << (shown ? shown->GetTitle() : QString()) + ": " + text;
            return IDOK;
        });
    }
    // Selects by the text of the entry. If the key is not listed the selection stays as it was,
    // but the notification is sent all the same.
    static void Pick(CGeoSelectDlg& d, const QString& key)
    {
        for (int i = 0; i < d.SystemsCombo().GetCount(); ++i)
            if (d.SystemsCombo().GetLBText(i) == key)
                d.SystemsCombo().SetCurSel(i);
        // Sent by hand, as the dialog takes over key, vertical choice and description only when it
        // is told of the change.
        d.SendMessage(WM_COMMAND, MAKELONG(CGeoSelectDlg::IdSystems, CBN_SELCHANGE), 0);
    }
    static QString Wgs84Text() { return PositionText(27030) + " (WGS84)"; }

    // Declared before the raw file: members are destroyed in reverse order, so the folder is still
    // there when raw goes away.
    qvtest::TempFolder files;
    QString rawPath;
    qsizetype rawStart = 0;
    CTDSRaw raw;
    CGPSPosition position;
    ProgramState state;
    QStringList messages;
};

// ApplySelection works from what Setup was given, without a window. The first apply of a system
// writes five lines, two records and three notes; a second apply finds the key unchanged and
// writes the two records only.
TEST_F(GeoSelectDlgTest, ApplyingANeverShownDialogWritesTheRecordsAndTheNotesOnce)
{
    // The key to apply and the texts expected for it in the raw file: the group's description in
    // the CS record, then one note each for projection, datum and ellipsoid.
    struct Case
    {
        const char* key;
        const char* group;
        const char* projection;
        const char* datum;
        const char* ellipsoid;
    } const cases[] = {
        // Commas leave the group's description.
        {"UTM83-11", "UTM zones NAD 83", "Projection Parameters: Zone=11,Hemisphere=North",
         "Datum Parameters: Shift X=0.000000,Shift Y=0.000000,Shift Z=0.000000",
         "Ellipsoid Parameters: Semi-Major Axis=6378137.000000,Semi-Minor Axis=6356752.314140,Inverse Flattening=298.257222"},
        {"N83-2205", "NAD 83 systems for GNSS",
         "Projection Parameters: Standard Parallel 1=N37°58'00.00000\",Standard Parallel 2=N38°58'00.00000\","
         "Origin Longitude=W84°15'00.00000\",Origin Latitude=N37°30'00.00000\",False Easting=500000.000000,"
         "False Northing=0.000000",
         "Datum Parameters: Shift X=0.000000,Shift Y=0.000000,Shift Z=0.000000",
         "Ellipsoid Parameters: Semi-Major Axis=6378137.000000,Semi-Minor Axis=6356752.314140,Inverse Flattening=298.257222"},
        // A geographic system has no projection parameters.
        {"LL84", "Latitude and longitude systems", "Projection Parameters: ",
         "Datum Parameters: Shift X=0.000000,Shift Y=0.000000,Shift Z=0.000000",
         "Ellipsoid Parameters: Semi-Major Axis=6378137.000000,Semi-Minor Axis=6356752.314245,Inverse Flattening=298.257224"},
    };
    for (const Case& c : cases) {
        // Each case starts from a job without a system, so that its first apply counts as a
        // change.
        state.key.clear();
        // Remembers where this case begins in the growing file. A case adds 5 + 2 = 7 lines, so
        // the second one starts at 7 and the third at 14.
        const qsizetype before = Lines().size();
        CGeoSelectDlg dlg;
        dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, c.key, 0, QString());
        EXPECT_EQ(dlg.ApplySelection(), 1) << c.key;
        const QStringList lines = Lines().mid(before);
        // Has to end the test on a mismatch, because the lines are indexed from 0 to 4 below.
        ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], QString("CS,CO3,ZG%1,ZN%2,DN").arg(QString::fromUtf8(c.group), c.key));
        EXPECT_EQ(lines[1], "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GN0:" + Wgs84Text());
        EXPECT_EQ(lines[2], "--" + QString::fromUtf8(c.projection));
        EXPECT_EQ(lines[3], "--" + QString::fromUtf8(c.datum));
        EXPECT_EQ(lines[4], "--" + QString::fromUtf8(c.ellipsoid));
        EXPECT_EQ(state.key, c.key);
        // The conversion was really set up for the system, beyond the key being stored.
        EXPECT_EQ(position.GetJobSystemKey(), c.key);
        // Applied again: the records, but the notes only after a change.
        EXPECT_EQ(dlg.ApplySelection(), 1);
        EXPECT_EQ(Lines().mid(before + 5), lines.mid(0, 2)) << c.key;
    }
    // Applying hands the list back as it was when nobody edited it.
    EXPECT_EQ(state.list, QStringList({"UTM83-11", "LL84"}));
    // Three cases with two applies each: the settings are saved on a repeated apply too.
    EXPECT_EQ(state.saves, 6);
    // Nothing was removed or stored: no backup.
    EXPECT_FALSE(QFile::exists(UserSystemsBackupPath()));
}

// A local transformation solved on one grid means nothing on another: a
// change of system asks whether to keep it, and No resets it. Keeping the
// system, or having no transformation, asks nothing.
TEST_F(GeoSelectDlgTest, AChangedSystemAsksWhetherTheLocalTransformationStays)
{
    // One change of system. Method 0 stands for no transformation, which is also what a refusal
    // leaves behind.
    struct Case
    {
        const char* before;
        const char* chosen;
        int method;   // the transformation's method before
        int answer;   // 1 yes, 0 no; -1 not asked
        int methodAfter;
    };
    // A change with a transformation in place asks, and the answer decides. No question comes up
    // for the same key in other letter case, for method 0, or for a job that had no system before,
    // where nothing can have been solved on another grid.
    const Case cases[] = {
        {"UTM83-11", "UTM83-12", 2, 1, 2},
        {"UTM83-11", "UTM83-12", 2, 0, 0},
        {"UTM83-11", "UTM83-12", 3, 0, 0},
        {"UTM83-11", "utm83-11", 2, -1, 2},
        {"UTM83-11", "UTM83-12", 0, -1, 0},
        {"", "UTM83-12", 2, -1, 2},
    };
    // Lives in this test only, so the service that points to it is taken back at the end.
    CTransform transform;
    coordSysDlgServices().transform = [&transform] { return &transform; };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.before, c.chosen).arg(c.method).arg(c.answer).toStdString());
        state.key = QString::fromLatin1(c.before);
        transform.Method = c.method;
        QStringList asked;
        // An answer is queued only where a question is expected; in the other rows there is
        // nothing to answer one with.
        if (c.answer >= 0)
            ModalScript::QueueAnswer([&asked, &c](CDialog*, const QString& text) {
                asked << text;
                // OK keeps the transformation, Cancel is the No that resets its method to 0.
                return c.answer == 1 ? IDOK : IDCANCEL;
            });
        CGeoSelectDlg dlg;
        dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, QString::fromLatin1(c.chosen), 0, QString());
        dlg.ApplySelection();
        // Drops an answer that was not used, so that it cannot serve a box of the next row.
        ModalScript::Clear();
        EXPECT_EQ(asked.size(), c.answer >= 0 ? 1 : 0);
        if (!asked.isEmpty()) {
            // Both keys have to be in the question, so the user can see which change it is about.
            EXPECT_TRUE(asked[0].contains(c.before)) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(c.chosen)) << asked[0].toStdString();
        }
        EXPECT_EQ(transform.Method, c.methodAfter);
    }
    coordSysDlgServices().transform = nullptr;
}

// The conversion follows each applied choice: a library system, then a user
// system, each against PROJ's cs2cs.
TEST_F(GeoSelectDlgTest, AppliedSystemsConvertAsCs2csDoes)
{
    if (!cstest::haveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ is not installed";
    // The 500000 is the false easting, repeated as +x_0 in the peer's definition below. The key of
    // a user system carries a trailing colon, as in "MINE:".
    DefineUserSystem("MINE", 500000.0);
    state.list << "MINE:";
    struct Case
    {
        const char* key;
        // Either two EPSG codes passed on as they are, or a source and a target PROJ string with
        // "+to" between them.
        QStringList peer;
        double lat, lon;
    } const cases[] = {
        {"UTM83-11", {"EPSG:4326", "EPSG:26911"}, 34.2, -117.5},
        {"MINE:", {"+proj=longlat +ellps=WGS84", "+to", "+proj=tmerc +lon_0=9 +lat_0=0 +k=0.9996 +x_0=500000 +y_0=0 "
                                                         "+ellps=WGS84"}, 47.2, 9.4},
    };
    for (const Case& c : cases) {
        CGeoSelectDlg dlg;
        dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, c.key, 0, QString());
        ASSERT_EQ(dlg.ApplySelection(), 1) << c.key;
        std::vector<std::vector<double>> points;
        // Three latitudes by three longitudes make nine points around the centre. The first one
        // for UTM83-11 is 34.2 - 0.3 = 33.9 and -117.5 - 0.4 = -117.9, at height 120.
        for (double dlat : {-0.3, 0.0, 0.2})
            for (double dlon : {-0.4, 0.1, 0.3})
                points.push_back({c.lat + dlat, c.lon + dlon, 120.0});
        // Six decimals keep the rounding of the peer's output far below the tolerance of 0.001.
        QStringList args{"-f", "%.6f"};
        // A leading plus sign tells the PROJ strings from the EPSG codes. The two forms differ in
        // the order of the coordinates and in how the arguments are passed.
        const bool proj = QString(c.peer[0]).startsWith('+');
        if (proj) {
            // Longitude first for PROJ strings.
            for (auto& p : points)
                std::swap(p[0], p[1]);
            // cs2cs wants each +parameter as an argument of its own, so the strings are split at
            // the blanks.
            args << c.peer[0].split(' ') << "+to" << c.peer[2].split(' ');
        } else {
            args << c.peer;
        }
        const auto peer = cstest::runTool("cs2cs", args, points);
        // The results are matched to the points by index, so a short output must not get past this
        // line.
        ASSERT_EQ(peer.size(), points.size()) << c.key;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Undoes the swap made for PROJ strings, because WgsToGrid takes latitude first.
            const double lat = proj ? points[i][1] : points[i][0];
            const double lon = proj ? points[i][0] : points[i][1];
            double n = 0, e = 0, z = 0;
            ASSERT_EQ(position.WgsToGrid(lat, lon, 120.0, &n, &e, &z), 1) << c.key;
            // The peer prints easting first and northing second, while WgsToGrid fills northing
            // first.
            EXPECT_NEAR(e, peer[i][0], 0.001) << c.key << " point " << i;
            EXPECT_NEAR(n, peer[i][1], 0.001) << c.key << " point " << i;
        }
    }
}

TEST_F(GeoSelectDlgTest, TheListsAndKeysItIsGiven)
{
    // The dialog's copy loses only the last "RTCM: Transformation"; the
    // program's list keeps both until the choice is applied.
    state.list = {"RTCM: Transformation", "UTM83-11", "RTCM: Transformation", "LL84"};
    // Setup takes its copy of the list from the service, so the list has to be in place before
    // this.
    CGeoSelectDlg dlg;
    dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "NOT-LISTED", 1, QString());
    EXPECT_EQ(dlg.GetList(), QStringList({"RTCM: Transformation", "UTM83-11", "LL84"}));
    EXPECT_EQ(state.list.count("RTCM: Transformation"), 2);
    // A key not in the list: nothing shown, no details, OK refused.
    const int result = Run(dlg, [&](CGeoSelectDlg& d) {
        // The unknown key is not replaced by another entry: the user has to choose before OK is
        // accepted.
        EXPECT_EQ(d.SystemsCombo().GetCurSel(), -1);
        EXPECT_EQ(d.GetKey(), "");
        EXPECT_FALSE(d.DetailsButton()->IsWindowEnabled());
        EXPECT_EQ(d.GetDescriptionText(), "");
        // The refusal comes up inside OnOK, so its answer is queued first.
        QueueMessage();
        d.OnOK();
        EXPECT_EQ(messages, QStringList{CLoadStr(CGeoSelectDlg::TextNoKeyTitle) + ": "
                                        + CLoadStr(CGeoSelectDlg::TextNoKey)});
        // Choosing a listed key brings the details button and the description to life.
        Pick(d, "UTM83-11");
        EXPECT_EQ(d.GetKey(), "UTM83-11");
        EXPECT_TRUE(d.DetailsButton()->IsWindowEnabled());
        CGeoCoordSys shown;
        shown.SetKeyName("UTM83-11");
        EXPECT_EQ(d.GetDescriptionText(), shown.GetDescriptionText());
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetKey(), "UTM83-11");
    // Mode 1 for a system without its own geoid became mode 0.
    EXPECT_EQ(dlg.GetVerticalMode(), 0);
    QStringList list;
    QString key, model;
    // A value no mode has, so that a write by the incomplete call below would show.
    int mode = -1;
    // With one of the four pointers missing GetResult returns 0 and leaves the mode alone, instead
    // of filling in a part of the choice.
    EXPECT_EQ(dlg.GetResult(&list, &key, &mode, nullptr), 0);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(dlg.GetResult(&list, &key, &mode, &model), 1);
    EXPECT_EQ(list, dlg.GetList());
    EXPECT_EQ(key, "UTM83-11");
}

// The mode and model given to Setup are only kept if they can be used; what the dialog shows is
// checked once it is running, in its getters and in the combo.
TEST_F(GeoSelectDlgTest, TheVerticalChoice)
{
    // An empty file is enough here: what counts for the choice is that a file of this name exists
    // in the mapping folder.
    QFile geoid(mapping() + "local.byn");
    ASSERT_TRUE(geoid.open(QIODevice::WriteOnly));
    geoid.close();
    struct Case
    {
        const char* what;
        QString key;
        int mode;
        QString model;
        // What the dialog ends up with. A missing file drops both mode and model, giving 0 and an
        // empty name, while the system's key stays.
        int shownMode;
        QString shownModel;
        QString shownKey;
    } const cases[] = {
        {"a file of Mapping/", "UTM83-11", 3, "local.byn", 3, "local.byn", "UTM83-11"},
        {"a file that is gone", "UTM83-11", 3, "gone.bin", 0, "", "UTM83-11"},
        {"no key: the defaults", "", 0, "", 3, "local.byn", "UTM83-10"},
    };
    // The default system has to be on the list, or the case without a key would have nothing to
    // select.
    state.list << "UTM83-10";
    state.defaultMode = 3;
    state.defaultModel = "local.byn";
    for (const Case& c : cases) {
        CGeoSelectDlg dlg;
        dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, c.key, c.mode, c.model);
        Run(dlg, [&](CGeoSelectDlg& d) {
            EXPECT_EQ(d.GetKey(), c.shownKey) << c.what;
            EXPECT_EQ(d.GetVerticalMode(), c.shownMode) << c.what;
            EXPECT_EQ(d.GetVerticalModel(), c.shownModel) << c.what;
            // The combo carries the mode as the data of its entries, so the mode does not depend
            // on an entry's position.
            EXPECT_EQ(d.VerticalCombo().GetSelData(), c.shownMode) << c.what;
            return IDCANCEL;
        });
    }
}

// A forced choice: the notice first, every cancel stores the defaults and
// keeps the dialog open; set-as-default in mode 1 is the middle button.
TEST_F(GeoSelectDlgTest, ForcedChoiceAndSetAsDefault)
{
    state.list << "UTM83-10";
    CGeoSelectDlg dlg;
    dlg.Setup(CGeoSelectDlg::ModeForced, "The job has no usable system.", nullptr, "LL84", 0, QString());
    // For the notice, which comes up when the dialog starts.
    QueueMessage();
    bool stayed = false;
    {
        // A real run: only OK may end it.
        dlgtest::RealModalRuns real;
        // Registered before DoModal, as the steps have to run while the modal loop is going.
        dlgtest::WhenModalUp(
            [&] {
                EXPECT_EQ(dlg.GetButtonLayout(), 1);
                EXPECT_EQ(dlg.GetRightButton()->GetWindowText(), CLoadStr(CGeoSelectDlg::TextSetDefault));
                // Queued before the cancel is sent, because storing the defaults is confirmed by a
                // message inside that call.
                QueueMessage();
                dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
                // Read right after the cancel: the window must still be there, or the OK that
                // follows would have nothing to end.
                stayed = dlg.GetWidget()->isVisible();
                dlg.SendMessage(WM_COMMAND, IDOK, 0);
            },
            false);
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_TRUE(stayed);
    const QString title = CLoadStr(CGeoSelectDlg::TextTitle);
    // The order matters: the notice first, then the confirmation that the cancel brought up.
    EXPECT_EQ(messages, QStringList({title + ": The job has no usable system.",
                                     title + ": " + CLoadStr(CGeoSelectDlg::TextDefaultStored)}));
    // The cancel stored the system that was showing as the default, with a single save.
    EXPECT_EQ(state.defaultKey, "LL84");
    EXPECT_EQ(state.saves, 1);

    messages.clear();
    CGeoSelectDlg normal;
    normal.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "UTM83-10", 0, QString());
    EXPECT_EQ(Run(normal,
                  [&](CGeoSelectDlg& d) {
                      // Layout 3 has the middle button, which the forced choice with its layout 1
                      // does not offer.
                      EXPECT_EQ(d.GetButtonLayout(), 3);
                      QueueMessage();
                      d.SendMessage(WM_COMMAND, XGDlg::IdMiddle, 0);
                      return IDCANCEL;
                  }),
              IDCANCEL);
    EXPECT_EQ(state.defaultKey, "UTM83-10");
    EXPECT_EQ(messages.size(), 1);
    // Neither run touched the job.
    EXPECT_EQ(state.key, "");

    // Dictionaries that cannot be opened: cancelled, nothing asked.
    coordSysDlgServices().openDictionaries = [](const QString&) { return 0; };
    CGeoSelectDlg closed;
    closed.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "LL84", 0, QString());
    EXPECT_EQ(closed.DoModal(), IDCANCEL);
}

// Removals from the list editor: the user system removed for good is
// deleted on apply, a library system only leaves the list, and the backup
// then holds the user systems that are left.
TEST_F(GeoSelectDlgTest, RemovedUserSystemsAreDeletedAndTheBackupRewritten)
{
    DefineUserSystem("MINE", 500000.0);
    DefineUserSystem("KEEP", 600000.0);
    // Two user systems between two library systems, so that a removal of each kind can be made and
    // one user system is left for the backup.
    state.list = {"UTM83-11", "MINE:", "KEEP:", "LL84"};
    CGeoSelectDlg dlg;
    dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "MINE:", 0, QString());
    Run(dlg, [&](CGeoSelectDlg& d) {
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            auto& list = *static_cast<CGeocsListDlg*>(dlg);
            // The editor opens on the dialog's current key, MINE:, which is entry 1 of the list.
            EXPECT_EQ(list.GetSelectedIndex(), 1);
            ModalScript::QueueAnswer(IDOK); // yes: for good
            list.SendMessage(WM_COMMAND, CGeocsListDlg::IdRemove, 0);
            // With MINE: gone the rows are UTM83-11, KEEP: and LL84, so row 0 is the library
            // system. Removing it asks nothing, hence no second answer is queued.
            list.Grid().OnViewClicked(0, 0, false); // UTM83-11
            list.SendMessage(WM_COMMAND, CGeocsListDlg::IdRemove, 0);
            return IDOK;
        });
        d.SendMessage(WM_COMMAND, CGeoSelectDlg::IdEditList, 0);
        EXPECT_EQ(d.GetList(), QStringList({"KEEP:", "LL84"}));
        // Only the user system is noted for deletion. UTM83-11 has left the list but is not named
        // here.
        EXPECT_EQ(d.GetRemovedSystems(), QStringList{"MINE:"});
        // The key chosen at the start is no longer listed, so the choice has moved to the first
        // entry left.
        EXPECT_EQ(d.GetKey(), "KEEP:");
        return IDOK;
    });
    // Not yet deleted: that waits for the apply.
    EXPECT_EQ(CGeoCoordSys::Exists("MINE:"), 1);
    ASSERT_EQ(dlg.ApplySelection(), 1);
    EXPECT_EQ(CGeoCoordSys::Exists("MINE:"), 0);
    EXPECT_EQ(CGeoCoordSys::Exists("UTM83-11"), 1);
    // The program's list takes over the edit with the apply, along with the deletion.
    EXPECT_EQ(state.list, QStringList({"KEEP:", "LL84"}));
    EXPECT_EQ(state.key, "KEEP:");

    // The backup imports into empty dictionaries as the one user system left.
    ASSERT_TRUE(QFile::exists(UserSystemsBackupPath()));
    const QString backup = files.file("backup.csmap");
    // Copied into the test's own folder before the program folder is switched below.
    ASSERT_TRUE(QFile::copy(UserSystemsBackupPath(), backup));
    qvtest::TempFolder fresh;
    QDir(fresh.path()).mkpath("Mapping");
    // From here on the program folder is an empty one, so no user system can be found in its
    // mapping folder.
    qputenv("QV_PROGRAM_FOLDER", fresh.path().toUtf8());
    // Without flushing the cache, systems read earlier could still be found although their
    // dictionary is no longer in use.
    CGeoCoordSys::FlushSystemCache();
    CGeoCoordSys().SetDictionaryFolder(QString());
    // Makes sure the start is really empty; otherwise finding KEEP: after the import would prove
    // nothing.
    ASSERT_EQ(CGeoCoordSys::Exists("KEEP:"), 0);
    CGeocsCollection imported;
    EXPECT_EQ(imported.ImportFile(backup, 1), 1);
    EXPECT_EQ(CGeoCoordSys::Exists("KEEP:"), 1);
    EXPECT_EQ(CGeoCoordSys::Exists("MINE:"), 0);
}

// Library systems named for deletion (a list edited elsewhere, a name put
// back on the list) are never deleted.
TEST_F(GeoSelectDlgTest, OnlyUserSystemsOffTheListAreEverDeleted)
{
    DefineUserSystem("MINE", 500000.0);
    state.list = {"UTM83-11", "MINE:"};
    CGeoSelectDlg dlg;
    dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "MINE:", 0, QString());
    Run(dlg, [&](CGeoSelectDlg& d) {
        // First run: MINE: removed for good; second run: put back.
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            // The yes to removing the system for good, queued before the command that asks for it.
            ModalScript::QueueAnswer(IDOK);
            dlg->SendMessage(WM_COMMAND, CGeocsListDlg::IdRemove, 0);
            return IDOK;
        });
        d.SendMessage(WM_COMMAND, CGeoSelectDlg::IdEditList, 0);
        EXPECT_EQ(d.GetRemovedSystems(), QStringList{"MINE:"});
        // The chooser opens on the job's system, so the job is made to name MINE: and a plain OK
        // there picks it.
        coordSysDlgServices().jobCoordSysName = [] { return QStringLiteral("MINE:"); };
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            // Both answers are queued before the add command is sent: the menu is answered with
            // the predefined systems, then the chooser that it opens.
            menutest::QueueMenuAnswer([](CMenu1Dlg& m) {
                m.ChooseItem(CGeocsListDlg::AddPredefined);
                return CMenu1Dlg::ResultChosen;
            });
            ModalScript::QueueAnswer(IDOK); // the chooser, on MINE:
            dlg->SendMessage(WM_COMMAND, CGeocsListDlg::IdAdd, 0);
            return IDOK;
        });
        d.SendMessage(WM_COMMAND, CGeoSelectDlg::IdEditList, 0);
        EXPECT_EQ(d.GetList(), QStringList({"UTM83-11", "MINE:"}));
        // Being back on the list cancels the noted deletion, so the apply below has nothing to
        // delete.
        EXPECT_TRUE(d.GetRemovedSystems().isEmpty());
        return IDOK;
    });
    ASSERT_EQ(dlg.ApplySelection(), 1);
    EXPECT_EQ(CGeoCoordSys::Exists("MINE:"), 1);
}

// Every step that fails is told after the choice is stored, in one message.
TEST_F(GeoSelectDlgTest, FailuresAreToldTogetherAfterTheChoiceIsStored)
{
    // A raw file whose folder became a plain file, a conversion that cannot
    // be set up for a system the library lacks, a settings file not written.
    CTDSRaw broken;
    // The folder has to exist at first, so that the raw file object can take on a path inside it.
    const QString folder = files.file("job");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(broken.OpenForJob(folder + "/job.raw", 1), 1);
    broken.Close();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A file now has the folder's name, so job/job.raw can be neither opened nor created.
    files.write("job", "now a plain file");
    coordSysDlgServices().rawFile = [&] { return &broken; };
    state.saveResult = 0;
    // The key is on the list, so it passes as a choice; the failure comes only when the conversion
    // is set up.
    state.list = {"NO-SUCH-SYSTEM"};
    CGeoSelectDlg dlg;
    dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "NO-SUCH-SYSTEM", 0, QString());
    QueueMessage();
    // The result 0 reports the problems but undoes nothing: the key checked next has been stored
    // all the same.
    EXPECT_EQ(dlg.ApplySelection(), 0);
    EXPECT_EQ(state.key, "NO-SUCH-SYSTEM");
    // Three steps failed and one box came up. A second box would find no answer queued.
    ASSERT_EQ(messages.size(), 1);
    const QString title = CLoadStr(CGeoSelectDlg::TextTitle);
    EXPECT_TRUE(messages[0].startsWith(title + ": " + CLoadStr(CGeoSelectDlg::TextApplyProblems))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(CLoadStr(CGeoSelectDlg::TextRawNotWritten)));
    EXPECT_TRUE(messages[0].contains(CLoadStr(CGeoSelectDlg::TextSettingsNotSaved)));
    // The reason is itself a text with a place for the key. It is filled in first and then put
    // into the dialog's sentence, in the way it arrives through loadJobSystem.
    EXPECT_TRUE(messages[0].contains(CLoadStr(CGeoSelectDlg::TextNoConversion).arg(PositionText(21200).arg("NO-SUCH-SYSTEM"))))
        << messages[0].toStdString();
}

TEST_F(GeoSelectDlgTest, Screenshots)
{
    DefineUserSystem("MINE", 500000.0);
    // Library and user systems mixed, so that the pictures of the list show both kinds.
    state.list = {"UTM83-11", "MINE:", "LL84", "N83-2205"};
    for (bool landscape : {false, true}) {
        const int w = landscape ? 640 : 480, h = landscape ? 480 : 640;
        // Done before the dialog is constructed, because the template follows the orientation.
        dlgtest::App().SetScreen(w, h, true);
        dlgtest::App().landscape = landscape ? 1 : 0;
        const QString suffix = landscape ? "landscape" : "portrait";
        CGeoSelectDlg dlg;
        dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "UTM83-11", 0, QString());
        Run(dlg, [&](CGeoSelectDlg& d) {
            EXPECT_EQ(d.GetTemplateId(), landscape ? CGeoSelectDlg::TemplateIdLandscape : CGeoSelectDlg::TemplateId);
            d.ShowWindow(SW_SHOW);
            d.MoveWindow(0, 0, w, h);
            // Waits until the layout has given the button a height; until then the rectangles
            // compared below would be meaningless.
            EXPECT_TRUE(dlgtest::PumpUntil([&] { return d.DetailsButton()->GetWindowRect().Height() > 0; }));
            d.GetWidget()->grab(); // the first paint at this size lays the controls out
            d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/geo_select_" + suffix + ".png");
            // Nothing overlaps: combos, description, then the two buttons.
            EXPECT_LT(d.SystemsCombo().GetWindowRect().bottom, d.VerticalCombo().GetWindowRect().top + 1);
            // Both buttons share a row, details on the left.
            EXPECT_LE(d.DetailsButton()->GetWindowRect().right, d.EditListButton()->GetWindowRect().left);
            // Queued before the edit command, which opens the list editor and returns only when it
            // has closed.
            ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
                auto& list = *static_cast<CGeocsListDlg*>(dlg);
                list.ShowWindow(SW_SHOW);
                list.MoveWindow(0, 0, w, h);
                EXPECT_TRUE(dlgtest::PumpUntil([&] { return list.AddButton()->GetWindowRect().Height() > 0; }));
                list.GetWidget()->grab();
                list.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/geocs_list_" + suffix + ".png");

                // The grid has to end above the buttons in both orientations.
                EXPECT_LE(list.Grid().GetWindowRect().bottom, list.AddButton()->GetWindowRect().top);
                return IDCANCEL;
            });
            d.SendMessage(WM_COMMAND, CGeoSelectDlg::IdEditList, 0);
            return IDCANCEL;
        });
        // The forced choice: OK and set-as-default only.
        CGeoSelectDlg forced;
        forced.Setup(CGeoSelectDlg::ModeForced, "The job has no coordinate system.", nullptr, "N83-2205", 0, QString());
        // Queued ahead of the answer that Run adds for the dialog, since the notice is the first
        // to come up.
        ModalScript::QueueAnswer(IDOK); // the notice
        Run(forced, [&](CGeoSelectDlg& d) {
            d.ShowWindow(SW_SHOW);
            d.MoveWindow(0, 0, w, h);
            EXPECT_TRUE(dlgtest::PumpUntil([&] { return d.DetailsButton()->GetWindowRect().Height() > 0; }));
            d.GetWidget()->grab();
            d.GetWidget()->grab().toImage().save(dlgtest::ScreenshotFolder() + "/geo_select_forced_" + suffix + ".png");
            // Without a middle button the getter gives null, so callers have to check it before
            // use.
            EXPECT_EQ(d.GetMiddleButton(), nullptr);
            return IDOK;
        });
    }
}

} // namespace
