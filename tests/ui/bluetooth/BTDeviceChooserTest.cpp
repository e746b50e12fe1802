// The Bluetooth device chooser and the one-device dialog driven through
// their controls, against the store's own list and the Settings.xml that
// closing writes.

#include "../../ui/dialogs/DialogTestSupport.h"
#include "support/FakeBluetooth.h"
#include "support/Xmllint.h"
#include "../../menus/MenuTestSupport.h"

#include "totalstation/T2.h"
#include "ui/bluetooth/BTDeviceDlg.h"
#include "ui/bluetooth/BTDeviceListDlg.h"
#include "ui/bluetooth/BTDeviceSearch.h"
#include "menus/Menu1Dlg.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

#include <QFile>
#include <QTableView>
#include <QTest>

using namespace dlgtest;

namespace {

// Ten digits from which AddDevices cuts PINs of different lengths.
const QString kPin = QStringLiteral("8264913057");

// Gives each test an empty device store and no settings file. The file matters because closing the
// chooser writes it, and a leftover would make a check of the written list meaningless.
class BTChooserTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        QFile::remove(CSettingsXML::DefaultPath());
    }
    void TearDown() override
    {
        QFile::remove(CSettingsXML::DefaultPath());
        DialogTest::TearDown();
    }

    // Devices "Robot1".. with their own names "TS n" and distinct addresses.
    void AddDevices(int count)
    {
        // For i = 2 this gives "Robot2", "TS 2", an address ending in 02 and the first 5 digits of
        // kPin. The PINs differ in length up to i = 7, where the ten digits are used up.
        for (int i = 1; i <= count; ++i) {
            auto* d = new CBTDevice;
            // ASSERT returns from this helper alone, so the calling test goes on with fewer
            // devices after a failure.
            ASSERT_EQ(d->SetFields(QString("Robot%1").arg(i), QString("TS %1").arg(i),
                                   QString("001A7DDA71%1").arg(i, 2, 10, QChar('0')), kPin.left(3 + i), QString()),
                      1);
            ASSERT_EQ(store.GetBTDevices()->Add(d), 1);
        }
    }
    // Runs the chooser; act drives it once it is initialised and gives the
    // answer that closes it.
    int RunChooser(int selected, std::function<int(CBTDeviceListDlg*)> act, T2* driver = nullptr,
                   int* index = nullptr)
    {
        // The answer holds its own copy of act. The cast is unchecked, so the chooser must be the
        // next dialog to open after this is queued.
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(static_cast<CBTDeviceListDlg*>(d)); });
        CBTDeviceListDlg dlg;
        dlg.SetData(store.GetBTDevices(), selected, driver);
        const int result = dlg.DoModal();
        // Read after DoModal so that a selection moved by act is included. A caller that does not
        // need it leaves index null.
        dlg.GetSelectedIndex(index);
        return result;
    }
    // Queues the answer to one message box and keeps its text, so it is called once for each
    // message expected. The result is what the box returns to the program.
    void Record(int result = 0)
    {
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            messages.append(text);
            return result;
        });
    }
    static QStringList GridColumn(CBTDeviceListDlg* d, int col)
    {
        QStringList out;
        // Row 0 is the header, so devices start at row 1 and an empty list gives an empty column.
        for (int row = 1; row < d->Grid().GetRowCount(); ++row)
            out << d->Grid().GetItemText(row, col);
        return out;
    }
    // User names as the written Settings.xml gives them back.
    static QStringList StoredUserNames(QStringList* pins = nullptr)
    {
        // Loads the file into a second object, so that the check sees what is on disk and not what
        // the store holds in memory.
        CSettingsXML back;
        EXPECT_EQ(back.Load(CSettingsXML::DefaultPath()), 1);
        QStringList names;
        for (int i = 0; i < back.GetBTDevices()->GetCount(); ++i) {
            names << back.GetBTDevices()->GetAt(i)->GetUserName();
            if (pins)
                *pins << back.GetBTDevices()->GetAt(i)->GetPIN();
        }
        return names;
    }
    static QByteArray WrittenFile()
    {
        QFile f(CSettingsXML::DefaultPath());
        // A file that cannot be opened reads as empty, so callers that look for missing text must
        // first check that something was read.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    CSettingsXML store;
    QStringList messages;
};

