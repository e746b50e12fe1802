// The ASCII export's options, format editor and sort dialogs driven through
// their controls: stored values shown, built-in formats locked, new, edit
// and delete of formats, the field grid's combos, name checks, the sort
// dialog starting from the stored format, the encoding put back on Cancel,
// and each screen at 640 x 480 and 480 x 640.

#include "../../../ui/dialogs/DialogTestSupport.h"

#include "exchange/ascii/AsciiOutEngine.h"
#include "exchange/ascii/dialogs/AsciiOutDialogs.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

#include <QComboBox>
#include <QTableView>

using namespace dlgtest;

namespace {

// The fixture owns the settings store, the units, the formats and the spec, and lends the first
// two to the application object by address. The dialogs run on these working copies through
// RunOptions, and nested dialogs are answered from a queue that has to be filled before the dialog
// opens.
class AsciiOutDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        App().settingsXml = &store;
        App().SetScreen(640, 480, true);
        App().SetUtility(&units);
    }
    void TearDown() override
    {
        // The application holds plain pointers into this fixture. They are cleared here because
        // the fixture's members are destroyed right after TearDown, and a pointer left behind
        // would dangle into the next test.
        App().settingsXml = nullptr;
        App().SetUtility(nullptr);
        DialogTest::TearDown();
    }
    // Runs the options dialog on the working copies; act decides the answer.
    int RunOptions(const std::function<int(CAsciiOutSpecDlg*)>& act)
    {
        CAsciiOutSpecDlg dlg;
        dlg.LoadFromSpec(&spec, &formats);
        // The answer is queued before DoModal because DoModal does not return until the dialog has
        // been answered. Capturing act and dlg by reference is fine for the same reason: both
        // outlive the modal run.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return act(&dlg); });
        const int result = dlg.DoModal();
        // Only OK copies the controls' values into the spec, so after a Cancel the spec still
        // holds what the test put there.
        if (result == IDOK)
            EXPECT_EQ(dlg.StoreToSpec(&spec), 1);
        return result;
    }
    // The next format editor run.
    static void OnEditor(const std::function<int(CAsciiOutFormatDlg*)>& act)
    {
        // act is captured by value: the editor opens after OnEditor has returned, when a reference
        // to its parameter would no longer be valid. A dialog of another class fails the check and
        // is cancelled, so the run still ends.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) {
            auto* e = dynamic_cast<CAsciiOutFormatDlg*>(d);
            EXPECT_TRUE(e);
            return e ? act(e) : IDCANCEL;
        });
    }
    // Picks an entry of a row's field combo as a user does.
    static void ChooseField(CAsciiOutFormatDlg* e, int row, const QString& label)
    {
        e->ShowWindow(SW_SHOW);
        // Column 1 holds the field combo, column 0 the row's label. A failed ASSERT leaves only
        // this helper, not the test that called it, so later checks still run and may fail as a
        // consequence.
        ASSERT_TRUE(e->Grid().EditCell(row, 1));
        // The editor just opened (an earlier one may not be deleted yet).
        const QList<QComboBox*> boxes = e->Grid().GetView()->findChildren<QComboBox*>();
        ASSERT_FALSE(boxes.isEmpty());
        QComboBox* box = boxes.last();
        const int index = box->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        box->setCurrentIndex(index);
        // Setting the combo's index changes only the open editor; ending the edit hands the choice
        // to the grid. The wait that follows expects one row more than there are codes, because an
        // empty row for the next field always trails the filled ones.
        ASSERT_TRUE(e->Grid().EndEditing());
        // The grid is rebuilt from a posted message, once the edit is over.
        ASSERT_TRUE(PumpUntil([e] { return e->Grid().GetRowCount() == e->GetCodes().size() + 1; }, 5000));
    }
    // The texts of a row's field combo options.
    static QStringList Options(CAsciiOutFormatDlg* e, int row)
    {
        // A cell that is not a combo gives an empty list, so the caller sees a wrong size or text
        // instead of a crash.
        const auto* combo = dynamic_cast<const CGridCellCombo*>(e->Grid().GetCell(row, 1));
        return combo ? combo->GetOptions() : QStringList();
    }

    CSurveyUtility units;
    CSettingsXML store;
    // The declaration order matters: formats takes the address of store and spec that of formats,
    // so each must be constructed after the one it points to and destroyed before it.
    CAsciiOutFormatCollection formats{&store};
    CAsciiOutSpec spec{&formats};
};

