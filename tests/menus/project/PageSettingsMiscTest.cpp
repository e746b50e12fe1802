// The units and scale page, driven through its lists with scripted answers:
// the list rules, the scale check, the mode record of an open project and
// the defaults.
#include <QFile>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "menus/project/PageSettingsMisc.h"
#include "job/TDSRaw.h"
#include "support/TestSupport.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

using namespace dlgtest;

namespace {

// Short names for two shared helpers. This one gives the data values of a list in row order, which
// the tests compare with lists of unit codes.
const auto Values = ComboData;

const auto Choose = ChooseInList;

// The page reaches the program's units, the saving of settings and the raw file through the hooks
// in unitsPageServices. SetUp points those hooks at the fixture's members, so a test sets the
// start values in program, runs the page, and reads the effect from program, saves or the raw
// file.
class PageSettingsMiscTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A known start for each test. A test that needs other values sets them before Run,
        // because Setup fills the page from them.
        program.SetUnitLen(UL_Metre);
        program.SetPrecLen(3);
        program.SetUnitAng(UA_Dms);
        program.SetPrecAng(1);
        program.SetScale(1.0);
        // A reference to the shared hooks, not a copy: the assignments below change what the page
        // itself will call.
        UnitsPageServices& s = unitsPageServices();
        // The return type is spelled out because the lambda would otherwise return a pointer to
        // the derived class.
        s.programUnits = [this]() -> CSurveyUtilityBase* { return &program; };
        s.saveSettings = [this] { ++saves; };
        // Gives null until a test creates the writer, which stands for having no raw file open.
        s.rawFile = [this] { return raw.get(); };
    }
    void TearDown() override
    {
        // The hooks hold this fixture's address, and gtest destroys the fixture after the test.
        // Left in place, they would lead later tests to a dead object.
        unitsPageServices() = UnitsPageServices();
        DialogTest::TearDown();
    }
    // Runs the page set up from the program's values; act works on it and
    // gives the result.
    int Run(int use, std::function<int(CPageSettingsMisc&)> act, CPageSettingsMisc* keep = nullptr)
    {
        // Without keep the page dies with this call. A test that goes on using the page after the
        // run, as for ApplyToJob, passes its own.
        CPageSettingsMisc local;
        CPageSettingsMisc& page = keep ? *keep : local;
        // Setup comes before DoModal, so the page has its values when it opens. A use of 0 is an
        // open project, where the unit families are locked; 1 is the wizard.
        page.Setup(use, 0, nullptr);
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) { return act(*static_cast<CPageSettingsMisc*>(d)); });
        return page.DoModal();
    }
    CSurveyUtility program;
    int saves = 0;
    std::unique_ptr<CTDSRaw> raw;
    qvtest::TempFolder dir;
};

