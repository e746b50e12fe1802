// The list of files on the receiver against the scripted receiver: columns by
// the driver's mask, cells for unknown sizes and default dates, dates in the
// user's locale, deleting one file or all with refusals.
#include <gtest/gtest.h>

#include <locale.h>

#include "RawLoggingSupport.h"
#include "gnss/dialogs/GPSDlgLogView.h"
#include "platform/win/DateFormat.h"
#include "ui/dialogs/BottomButton.h"

using namespace logtest;
using V = CGPSDlgLogView;

namespace {

// The locale of LC_ALL for the span of a scope.
class LocaleScope
{
public:
    // The saved value alone can't tell an unset variable from an empty one, since qgetenv returns
    // an empty array for both, so m_had records the difference. Both members are filled before the
    // body overwrites LC_ALL.
    explicit LocaleScope(const char* name) : m_had(qEnvironmentVariableIsSet("LC_ALL")), m_old(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", name);
    }
    ~LocaleScope()
    {
        // Writing m_old back unconditionally would leave a variable that had been unset as set but
        // empty, and later tests would see that.
        if (m_had)
            qputenv("LC_ALL", m_old);
        else
            qunsetenv("LC_ALL");
    }
    static bool Available(const char* name)
    {
        // newlocale gives a null handle when the system lacks the named locale. Only the time
        // category is asked for, and the process locale stays as it is.
        locale_t l = newlocale(LC_TIME_MASK, name, locale_t(nullptr));
        if (l == locale_t(nullptr))
            return false;
        freelocale(l);
        return true;
    }

private:
    bool m_had;
    QByteArray m_old;
};

class ReceiverFiles : public LogTest
{
public:
    void SetUp() override
    {
        LogTest::SetUp();
        // The three entries cover the cell cases: A.DAT has a size and a date, B.DAT has the
        // unknown size -1 and no date given, C.DAT has a real size of 0 but a date in 1980, which
        // counts as none.
        media.files = {File(QStringLiteral("A.DAT"), 120, G2DateTime(2024, 1, 6, 7, 8, 9)),
                       File(QStringLiteral("B.DAT"), -1), File(QStringLiteral("C.DAT"), 0, G2DateTime(1980, 12, 31, 1, 1, 1))};
    }
    // The answer has to be queued before DoModal, which runs it while the dialog is open. IDCANCEL
    // then closes the dialog, so each call works on a fresh one with a newly requested list.
    int run(const std::function<void(V&)>& act)
    {
        V dlg(g2);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            act(dlg);
            return IDCANCEL;
        });
        return dlg.DoModal();
    }
    // Row 0 holds the headers, so the file at list index n stands in grid row n + 1.
    static QStringList Row(V& dlg, int row)
    {
        QStringList out;
        for (int c = 0; c < dlg.Grid().GetColumnCount(); ++c)
            out << dlg.Grid().GetItemText(row, c);
        return out;
    }
    void select(V& dlg, int row) { dlg.Grid().SetSelectedRange(row, 0, row, dlg.Grid().GetColumnCount() - 1); }
};

TEST_F(ReceiverFiles, ColumnsFollowTheDriversMask)
{
    LocaleScope c("C");
    ASSERT_TRUE(connectModel(kGeneric));
    struct Case
    {
        int mask;
        QStringList headers;
        QStringList first, second, third;
    };
    const QString kb120 = V::Fill(CLoadStr(V::TextSizeValue), "120");
    const QString kb0 = V::Fill(CLoadStr(V::TextSizeValue), "0");
    // The mask adds 1 for name, 2 for size, 4 for date and 8 for time. With 1 | 8 the time moves
    // up to column 1, directly behind the name, as columns left out take no place.
    const Case cases[] = {
        {15,
         {CLoadStr(V::TextName), CLoadStr(V::TextSize), CLoadStr(V::TextDate), CLoadStr(V::TextTime)},
         {"A.DAT", kb120, "01/06/24", "07:08:09"},
         {"B.DAT", "", "", ""},
         {"C.DAT", kb0, "", ""}},
        {3, {CLoadStr(V::TextName), CLoadStr(V::TextSize)}, {"A.DAT", kb120}, {"B.DAT", ""}, {"C.DAT", kb0}},
        {1 | 8, {CLoadStr(V::TextName), CLoadStr(V::TextTime)}, {"A.DAT", "07:08:09"}, {"B.DAT", ""}, {"C.DAT", ""}},
    };
    for (const Case& c : cases) {
        // A driver says which columns it fills when it is made.
        g2.GetDriver()->m_FileList.m_ColumnMask = c.mask;
        run([&](V& dlg) {
            EXPECT_EQ(dlg.Grid().GetColumnCount(), c.headers.size()) << c.mask;
            EXPECT_EQ(Row(dlg, 0), c.headers) << c.mask;
            // Three files plus the header row. A failing ASSERT leaves only this lambda, so the
            // remaining masks are still tried.
            ASSERT_EQ(dlg.Grid().GetRowCount(), 4);
            EXPECT_EQ(Row(dlg, 1), c.first) << c.mask;
            EXPECT_EQ(Row(dlg, 2), c.second) << c.mask;
            EXPECT_EQ(Row(dlg, 3), c.third) << c.mask;
        });
    }
    // One request per opening, for three masks.
    EXPECT_EQ(calls.count("RequestFileList"), 3);
}