TEST_F(AsciiOutDialogs, OptionsShowTheStoredValuesAndLockBuiltIns)
{
    // After the point range come the precision, the delimiter, the angle format and two check box
    // flags, then the format's name. The precision is an index into the list, not a number of
    // digits.
    ASSERT_EQ(spec.SetAll("1-10", 7, 1, 0, 1, 1, "Extended", &formats), 1);
    // Encoding 2 has to appear as the combo's entry 1 and still be 2 after OK. Starting from 1
    // would not show whether OK keeps the stored form or overwrites it with the entry's own value.
    App().encoding = 2;
    const int result = RunOptions([](CAsciiOutSpecDlg* d) {
        EXPECT_EQ(d->RangeEdit().GetWindowText(), "1-10");
        EXPECT_EQ(ComboData(d->PrecisionCombo()), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
        // Index 7, the last of the eight entries, reads "12".
        EXPECT_EQ(d->PrecisionCombo().GetSelText(), "12");
        EXPECT_EQ(d->DelimiterCombo().GetSelData(), 1);
        EXPECT_EQ(d->AngleCombo().GetSelData(), 0);
        EXPECT_EQ(d->EncodingCombo().GetSelData(), 1);
        EXPECT_EQ(d->HeaderBox().GetCheck(), 1);
        EXPECT_EQ(d->AveragedBox().GetCheck(), 1);
        EXPECT_EQ(d->FormatCombo().GetSelText(), "Extended");
        EXPECT_FALSE(d->EditButton().IsWindowEnabled());
        EXPECT_FALSE(d->DeleteButton().IsWindowEnabled());
        d->RangeEdit().SetWindowText("5");
        ChooseInList(*d, d->AngleCombo(), CAsciiOutSpecDlg::IdAngles, 1);
        // The choice moves from one built-in format to another, so Edit has to stay disabled after
        // a change as well as on opening.
        ChooseInList(*d, d->FormatCombo(), CAsciiOutSpecDlg::IdFormat, 2);
        EXPECT_EQ(d->GetOutputFormat(), "CST");
        EXPECT_FALSE(d->EditButton().IsWindowEnabled());
        return IDOK;
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(spec.GetPointRange(), "5");
    EXPECT_EQ(spec.GetAngularFormat(), 1);
    EXPECT_EQ(spec.GetOutputFormat(), "CST");
    EXPECT_EQ(App().encoding, 2) << "Unicode stays the Unicode form it was";
}

TEST_F(AsciiOutDialogs, NewEditAndDeleteFormats)
{
    // New: fields picked in the grid; the empty entry on the last field
    // removes it, on an earlier one it leaves an empty column.
    const auto makeNez = [](CAsciiOutFormatDlg* e) {
        EXPECT_EQ(e->GetTitle(), CLoadStr(16050));
        EXPECT_TRUE(e->NameEdit().IsWindowEnabled());
        // A new format has no codes yet, so the trailing empty row is the only one. Its label
        // counts from 1 although the row index is 0.
        EXPECT_EQ(e->Grid().GetRowCount(), 1);
        EXPECT_EQ(e->Grid().GetItemText(0, 0), CLoadStr(16053).arg(1));
        // The trailing row has nothing to remove, so its options start directly with field 1 and
        // number 38 + 2 = 40. Once a row is filled, an empty entry comes first.
        const QStringList last = Options(e, 0);
        EXPECT_EQ(last.size(), 40) << "codes 1 to 38, 59 and 60";
        EXPECT_EQ(last.value(0), CAsciiOutEngine::GetFieldLabel(1));
        ChooseField(e, 0, CAsciiOutEngine::GetFieldLabel(1));
        ChooseField(e, 1, CAsciiOutEngine::GetFieldLabel(2));
        ChooseField(e, 2, CAsciiOutEngine::GetFieldLabel(38));
        EXPECT_EQ(e->GetCodes(), QList<int>({1, 2, 38}));
        EXPECT_EQ(Options(e, 2).value(0), "") << "a filled row offers the empty entry";
        ChooseField(e, 2, "");
        EXPECT_EQ(e->GetCodes(), QList<int>({1, 2}));
        // Code 0 stands for the empty column: {1, 2} becomes {0, 2}, not {2}, so field 2 keeps its
        // place in row 1. The grid then has 3 rows, two for the codes and the trailing one.
        ChooseField(e, 0, "");
        EXPECT_EQ(e->GetCodes(), QList<int>({0, 2}));
        EXPECT_EQ(e->Grid().GetRowCount(), 3);
        EXPECT_EQ(e->Grid().GetItemText(1, 1), CAsciiOutEngine::GetFieldLabel(2));
        e->NameEdit().SetWindowText("NEZ");
        return IDOK;
    };
    RunOptions([&](CAsciiOutSpecDlg* d) {
        // The editor's answer is queued first, since OnNewFormat runs the editor to its end before
        // it returns. The checks below therefore see the new format already added and selected.
        OnEditor(makeNez);
        d->OnNewFormat();
        EXPECT_EQ(d->GetOutputFormat(), "NEZ");
        EXPECT_EQ(d->FormatCombo().GetSelText(), "NEZ");
        EXPECT_TRUE(d->EditButton().IsWindowEnabled());
        EXPECT_TRUE(d->DeleteButton().IsWindowEnabled());
        return IDOK;
    });
    // This pointer is used again after the edit further down, so the test also relies on Edit
    // changing this object in place rather than replacing it. It must not be read once the format
    // is deleted.
    const CAsciiOutFormat* nez = formats.FindFormat("NEZ");
    ASSERT_TRUE(nez);
    EXPECT_EQ(nez->GetFields(), QList<int>({0, 2}));
    EXPECT_EQ(nez->IsBuiltIn(), 0);

    // Edit: the name is fixed; the sort dialog starts from the stored
    // format of that name, not from the editor's values.
    auto* stored = new CAsciiOutFormat;
    const QList<int> codes{1};
    // The stored NEZ differs on purpose from the one in formats: sort 1002 and time 2001 here,
    // against the 1000 the editor reports. Whichever value the sort dialog shows reveals where it
    // came from.
    stored->Set("NEZ", &codes, 0, 1002, 2001);
    store.GetAsciiOutFormats()->Add(stored);
    const auto editNez = [](CAsciiOutFormatDlg* e) {
        EXPECT_EQ(e->GetTitle(), CLoadStr(16051));
        EXPECT_FALSE(e->NameEdit().IsWindowEnabled());
        EXPECT_EQ(e->GetSortDefine(), 1000);
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            auto* s = dynamic_cast<CAsciiOutSortDlg*>(d);
            EXPECT_TRUE(s);
            if (!s)
                return IDCANCEL;
            EXPECT_EQ(ComboData(s->SortCombo()), QList<int>({1000, 1001, 1002}));
            EXPECT_EQ(s->SortCombo().GetSelData(), 1002);
            EXPECT_EQ(s->TimeCombo().GetSelData(), 2001);
            s->SortCombo().SelectByData(1001, 1);
            return IDOK;
        });
        // The command message takes the same way as a press of the button and returns only after
        // the sort dialog has closed, so both values can be checked at once.
        e->SendMessage(WM_COMMAND, CAsciiOutFormatDlg::IdSort, 0);
        EXPECT_EQ(e->GetSortDefine(), 1001);
        // Nobody picked a time in the sort dialog. The 2001 comes from the stored format and
        // reaches the editor because OK hands back both combos.
        EXPECT_EQ(e->GetTimeDefine(), 2001);
        // With the codes {0, 2}, row 2 is the trailing empty row, so picking a field there appends
        // it and gives {0, 2, 4}.
        ChooseField(e, 2, CAsciiOutEngine::GetFieldLabel(4));
        return IDOK;
    };
    RunOptions([&](CAsciiOutSpecDlg* d) {
        OnEditor(editNez);
        d->SendMessage(WM_COMMAND, CAsciiOutSpecDlg::IdEdit, 0);
        return IDOK;
    });
    EXPECT_EQ(nez->GetFields(), QList<int>({0, 2, 4}));
    EXPECT_EQ(nez->GetSortDefine(), 1001);
    EXPECT_EQ(nez->GetGnssTimeDefine(), 2001);

    // A cancelled edit changes nothing; Delete selects the first format.
    RunOptions([&](CAsciiOutSpecDlg* d) {
        OnEditor([](CAsciiOutFormatDlg* e) {
            ChooseField(e, 0, CAsciiOutEngine::GetFieldLabel(5));
            return IDCANCEL;
        });
        d->SendMessage(WM_COMMAND, CAsciiOutSpecDlg::IdEdit, 0);
        // This check has to come before the Delete below, which ends the life of the format in the
        // collection; after it the test looks NEZ up by name only.
        EXPECT_EQ(nez->GetFields(), QList<int>({0, 2, 4}));
        d->SendMessage(WM_COMMAND, CAsciiOutSpecDlg::IdDelete, 0);
        EXPECT_EQ(d->GetOutputFormat(), "Standard");
        EXPECT_EQ(d->FormatCombo().GetSelText(), "Standard");
        EXPECT_FALSE(d->DeleteButton().IsWindowEnabled());
        return IDOK;
    });
    EXPECT_FALSE(formats.FindFormat("NEZ"));
    // One format was added and one deleted, so 3 is the number the collection started with.
    EXPECT_EQ(formats.GetCount(), 3);
    EXPECT_EQ(spec.GetOutputFormat(), "Standard");
}

TEST_F(AsciiOutDialogs, RefusedNamesKeepTheEditorOpen)
{
    struct Case
    {
        // The names are an empty one, one of 26 characters, one with a dot and one that differs
        // from the built-in "Standard" only by case. The last shows that the comparison ignores
        // case.
        QString name;
        int text;
    } cases[] = {{"", 16062}, {QString(26, 'n'), 16063}, {"a.b", 16064}, {"standard", 16065}};
    const auto refuse = [&](CAsciiOutFormatDlg* e) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            QString title, said;
            // The message box opens inside OnOK, so its answer is queued first. It notes the title
            // and text in the locals above, which are checked as soon as OnOK returns.
            ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
                title = dynamic_cast<CXGDialog*>(d) ? dynamic_cast<CXGDialog*>(d)->GetTitle() : QString();
                said = text;
                return IDOK;
            });
            e->NameEdit().SetWindowText(c.name);
            e->OnOK();
            EXPECT_EQ(title, CLoadStr(16052));
            EXPECT_EQ(said, CLoadStr(c.text));
            // OnOK was called directly, so this tells whether the refusal really left the editor
            // running; otherwise the next name could not be tried in the same run.
            EXPECT_FALSE(e->HasScriptedRunEnded());
        }
        // 25 characters is the longest name accepted, one less than the refused case. Returning
        // IDOK closes the editor, and the format must then exist under the full name.
        e->NameEdit().SetWindowText(QString(25, 'n'));
        return IDOK;
    };
    RunOptions([&](CAsciiOutSpecDlg* d) {
        OnEditor(refuse);
        d->OnNewFormat();
        return IDOK;
    });
    EXPECT_TRUE(formats.FindFormat(QString(25, 'n')));
}

