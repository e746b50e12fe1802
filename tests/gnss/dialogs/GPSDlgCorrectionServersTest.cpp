// The correction-server list: picking, adding, editing and deleting servers
// of one type in the manager's list, the intRTK id checks, refused ports and
// command texts, and the settings file it leaves (checked with xmllint).
#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "gnss/core/G2.h"
#include "gnss/core/G2CorrectionServers.h"
#include "gnss/dialogs/GPSDlgCorrectionServers.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/settings/SettingsXML.h"

using namespace dlgtest;
using D = CGPSDlgCorrectionServers;

namespace {

constexpr int kEnded = 99; // the dialog closed itself

// Sets only what a list row needs; log-in, GGA and the intRTK ids keep their defaults for the
// caller to fill in.
G2CorrectionServer Server(int type, const QString& description, const QString& address, int port)
{
    G2CorrectionServer s;
    s.Type = type;
    s.Description = description;
    s.Address = address;
    s.Port = port;
    return s;
}

void Click(CWnd* button)
{
    ASSERT_NE(button, nullptr);
    // Goes through the Qt button as a user would. Qt ignores click() on a disabled button, so the
    // state is asserted first; otherwise the test would fail later, far from the cause.
    auto* b = qobject_cast<QAbstractButton*>(button->GetWidget());
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    b->click();
}

void Type(D& dlg, D::Field field, const QString& text)
{
    COptionTreeItemEdit* e = dlg.EditItem(field);
    ASSERT_NE(e, nullptr) << field;
    e->SetEditText(text);
}

// Row 0 is the header, so the servers start at row 1.
QStringList Row(D& dlg, int row)
{
    QStringList out;
    for (int c = 0; c < dlg.Grid().GetColumnCount(); ++c)
        out << dlg.Grid().GetItemText(row, c);
    return out;
}

class GPSDlgCorrectionServersTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Each test has its own program folder, so a settings file saved by one is not met by the
        // next.
        qputenv("QV_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        App().settingsXml = &settings;
        settings.RegisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName), &list());
    }
    void TearDown() override
    {
        // The list lives in g2, which is declared last and so destroyed first. Without this,
        // settings would still hold a pointer to a list that is gone.
        settings.UnregisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName));
        qunsetenv("QV_PROGRAM_FOLDER");
        DialogTest::TearDown();
    }
    G2CorrectionServerList& list() { return g2.GetCorrectionServers(); }
    void Add(const G2CorrectionServer& s) { list().AddCopy(&s); }

    // A scripted run of the list of the type; act gives the result.
    G2CorrectionServer* Run(int type, const std::function<int(D&)>& act)
    {
        D dlg(g2);
        // kEnded presses nothing more: the dialog has closed itself.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return act(dlg); });
        // The result points into the manager's list and not into dlg, so it can be used after this
        // returns; it is null when nothing was picked.
        return dlg.DoModalForType(type);
    }
    // The next message's text, answered with its one button.
    void ExpectMessage(QStringList* texts)
    {
        // Queue this just before the step that raises the message. The list pointed to must live
        // until the answer is used.
        ModalScript::QueueAnswer([texts](CDialog*, const QString& text) {
            *texts << text;
            return IDOK;
        });
    }

    qvtest::TempFolder dir;
    CSettingsXML settings;
    G2 g2;
};