TEST_F(BTChooserTest, EmptyListShowsOnlyTheHeaderAndClosesWithIndexZero)
{
    int rows = -1;
    // The starting values are the opposite of what is expected, so the test fails if the dialog's
    // answer did not run.
    bool edit = true, del = true, search = false;
    int index = -1;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = static_cast<CBTDeviceListDlg*>(d);
        rows = dlg->Grid().GetRowCount();
        edit = dlg->EditButton().IsWindowEnabled();
        del = dlg->DeleteButton().IsWindowEnabled();
        search = dlg->SearchButton().IsWindowEnabled();
        return IDCANCEL;
    });
    // An empty list yields no device, although the index still comes back as 0: the index alone
    // does not tell whether something was chosen.
    EXPECT_EQ(ChooseBluetoothDevice(store.GetBTDevices(), 0, nullptr, &index), nullptr);
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(edit);
    EXPECT_FALSE(del);
    EXPECT_TRUE(search);
    EXPECT_EQ(index, 0);
    // Closing writes the store even with nothing in the list.
    EXPECT_TRUE(QFile::exists(CSettingsXML::DefaultPath()));
    EXPECT_TRUE(StoredUserNames().isEmpty());
}

TEST_F(BTChooserTest, GridListsTheDevicesWithMaskedPinsAndTheSelectionShown)
{
    AddDevices(3);
    QStringList users, names, pins;
    CCellRange range;
    bool edit = false;
    const int result = RunChooser(1, [&](CBTDeviceListDlg* d) {
        users = GridColumn(d, 0);
        names = GridColumn(d, 1);
        pins = GridColumn(d, 2);
        range = d->Grid().GetSelectedRange();
        edit = d->EditButton().IsWindowEnabled();
        return IDCANCEL;
    });
    // The dialog was closed with IDCANCEL, yet the chooser reports IDOK: with a device selected,
    // closing it counts as choosing that device.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(users, QStringList({"Robot1", "Robot2", "Robot3"}));
    EXPECT_EQ(names, QStringList({"TS 1", "TS 2", "TS 3"}));
    // Masked, one mark per character: "8264", "82649", "826491".
    EXPECT_EQ(pins, QStringList({QString(4, CBTDeviceListDlg::PinMask), QString(5, CBTDeviceListDlg::PinMask),
                                 QString(6, CBTDeviceListDlg::PinMask)}));
    // Device index 1 is grid row 2, because the header takes row 0.
    EXPECT_EQ(range.minRow, 2);
    EXPECT_EQ(range.maxRow, 2);
    EXPECT_TRUE(edit);
}

TEST_F(BTChooserTest, ClickingARowSelectsItsDevice)
{
    AddDevices(3);
    int index = -1;
    CBTDevice* chosen = nullptr;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = static_cast<CBTDeviceListDlg*>(d);
        // Fixed sizes make room for the third row, so that the click lands on it.
        dlg->GetWidget()->resize(320, 240);
        QTableView* view = dlg->Grid().GetView();
        view->resize(300, 150);
        // The view's model does not count the header: its row 2 is the third device, which the
        // grid itself calls row 3.
        const QRect cell = view->visualRect(view->model()->index(2, 1)); // third device
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        return IDCANCEL;
    });
    // Starts with device 0 selected, so an index of 2 can come from the click alone.
    chosen = ChooseBluetoothDevice(store.GetBTDevices(), 0, nullptr, &index);
    EXPECT_EQ(index, 2);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetUserName(), "Robot3");
}

