// The on-screen keypad run for real: keys tapped on its grid with synthetic
// mouse events, hardware keys through its pre-translation.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ui/dialogs/KeyPadDlg.h"

using namespace dlgtest;

namespace {

// Each test opens a real modal CKeyPadDlg, drives it from inside its own event loop and checks the
// outcome once the loop has ended. Run queues the work and then blocks in DoModal, so the work has
// to finish with something that closes the dialog, such as Cancel, OK or Return. Tap looks a key
// up by the label it shows at that moment, so earlier taps on Num, Sym or Shift decide which
// labels can be found. Text and state are copied into locals while the dialog is up, and the
// expectations follow after Run returns.
class KeyPad : public DialogTest
{
protected:
    // Runs the keypad; the work runs once it is up and laid out.
    static int Run(CKeyPadDlg& dlg, std::function<void(CKeyPadDlg&)> work)
    {
        RealModalRuns real;
        // Queued before DoModal blocks, so it fires inside the modal loop. Capturing by reference
        // holds because Run does not return before DoModal does.
        QTimer::singleShot(0, [&] {
            PumpUntil([&] { return dlg.GetWidget() && dlg.GetWidget()->isVisible(); });
            // Forces a paint now. The grid can make the rectangles of newly added keys as late as
            // their first paint, and Tap needs them to aim at.
            dlg.GetWidget()->grab();
            work(dlg);
            if (::testing::Test::HasFatalFailure())
                dlg.EndDialog(-1); // a failed check must not leave it waiting
        });
        return dlg.DoModal();
    }

