// Measure from the instrument bar in the running program: a scripted
// instrument on a pseudo-terminal, an oriented station, and what the job's
// points and raw file hold afterwards.

#include <QCoreApplication>

#include "InstrumentAppFixture.h"
#include "app/QuorvexApp.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "support/FakeInstrument.h"
#include "support/OrientedStation.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2LevelDlg.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/settings/SettingsXML.h"

namespace {

QStringList recordLines(const QString& path, const QString& code)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(qvtest::ReadAll(path)).split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(code + QLatin1Char(',')))
            out << line.trimmed();
    return out;
}

class MeasureRoad : public cmdtest::InstrumentApp
{
protected:
    T2* prepareDriver(FakeInstrument& inst, std::uint32_t model)
    {
        inst.SetScript(ralvexScript());
        inst.Start();
        return PrepareDriver(inst, model);
    }
};

} // namespace

TEST_F(MeasureRoad, StoredModesWriteTheJobAndShowOnlyModesDoNot)
{
    FakeInstrument inst("\n");
    T2* t = prepareDriver(inst, 0x10001);
    ASSERT_NE(t, nullptr);
    ModalScript::QueueAnswer(IDOK); // the electronic level after the connect
    ASSERT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // Station 101 oriented north.
    StorePoints();
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    OrientNorth(ctrl->GetCurrentOrientation(), QStringLiteral("101"), 1.5);
    ctrl->SetNextPointId(QStringLiteral("500"), 0, 0);

    CT2DialogBar bar;
    int stored = 0;
    const QString raw = app->GetRawFile()->GetPath();
    struct Case
    {
        int mode;
        int stores;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{17, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.mode);
        bar.SetMode(c.mode);
        const int points = doc->GetPoints()->GetPointCount();
        const int shots = int(recordLines(raw, QStringLiteral("SS")).size());
        if (c.stores)
            ModalScript::QueueAnswer(IDOK); // the store screen
        bar.OnMeasureCommand();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(doc->GetPoints()->GetPointCount(), points + c.stores);
        const QStringList ss = recordLines(raw, QStringLiteral("SS"));
        ASSERT_EQ(int(ss.size()), shots + c.stores);
        if (c.stores) {
            // The instrument's reading, 10 m at 0.5 and 1.5 rad, in the job's
            // unit and angle format, from the station under the next ID.
            const Shot& shot = bar.GetLastShot();
            EXPECT_NEAR(shot.SD, t->MetresToJob(10.0), 1e-9);
            const QString id = QString::number(500 + stored++);
            const QString sd = QString::number(t->MetresToJob(10.0), 'f', 4);
            EXPECT_EQ(ss.last(), "SS,OP101,FP" + id + ",AR28.38524,ZE85.56372,SD" + sd + ",--");
            EXPECT_NE(doc->GetPoints()->FindPoint(id), nullptr);
        }
    }
}

namespace {

int indexOfFamily(CTargetCollection& list, int family)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->GetManufacturer() == family && !list.GetAt(i)->IsUserDefined())
            return i;
    return -1;
}

} // namespace

// A connect makes the program's current targets ones the model's family
// offers, and ends in the electronic level for a model that reads tilt.
TEST_F(MeasureRoad, ConnectFitsTheTargetsToTheModelAndOpensTheLevel)
{
    app->SetInstrumentType(2);
    FakeInstrument inst("\n");
    T2* t = prepareDriver(inst, 0x10001);
    ASSERT_NE(t, nullptr);
    CTargetCollection* targets = app->GetSettingsXml()->GetTargetCollection();
    ASSERT_NE(targets, nullptr);
    // Targets of another family's instrument, as a previous profile left them.
    const int other = indexOfFamily(*targets, 2);
    ASSERT_GE(other, 0);
    targets->SetCurrentForesightIndex(other);
    targets->SetCurrentBacksightIndex(other);
    ASSERT_EQ(t->GetTargetFamily(), 1);
    bool levelShown = false;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        levelShown = dynamic_cast<CT2LevelDlg*>(d) != nullptr;
        return IDOK;
    });
    ASSERT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(levelShown);
    for (const int index : {targets->GetCurrentForesightIndex(), targets->GetCurrentBacksightIndex()}) {
        const CTarget* target = targets->GetAt(index);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->GetManufacturer() == 1 || target->IsUserDefined()) << target->GetName().toStdString();
    }
}