TEST_F(BTChooserTest, DeleteMovesTheSelectionAndClosingWritesTheList)
{
    // Each case names the devices, the one deleted, the index selected afterwards and the names
    // that must remain.
    const struct
    {
        int devices;
        int selected;
        int selectedAfter;
        QStringList left;
    } cases[] = {
        {3, 2, 1, {"Robot1", "Robot2"}},  // the last: the one before it
        {3, 0, 0, {"Robot2", "Robot3"}},  // the first: the next takes its index
        {1, 0, 0, {}},                    // the only one: nothing left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        // One store serves all cases, so the devices left by the case before have to go first.
        store.GetBTDevices()->RemoveAll();
        AddDevices(c.devices);
        QStringList shown;
        bool delEnabled = true;
        int index = -1;
        RunChooser(
            c.selected,
            [&](CBTDeviceListDlg* d) {
                // SendMessage returns after the command has been handled, so the grid and the
                // button can be read straight away.
                d->SendMessage(WM_COMMAND, CBTDeviceListDlg::IdDelete, 0);
                shown = GridColumn(d, 0);
                delEnabled = d->DeleteButton().IsWindowEnabled();
                return IDCANCEL;
            },
            nullptr, &index);
        EXPECT_EQ(index, c.selectedAfter);
        EXPECT_EQ(shown, c.left);
        EXPECT_EQ(delEnabled, !c.left.isEmpty());
        // Checks the file as well as the grid, since a deletion that was shown but not written
        // would come back at the next load.
        EXPECT_EQ(StoredUserNames(), c.left);
    }
}

// Follows one edit through the dialog, the grid and the written file. The new PIN must survive a
// save and a load without being readable in the file.
TEST_F(BTChooserTest, EditChangesTheStoredDeviceAndTheFileKeepsThePinSealed)
{
    AddDevices(2);
    const QString newPin = QStringLiteral("5550173942");
    RunChooser(0, [&](CBTDeviceListDlg* d) {
        // Queued inside the chooser's own answer and before the command, because IdEdit opens the
        // device dialog within SendMessage and the answer has to be waiting by then.
        ModalScript::QueueAnswer([&](CDialog* e, const QString&) {
            auto* dev = static_cast<CBTDeviceDlg*>(e);
            // Mode 0 edits an existing device: its own name is shown but locked, while the user
            // name and the PIN can be changed.
            EXPECT_EQ(dev->GetMode(), 0);
            EXPECT_EQ(dev->DeviceNameEdit().GetWindowText(), "TS 1");
            EXPECT_FALSE(dev->DeviceNameEdit().IsWindowEnabled());
            EXPECT_TRUE(dev->PinEdit().IsPassword());
            // An edit may give a device a name another one has.
            dev->UserNameEdit().SetWindowText("robot2");
            dev->PinEdit().SetWindowText(newPin);
            return IDOK;
        });
        d->SendMessage(WM_COMMAND, CBTDeviceListDlg::IdEdit, 0);
        EXPECT_EQ(GridColumn(d, 0), QStringList({"robot2", "Robot2"}));
        return IDCANCEL;
    });
    QStringList pins;
    EXPECT_EQ(StoredUserNames(&pins), QStringList({"robot2", "Robot2"}));
    EXPECT_EQ(pins.value(0), newPin);
    const QByteArray file = WrittenFile();
    // Without this the two checks below would pass on a file that is missing.
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains(newPin.toLatin1()));
    // The first five digits of kPin are the whole PIN of the second device, so a device that was
    // not edited is covered too.
    EXPECT_FALSE(file.contains(kPin.left(5).toLatin1()));
    // The file the chooser wrote is one an outside XML reader accepts.
    QString complaint;
    const int lint = qvtest::RunXmllint({"--noout", CSettingsXML::DefaultPath()}, &complaint);
    // Placed last, so a machine without the tool still runs all the checks above.
    if (lint == -1)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint, 0) << complaint.toStdString();
}