    // Taps the first key showing the label, as a finger would.
    static void Tap(CKeyPadDlg& d, const QString& label)
    {
        CKeypadControl& g = d.Grid();
        // The first match wins, and labels are compared as currently shown: "Q" is found only
        // while Shift is on, "&" only on the Sym page.
        for (int i = 0; i < g.GetKeyCount(); ++i) {
            if (g.GetKeyText(i) != label)
                continue;
            QTest::mouseClick(g.GetWidget(), Qt::LeftButton, {}, g.GetKey(i).rect.ToQt().center());
            // Without this, the tap would still be in the queue when the next Tap searches, so a
            // label that appears only after "Num" would not be found.
            QCoreApplication::processEvents(); // the posted tap
            return;
        }
        // Not a fatal failure, so the remaining taps, including the one that closes the dialog,
        // still run.
        ADD_FAILURE() << "no key " << label.toStdString();
    }
    static void Taps(CKeyPadDlg& d, const QStringList& labels)
    {
        for (const QString& l : labels)
            Tap(d, l);
    }
    static QString Text(CKeyPadDlg& d) { return d.Edit().GetWindowText(); }
};

// One row of the calculator table: the keys tapped after Num, then what the dialog must hold just
// before it is cancelled.
struct Sequence
{
    QStringList keys;
    QString text;
    // 0 for nothing pending, 1 for plus, 2 for minus, 3 for times and 4 for divide, as the rows
    // show.
    int pending;
    // The left-hand value. It outlives "=": 5 + 2.5 = shows 7.5 and leaves 5 here.
    double operand;
};

const QString Times = QString(QChar(0xD7));
const QString Divide = QString(QChar(0xF7));

// The fixture's Run and Taps come in as arguments because they are protected members, which a free
// function cannot name. Both locale tests share this one table, so their expected results cannot
// drift apart.
void RunSequences(std::function<int(CKeyPadDlg&, std::function<void(CKeyPadDlg&)>)> run,
                  std::function<void(CKeyPadDlg&, const QStringList&)> taps)
{
    // An operator first works out what is pending, keeps the result as the operand and empties the
    // field: in 9 - 12 - the second minus stores 9 - 12 = -3 and leaves 2 pending. "=" puts the
    // result in the field and clears the pending operation, with six significant digits for 1 / 3.
    // Text that is no number stops the operator, so "1,5" stays and nothing becomes pending.
    const Sequence cases[] = {
        {{"5", "+", "2", ".", "5", "="}, "7.5", 0, 5},
        {{"7", Divide, "2", "="}, "3.5", 0, 7},
        {{"1", Divide, "3", "="}, "0.333333", 0, 1},
        {{"4", Times, "2", "="}, "8", 0, 4},
        {{"2", "+", "3", Times}, "", 3, 5},     // left to right, the 5 not shown
        {{"+"}, "", 1, 0},                       // an empty field is 0
        {{"2", "+", "="}, "2", 0, 2},
        {{"7", Divide, "0", "="}, "0", 4, 7},    // division by zero changes nothing
        {{"1", ",", "5", "+"}, "1,5", 0, 0},     // a decimal comma is no number
        {{"9", "-", "1", "2", "-"}, "", 2, -3},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        // A new dialog for each row, so no operand or pending operation carries over from the row
        // before.
        CKeyPadDlg dlg;
        QString text;
        // This and the operand start at values no row expects, so work that never ran fails the
        // checks.
        int pending = -1;
        double operand = -99;
        run(dlg, [&](CKeyPadDlg& d) {
            taps(d, {"Num"});
            taps(d, c.keys);
            text = d.Edit().GetWindowText();
            pending = d.GetPendingOperation();
            operand = d.GetOperand();
            // Cancel closes the dialog in every row, even after 7 / 0, where OK would be held back
            // by the failed sum. It also ends the run without evaluating, so "2 + 3 x" can be
            // observed as it stands.
            taps(d, {"Cancel"});
        });
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(pending, c.pending);
        EXPECT_DOUBLE_EQ(operand, c.operand);
    }
}

TEST_F(KeyPad, NumericPadSequencesGiveTheirTextAndPendingState)
{
    RunSequences(Run, Taps);
}

TEST_F(KeyPad, ADecimalCommaLocaleGivesTheSameResults)
{
    // A German locale made with the system's own locale compiler, so the C
    // library really reads and writes decimal commas during the run.
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        GTEST_SKIP() << "localedef is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    // The output directory carries the locale's name, because the C library looks for a directory
    // of that name under LOCPATH.
    p.start(localedef, {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    ASSERT_TRUE(p.waitForFinished(50000));
    // Exit code 1 means localedef gave warnings but still wrote the locale; only higher codes mean
    // there is nothing to load.
    if (p.exitCode() > 1)
        GTEST_SKIP() << "no German locale source: " << p.readAllStandardError().toStdString();
    // Null when the variable is not set, which differs from set but empty; the restore at the end
    // relies on that difference.
    const QByteArray oldPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    // Copied into a string because a later setlocale call may overwrite the buffer this pointer
    // refers to.
    const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(std::strtod("0,5", nullptr), 0.5) << "the locale reads decimal commas";
    // A default-constructed QLocale is the current default, kept here to be put back afterwards.
    const QLocale oldQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Same table, same answers: "2.5" must still parse with a point, 7.5 must still be written
    // with one, and "1,5" must still be refused, although both the C library and Qt now use
    // commas.
    RunSequences(Run, Taps);

    // The Qt default, the C locale and the environment belong to the whole process, so later tests
    // would inherit them.
    QLocale::setDefault(oldQt);
    std::setlocale(LC_NUMERIC, oldNumeric.c_str());
    if (oldPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldPath);
}

TEST_F(KeyPad, AFailedSumBlocksOkAndAlphaButNotCancel)
{
    CKeyPadDlg dlg;
    int pending = 0;
    bool stillFull = true;
    const int result = Run(dlg, [&](CKeyPadDlg& d) {
        // After "=" the field holds 0 with the divide still pending, so OK and Alpha both meet the
        // same impossible sum. Had OK closed the dialog, the result would be IDOK and not the
        // IDCANCEL of the last tap.
        Taps(d, {"Num", "7", Divide, "0", "=", "OK", "Alpha"});
        pending = d.GetPendingOperation();
        stillFull = d.IsFullKeyboard();
        Tap(d, "Cancel");
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(pending, 4);
    EXPECT_FALSE(stillFull) << "Alpha stays on the numeric pad while the sum fails";
}

TEST_F(KeyPad, OkOnTheNumericPadEvaluatesFirst)
{
    CKeyPadDlg dlg;
    // No "=" is tapped: OK itself has to work out 6 x 7 and store it, since GetText is read after
    // the dialog has closed.
    const int result = Run(dlg, [&](CKeyPadDlg& d) { Taps(d, {"Num", "6", Times, "7", "OK"}); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetText(), "42");
}

TEST_F(KeyPad, TheFullKeyboardTypesShiftedSymbolsAndBackspaces)
{
    CKeyPadDlg dlg;
    dlg.m_strText = "old";
    QString afterFirst, afterSym, afterBksp, atStart, selected;
    bool shiftOn = false;
    const int result = Run(dlg, [&](CKeyPadDlg& d) {
        shiftOn = d.Grid().IsShift();
        Tap(d, "Q"); // opens shifted; the whole old text is replaced
        afterFirst = Text(d);
        Tap(d, "W"); // Shift stays on after a letter
        // Sym stays on from here to the end. "&" and "Esc" are labels of that page, while Bksp,
        // Ctrl and Alt can be found there too.
        Tap(d, "Sym");
        Tap(d, "&"); // row 2 column 5 on the Sym page
        // Neither Ctrl nor Alt adds a character; the text read next must end with "&".
        Tap(d, "Ctrl");
        Tap(d, "Alt");
        afterSym = Text(d);
        Tap(d, "Bksp");
        afterBksp = Text(d);
        // Puts the caret at the start with nothing selected, so Bksp has nothing before it to
        // remove.
        d.Edit().SetSel(0, 0);
        Tap(d, "Bksp");
        atStart = Text(d);
        // Selects just the "Q". Bksp then deletes the selection and leaves "W", although the caret
        // might stand at the start.
        d.Edit().SetSel(0, 1);
        Tap(d, "Bksp");
        selected = Text(d);
        Tap(d, "Esc"); // the z key's Sym page: cancels
    });
    EXPECT_TRUE(shiftOn);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(afterFirst, "Q");
    EXPECT_EQ(afterSym, "QW&");
    EXPECT_EQ(afterBksp, "QW");
    EXPECT_EQ(atStart, "QW") << "no selection at the start: nothing to delete";
    EXPECT_EQ(selected, "W");
}

TEST_F(KeyPad, DigitsOnlyAndTheLengthLimit)
{
    CKeyPadDlg dlg;
    dlg.m_strText = "123";
    dlg.m_bDigitsOnly = true;
    dlg.m_nLimitText = 3;
    QString replaced, afterRefused, atLimit;
    const int result = Run(dlg, [&](CKeyPadDlg& d) {
        // The field is already at its limit of 3, so the "4" gets in only because it replaces the
        // selected "123".
        Tap(d, "4"); // the whole text was selected
        replaced = Text(d);
        // Space, comma and point on the full keyboard, then comma, point and the degree sign on
        // the numeric pad: a digits-only field refuses them on both layouts.
        Taps(d, {"Space", ",", ".", "Num", ",", ".", QString(QChar(0xB0))});
        afterRefused = Text(d);
        // 5 and 6 bring the length to 3; the 7 is one too many and is dropped.
        Taps(d, {"5", "6", "7"});
        atLimit = Text(d);
        QWidget* edit = d.Edit().GetWidget();
        // These keys go through the dialog's pre-translation. If Backspace got through, the final
        // text would be "45" and not "456".
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(replaced, "4");
    EXPECT_EQ(afterRefused, "4");
    EXPECT_EQ(atLimit, "456") << "typing at the limit inserts nothing";
    EXPECT_EQ(result, IDOK) << "Return still ends a digits-only keypad";
    EXPECT_EQ(dlg.GetText(), "456") << "other hardware keys were swallowed";
}

TEST_F(KeyPad, HardwareEscapeCancelsAndTypedKeysReachTheField)
{
    CKeyPadDlg dlg;
    dlg.m_strText = "A";
    QString typed;
    const int result = Run(dlg, [&](CKeyPadDlg& d) {
        QWidget* edit = d.Edit().GetWidget();
        // Drops the initial selection, so the typed characters are added after "A" and do not
        // replace it.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "b1");
        typed = Text(d);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(typed, "Ab1");
    EXPECT_EQ(result, IDCANCEL);
    // Cancel leaves the caller's text alone, even though the field already showed "Ab1".
    EXPECT_EQ(dlg.GetText(), "A");
}

TEST_F(KeyPad, TheNumericPadFollowsTheScreenOrientation)
{
    struct Case
    {
        int landscape;
        int rows;
        int plusColumn, plusRow;
    };
    // Landscape has 7 rows with "+" at column 9, row 1; portrait has 8 rows with "+" at column 0,
    // row 5. Columns and rows count from 0, so the number of rows is the last row plus one.
    for (const Case& c : {Case{1, 7, 9, 1}, Case{0, 8, 0, 5}}) {
        SCOPED_TRACE(c.landscape);
        // Set before the dialog is made, so the pad is laid out for this orientation.
        App().landscape = c.landscape;
        CKeyPadDlg dlg;
        int column = -1, row = -1, lastRow = -1;
        bool editOverFiller = false;
        Run(dlg, [&](CKeyPadDlg& d) {
            Tap(d, "Num");
            CKeypadControl& g = d.Grid();
            for (int i = 0; i < g.GetKeyCount(); ++i) {
                if (g.GetKeyText(i) == "+") {
                    column = g.GetKey(i).column;
                    row = g.GetKey(i).row;
                }
                lastRow = std::max(lastRow, g.GetKey(i).row);
            }
            const CRect filler = g.GetKey(0).rect;
            const QRect edit = d.Edit().GetWidget()->geometry();
            // Compares left and width, since QRect::right() is one less than an exclusive
            // CRect::right. The check for an empty rectangle keeps a filler that was never laid
            // out from passing.
            editOverFiller = edit.left() == filler.left && edit.width() == filler.Width() && !filler.IsRectEmpty();
            Tap(d, "Cancel");
        });
        EXPECT_EQ(column, c.plusColumn);
        EXPECT_EQ(row, c.plusRow);
        EXPECT_EQ(lastRow + 1, c.rows);
        EXPECT_TRUE(editOverFiller);
    }
}

TEST_F(KeyPad, CalcWithoutACalculatorKeepsTheText)
{
    CKeyPadDlg dlg;
    dlg.m_strText = "12";
    // Starts false, so the test fails if the work never reaches the check after Calc.
    bool open = false;
    QString text;
    Run(dlg, [&](CKeyPadDlg& d) {
        Tap(d, "Calc");
        open = d.GetWidget()->isVisible();
        text = Text(d);
        Tap(d, "Cancel");
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(text, "12");
}

TEST_F(KeyPad, ScreenshotsOfBothLayoutsInBothOrientations)
{
    struct Case
    {
        const char* name;
        int w, h;
        bool numeric;
    };
    const Case cases[] = {{"keypad-full-landscape", 640, 480, false},
                          {"keypad-full-portrait", 480, 640, false},
                          {"keypad-numeric-landscape", 640, 480, true},
                          {"keypad-numeric-portrait", 480, 640, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().SetScreen(c.w, c.h, true);
        App().landscape = c.w > c.h;
        CKeyPadDlg dlg;
        dlg.m_strText = "Station 12+50";
        QImage img;
        int fillerShown = 0;
        Run(dlg, [&](CKeyPadDlg& d) {
            d.GetWidget()->resize(c.w, c.h);
            // Lets the resize be handled first, so the next Tap aims at rectangles of the new
            // size.
            QCoreApplication::processEvents();
            if (c.numeric)
                Tap(d, "Num");
            else
                Tap(d, "Sym"); // the page with the rarer glyphs
            // The result is dropped: this paint settles the layout after the tap, and the next
            // grab is the one examined and saved.
            d.GetWidget()->grab();
            img = d.GetWidget()->grab().toImage();
            // Two pixels in from each side leave out the frame. QRect's bottom() and right() are
            // the last pixels inside, hence the <= in the loops.
            const QRect inner = d.Edit().GetWidget()->geometry().adjusted(2, 2, -2, -2);
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    fillerShown += img.pixelColor(x, y) == QColor(255, 0, 255) ? 1 : 0;
            img.save(ScreenshotFolder() + "/" + c.name + ".png");
            Tap(d, "Cancel");
        });
        // Fatal, because the size and pixel checks below mean nothing without an image.
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), c.w);
        EXPECT_EQ(img.height(), c.h);
        // The grid's dark background shows at the bottom edge.
        EXPECT_LT(img.pixelColor(0, c.h - 1).lightness(), 40);
        // The edit field covers the filler key (the style's rounded frame
        // corners aside): no filler colour shows inside it.
        EXPECT_EQ(fillerShown, 0);
    }
}

} // namespace