TEST_F(ReceiverFiles, DatesInTheUsersShortDateFormat)
{
    const G2DateTime when(2024, 1, 6, 7, 8, 9);
    {
        LocaleScope c("C");
        EXPECT_EQ(V::DateText(when), QLatin1String("01/06/24"));
    }
    {
        // A locale that cannot be had falls back to the numeric form.
        LocaleScope none("xx_NOWHERE.UTF-8");
        EXPECT_EQ(V::DateText(when), QLatin1String("2024-01-06"));
    }
    // The cut lies at the turn of the year 1980 to 1981: the GPS epoch, 6 January 1980, and the
    // last day of that year give an empty text, and midnight on 1 January 1981 is the first moment
    // tested that is shown.
    EXPECT_TRUE(V::DateText(G2DateTime::GpsEpoch()).isEmpty());
    EXPECT_TRUE(V::DateText(G2DateTime(1980, 12, 31, 23, 0, 0)).isEmpty());
    EXPECT_EQ(V::DateText(G2DateTime(1981, 1, 1, 0, 0, 0)).isEmpty(), false);
    // Asked only here so that the checks above run on every machine. Without this test a missing
    // locale would give the numeric form and fail the next comparison.
    if (!LocaleScope::Available("de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is missing (Debian locales-all)";
    LocaleScope de("de_DE.UTF-8");
    EXPECT_EQ(V::DateText(when), QLatin1String("06.01.2024"));
    ASSERT_TRUE(connectModel(kGeneric));
    // The grid column depends on the driver's mask, so it is looked up by its meaning.
    run([&](V& dlg) { EXPECT_EQ(dlg.Grid().GetItemText(1, dlg.ColumnOf(V::ColDate)), QLatin1String("06.01.2024")); });
}

TEST_F(ReceiverFiles, AnUnansweredListEndsTheDialog)
{
    media.listResult = 0;
    ASSERT_TRUE(connectModel(kGeneric));
    V dlg(g2);
    // Answers are used in the order queued: this one goes to the notice about the missing list,
    // the next to the dialog itself.
    answer(IDOK);
    // -1 shows up in the check below if the dialog's answer is not run at all.
    int closedWith = -1;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        closedWith = dlg.ClosedWith();
        return 99; // presses nothing: the dialog has ended itself
    });
    dlg.DoModal();
    EXPECT_EQ(closedWith, 1);
    EXPECT_EQ(prompts, QStringList{CLoadStr(V::TextNoList)});
    EXPECT_EQ(dlg.Grid().GetRowCount(), 1);
}

TEST_F(ReceiverFiles, DeleteOneAsksWithTheNameAndPassesItsIndex)
{
    ASSERT_TRUE(connectModel(kGeneric));
    run([&](V& dlg) {
        // Grid row 2 is B.DAT, list index 1, which is the index expected in the driver call. Once
        // it is gone, C.DAT moves up from row 3 to row 2.
        select(dlg, 2);
        answer(IDOK);
        dlg.OnDeleteOne();
        EXPECT_EQ(dlg.Grid().GetRowCount(), 3);
        EXPECT_EQ(dlg.Grid().GetItemText(2, 0), QLatin1String("C.DAT"));
        // Refused: told, and the list still shows it.
        media.deleteResults = {0};
        // Two answers are needed, one for the question and one for the notice that the file was
        // not deleted.
        select(dlg, 1);
        answer(IDOK);
        answer(IDOK);
        dlg.OnDeleteOne();
        EXPECT_EQ(dlg.Grid().GetRowCount(), 3);
        // Declined: nothing sent.
        select(dlg, 1);
        answer(IDCANCEL);
        dlg.OnDeleteOne();
        // No row, or two rows, selected.
        dlg.Grid().SetSelectedRange(-1, -1, -1, -1);
        // Answers the notice to select one file; no question comes first.
        answer(IDOK);
        dlg.OnDeleteOne();
        dlg.Grid().SetSelectedRange(1, 0, 2, 0);
        answer(IDOK);
        dlg.OnDeleteOne();
    });
    const QString ask = CLoadStr(V::TextAskDelete);
    ASSERT_TRUE(ask.contains("%s"));
    // Six prompts from five attempts, because the refused deletion shows both a question and a
    // notice.
    EXPECT_EQ(prompts, (QStringList{QString(ask).replace("%s", "B.DAT"), QString(ask).replace("%s", "A.DAT"),
                                    CLoadStr(V::TextNotDeleted), QString(ask).replace("%s", "A.DAT"),
                                    CLoadStr(V::TextSelectOne), CLoadStr(V::TextSelectOne)}));
    QStringList deletes;
    for (const QString& c : calls.take())
        if (c.startsWith("DeleteFiles"))
            deletes << c;
    // The refused deletion was sent and so appears here; the declined one and the two with a wrong
    // selection do not.
    EXPECT_EQ(deletes, (QStringList{"DeleteFiles B.DAT 1", "DeleteFiles A.DAT 0"}));
}

