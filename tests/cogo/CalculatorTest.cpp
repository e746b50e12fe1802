// The RPN calculator: its key sequences as one table, the unit factors and
// packed degrees against tools we did not write (GNU units, GeoConvert),
// the stack file's bytes against Python's struct, and the dialog driven
// through its keys in the running program.
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

#include "app/MainFrame.h"
#include "cogo/CalcStack.h"
#include "cogo/CalculatorDlg.h"
#include "cogo/CogoFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/KeyPadDlg.h"

namespace {

const QString Degree = QString(QChar(0xB0));

// A tool's printed answer; empty when it cannot be run.
QString RunTool(const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    // An empty answer stands for a tool that is missing, hangs past 30 s, exits with an error or
    // prints nothing, so callers report it as a failure instead of comparing against it.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return QString();
    p.write(input);
    // Closing the channel gives the tool its end of input; a tool that reads standard input to the
    // end would otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Drives the dialog through its key labels, so a test depends on what a key shows and not on its
// index. Run opens the dialog modally, Tap and Keys press keys inside it, and Shown reads the
// result back from the list.
class Calculator : public CogoApp
{
protected:
    // Taps the key showing the label in the keypad's present shift state.
    static void Tap(CCalculatorDlg& d, const QString& label)
    {
        // Labels depend on the shift state, so a key such as ASin is found only after Shift. A
        // label that is not showing fails the test and presses nothing.
        CKeypadControl& k = d.Keypad();
        if (label == QLatin1String("Shift")) {
            k.SetToggleKeysState(!k.IsShift()); // what the grid does on its own
            return;
        }
        for (int i = 0; i < k.GetKeyCount(); ++i)
            if (k.GetKeyText(i) == label) {
                d.OnKey(i);
                // Stops at the first match, because OnKey may change the shift and with it the
                // labels still to be searched.
                return;
            }
        ADD_FAILURE() << "no key " << label.toStdString();
    }
    // Space-separated keys; a number is typed digit by digit.
    static void Keys(CCalculatorDlg& d, const QString& keys)
    {
        for (const QString& token : keys.split(' ', Qt::SkipEmptyParts)) {
            // Only digits and points count as a number, so "1/x" and "+/-" stay whole key labels,
            // while "1.2.3" is typed character by character.
            static const QRegularExpression digits(QStringLiteral("^[0-9.]+$"));
            if (digits.match(token).hasMatch())
                for (const QChar ch : token)
                    Tap(d, QString(ch));
            else
                Tap(d, token);
        }
    }
    // The entry of the row's list text after its padding, "" for an empty one.
    static QString Shown(CCalculatorDlg& d, int entry)
    {
        // The list runs from the top of the stack down to X in the last row: with 20 entries,
        // entry 0 is row 19 and entry 2 is row 17. The text up to the colon is the row's label.
        const QString row = d.StackList().GetItemText(CCalcStack::Size - 1 - entry, 0);
        return row.mid(row.indexOf(':') + 1).remove(QChar(0xA0));
    }
    // Runs the calculator modally as the program does; work drives it once
    // it is up and returns the answer that ends it.
    int Run(CCalculatorDlg& dlg, std::function<int(CCalculatorDlg&)> work)
    {
        // The answer must be queued before DoModal, which returns only when the dialog has ended.
        // A dialog of another type is cancelled, so the test fails and does not hang.
        ModalScript::QueueAnswer([work](CDialog* d, const QString&) {
            auto* calc = dynamic_cast<CCalculatorDlg*>(d);
            EXPECT_NE(calc, nullptr);
            return calc ? work(*calc) : IDCANCEL;
        });
        return dlg.DoModal();
    }
    QString StackFile() const { return folder.program() + "/CalcStack.bin"; }
};

} // namespace

// The operators take Y first and X second: 2 Enter 3 y^x is 2^3 = 8, and 2 Enter 3 divided is 2/3.
// For P->R, distance 10 in Y and direction 30 in X give 10 sin 30 = 5 in X and 10 cos 30 = 8.66 in
// Y. Refused operations leave X as it was.
TEST_F(Calculator, KeySequencesGiveTheStackAndTheMessages)
{
    struct Case
    {
        QString keys;
        QString x, y;
        // The ID of the string resource whose text the message box must show.
        int told; // message text, 0 for none
    };
    const QString root = QString(QChar(0x221A)) + "x";
    const QString divide = QString(QChar(0xF7));
    const Case cases[] = {
        {"45.3 DMS->", "45.5_" + Degree, "", 0},
        {"45.5 Shift ->DMS", "45.3", "", 0},
        {"0.2959 Enter 0.0001 DMS+", "0.3", "", 0}, // 29'59" and 1" carry into the minutes
        {"30 Sin", "0.5", "", 0},                   // a plain number is degrees
        {"30 Rad Sin", "-0.9880316241", "", 0},
        {"5 Meter Sin", "5_m", "", 20687},
        {"100 Feet Meter", "30.48_m", "", 0},
        {"1 Rad Deg", "57.29577951_" + Degree, "", 0},
        {"100 Feet Deg", "100_ft", "", 20687},
        {"90 Tan", "90", "", 20685},
        {"0 1/x", "0", "", 20685},
        {"1 +/- " + root, "-1", "", 20686},
        {"10 Enter 30 P->R", "5", "8.660254038", 0},
        {"10 Enter 30 P->R Shift R->P", "30_" + Degree, "10", 0},
        {"5 Feet Enter", "5_ft", "5_ft", 0}, // Enter with an empty line duplicates X
        {"2 Enter 3 Shift y^x", "8", "", 0},
        {"2 Enter 3 " + divide, "0.6666666667", "", 0},
        {"Enter", "", "", 0}, // nothing to duplicate
        {"Swap", "", "", 20684},
        {"7 Enter Drop Drop", "", "", 20684},
        {"4 Enter 9 Swap -", "-5", "", 0}, // Swap does nothing while typing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys.toStdString());
        QStringList told;
        // A new dialog for each row, so no stack, entry or shift carries over from the row before.
        CCalculatorDlg dlg;
        Run(dlg, [&](CCalculatorDlg& d) {
            // An answer is queued only where a message is due, so the list of told texts stays
            // empty for the other rows.
            if (k.told)
                QueueTold(told, 1);
            Keys(d, k.keys);
            EXPECT_EQ(Shown(d, 0), k.x);
            EXPECT_EQ(Shown(d, 1), k.y);
            EXPECT_EQ(d.Keypad().IsShift(), false) << "every shifted key here drops the shift";
            return IDCANCEL;
        });
        EXPECT_EQ(told, k.told ? QStringList{CLoadStr(k.told)} : QStringList());
        // A leftover answer means the expected message never came. Clearing the script keeps that
        // answer from being used up by the next row.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
    }
}

// Three keys with three rules: a unit key keeps the shift, ASin drops it only if there is an X,
// and y^x drops it even when the stack is empty.
TEST_F(Calculator, ShiftStaysForKeysThatDoNotUseIt)
{
    CCalculatorDlg dlg;
    QStringList told;
    Run(dlg, [&](CCalculatorDlg& d) {
        // Leaves 2 m in X, which ASin then refuses with the first of the three expected messages.
        Keys(d, "2 Shift Meter");
        EXPECT_TRUE(d.Keypad().IsShift()) << "a unit key leaves the shift";
        QueueTold(told, 1);
        Keys(d, "ASin");
        EXPECT_FALSE(d.Keypad().IsShift()) << "ASin with a value drops it, refused or not";
        Keys(d, "Clear Shift");
        // Two answers, for ASin and y^x in turn: both find the stack empty and give the same
        // message.
        QueueTold(told, 2);
        Keys(d, "ASin");
        EXPECT_TRUE(d.Keypad().IsShift()) << "ASin without X keeps it";
        Keys(d, "y^x");
        EXPECT_FALSE(d.Keypad().IsShift()) << "y^x drops it in every case";
        return IDCANCEL;
    });
    EXPECT_EQ(told, (QStringList{CLoadStr(20686), CLoadStr(20684), CLoadStr(20684)}));
}

TEST_F(Calculator, TheStackHoldsTwentyAndSwapTakesTheSelectedRow)
{
    CCalculatorDlg dlg;
    Run(dlg, [&](CCalculatorDlg& d) {
        // Pushes 1 to 21 onto 20 places, so 1 is lost and 2 ends up in the top entry.
        for (int i = 1; i <= 21; ++i)
            Keys(d, QString::number(i) + " Enter");
        EXPECT_EQ(Shown(d, 0), "21");
        EXPECT_EQ(Shown(d, 19), "2") << "the first entry fell off";
        Keys(d, "Drop");
        EXPECT_EQ(Shown(d, 19), "");
        EXPECT_EQ(d.StackList().GetItemText(0, 0).left(3), "20:");
        // An empty row is still padded to full width: three characters of label and 19 no-break
        // spaces, which Shown strips.
        EXPECT_EQ(d.StackList().GetItemText(0, 0).size(), 22);

        // The row labelled "3:" (entry 2) comes down to X.
        const int row = d.StackList().GetItemText(17, 0).startsWith("3:") ? 17 : -1;
        EXPECT_EQ(row, 17);
        // The lambda returns a value, so a fatal ASSERT cannot be used in it; this check ends the
        // run by hand before a wrong row is selected.
        if (row != 17)
            return IDCANCEL;
        d.StackList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        Keys(d, "Swap");
        // After the Drop the stack reads 20, 19, 18 from X up. Swap with a selected row takes 18
        // out and puts it in X, and the two below move up one place; it is not an exchange of 18
        // and 20.
        EXPECT_EQ(Shown(d, 0), "18");
        EXPECT_EQ(Shown(d, 1), "20");
        EXPECT_EQ(Shown(d, 2), "19");
        EXPECT_EQ(d.StackList().GetNextItem(-1, LVNI_SELECTED), -1) << "the refresh deselects";
        // Without a selection X and Y change places.
        Keys(d, "Swap");
        EXPECT_EQ(Shown(d, 0), "20");
        EXPECT_EQ(Shown(d, 1), "18");
        return IDCANCEL;
    });
}

// Sign and backspace act at the caret, so the test places it with SetSel before each step whose
// result depends on it.
TEST_F(Calculator, TheEntryLineTogglesSignsAndIgnoresABackspaceAtItsStart)
{
    CCalculatorDlg dlg;
    QStringList told;
    Run(dlg, [&](CCalculatorDlg& d) {
        CEditEx& line = d.EntryLine();
        Keys(d, "1 EEX 3 +/-");
        EXPECT_EQ(line.GetWindowText(), "1E-3") << "behind the E the exponent's sign";
        Keys(d, "+/-");
        EXPECT_EQ(line.GetWindowText(), "1E+3");
        line.SetSel(0, 0);
        Keys(d, "+/-");
        EXPECT_EQ(line.GetWindowText(), "-1E+3") << "before the E the mantissa's sign";
        line.SetSel(0, 0);
        Keys(d, "Bksp");
        EXPECT_EQ(line.GetWindowText(), "-1E+3");
        // Behind the last of the five characters of "-1E+3", so two backspaces take the 3 and the
        // plus.
        line.SetSel(5, 5);
        Keys(d, "Bksp Bksp");
        EXPECT_EQ(line.GetWindowText(), "-1E");
        // Drop while typing clears the entry line and ends the entry.
        Keys(d, "Drop");
        EXPECT_FALSE(d.IsEntering());
        EXPECT_EQ(line.GetWindowText(), "");

        // A number the reader refuses: its message, and the line stays.
        QString why;
        bool ok = true;
        // Asks the units reader for its own refusal of the same text, so the expected message
        // follows the program and is not written out here.
        Units()->RecallDistance("1.2.3", UL_Job, UL_Job, 0, &why, 0, 0, &ok);
        EXPECT_FALSE(ok);
        Keys(d, "1.2.3");
        QueueTold(told, 1);
        Keys(d, "Enter");
        EXPECT_EQ(told, QStringList{why});
        // The refused text stays in the line for correction and nothing reaches the stack.
        EXPECT_TRUE(d.IsEntering());
        EXPECT_EQ(line.GetWindowText(), "1.2.3");
        EXPECT_EQ(Shown(d, 0), "");

        // Edit brings X back to the line as a plain number.
        Keys(d, "Drop 2.5 Feet Edit");
        EXPECT_TRUE(d.IsEntering());
        EXPECT_EQ(line.GetWindowText(), "2.5");
        // Edit takes the value off the stack, so X is not there twice; the foot unit is lost on
        // the way to the line.
        EXPECT_EQ(Shown(d, 0), "");
        return IDCANCEL;
    });
}

// Messages go straight to PreTranslateMessage, whose true result means that the dialog has used
// the key and it goes no further.
TEST_F(Calculator, HardwareKeysTypeAndRunTheOperators)
{
    CCalculatorDlg dlg;
    Run(dlg, [&](CCalculatorDlg& d) {
        auto key = [&](UINT vk) {
            MSG m{};
            m.message = WM_KEYDOWN;
            m.wParam = vk;
            return d.PreTranslateMessage(&m);
        };
        EXPECT_TRUE(key(0x66)); // the pad's 6 starts the entry
        EXPECT_TRUE(d.IsEntering());
        EXPECT_EQ(d.EntryLine().GetWindowText(), "6");
        EXPECT_TRUE(key(0x0D));
        EXPECT_FALSE(d.IsEntering());
        EXPECT_TRUE(key('4'));
        EXPECT_TRUE(key(0x6A)); // the pad's multiply
        // The operator first takes in the 4 still being typed and then multiplies it by the 6 on
        // the stack.
        EXPECT_EQ(Shown(d, 0), "24");
        EXPECT_TRUE(key(0xBE));
        EXPECT_EQ(d.EntryLine().GetWindowText(), ".");
        return IDCANCEL;
    });
}

// The start value goes onto the stack and not into the entry line. A bearing becomes packed
// degrees, so 45 degrees 30 minutes 15 seconds reads 45.3015; the station 1+234.5 reads as 1000 +
// 234.5.
TEST_F(Calculator, StartTextsAreReadAsBearingStationOrDistance)
{
    struct Case
    {
        QString start;
        QString x;
    };
    const Case cases[] = {
        {"N 45" + Degree + "30'15\" E", "45.3015"},
        {"1+234.5", "1234.5"},
        {"12.25", "12.25"},
    };
    for (const Case& k : cases) {
        CCalculatorDlg dlg;
        dlg.SetStartText(k.start);
        Run(dlg, [&](CCalculatorDlg& d) {
            EXPECT_EQ(Shown(d, 0), k.x) << k.start.toStdString();
            EXPECT_FALSE(d.IsEntering());
            return IDCANCEL;
        });
    }
}

TEST_F(Calculator, OkWhileTypingReturnsTheNumberButLeavesItOutOfTheFile)
{
    // There must be no file yet, so that the stack read below can only come from this run.
    EXPECT_FALSE(QFile::exists(StackFile()));
    // Through the application, as the keypad's Calc key runs it.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& calc = dynamic_cast<CCalculatorDlg&>(*d);
        // 7 m is on the stack and 12 is still in the entry line when the calculator is closed with
        // its result.
        Keys(calc, "7 Meter 12");
        calc.RunCommand(6);
        return IDOK;
    });
    EXPECT_EQ(app->RunCalculator(QString(), 1), "12");
    CCalcStack kept;
    kept.FromBytes(ReadAll(StackFile()));
    EXPECT_EQ(kept.Unit(0), CCalcStack::Metre);
    EXPECT_DOUBLE_EQ(kept.Value(0), 7.0);
    // The 12 was returned but never pushed, so the file holds the 7 m alone.
    EXPECT_EQ(kept.Unit(1), CCalcStack::Empty);

    // The next run starts from the file; Cancel keeps the stack and gives nothing.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& calc = dynamic_cast<CCalculatorDlg&>(*d);
        EXPECT_EQ(Shown(calc, 0), "7_m");
        // Turns the kept 7 m into feet, so that the file shows whether a cancelled run saves its
        // stack. Cancel is a shifted label, hence the Shift.
        Keys(calc, "Feet Shift Cancel");
        return IDCANCEL;
    });
    EXPECT_EQ(app->RunCalculator(QString(), 1), "");
    kept.FromBytes(ReadAll(StackFile()));
    EXPECT_EQ(kept.Unit(0), CCalcStack::Foot);

    // With the result flag off (the header strip) nothing comes back.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        dynamic_cast<CCalculatorDlg&>(*d).RunCommand(6);
        return IDOK;
    });
    EXPECT_EQ(app->RunCalculator(QString(), 0), "");
}