// The new name is typed before cancelling, so the test shows that typing alone does not reach the
// stored device.
TEST_F(BTChooserTest, CancelledEditChangesNothing)
{
    AddDevices(1);
    RunChooser(0, [&](CBTDeviceListDlg* d) {
        ModalScript::QueueAnswer([](CDialog* e, const QString&) {
            static_cast<CBTDeviceDlg*>(e)->UserNameEdit().SetWindowText("Other");
            return IDCANCEL;
        });
        d->SendMessage(WM_COMMAND, CBTDeviceListDlg::IdEdit, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(store.GetBTDevices()->GetAt(0)->GetUserName(), "Robot1");
}

TEST_F(BTChooserTest, DeviceDialogChecksNameAndPin)
{
    AddDevices(2);
    // Mode 1 adds a device and mode 0 edits one. The PIN cases sit on both sides of the limit, 25
    // characters accepted and 26 refused, and "ROBOT2" is refused for a new device but accepted
    // for an edit.
    const struct
    {
        int mode;
        QString user;
        QString pin;
        int textId; // 0: accepted
    } cases[] = {
        {1, "Robot3", QString(25, '7'), 0},
        {1, "ROBOT2", "1234", CBTDevice::TextNameTaken},   // case does not make a new name
        {0, "ROBOT2", "1234", 0},                          // an edit may repeat one
        {1, "", "1234", CBTDevice::TextNameEmpty},
        {0, "Robot1", QString(26, '7'), CBTDevice::TextPINLong},
        {0, "Robot1", "12#4", CBTDevice::TextPINCharacters},
        {1, "Robot3", "", 0},                              // no PIN at all is allowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.user + "/" + c.pin).toStdString());
        messages.clear();
        CBTDeviceDlg dlg;
        // The whole collection is passed along because the check for a name already taken has to
        // look at the other devices.
        dlg.SetDevice(c.mode, store.GetBTDevices()->GetAt(0), store.GetBTDevices());
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            dlg.UserNameEdit().SetWindowText(c.user);
            dlg.PinEdit().SetWindowText(c.pin);
            return IDOK;
        });
        // A second answer is queued only where a message is expected. It comes after the dialog's
        // own answer, since answers are used in the order they were queued.
        if (c.textId)
            ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                messages << text;
                return 0;
            });
        // The scripted IDOK is still checked by the dialog: a refused field shows its message and
        // turns the result into IDCANCEL.
        const int result = dlg.DoModal();
        QString user, pin;
        dlg.GetResult(&user, &pin);
        if (c.textId == 0) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(messages.isEmpty());
            // The text comes back as typed, so "ROBOT2" keeps its capitals even though names are
            // compared without regard to case.
            EXPECT_EQ(user, c.user);
            EXPECT_EQ(pin, c.pin);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(messages.size(), 1);
            // This message has a place for the list of forbidden characters, which has to be
            // filled in before comparing; the others are used as loaded.
            const QString expected = c.textId == CBTDevice::TextPINCharacters
                                         ? CLoadStr(c.textId).arg(QStringLiteral("~#%&*{}\\/:<>?|\""))
                                         : CLoadStr(c.textId);
            EXPECT_EQ(messages.first(), expected);
        }
    }
    // The stored devices are not touched by the dialog itself.
    EXPECT_EQ(store.GetBTDevices()->GetAt(1)->GetUserName(), "Robot2");
}

TEST_F(BTChooserTest, RefusedFieldTakesTheFocusWithItsTextSelected)
{
    // Focus and text selection need a dialog that is really shown, which a scripted answer does
    // not give.
    RealModalRuns real;
    AddDevices(1);
    CBTDeviceDlg dlg;
    dlg.SetDevice(0, store.GetBTDevices()->GetAt(0), store.GetBTDevices());
    bool pinFocused = false;
    int selStart = -1, selEnd = -1;
    WhenModalUp([&] {
        // Queued before the left button is pressed, because the message appears while SendMessage
        // is still running.
        Record();
        dlg.PinEdit().SetWindowText(QString(26, '7'));
        dlg.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0);
        pinFocused = CWnd::GetFocus() == &dlg.PinEdit();
        dlg.PinEdit().GetSel(&selStart, &selEnd);
        // A refused field leaves the dialog open, so the test has to end it.
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(messages, QStringList({CLoadStr(CBTDevice::TextPINLong)}));
    EXPECT_TRUE(pinFocused);
    // From 0 to 26 is the whole text, so the next key typed replaces the refused PIN.
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 26);
}