TEST_F(GPSDlgCorrectionServersTest, NewThenOkGivesOneSelectedRowAndTheFileKeepsNoClearPassword)
{
    RealModalRuns real;
    D dlg(g2);
    // Values are gathered during the run and checked after it, so no failed check can keep the
    // last click from closing the dialog.
    int headerOnly = 0, rows = 0, selected = 0, editEnabled = 0, viewAfterNew = -1;
    QStringList cells;
    WhenModalUp([&] {
        // One row means an empty list, because the header counts as a row.
        headerOnly = dlg.Grid().GetRowCount() == 1 && dlg.Grid().GetItemText(0, 0) == CLoadStr(15942);
        // Nothing to pick or edit yet.
        editEnabled = dlg.EditButton().IsWindowEnabled() || dlg.GetLeftButton()->IsWindowEnabled();
        Click(&dlg.NewButton());
        viewAfterNew = dlg.GetViewState();
        Type(dlg, D::FieldDescription, "Home caster");
        Type(dlg, D::FieldAddress, "192.0.2.10");
        Type(dlg, D::FieldPort, "2101");
        Type(dlg, D::FieldUsername, "surveyor");
        Type(dlg, D::FieldPassword, "s3cr3t-Pw");
        // In the edit view the left button stores the entry and goes back to the list, where the
        // new server is already selected.
        Click(dlg.GetLeftButton());
        rows = dlg.Grid().GetRowCount();
        // Grid rows run one ahead of list indexes: row 1 is index 0 among the servers of type 1.
        selected = dlg.Grid().IsCellSelected(1, 0) && dlg.GetSelected() == list().GetAt(0, 1);
        cells = Row(dlg, 1);
        editEnabled = dlg.EditButton().IsWindowEnabled() && dlg.DeleteButton().IsWindowEnabled() &&
                      dlg.GetLeftButton()->IsWindowEnabled();
        Click(dlg.GetRightButton());
    });
    EXPECT_EQ(dlg.DoModalForType(1), nullptr) << "the right button picks nothing";
    EXPECT_TRUE(headerOnly);
    EXPECT_EQ(viewAfterNew, D::ViewEditNew);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(selected);
    EXPECT_TRUE(editEnabled);
    // The password cell shows eight stars whatever the length; this password has nine characters.
    EXPECT_EQ(cells, QStringList({"Home caster", "192.0.2.10", "2101", "surveyor", "********"}));
    ASSERT_EQ(list().GetCount(1), 1);
    // In memory the password stays readable; only the grid and the file hide it.
    EXPECT_EQ(list().GetAt(0, 1)->Password, "s3cr3t-Pw");

    // The list ended saved: an XML file outside readers take, sealed, read back whole.
    QFile file(CSettingsXML::DefaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains("s3cr3t")) << "no password in the clear";
    EXPECT_TRUE(written.contains("192.0.2.10"));
    // A second settings object with a list of its own reads the file, so the comparison below
    // tests what was written and not what is still in memory.
    CSettingsXML again;
    G2CorrectionServerList read;
    again.RegisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName), &read);
    again.Load(CSettingsXML::DefaultPath());
    // Type 0 counts servers of every type.
    ASSERT_EQ(read.GetCount(0), 1);
    EXPECT_EQ(*read.GetAt(0, 0), *list().GetAt(0, 1));
    // read is destroyed before again, so it must be taken out first, as in TearDown.
    again.UnregisterSection(QString::fromLatin1(G2CorrectionServerList::SectionName));
    QString complaint;
    // Runs last, so a machine without xmllint has still gone through all the checks above before
    // the test is skipped.
    const int lint = qvtest::RunXmllint({"--noout", CSettingsXML::DefaultPath()}, &complaint);
    if (lint == -1)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint, 0) << complaint.toStdString();
}

