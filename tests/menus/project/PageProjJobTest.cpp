// The job information page, driven through its edits with scripted answers:
// what reaches the raw file, what the station state keeps, and a text that
// is too long.
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include "menus/project/PageProjJob.h"
#include "job/TDSRaw.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"

using namespace dlgtest;

namespace {

// Feeds the page eight texts and looks at where they end up: in the raw file, in the station
// state, or nowhere when a text is refused. The index runs in one order throughout: crew,
// instrument name, serial number, temperature, pressure, PPM, note 1, note 2.
class PageProjJobTest : public DialogTest
{
protected:
    // The notes a page writes against the station state, as the raw file holds them.
    QStringList Notes(const CPageProjJob& page, const DuzStat& stat)
    {
        const QString path = dir.path() + "/job.raw";
        // The path is the same for each case, so the old file goes first and the lines read back
        // belong to this call alone.
        QFile::remove(path);
        CTDSRaw raw;
        // With enciphering off the file can be read back as plain text.
        raw.SetEnciphered(0);
        EXPECT_TRUE(raw.OpenForJob(path, 1));
        EXPECT_EQ(page.WriteChangesToRaw(&stat, &raw), 1);
        // Closed before the file is read, so that nothing written is still held back by the
        // writer.
        raw.Close();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // fromUtf8 drops a leading byte-order mark, so the first note compares equal without
        // special care. Skipping empty parts removes the piece after the last line break, and a
        // file without notes gives an empty list.
        return QString::fromUtf8(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    }
    // Builds the state through the page's own StoreJobInfo, so the tests need not know which field
    // holds which text. A list shorter than eight is filled up with empty strings by value().
    static DuzStat Stat(const QStringList& texts)
    {
        DuzStat s;
        CPageProjJob page;
        for (int i = 0; i < 8; ++i)
            page.Text(i) = texts.value(i);
        page.StoreJobInfo(&s);
        return s;
    }
    qvtest::TempFolder dir;
};

// Note 2 is empty on purpose: typing "Rain" there is a change, and when another text changes its
// line must still be written, with nothing after the colon.
const QStringList kJob = {"Ann, Bo", "TS16", "SN 4471", "21.5", "1013", "0", "North fence", ""};

// One changed text brings out the eight notes together, in page order; with no change nothing is
// written.
TEST_F(PageProjJobTest, NotesAreAllOrNothing)
{
    struct Case
    {
        const char* what;
        int changed; // index of the changed text, -1 none
        QString value;
    };
    // Emptying a text counts as a change, and so does "ts16" for "TS16": the comparison is
    // case-sensitive.
    const Case cases[] = {
        {"unchanged", -1, {}},
        {"only note 2", 7, "Rain"},
        {"crew emptied", 0, ""},
        {"case of the instrument", 1, "ts16"},
    };
    const DuzStat stat = Stat(kJob);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPageProjJob page;
        page.LoadJobInfo(&stat);
        QStringList want = kJob;
        if (c.changed >= 0) {
            page.Text(c.changed) = c.value;
            // The expected list follows the change. For "only note 2" that is seven lines with the
            // old texts and then "--Note 2: Rain".
            want[c.changed] = c.value;
        }
        const QStringList notes = Notes(page, stat);
        if (c.changed < 0) {
            EXPECT_TRUE(notes.isEmpty()) << notes.join('|').toStdString();
            continue;
        }
        const QStringList expected = {
            "--Crew Members: " + want[0], "--Instrument Name: " + want[1], "--Instrument SN: " + want[2],
            "--Temperature: " + want[3],  "--Pressure: " + want[4],        "--PPM: " + want[5],
            "--Note 1: " + want[6],       "--Note 2: " + want[7],
        };
        EXPECT_EQ(notes, expected);
    }
}

// A null state leaves the texts empty on loading, and storing or writing with a null argument
// returns 0. The last part shows the contrast: with a real state the store returns 1.
TEST_F(PageProjJobTest, NullStateOrWriterDoesNothing)
{
    DuzStat stat = Stat(kJob);
    CPageProjJob page;
    page.LoadJobInfo(nullptr);
    EXPECT_TRUE(page.Text(0).isEmpty());
    EXPECT_EQ(page.StoreJobInfo(nullptr), 0);
    CTDSRaw raw;
    EXPECT_EQ(page.WriteChangesToRaw(nullptr, &raw), 0);
    EXPECT_EQ(page.WriteChangesToRaw(&stat, nullptr), 0);
    page.LoadJobInfo(&stat);
    page.Text(6) = "Changed";
    EXPECT_EQ(page.StoreJobInfo(&stat), 1);
    EXPECT_EQ(stat.Job.Note1, "Changed");
    // The texts loaded from the state go back with the changed one, so storing must not lose the
    // crew.
    EXPECT_EQ(stat.Job.CrewMembers, "Ann, Bo");
}

// The limit is tested from both sides: 65 characters are refused, 64 are taken.
TEST_F(PageProjJobTest, TooLongTextKeepsThePageOpen)
{
    const DuzStat stat = Stat(kJob);
    CPageProjJob page;
    page.LoadJobInfo(&stat);
    QString shown;
    int oks = 0;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& p = *static_cast<CPageProjJob*>(d);
        EXPECT_EQ(p.Edit(3).GetWindowText(), "21.5");
        p.Edit(0).SetWindowText(QString(65, 'x'));
        // "Dry" is fine in itself. It shows that one refused text holds back the others too, so
        // the page never ends up half taken over.
        p.Edit(7).SetWindowText("Dry");
        // The inner answer is for the message box and must be in the queue before OnOK opens it;
        // the outer one is still running then.
        ModalScript::QueueAnswer([&](CDialog* m, const QString& text) {
            shown = text;
            (void)m;
            return IDOK;
        });
        p.OnOK();
        // Still open, and nothing was taken over from the edits.
        EXPECT_EQ(p.Text(0), "Ann, Bo");
        EXPECT_EQ(p.Text(7), "");
        p.Edit(0).SetWindowText(QString(64, 'x'));
        ++oks;
        // DoDataExchange(true) moves the edits into the texts and reports whether they were
        // accepted; its result decides how the run ends.
        return p.DoDataExchange(true) ? IDOK : IDCANCEL;
    });
    EXPECT_EQ(page.DoModal(), IDOK);
    // Counts how often the script got through to its end: the page ran once, although its first OK
    // was refused.
    EXPECT_EQ(oks, 1);
    EXPECT_TRUE(shown.contains("64")) << shown.toStdString();
    EXPECT_EQ(page.Text(0), QString(64, 'x'));
    EXPECT_EQ(page.Text(7), "Dry");
}