TEST_F(AsciiOutDialogs, EncodingIsPutBackOnCancelAndKeptOnOk)
{
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // The encoding lives in the application object, not in the spec, so each pass sets its own
        // start value instead of inheriting the result of the pass before.
        App().encoding = 0;
        RunOptions([answer](CAsciiOutSpecDlg* d) {
            OnEditor([](CAsciiOutFormatDlg*) { return IDCANCEL; });
            d->EncodingCombo().SelectByData(1, 1);
            d->OnNewFormat(); // reads the controls, as every button does
            // The choice reaches the application while the dialog is still open. Cancel therefore
            // has to restore the 0 actively; leaving the spec alone would not be enough.
            EXPECT_EQ(App().encoding, 1);
            return answer;
        });
        EXPECT_EQ(App().encoding, answer == IDOK ? 1 : 0);
    }
}

TEST_F(AsciiOutDialogs, ScreensInBothOrientations)
{
    auto* user = new CAsciiOutFormat;
    // Thirteen fields give the editor's grid fourteen rows with the trailing one. A user format is
    // selected because Edit is locked for built-in ones.
    const QList<int> codes{1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 38};
    user->Set("Long", &codes, 0, 1000, 2000);
    formats.Add(user);
    ASSERT_EQ(spec.SetAll("All", 3, 0, 1, 1, 0, "Long", &formats), 1);
    struct Screen
    {
        int w, h, landscape;
        const char* tag;
    } screens[] = {{640, 480, 1, "640x480"}, {480, 640, 0, "480x640"}};
    // Combo boxes are exempt from the layout check in the options and sort dialogs. The editor is
    // checked without the exemption.
    auto combosMayOverlap = [](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; };
    const dlgtest::ProgramSizedFont font;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.tag);
        // The screen's size and orientation are set before RunOptions constructs the dialog, so
        // the layout is made for this screen.
        App().SetScreen(s.w, s.h, true);
        App().landscape = s.landscape;
        QImage options, editor, sorter;
        RunOptions([&](CAsciiOutSpecDlg* d) {
            options = Shoot(d, QString("ascii_options_") + s.tag);
            EXPECT_EQ(LayoutFaults(d, combosMayOverlap), QStringList());
            EXPECT_EQ(dlgtest::ClippedLabels(d), QStringList());
            // The angle format's and the encoding's choices whole
            // ("DMS (DDD.MMSS)" was cut).
            EXPECT_EQ(dlgtest::ClippedChoices(d), QStringList());
            // The three dialogs are nested: each answer takes its picture and queues the answer
            // for the next dialog before opening it. Cancelling from the inside out leaves the
            // spec and the format as they were for the second screen.
            OnEditor([&](CAsciiOutFormatDlg* e) {
                editor = Shoot(e, QString("ascii_format_") + s.tag);
                EXPECT_EQ(LayoutFaults(e), QStringList());
                EXPECT_EQ(dlgtest::ClippedLabels(e), QStringList());
                ModalScript::QueueAnswer([&](CDialog* sd, const QString&) {
                    sorter = Shoot(sd, QString("ascii_sort_") + s.tag);
                    EXPECT_EQ(LayoutFaults(sd, combosMayOverlap), QStringList());
                    EXPECT_EQ(dlgtest::ClippedLabels(sd), QStringList());
                    return IDCANCEL;
                });
                e->OnSortOptions();
                return IDCANCEL;
            });
            d->OnEditFormat();
            return IDCANCEL;
        });
        // A picture that is still null means its dialog never came up. The width check requires
        // each dialog to fill the screen from side to side.
        for (const QImage* img : {&options, &editor, &sorter}) {
            ASSERT_FALSE(img->isNull());
            EXPECT_EQ(img->width(), s.w);
        }
    }
}

} // namespace