TEST_F(GPSDlgCorrectionServersTest, IntRtkIdsAreCheckedInOrderAndOnlyPassingValuesAreStored)
{
    // A user id has seven characters, the last three a number up to 255: ABCD255 passes and
    // ABCD256 does not. A station id has three characters with the same limit. With "ABCD25" and
    // "2" both lengths are wrong, and the user id is reported because it is checked first.
    // "AB\r\n255" also has seven characters, so its length is fine and the line end is what gets
    // it refused.
    struct Case
    {
        const char* userId;
        const char* stationId;
        int message; // 0: stored
    } cases[] = {
        {"ABCD255", "255", 0},
        {"ABCD256", "255", D::TextUserIdRange},
        {"ABCD255", "256", D::TextStationIdRange},
        {"ABC255", "256", D::TextUserIdLength}, // the length decides before the station id is read
        {"ABCD255", "25", D::TextStationIdLength},
        {"ABCD25", "2", D::TextUserIdLength},
        {"AB\r\n255", "255", D::TextControlRefused},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.userId);
        // The cases share one fixture, so the list is emptied to keep the counts below exact.
        list().RemoveAll();
        QStringList messages;
        int viewAfterOk = -1, viewAfterCancel = -1;
        Run(3, [&](D& dlg) {
            dlg.OnNew();
            Type(dlg, D::FieldDescription, "intRTK");
            Type(dlg, D::FieldAddress, "198.51.100.7");
            Type(dlg, D::FieldPort, "5000");
            Type(dlg, D::FieldUserId, QString::fromLatin1(k.userId));
            Type(dlg, D::FieldStationId, QString::fromLatin1(k.stationId));
            // Queued only where a message is due; an answer left over would be taken by the next
            // modal run.
            if (k.message)
                ExpectMessage(&messages);
            dlg.OnOK();
            viewAfterOk = dlg.GetViewState();
            // After a refusal the edit view is still up. This first cancel leads back to the list,
            // and the IDCANCEL below then ends the list itself.
            if (k.message)
                dlg.OnCancel();
            viewAfterCancel = dlg.GetViewState();
            return IDCANCEL;
        });
        if (k.message) {
            // Exactly one message: the checks stop at the first value that fails.
            EXPECT_EQ(messages, QStringList({CLoadStr(k.message)}));
            EXPECT_EQ(viewAfterOk, D::ViewEditNew) << "a failed check keeps the edit view";
            EXPECT_EQ(list().GetCount(0), 0);
        } else {
            EXPECT_TRUE(messages.isEmpty());
            ASSERT_EQ(list().GetCount(3), 1);
            EXPECT_EQ(list().GetAt(0, 3)->UserID, k.userId);
            EXPECT_EQ(list().GetAt(0, 3)->StationID, k.stationId);
        }
        // Both ways end in the list view, an accepted entry through OnOK and a refused one through
        // OnCancel.
        EXPECT_EQ(viewAfterCancel, D::ViewList);
    }
}

