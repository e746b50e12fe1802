// A target key in the running program on a scripted robotic instrument:
// the instrument is told the target, the driver takes its prism offset for
// the side the bar measures to, and the raw file records the constant in
// force, read back by the program's own raw reader. Without an instrument
// the user is told and nothing is sent or recorded.
#include <gtest/gtest.h>

#include "InstrumentAppFixture.h"
#include "app/AppT2BarHost.h"
#include "app/QuorvexApp.h"
#include "job/TDSRaw.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeInstrument.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/KeyMapDlg.h"
#include "ui/settings/SettingsXML.h"

namespace {

class TargetKey : public cmdtest::InstrumentApp
{
protected:
    // The raw file's notes as the program's raw reader reads them back.
    QStringList RawNotes()
    {
        CTDSRaw reader;
        QStringList notes;
        if (!reader.OpenForJob(app->GetRawFile()->GetPath(), 1) || !reader.Open(1))
            return {QStringLiteral("(raw file not readable)")};
        reader.RewindRecords();
        QString line;
        while (reader.ReadRecord(line))
            if (line.startsWith(QStringLiteral("--")))
                notes << line;
        reader.Close();
        return notes;
    }
    // The key of the n-th target (0 based) in the map's normal mode.
    int PressTargetKey(int n)
    {
        CKeyMapDlg keys;
        return keys.RunCommand(30 + n, '1' + n, 3);
    }
    CTargetCollection* Targets() { return app->GetSettingsXml()->GetTargetCollection(); }
    // Connected, the bar measuring to the foresight.
    T2* OnForesight(FakeInstrument& inst)
    {
        ConnectAnsweringRalvex(inst);
        T2* t2 = app->GetT2();
        t2->SetTargetSelection(1);
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->SetMode(2);
        return t2;
    }
};

} // namespace

TEST_F(TargetKey, SendsTheTargetSetsTheSidesOffsetAndRecordsIt)
{
    FakeInstrument inst("\n");
    T2* t2 = OnForesight(inst);
    ASSERT_NE(QVGetInstrumentBar(), nullptr);
    const int family = t2->GetTargetFamily();
    const int second = Targets()->FindNthTargetOfType(1, family);
    ASSERT_GE(second, 0) << "the default list holds two targets of the family";
    CTarget* target = Targets()->GetAt(second);
    target->SetPrismConstant(-17.4);

    const qsizetype before = inst.Commands().size();
    const QStringList notesBefore = RawNotes();
    EXPECT_EQ(PressTargetKey(1), 1);
    const QList<QByteArray> sent = inst.Commands().mid(before);
    // A built-in target of the instrument's own table: selected by its code.
    EXPECT_EQ(sent, QList<QByteArray>{"%R1Q,17008,17008:3\r\n"}) << sent.join("|").toStdString();
    EXPECT_DOUBLE_EQ(t2->GetPrismOffset(1), -0.0174);

    const QStringList notes = RawNotes().mid(notesBefore.size());
    ASSERT_EQ(notes.size(), 1) << notes.join(" | ").toStdString();
    // The offset in force is what the record keeps.
    EXPECT_EQ(notes.first(), QStringLiteral("--") + CLoadStr(25750).arg(QStringLiteral("-17.4")) + CLoadStr(25751));

    // The same target again changes nothing: no command, no record.
    const qsizetype again = inst.Commands().size();
    EXPECT_EQ(PressTargetKey(1), 1);
    EXPECT_EQ(inst.Commands().size(), again);
    EXPECT_EQ(RawNotes().size(), notesBefore.size() + 1);
}

TEST_F(TargetKey, WithoutAnInstrumentTheUserIsToldAndNothingIsSentOrRecorded)
{
    FakeInstrument inst("\n");
    T2* t2 = OnForesight(inst);
    t2->Disconnect();
    const double offset = t2->GetPrismOffset(1);
    const qsizetype before = inst.Commands().size();
    const QStringList notesBefore = RawNotes();
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(PressTargetKey(1), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(told, QStringList({CLoadStr(24888)}));
    EXPECT_EQ(inst.Commands().size(), before);
    EXPECT_EQ(t2->GetPrismOffset(1), offset);
    EXPECT_EQ(RawNotes(), notesBefore);
}