// Temperature and pressure are numbers in the units the labels show, and
// readings air can have (twenty digits of pressure are none); any
// other text keeps the page open on the field and takes nothing over.
TEST_F(PageProjJobTest, TemperatureAndPressureAreNumbers)
{
    struct Case
    {
        int field;
        const char* typed;
        bool taken;
    };
    // Empty is accepted as no reading. Blanks around a number are accepted, but a decimal comma or
    // a unit after it is not. The sign depends on the field: -5.5 is a temperature, -1013 is no
    // pressure.
    const Case cases[] = {
        {CPageProjJob::TemperatureText, "-5.5", true},
        {CPageProjJob::TemperatureText, "", true},
        {CPageProjJob::TemperatureText, "warm", false},
        {CPageProjJob::TemperatureText, "21,5", false},
        {CPageProjJob::PressureText, "1013.2", true},
        {CPageProjJob::PressureText, " 980 ", true},
        {CPageProjJob::PressureText, "1013 hPa", false},
        {CPageProjJob::PressureText, "abc", false},
        {CPageProjJob::PressureText, "12345678901234567890", false},
        {CPageProjJob::PressureText, "1e30", false},
        {CPageProjJob::PressureText, "-1013", false},
        {CPageProjJob::PressureText, "300", true},
        {CPageProjJob::TemperatureText, "99999999999999999999", false},
        {CPageProjJob::TemperatureText, "70", true},
    };
    const DuzStat stat = Stat(kJob);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CPageProjJob page;
        page.LoadJobInfo(&stat);
        QStringList told;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto& p = *static_cast<CPageProjJob*>(d);
            p.Edit(c.field).SetWindowText(c.typed);
            p.Edit(7).SetWindowText("Dry");
            // An answer is queued just where a message is expected, so told ends with one text for
            // a refused value and none for an accepted one.
            if (!c.taken)
                ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
                    told << text;
                    return IDOK;
                });
            return p.DoDataExchange(true) ? IDOK : IDCANCEL;
        });
        const int result = page.DoModal();
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
        // Fatal, because told[0] is read below and must exist.
        ASSERT_EQ(told.size(), c.taken ? 0 : 1);
        if (c.taken) {
            // The text is kept as typed, not reformatted: " 980 " comes back with its blanks.
            EXPECT_EQ(page.Text(c.field), c.typed);
            continue;
        }
        // The old text of the field must survive, for example "21.5" after "warm" was typed as the
        // temperature.
        EXPECT_EQ(page.Text(c.field), kJob[c.field]) << "nothing taken over";
        EXPECT_EQ(page.Text(7), "");
        EXPECT_TRUE(told[0].contains(c.typed)) << told[0].toStdString();
        // The message must name the unit as well as the typed text, so the user learns what number
        // is wanted.
        EXPECT_TRUE(told[0].contains(CPageProjJob::UnitOf(c.field))) << told[0].toStdString();
    }
}