TEST_F(ReceiverFiles, ANameWithFormatCharactersIsShownAsItIs)
{
    media.files = {File(QStringLiteral("%s%d%n.DAT"), 7)};
    ASSERT_TRUE(connectModel(kGeneric));
    run([&](V& dlg) {
        select(dlg, 1);
        answer(IDCANCEL);
        dlg.OnDeleteOne();
    });
    // QString::replace does not search the text it has just inserted, so the "%s" within the name
    // stays. The prompt must show the name's format characters literally.
    EXPECT_EQ(prompts, QStringList{CLoadStr(V::TextAskDelete).replace("%s", "%s%d%n.DAT")});
}

TEST_F(ReceiverFiles, DeletingTheLastFileLeavesTheHeader)
{
    media.files = {File(QStringLiteral("ONLY.DAT"), 7)};
    ASSERT_TRUE(connectModel(kGeneric));
    run([&](V& dlg) {
        select(dlg, 1);
        answer(IDOK);
        dlg.OnDeleteOne();
        EXPECT_EQ(dlg.Grid().GetRowCount(), 1);
        EXPECT_EQ(dlg.Grid().GetItemText(0, 0), CLoadStr(V::TextName));
    });
}

TEST_F(ReceiverFiles, DeleteAll)
{
    // An empty results list lets the deletion succeed, a 0 refuses it. rowsAfter counts the
    // header, so 4 means all three files are still listed and 1 means none.
    struct Case
    {
        const char* name;
        int reportsState;
        int active;
        QList<int> results;
        int answer;
        QStringList prompts;
        bool sent;
        int rowsAfter;
    };
    const QString ask = CLoadStr(V::TextAskDeleteAll);
    // With reportsState 1 the profile's Active flag has no effect. With 0 it decides: Active 1
    // brings the logging notice in place of the question, and nothing is sent.
    const Case cases[] = {
        {"accepted", 1, 0, {}, IDOK, {ask}, true, 1},
        {"reported state ignores the profile", 1, 1, {}, IDOK, {ask}, true, 1},
        {"refused", 1, 0, {0}, IDOK, {ask, CLoadStr(V::TextNotDeleted)}, true, 4},
        {"declined", 1, 0, {}, IDCANCEL, {ask}, false, 4},
        {"profile logging", 0, 1, {}, IDOK, {CLoadStr(V::TextLogRunning)}, false, 4},
        {"profile idle", 0, 0, {}, IDOK, {ask}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.files = {File(QStringLiteral("A.DAT"), 1), File(QStringLiteral("B.DAT"), 2), File(QStringLiteral("C.DAT"), 3)};
        ASSERT_TRUE(connectModel(kGeneric, [&](G2ReceiverModel& m) { m.LogReportsState = c.reportsState; }));
        profile().RawLogging.Active = c.active;
        media.deleteResults = c.results;
        prompts.clear();
        // Empties the call log so that the count below covers this case alone.
        calls.take();
        run([&](V& dlg) {
            answer(c.answer);
            // A second answer is queued only where a second prompt is expected, which is the
            // refused case.
            if (c.prompts.size() > 1)
                answer(IDOK);
            dlg.OnDeleteAll();
            EXPECT_EQ(dlg.Grid().GetRowCount(), c.rowsAfter);
        });
        EXPECT_EQ(prompts, c.prompts);
        // Deleting everything is a single call with "*" as the name and -1 as the index, not one
        // call per file.
        EXPECT_EQ(calls.count("DeleteFiles * -1"), c.sent ? 1 : 0);
        // Each case sets LogReportsState while connecting, so the receiver is released before the
        // next round.
        g2.Disconnect(1, 0);
    }
}

TEST_F(ReceiverFiles, ButtonsFollowTheModel)
{
    // The two flags are set to opposite values so that mixed-up buttons would be noticed: the left
    // one follows LogDeleteOne, the middle one LogDeleteAll.
    ASSERT_TRUE(connectModel(kGeneric, [](G2ReceiverModel& m) {
        m.LogDeleteOne = 0;
        m.LogDeleteAll = 1;
    }));
    run([&](V& dlg) {
        EXPECT_FALSE(dlg.GetLeftButton()->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetMiddleButton()->IsWindowEnabled());
        EXPECT_EQ(dlg.GetTitle(), CLoadStr(V::TextTitle));
    });
}

} // namespace