// Two modal dialogs are nested here: the keypad's answer presses Calc, and that call returns only
// after the calculator has closed.
TEST_F(Calculator, TheKeypadsCalcKeyHandsTheResultToTheField)
{
    CKeyPadDlg keypad;
    keypad.m_strText = "12";
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto& pad = dynamic_cast<CKeyPadDlg&>(*d);
        // Queued from inside the keypad's answer and before Calc is pressed, because the
        // calculator asks for its answer as soon as it opens.
        ModalScript::QueueAnswer([&](CDialog* c, const QString&) {
            auto& calc = dynamic_cast<CCalculatorDlg&>(*c);
            EXPECT_EQ(Shown(calc, 0), "12") << "the field's text is the start value";
            Keys(calc, "2 " + QString(QChar(0xD7)));
            calc.RunCommand(6);
            return IDOK;
        });
        for (int i = 0; i < pad.Grid().GetKeyCount(); ++i)
            if (pad.Grid().GetKeyText(i) == "Calc")
                pad.OnKeyPressed(i);
        return IDOK;
    });
    EXPECT_EQ(keypad.DoModal(), IDOK);
    EXPECT_EQ(keypad.GetText(), "24");
}

// Saving must replace the file as a whole or not at all: a write that breaks off may not leave a
// cut or mixed stack behind.
TEST_F(Calculator, AFailedWriteKeepsTheOldStackFileWhole)
{
    CCalcStack old;
    old.Push(3.25, CCalcStack::Grad);
    WriteFile(StackFile(), old.ToBytes());
    CCalculatorDlg dlg;
    dlg.SetPersist(1, folder.program());
    bool saved = true;
    Run(dlg, [&](CCalculatorDlg& d) {
        Keys(d, "9 Enter");
        // 100 bytes is less than the 240 of a full stack, so the write must fail. The limit ends
        // with this lambda, before the file is read back.
        qvtest::FileSizeLimit limit(100);
        // Without a working limit the save is not tried and saved stays true, so the test fails
        // below instead of passing untested.
        if (!limit.active())
            return IDCANCEL;
        saved = d.SaveStack();
        return IDCANCEL;
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(StackFile()), old.ToBytes());
}

// The file holds 20 records of 12 bytes, X first: an 8-byte little-endian double and a 4-byte
// little-endian tag. Empty entries are zeros, so the size is 240 bytes whatever the stack holds.
TEST(CalcStackFile, BytesMatchPythonsStructAndBadFilesReadSafely)
{
    CCalcStack s;
    s.Push(-2.5, CCalcStack::Plain);
    s.Push(1.0 / 3.0, CCalcStack::UsFoot);
    s.Push(400.0, CCalcStack::Grad);
    const QByteArray bytes = s.ToBytes();
    ASSERT_EQ(bytes.size(), 240);
    // Lists the values in the reverse of the order pushed, as the last one pushed is X, and fills
    // up with 17 empty records.
    const QString py = RunTool("/usr/bin/python3",
                               {"-c", "import struct,sys\n"
                                      "r=[(400.0,7),(1/3,4),(-2.5,1)]+[(0.0,0)]*17\n"
                                      "sys.stdout.write(b''.join(struct.pack('<di',v,t) for v,t in r).hex())"});
    if (py.isEmpty())
        ADD_FAILURE() << "python3 could not be run";
    else
        EXPECT_EQ(QString::fromLatin1(bytes.toHex()), py);

    // A short file fills what it holds; a record cut in its tag keeps the
    // bytes present.
    CCalcStack shortRead;
    shortRead.Push(5.0, CCalcStack::Plain); // replaced, not kept
    // 21 bytes are the first record, the second value and the lowest byte of its tag. That byte
    // comes first and carries the whole of tag 4, so the unit is still read as UsFoot.
    shortRead.FromBytes(bytes.left(12 + 9));
    EXPECT_EQ(shortRead.Value(0), 400.0);
    EXPECT_EQ(shortRead.Unit(0), CCalcStack::Grad);
    EXPECT_EQ(shortRead.Value(1), 1.0 / 3.0);
    EXPECT_EQ(shortRead.Unit(1), CCalcStack::UsFoot);
    for (int i = 2; i < CCalcStack::Size; ++i)
        EXPECT_TRUE(shortRead.IsEmpty(i)) << i;

    // An unknown tag is an empty entry; its neighbours stay.
    QByteArray unknown = bytes;
    // Byte 20 is the lowest byte of the second record's tag; 9 lies above the highest tag, 7.
    unknown[12 + 8] = char(9);
    CCalcStack u;
    u.FromBytes(unknown);
    EXPECT_TRUE(u.IsEmpty(1));
    EXPECT_EQ(u.Unit(0), CCalcStack::Grad);
    EXPECT_EQ(u.Unit(2), CCalcStack::Plain);
    // Byte 23 is the tag's highest byte, so the sign bit is set while the lowest byte holds the
    // valid tag 1. A reader that looked at the low byte alone would take it for a plain number.
    unknown[12 + 11] = char(0x80); // negative as a signed tag
    unknown[12 + 8] = char(1);
    u.FromBytes(unknown);
    EXPECT_TRUE(u.IsEmpty(1));

    CCalcStack empty;
    empty.FromBytes(QByteArray());
    for (int i = 0; i < CCalcStack::Size; ++i)
        EXPECT_TRUE(empty.IsEmpty(i));
}

TEST(CalcStackUnits, FactorsAgreeWithGnuUnits)
{
    struct Case
    {
        const char* from;
        const char* to;
        int fromTag, toTag;
    };
    const Case cases[] = {
        {"ft", "m", CCalcStack::Foot, CCalcStack::Metre},
        {"surveyfoot", "m", CCalcStack::UsFoot, CCalcStack::Metre},
        {"m", "ft", CCalcStack::Metre, CCalcStack::Foot},
        {"m", "surveyfoot", CCalcStack::Metre, CCalcStack::UsFoot},
        {"gon", "degree", CCalcStack::Grad, CCalcStack::Degree},
        {"degree", "gon", CCalcStack::Degree, CCalcStack::Grad},
        {"radian", "degree", CCalcStack::Radian, CCalcStack::Degree},
        {"degree", "radian", CCalcStack::Degree, CCalcStack::Radian},
    };
    // Empty and plain have no conversion command, hence the zeros. The commands do not simply
    // follow the tags: tag 5 takes 260 and tag 6 takes 259.
    const int commands[8] = {0, 0, 256, 257, 258, 260, 259, 261}; // by target tag
    for (const Case& k : cases) {
        const QString told = RunTool("/usr/bin/units", {"-d", "15", "-t", QString("1 ") + k.from, k.to});
        if (told.isEmpty()) {
            ADD_FAILURE() << "GNU units could not be run (scripts/install-deps installs it)";
            return;
        }
        CCalcStack s;
        // Converting exactly 1 makes the result the factor itself.
        s.Push(1.0, k.fromTag);
        ASSERT_EQ(s.Run(commands[k.toTag]), 0);
        EXPECT_EQ(s.Unit(0), k.toTag);
        // The tolerance is relative, because the factors range from about 0.017 to 57.
        EXPECT_NEAR(s.Value(0), told.toDouble(), 1e-13 * std::fabs(told.toDouble())) << k.from << " " << k.to;
    }
}

// Packed degrees hold minutes in the first two decimals and seconds from the third on:
// 0.5041666667 degrees is 30 minutes 15 seconds and packs to 0.3015. Both directions are checked
// against the tool's reading of the same angle.
TEST(CalcStackDms, PackedDegreesAgreeWithGeoConvert)
{
    const double degrees[] = {45.5, 0.5041666666666667, 12.345678, 89.99999, -33.25, 0.0002777777777777778};
    for (const double deg : degrees) {
        // GeoConvert writes the latitude as ddd'mm'ss.ssss"N.
        const QString dms = RunTool("/usr/bin/GeoConvert", {"-d", "-p", "5"},
                                    QByteArray::number(deg, 'g', 17) + " 0\n");
        if (dms.isEmpty()) {
            ADD_FAILURE() << "GeoConvert could not be run (scripts/install-deps installs geographiclib-tools)";
            return;
        }
        const QRegularExpressionMatch m =
            QRegularExpression(R"((\d+)d(\d+)'([\d.]+)\"([NS]))").match(dms);
        ASSERT_TRUE(m.hasMatch()) << dms.toStdString();
        // Puts the tool's parts together by the packing rule. The sign comes from the hemisphere
        // letter, so -33.25 is printed as 33 degrees 15 minutes S and becomes -33.15.
        const double packed = (m.captured(1).toDouble() + m.captured(2).toDouble() / 100.0
                               + m.captured(3).toDouble() / 10000.0)
                              * (m.captured(4) == "S" ? -1 : 1);
        EXPECT_NEAR(CCalculatorDlg::DegToDms(deg), packed, 1e-8) << deg << " " << dms.toStdString();
        // Back again through GeoConvert's own reading of the same text.
        const QString back = RunTool("/usr/bin/GeoConvert", {"-g", "-p", "9"}, dms.split(' ').first().toUtf8() + " 0\n");
        EXPECT_NEAR(CCalculatorDlg::DmsToDeg(packed), back.split(' ').first().toDouble(), 1e-8) << dms.toStdString();
    }
    EXPECT_EQ(CCalculatorDlg::RoundSnap(2.99999999999), 3.0);
    // RoundSnap cuts to the whole number and goes up only when the value is within a tiny distance
    // of the next one, so 2.9999 gives 2 and not 3.
    EXPECT_EQ(CCalculatorDlg::RoundSnap(2.9999), 2.0);
    EXPECT_EQ(CCalculatorDlg::FormatValue(1e21), "1E+21");
    EXPECT_EQ(CCalculatorDlg::FormatValue(120.0), "120");
}

TEST_F(Calculator, TheKeysAndTheStackFitAt640x480)
{
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(cmdtest::ShowOnScreen(app.get(), frame, 640, 480));
    CCalculatorDlg dlg(frame);
    dlgtest::RunShown(dlg, [&] {
        Keys(dlg, "12.5 Feet Enter 3");
        // The condition is never true, so events are handled until the time is up and the dialog
        // is fully drawn before the picture is taken.
        qvtest::PumpUntil([] { return false; }, 50);
        dlgtest::Shoot(&dlg, "calculator-640x480");
        // The list and the line lie on their invisible keys, inside the dialog.
        CKeypadControl& k = dlg.Keypad();
        const QRect list = dlg.StackList().GetWidget()->geometry();
        const QRect line = dlg.EntryLine().GetWidget()->geometry();
        const QRect keypad = k.GetWidget()->geometry();
        EXPECT_TRUE(dlg.GetWidget()->rect().contains(keypad)) << keypad.width() << "x" << keypad.height();
        EXPECT_GT(list.height(), 3 * line.height() - 10);
        EXPECT_FALSE(list.intersects(line));
        for (int i = 0; i < k.GetKeyCount(); ++i) {
            // Filler places are left out of the overlap check; only real keys must stay clear of
            // the list and the line.
            if (k.GetKeyCode(i) == KEYPAD_FILLER)
                continue;
            // Key rectangles count from the keypad's corner, so they are moved by its position to
            // compare with the geometry of the list and the line.
            const QRect key = k.GetKey(i).rect.ToQt().translated(keypad.topLeft());
            EXPECT_FALSE(key.intersects(list) || key.intersects(line)) << k.GetKeyText(i).toStdString();
        }
        EXPECT_TRUE(dlg.StackList().GetWidget()->isVisible());
        Keys(dlg, "Shift Cancel");
    });
}