// The device dialog of a found device answered with a user name and PIN.
void answerDeviceDialog(const QString& userName, const QString& pin, QString* shownName = nullptr)
{
    // Captures by value because the answer runs after this function has returned. shownName is
    // copied as a pointer, so the caller's string must live until then.
    ModalScript::QueueAnswer([=](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<CBTDeviceDlg*>(d);
        if (!dlg) {
            ADD_FAILURE() << "the device dialog was expected";
            return int(IDCANCEL);
        }
        if (shownName)
            *shownName = dlg->DeviceNameEdit().GetWindowText();
        dlg->UserNameEdit().SetWindowText(userName);
        dlg->PinEdit().SetWindowText(pin);
        // Validates the fields itself, so a refused name or PIN shows up as a cancelled dialog.
        // The int casts give the lambda one return type.
        return dlg->Validate() ? int(IDOK) : int(IDCANCEL);
    });
}

// Follows a search from the button to the stored device: the inquiry gives two devices, the menu
// offers them, the second is picked and its dialog is filled in.
TEST_F(BTChooserTest, SearchOffersTheDevicesFoundAndAddsTheChosenOne)
{
    AddDevices(1);
    FakeBluetoothInquiry inquiry({FakeBluetoothInquiry::Found({{"TS 16", 0x001A7DDA7111}, {"Rover", 0xA4B6C8DE0102}})});
    T2 driver;
    QStringList labels;
    QString shownName;
    int index = -1;
    QStringList grid;
    RunChooser(
        0,
        [&](CBTDeviceListDlg* d) {
            // The menu opens first and the device dialog second, so their answers are queued in
            // that order, both before the search command that opens them.
            menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
                for (int i = 0; i < m.GetItemCount(); ++i)
                    labels << m.GetItemLabel(i);
                // Items are counted from 1, so 2 picks "Rover", the second device found.
                return menutest::PressItem(m, 2);
            });
            answerDeviceDialog("Rover A", "4711", &shownName);
            d->SendMessage(WM_COMMAND, CBTDeviceListDlg::IdSearch, 0);
            grid = GridColumn(d, 0);
            return IDOK;
        },
        &driver, &index);
    EXPECT_EQ(inquiry.Calls(), 1);
    // The search is limited both in time and in the number of devices; these are the limits the
    // chooser passes to the inquiry.
    EXPECT_EQ(inquiry.LastSeconds(), 5);
    EXPECT_EQ(inquiry.LastMaxDevices(), 50);
    // A label holds the device's name and, on a second line, its address as 12 hex digits, which
    // tells devices of the same name apart.
    EXPECT_EQ(labels, QStringList({"TS 16\n(001A7DDA7111)", "Rover\n(A4B6C8DE0102)"}));
    EXPECT_EQ(shownName, "Rover");
    EXPECT_EQ(index, 1); // the new device is selected
    EXPECT_EQ(grid.size(), 2);
    CBTDeviceCollection& devices = *store.GetBTDevices();
    ASSERT_EQ(devices.GetCount(), 2);
    EXPECT_EQ(devices.GetAt(1)->GetUserName(), "Rover A");
    EXPECT_EQ(devices.GetAt(1)->GetName(), "Rover");
    EXPECT_EQ(devices.GetAt(1)->GetPIN(), "4711");
    // The stored form of the address has a 0x in front, unlike the label in the menu.
    EXPECT_EQ(devices.GetAt(1)->GetAddress(), "0xA4B6C8DE0102");
}