TEST_F(GPSDlgCorrectionServersTest, AFailedCheckThenCancelLeavesTheStoredServerAsItWas)
{
    G2CorrectionServer stored = Server(3, "Base", "198.51.100.8", 6000);
    stored.UserID = "USER123";
    stored.StationID = "042";
    list().AddCopy(&stored);
    QStringList messages;
    int stayed = -1;
    Run(3, [&](D& dlg) {
        // The second argument tells a double click from a single one; a single click only selects
        // the row.
        dlg.OnGridClick(1, false);
        dlg.OnEdit();
        Type(dlg, D::FieldDescription, "Changed");
        // SHORT1 has six characters, one too few. The valid new description is typed as well, to
        // show that good fields are not stored ahead of the bad one.
        Type(dlg, D::FieldUserId, "SHORT1");
        ExpectMessage(&messages);
        dlg.OnOK();
        stayed = dlg.GetViewState();
        dlg.OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(messages, QStringList({CLoadStr(D::TextUserIdLength)}));
    EXPECT_EQ(stayed, D::ViewEditStored);
    ASSERT_EQ(list().GetCount(3), 1);
    // Compares the whole record, so a change to any field that its comparison covers would show.
    EXPECT_EQ(*list().GetAt(0, 3), stored) << "nothing typed reached the server";
}

TEST_F(GPSDlgCorrectionServersTest, PortsOutsideTheRangeOrNotNumbersAreRefusedNeverWrapped)
{
    // 65535 is the largest port. Cut to 16 bits, 70000 would become 4464, 65536 would become 0 and
    // -1 would become 65535, so a refusal must leave the old port instead.
    struct Case
    {
        const char* typed;
        int stored; // -1: refused
    } cases[] = {{"70000", -1}, {"65536", -1}, {"12a", -1}, {"-1", -1}, {"65535", 65535}, {"", 0}, {"0", 0},
                 {"2101", 2101}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        list().RemoveAll();
        // The port starts at 8000, a value no case types, so an unchanged port can be told from a
        // stored one.
        G2CorrectionServer before = Server(2, "Net", "203.0.113.5", 8000);
        list().AddCopy(&before);
        QStringList messages;
        Run(2, [&](D& dlg) {
            dlg.OnGridClick(1, false);
            dlg.OnEdit();
            Type(dlg, D::FieldPort, QString::fromLatin1(k.typed));
            if (k.stored < 0)
                ExpectMessage(&messages);
            dlg.OnOK();
            // An accepted port is already back in the list view; a refused one has to leave the
            // edit view first.
            if (dlg.GetViewState() != D::ViewList)
                dlg.OnCancel();
            return IDCANCEL;
        });
        if (k.stored < 0) {
            EXPECT_EQ(messages, QStringList({CLoadStr(D::TextPortRefused)}));
            EXPECT_EQ(list().GetAt(0, 2)->Port, 8000);
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(list().GetAt(0, 2)->Port, k.stored);
        }
    }
}

TEST_F(GPSDlgCorrectionServersTest, LineEndsInALogInAreRefusedForEveryType)
{
    // These two types log in with a user name; the same check on an intRTK user id is covered with
    // the ids of type 3.
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        list().RemoveAll();
        QStringList messages;
        Run(type, [&](D& dlg) {
            dlg.OnNew();
            Type(dlg, D::FieldAddress, "caster.example");
            // A line end inside the name would end its line early in a text log-in and make the
            // rest a line of its own.
            Type(dlg, D::FieldUsername, "user\r\nGET /other");
            ExpectMessage(&messages);
            dlg.OnOK();
            dlg.OnCancel();
            return IDCANCEL;
        });
        EXPECT_EQ(messages, QStringList({CLoadStr(D::TextControlRefused)}));
        // Type 0 again, so the entry is shown not to have been stored under another type either.
        EXPECT_EQ(list().GetCount(0), 0);
    }
}

TEST_F(GPSDlgCorrectionServersTest, DeleteAsksAndRemovesTheRowOtherTypesStayUntouched)
{
    const G2CorrectionServer caster = Server(1, "Caster", "192.0.2.1", 2101);
    // A server of another type shares the list, to show that a delete in the type 2 view does not
    // reach it.
    list().AddCopy(&caster);
    Add(Server(2, "First", "203.0.113.1", 1001));
    Add(Server(2, "Second", "203.0.113.2", 1002));
    // Starts at 1, so the test also fails if the run never gets as far as the delete.
    int rowsKept = 0, rowsAfter = 0, enabledAfter = 1;
    QStringList asked;
    Run(2, [&](D& dlg) {
        dlg.Grid().SetSelectedRange(1, 0, 1, 5);
        // Selecting cells in the grid and telling the dialog about the click are two steps, and
        // both are played here.
        dlg.OnGridClick(1, false);
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            asked << text;
            // The first question is declined, which must leave both servers: three rows with the
            // header.
            return IDCANCEL; // no: kept
        });
        dlg.OnDelete();
        rowsKept = dlg.Grid().GetRowCount();
        ModalScript::QueueAnswer(IDOK);
        dlg.OnDelete();
        rowsAfter = dlg.Grid().GetRowCount();
        // The selected row is gone and no other takes its place, so the buttons that need a
        // selection are off until a row is picked.
        enabledAfter = dlg.EditButton().IsWindowEnabled() || dlg.DeleteButton().IsWindowEnabled() ||
                       dlg.GetLeftButton()->IsWindowEnabled();
        return IDCANCEL;
    });
    EXPECT_EQ(asked, QStringList({CLoadStr(D::TextDeleteQuestion)}));
    EXPECT_EQ(rowsKept, 3);
    EXPECT_EQ(rowsAfter, 2);
    EXPECT_FALSE(enabledAfter);
    ASSERT_EQ(list().GetCount(2), 1);
    // The remaining server moves up to index 0, so an index kept from before a delete may mean
    // another server.
    EXPECT_EQ(list().GetAt(0, 2)->Description, "Second");
    ASSERT_EQ(list().GetCount(1), 1);
    EXPECT_EQ(*list().GetAt(0, 1), caster);
}