TEST_F(PageSettingsMiscTest, ListRules)
{
    struct Case
    {
        const char* what;
        int startUnit, startDecimals;
        UINT list; // 0: nothing chosen
        int value;
        int unit, decimals;
        // Empty means that the feet format list has no rows and must be disabled too.
        QList<int> feetFormats;
        bool decimalsEnabled;
        QList<int> decimalValues;
    };
    const QList<int> zeroToSix = {0, 1, 2, 3, 4, 5, 6};
    // Taken from the units class instead of written as a number, so the table follows that class
    // if its rule changes.
    const int usFeetDecimals = CSurveyUtilityBase::GetPrecLenTest(UL_UsFoot);
    // The traps are in the start values. Nine decimals are not on offer and give way to the unit's
    // own number; millimetres turn into metres but keep their 1 decimal; feet and inches replace 2
    // decimals by the single entry 16.
    const Case cases[] = {
        {"metres", UL_Metre, 3, 0, 0, UL_Metre, 3, {}, true, zeroToSix},
        {"US survey feet family", UL_Metre, 3, CPageSettingsMisc::IdDistanceFamily, UL_UsFoot, UL_UsFoot,
         usFeetDecimals, {UL_UsFoot, UL_UsFeetInches}, true, zeroToSix},
        {"feet and inches", UL_IntlFoot, 2, CPageSettingsMisc::IdFeetFormat, UL_IntlFeetInches, UL_IntlFeetInches,
         16, {UL_IntlFoot, UL_IntlFeetInches}, false, {16}},
        {"decimals 9 from the settings", UL_IntlFoot, 9, 0, 0, UL_IntlFoot,
         CSurveyUtilityBase::GetPrecLenTest(UL_IntlFoot), {UL_IntlFoot, UL_IntlFeetInches}, true, zeroToSix},
        {"millimetres are not listed", UL_Millimetre, 1, 0, 0, UL_Metre, 1, {}, true, zeroToSix},
        {"decimals chosen", UL_Metre, 3, CPageSettingsMisc::IdDistanceDecimals, 5, UL_Metre, 5, {}, true, zeroToSix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        program.SetUnitLen(c.startUnit);
        program.SetPrecLen(c.startDecimals);
        Run(1, [&](CPageSettingsMisc& p) {
            if (c.list) {
                // The choice needs both the control and its id, so the id in the table is mapped
                // to the matching list here.
                CComboEx& list = c.list == CPageSettingsMisc::IdDistanceFamily ? p.DistanceFamily()
                                 : c.list == CPageSettingsMisc::IdFeetFormat  ? p.FeetFormat()
                                                                              : p.DistanceDecimals();
                Choose(p, list, c.list, c.value);
            }
            EXPECT_EQ(p.m_nDistUnit, c.unit);
            EXPECT_EQ(p.m_nDistDecimals, c.decimals);
            EXPECT_EQ(Values(p.FeetFormat()), c.feetFormats);
            EXPECT_EQ(p.FeetFormat().IsWindowEnabled() != 0, !c.feetFormats.isEmpty());
            EXPECT_EQ(p.DistanceDecimals().IsWindowEnabled() != 0, c.decimalsEnabled);
            EXPECT_EQ(Values(p.DistanceDecimals()), c.decimalValues);
            EXPECT_EQ(p.DistanceDecimals().GetSelData(), c.decimals);
            // The data value 16 is shown as a fraction, so the text is checked as well as the
            // number.
            if (!c.decimalsEnabled)
                EXPECT_EQ(p.DistanceDecimals().GetSelText(), "1/16");
            return IDCANCEL;
        });
    }
}

TEST_F(PageSettingsMiscTest, OpensOnAOneEntryListWithoutAQuestion)
{
    // The one-entry list announces itself while the page fills it; the page
    // must not take that for a choice (it read an empty scale field and
    // complained before anyone touched it).
    for (int unit : {UL_IntlFeetInches, UL_UsFeetInches}) {
        SCOPED_TRACE(unit);
        program.SetUnitLen(unit);
        // A scale other than 1 makes a field that was not filled in, or was overwritten, show up
        // in the text check.
        program.SetScale(0.9996);
        int messages = 0;
        // Replaces the handler for modal runs without a queued answer: they are counted here
        // instead of failing at once.
        ModalScript::SetStrict([&](const QString&) {
            ++messages;
            return IDOK;
        });
        EXPECT_EQ(Run(0, [&](CPageSettingsMisc& p) {
                      EXPECT_EQ(p.DistanceDecimals().GetCount(), 1);
                      EXPECT_EQ(p.DistanceDecimals().GetSelData(), CPageSettingsMisc::SixteenthsOfAnInch);
                      EXPECT_EQ(p.ScaleEdit().GetWindowText(), "0.999600");
                      // A real choice after opening must pass without a message too, so the count
                      // covers more than the filling of the lists.
                      Choose(p, p.DirectionList(), CPageSettingsMisc::IdDirection, 1);
                      return IDOK;
                  }),
                  IDOK);
        // The failing handler has to be put back before the round ends: the counting one refers to
        // messages, which is a local of this round.
        ModalScript::SetStrict([](const QString& what) {
            ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
            return 2;
        });
        EXPECT_EQ(messages, 0);
    }
}

TEST_F(PageSettingsMiscTest, AngleFamilies)
{
    struct Case
    {
        int family;
        QList<int> formats;
    };
    const QList<int> degrees = {UA_Dms, UA_DegDecMin, UA_DecDeg};
    for (const Case c : {Case{UA_Gon, {}}, Case{UA_Radian, {}}, Case{UA_Dms, degrees}}) {
        SCOPED_TRACE(c.family);
        // Starts in a different family from the one chosen, so that the choice is a real change:
        // degrees start from gons, the other two from degrees.
        program.SetUnitAng(c.family == UA_Dms ? UA_Gon : UA_Dms);
        Run(1, [&](CPageSettingsMisc& p) {
            Choose(p, p.AngleFamily(), CPageSettingsMisc::IdAngleFamily, c.family);
            EXPECT_EQ(p.m_nAngUnit, c.family);
            // Choosing a family also resets the decimals to the number the units class gives for
            // that unit.
            EXPECT_EQ(p.m_nAngDecimals, CSurveyUtilityBase::GetPrecAngTest(c.family));
            // Degrees offer three formats. Gons and radians have none, and their format list must
            // then be disabled.
            EXPECT_EQ(Values(p.AngleFormat()), c.formats);
            EXPECT_EQ(p.AngleFormat().IsWindowEnabled() != 0, !c.formats.isEmpty());
            EXPECT_GT(p.AngleDecimals().GetCount(), 0);
            return IDCANCEL;
        });
    }
}

// The two angle lists read as one choice: the family list names what all
// the formats beside it share, so it never contradicts the chosen format
// (it read "Decimal Degrees" beside DDD°MM'SS.s").
TEST_F(PageSettingsMiscTest, TheAngleFamilyAgreesWithEveryFormatBesideIt)
{
    struct Case
    {
        int unit;
        const char* family;
    };
    for (const Case c : {Case{UA_Dms, "Degrees"}, Case{UA_DegDecMin, "Degrees"}, Case{UA_DecDeg, "Degrees"},
                         Case{UA_Gon, "Gons"}, Case{UA_Radian, "Radians"}}) {
        SCOPED_TRACE(c.unit);
        program.SetUnitAng(c.unit);
        Run(1, [&](CPageSettingsMisc& p) {
            CComboEx& family = p.AngleFamily();
            EXPECT_EQ(family.GetLBText(family.GetCurSel()), QString::fromUtf8(c.family));
            CComboEx& format = p.AngleFormat();
            // Gons and radians leave this list empty, so there is no selected row to compare.
            if (format.GetCount() > 0) {
                EXPECT_EQ(format.GetSelData(), c.unit);
            }
            return IDCANCEL;
        });
    }
}

TEST_F(PageSettingsMiscTest, ScaleMustBeAPositiveNumber)
{
    struct Case
    {
        const char* typed;
        double scale;
        bool refused;
    };
    // Reading stops at the first character that is no part of the number: " 1.0002xyz" gives
    // 1.0002. Zero, a negative number, plain text and an empty field are refused, and the old 1.25
    // stays.
    const Case cases[] = {{"0.9996", 0.9996, false}, {" 1.0002xyz", 1.0002, false},
                          {"abc", 1.25, true},       {"0", 1.25, true},
                          {"-0.5", 1.25, true},      {"", 1.25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        program.SetScale(1.25);
        int messages = 0;
        Run(1, [&](CPageSettingsMisc& p) {
            // Queued just for the refused values; an accepted one must not open a message.
            if (c.refused)
                ModalScript::QueueAnswer([&](CDialog*, const QString&) { ++messages; return IDOK; });
            p.ScaleEdit().SetWindowText(QString::fromUtf8(c.typed));
            // The check runs when the field loses focus, so that message is sent by hand.
            p.WindowProc(WM_COMMAND, MAKELONG(WORD(CPageSettingsMisc::IdScale), EN_KILLFOCUS), 0);
            EXPECT_DOUBLE_EQ(p.m_dScale, c.scale);
            // The field is rewritten in both cases, with six decimals: a refused "abc" turns into
            // "1.250000".
            EXPECT_EQ(p.ScaleEdit().GetWindowText(), QString::asprintf("%.6f", c.scale));
            return IDCANCEL;
        });
        EXPECT_EQ(messages, c.refused ? 1 : 0);
    }
}

TEST_F(PageSettingsMiscTest, ProjectUseKeepsFamiliesAndWritesTheModeRecord)
{
    const QString path = dir.path() + "/job.raw";
    // From here on the rawFile hook returns a writer, so the page has somewhere to put its mode
    // record.
    raw = std::make_unique<CTDSRaw>();
    raw->SetEnciphered(0);
    ASSERT_TRUE(raw->OpenForJob(path, 1));
    // Feet keep the format list usable while the family list is locked: the project may change how
    // feet are written, not the unit family.
    program.SetUnitLen(UL_UsFoot);
    program.SetUnitAng(UA_Gon);
    // Lives outside Run, because ApplyToJob is called on it after the modal run has ended.
    CPageSettingsMisc page;
    EXPECT_EQ(Run(0, [&](CPageSettingsMisc& p) {
                  EXPECT_FALSE(p.DistanceFamily().IsWindowEnabled());
                  EXPECT_FALSE(p.AngleFamily().IsWindowEnabled());
                  EXPECT_TRUE(p.FeetFormat().IsWindowEnabled());
                  Choose(p, p.DirectionList(), CPageSettingsMisc::IdDirection, 2);
                  p.ScaleEdit().SetWindowText("0.9996");
                  p.OnOK();
                  // OnOK has already taken the edits over; the direction is tested here to see
                  // that it survived that step.
                  return p.m_nDirection == 2 ? IDOK : IDCANCEL;
              }, &page),
              IDOK);
    // The run alone does not change the job. This call sets the program's units and writes the
    // record.
    page.ApplyToJob();
    raw->Close();
    EXPECT_EQ(program.GetDirection(0), 2);
    EXPECT_DOUBLE_EQ(program.GetScale(0), 0.9996);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A new plain raw file starts with its byte-order mark.
    const QByteArray bytes = f.readAll();
    // The whole file is pinned, byte for byte, with the typed 0.9996 written to six decimals. The
    // escape \xBF ends at M because M is no hex digit; a text starting with A to F would be
    // swallowed by it and need a split literal.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBFMO,AD2,UN2,SF0.999600,EC0,EO0.0,AU1\n")) << bytes.toHex().toStdString();
    const qint64 size = QFileInfo(path).size();
    // The wizard writes no record.
    ASSERT_TRUE(raw->OpenForJob(path, 1));
    CPageSettingsMisc wizard;
    // Setup is enough here: ApplyToJob works from the page's values, so the wizard page need not
    // be run.
    wizard.Setup(1, 0, nullptr);
    wizard.ApplyToJob();
    raw->Close();
    // Same size after opening, applying and closing, so opening the existing file again adds
    // nothing either.
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST_F(PageSettingsMiscTest, SaveAsDefaultSetsTheDefaultsAndClosesWithOk)
{
    // A real modal run: the page must end itself.
    RealModalRuns real;
    // Index 1 holds the defaults and index 0 the values of the job; this test looks at index 1.
    program.SetScale(1.0, 1);
    QString notice;
    CPageSettingsMisc page;
    page.Setup(1, 0, nullptr);
    // Arranged before DoModal, which does not return until the page has ended.
    WhenModalUp([&] {
        Choose(page, page.DistanceFamily(), CPageSettingsMisc::IdDistanceFamily, UL_IntlFoot);
        page.ScaleEdit().SetWindowText("1.5");
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) { notice = text; return IDOK; });
        page.OnCommand(XGDlg::IdMiddle);
        // Runs once the modal loop has had its chance to end.
        QMetaObject::invokeMethod(qApp, [&] {
            if (page.IsModalRunning()) {
                ADD_FAILURE() << "the page stayed open";
                page.EndDialog(IDCANCEL);
            }
        }, Qt::QueuedConnection);
    }, false);
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(program.GetUnitLen(1), UL_IntlFoot);
    EXPECT_DOUBLE_EQ(program.GetScale(1), 1.5);
    EXPECT_EQ(notice, CLoadStr(CPageSettingsMisc::TextDefaultSaved));

    // A bad scale saves nothing and leaves the page open.
    saves = 0;
    CPageSettingsMisc again;
    again.Setup(1, 0, nullptr);
    bool stayed = false;
    WhenModalUp([&] {
        again.ScaleEdit().SetWindowText("none");
        // Answers the message about the scale, which comes up while the button is handled.
        ModalScript::QueueAnswer(IDOK);
        again.OnCommand(XGDlg::IdMiddle);
        QMetaObject::invokeMethod(qApp, [&] {
            // Records that the page is still open before closing it by hand; the IDCANCEL from
            // DoModal comes from this and not from the page.
            stayed = again.IsModalRunning();
            again.EndDialog(IDCANCEL);
        }, Qt::QueuedConnection);
    }, false);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(saves, 0);
    // Still the 1.5 that the first half saved, so the refused attempt did not touch the default.
    EXPECT_DOUBLE_EQ(program.GetScale(1), 1.5);
}

TEST_F(PageSettingsMiscTest, Screenshot)
{
    struct Shot
    {
        int w, h;
        const char* name;
    };
    for (const Shot shot : {Shot{640, 480, "units_640x480"}, Shot{480, 640, "units_480x640"}}) {
        SCOPED_TRACE(shot.name);
        App().SetScreen(shot.w, shot.h, true);
        // SetScreen gets true for both shots, so the flag is corrected from the shape afterwards:
        // 480 > 640 is false for the upright one.
        App().landscape = shot.w > shot.h;
        // With feet the feet format list has rows, so the picture shows it filled.
        program.SetUnitLen(UL_UsFoot);
        QImage img;
        Run(1, [&](CPageSettingsMisc& p) {
            p.ShowWindow(SW_SHOW);
            p.GetWidget()->grab();
            img = p.GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + shot.name + ".png");
            const QRect screen(0, 0, shot.w, shot.h);
            // The casts give the three controls one common type, which a braced list in a
            // range-for needs. They are taken from the top, the middle and the scale field of the
            // page.
            for (CWnd* w : {static_cast<CWnd*>(&p.DistanceFamily()), static_cast<CWnd*>(&p.AngleDecimals()),
                            static_cast<CWnd*>(&p.ScaleEdit())}) {
                const QRect g = w->GetWidget()->geometry();
                // contains is true just when the whole rectangle lies inside, so a control that
                // runs over the edge fails.
                EXPECT_TRUE(screen.contains(g));
                EXPECT_GT(g.height(), 10);
                EXPECT_TRUE(w->GetWidget()->isVisible());
                EXPECT_GE(g.top(), p.GetHeaderHeight());
            }
            return IDCANCEL;
        });
        EXPECT_EQ(img.size(), QSize(shot.w, shot.h));
    }
}

} // namespace