// Each case starts with a failed or empty search. Where searching again could help, a chooser
// without items follows the message; where there is no adapter, the search ends with the message.
TEST_F(BTChooserTest, FailedOrEmptySearchesAreToldAndMaySearchAgain)
{
    struct Case
    {
        const char* name;
        FakeBluetoothInquiry::Answer first;
        QString told;   // the message of the first search
        bool chooser;   // the chooser follows the message
    } cases[] = {
        {"nothing found", FakeBluetoothInquiry::Found({}), CLoadStr(27088), true},
        {"adapter switched off", FakeBluetoothInquiry::Failed("The Bluetooth adapter is switched off or blocked."),
         CLoadStr(27089) + "\nThe Bluetooth adapter is switched off or blocked.", true},
        {"no adapter", FakeBluetoothInquiry::Failed("This machine has no Bluetooth adapter.", -1),
         CLoadStr(27089) + "\nThis machine has no Bluetooth adapter.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second answer is there for the repeated search and stays unused in the case without
        // an adapter.
        FakeBluetoothInquiry inquiry({c.first, FakeBluetoothInquiry::Found({{"Rover", 0xA4B6C8DE0102}})});
        messages.clear();
        Record();
        int emptyItems = -1;
        if (c.chooser) {
            // The empty chooser's left button searches again; the second
            // search finds the device, whose dialog the user cancels.
            menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
                emptyItems = m.GetItemCount();
                return int(CMenu1Dlg::ResultOk);
            });
            menutest::QueueMenuAnswer([](CMenu1Dlg& m) { return menutest::PressItem(m, 1); });
            // Cancels the dialog of the device that the second search found.
            ModalScript::QueueAnswer(IDCANCEL);
        }
        // A value other than null that is not dereferenced here, so the null check below proves
        // that the function itself cleared the pointer.
        CBTDevice* found = reinterpret_cast<CBTDevice*>(1);
        EXPECT_EQ(FindBluetoothDevice(&found, 5, nullptr, nullptr, store.GetBTDevices()), 0);
        EXPECT_EQ(found, nullptr);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.first(), c.told);
        // Two inquiries show that the chooser's button really searched again; a single one shows
        // that no retry was offered.
        EXPECT_EQ(inquiry.Calls(), c.chooser ? 2 : 1);
        if (c.chooser)
            EXPECT_EQ(emptyItems, 0);
        // A device that was found but cancelled must not be added to the list.
        EXPECT_EQ(store.GetBTDevices()->GetCount(), 0);
    }
}

// Uses no prepared inquiry, so the outcome depends on the machine; it is skipped where an adapter
// exists, since the message would not come.
TEST_F(BTChooserTest, WithoutAdapterTheRealSearchSaysSo)
{
    if (IoHasBluetoothAdapter())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    Record();
    CBTDevice* found = nullptr;
    EXPECT_EQ(FindBluetoothDevice(&found, 5, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("no Bluetooth adapter")) << messages[0].toStdString();
}

TEST_F(BTChooserTest, Screenshots)
{
    App().SetScreen(640, 480, true);
    AddDevices(3);
    // Renders once and handles pending events before taking the picture that is kept, so that it
    // shows the finished layout.
    auto shoot = [](CDialog* d, const QString& name) {
        d->GetWidget()->grab();
        QCoreApplication::processEvents();
        const QImage img = d->GetWidget()->grab().toImage();
        img.save(ScreenshotFolder() + "/" + name + ".png");
        return img;
    };
    QImage list, device;
    RunChooser(1, [&](CBTDeviceListDlg* d) {
        list = shoot(d, "bt_device_list");
        // The edit dialog opens on top of the chooser, so its answer is queued from within the
        // chooser's.
        ModalScript::QueueAnswer([&](CDialog* e, const QString&) {
            device = shoot(e, "bt_device_edit");
            return IDCANCEL;
        });
        d->SendMessage(WM_COMMAND, CBTDeviceListDlg::IdEdit, 0);
        return IDCANCEL;
    });
    for (const QImage* img : {&list, &device}) {
        // An image stays null if its dialog did not open, so this also proves that both were
        // shown.
        ASSERT_FALSE(img->isNull());
        EXPECT_EQ(img->width(), 640);
    }
}

} // namespace