TEST_F(GPSDlgCorrectionServersTest, DoubleClickPicksTheRowsServerAndSaves)
{
    Add(Server(1, "Caster", "192.0.2.1", 2101));
    G2CorrectionServer net = Server(2, "Net A", "203.0.113.1", 0);
    net.Password = "hidden";
    list().AddCopy(&net);
    Add(Server(2, "Net B", "203.0.113.2", 1002));
    QStringList header, first;
    G2CorrectionServer* picked = Run(2, [&](D& dlg) {
        header = Row(dlg, 0);
        first = Row(dlg, 1);
        dlg.OnGridClick(0, true); // the header row picks nothing
        dlg.Grid().SetSelectedRange(2, 0, 2, 5);
        dlg.OnGridClick(2, true);
        // The double click has already closed the dialog, so no button result is given.
        return kEnded;
    });
    // The type 1 caster takes no row here, so grid row 2 is index 1 among the type 2 servers.
    EXPECT_EQ(picked, list().GetAt(1, 2));
    // Type 2 has six columns: the GGA column comes on top of the five that type 1 shows.
    EXPECT_EQ(header, QStringList({CLoadStr(15942), CLoadStr(15954), CLoadStr(15955), "GGA", CLoadStr(15956),
                                   CLoadStr(15957)}));
    // Port 0 is shown as an empty cell, not as "0". The six characters of the password give the
    // same eight stars.
    EXPECT_EQ(first, QStringList({"Net A", "203.0.113.1", "", CLoadStr(15938) + CLoadStr(15939), "", "********"}));
    // Nothing else in this test saves, so the file shows that a pick alone writes the settings.
    EXPECT_TRUE(QFile::exists(CSettingsXML::DefaultPath()));
}

TEST_F(GPSDlgCorrectionServersTest, ListAndEditViewScreenshots)
{
    App().SetScreen(640, 480, true);
    G2CorrectionServer a = Server(2, "Regional network", "203.0.113.1", 2101);
    a.Username = "crew1";
    a.Password = "pw";
    a.GGA = 1;
    list().AddCopy(&a);
    Add(Server(2, "Backup", "203.0.113.2", 0));
    Run(2, [&](D& dlg) {
        // Shown first, since Qt calls a child widget visible only when its window is shown, and
        // the checks below rely on that.
        dlg.ShowWindow(SW_SHOW);
        dlg.Grid().SetSelectedRange(1, 0, 1, 5);
        dlg.OnGridClick(1, false);
        const QImage listShot = Shoot(&dlg, "correction_servers_list");
        EXPECT_FALSE(listShot.isNull());
        EXPECT_TRUE(LayoutFaults(&dlg).isEmpty()) << LayoutFaults(&dlg).join("\n").toStdString();
        // The five buttons share one row, each of the first four a fifth wide.
        const QRect ok = dlg.GetLeftButton()->GetWidget()->geometry();
        const QRect del = dlg.DeleteButton().GetWidget()->geometry();
        const QRect cancel = dlg.GetRightButton()->GetWidget()->geometry();
        EXPECT_EQ(ok.top(), del.top());
        EXPECT_EQ(del.top(), cancel.top());
        // A fifth of 640 is 128, so widths from 126 to 130 pass; the margin takes up rounding.
        EXPECT_NEAR(ok.width(), listShot.width() / 5, 2);
        // right() is the last pixel inside the button, so buttons that touch still pass and only
        // an overlap fails.
        EXPECT_LT(del.right(), cancel.left());
        dlg.OnEdit();
        const QImage editShot = Shoot(&dlg, "correction_servers_edit");
        EXPECT_FALSE(editShot.isNull());
        // Grid and tree take turns: the edit view hides the list and shows the fields, among them
        // the GGA item for type 2.
        EXPECT_FALSE(dlg.Grid().GetWidget()->isVisible());
        EXPECT_TRUE(dlg.Tree().GetWidget()->isVisible());
        EXPECT_NE(dlg.GgaItem(), nullptr);
        // Leaves the edit view without storing, so that the result below ends the list.
        dlg.OnCancel();
        return IDCANCEL;
    });
}

} // namespace