TEST_F(PageProjJobTest, Screenshot)
{
    // The controller's screen, and the small one where a label has least room.
    for (const QSize size : {QSize(640, 480), QSize(320, 240)}) {
        SCOPED_TRACE(size.width());
        App().SetScreen(size.width(), size.height(), true);
        const DuzStat stat = Stat(kJob);
        CPageProjJob page;
        page.LoadJobInfo(&stat);
        QImage img;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto& p = *static_cast<CPageProjJob*>(d);
            p.ShowWindow(SW_SHOW);
            // Drawn once to settle the layout; the second picture is the one that is kept.
            p.GetWidget()->grab();
            img = p.GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + QStringLiteral("/job_info_%1x%2.png").arg(size.width()).arg(size.height()));
            const QRect screen(QPoint(0, 0), size);
            for (int i = 0; i < 8; ++i) {
                const QRect g = p.Edit(i).GetWidget()->geometry();
                EXPECT_TRUE(screen.contains(g)) << i;
                EXPECT_GE(g.top(), p.GetHeaderHeight()) << i;
                // Fields must follow one another downwards. The first has no field above it and is
                // checked against the header instead.
                if (i > 0)
                    EXPECT_GE(g.top(), p.Edit(i - 1).GetWidget()->geometry().bottom()) << i;
                // Every label whole, left of its field.
                const QRect l = p.Label(i).GetWidget()->geometry();
                // The widget must be at least as wide as its text needs, or the caption would be
                // cut.
                EXPECT_GE(l.width(), p.Label(i).GetTextExtent().cx) << p.Label(i).GetWindowText().toStdString();
                EXPECT_LE(l.right(), g.left()) << i;
            }
            // The degree sign lies outside ASCII, so the expected text is converted from UTF-8
            // explicitly.
            EXPECT_TRUE(p.Label(CPageProjJob::TemperatureText).GetWindowText().endsWith(QString::fromUtf8("(\u00b0C)")));
            EXPECT_TRUE(p.Label(CPageProjJob::PressureText).GetWindowText().endsWith("(hPa)"));
            return IDCANCEL;
        });
        EXPECT_EQ(page.DoModal(), IDCANCEL);
        EXPECT_EQ(img.size(), size);
    }
}

} // namespace
