#pragma once
// The transformation dialogs under test: the coordinate-system library's
// program folder, a job unit service, the
// transformation's and the dialogs' program hooks reset after each test,
// a settings file of its own and a count of raw-file records asked for.

#include "CoordSysDialogTestSupport.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

#include <QFileInfo>

#include <functional>

namespace trdlgtest {

class TransformDialogTest : public csdlgtest::CoordSysDialogTest
{
protected:
    void SetUp() override
    {
        CoordSysDialogTest::SetUp();
        units.SetUnitLen(UL_Metre);
        units.SetPrecLen(3);
        dlgtest::App().SetUtility(&units);
        TransformServices& s = transformServices();
        s.jobToMetres = [this](double v) { return units.ConvertDistance(v, UL_Job, UL_Metre); };
        s.metresToJob = [this](double v) { return units.ConvertDistance(v, UL_Metre, UL_Job); };
        s.projectSettingsPath = [this] { return settingsPath(); };
        s.rawFile = [this] {
            ++rawRecords;
            return static_cast<CTDSRaw*>(nullptr);
        };
    }
    void TearDown() override
    {
        transformServices() = TransformServices();
        transformDlgServices() = TransformDlgServices();
        dlgtest::App().SetUtility(nullptr);
        CoordSysDialogTest::TearDown();
    }
    QString settingsPath() const { return folder.path() + "/job.loc"; }
    bool settingsSaved() const { return QFileInfo::exists(settingsPath()); }

    CSurveyUtility units;
    qvtest::TempFolder folder;
    int rawRecords = 0;
};

// The project's settings file, with an old content, on a small disk that
// refuses the next save (full, or mounted read-only); what the
// transformation tells about it is kept. Check() asks that it was told once
// under the title given, with the reason, and that the old file is whole.
class RefusedSettingsSave
{
public:
    explicit RefusedSettingsSave(qvtest::SmallDisk::Refusal how) : m_disk(64 * 1024)
    {
        m_armed = m_disk.put(QStringLiteral("job.loc"), kOld) && m_disk.refuse(how);
        TransformServices& s = transformServices();
        s.projectSettingsPath = [this] { return path(); };
        s.tell = [this](int title, const QString& text) { told << QString::number(title) + ": " + text; };
    }
    bool Armed() const { return m_armed; }
    std::string Why() const { return m_disk.why().toStdString(); }
    QString path() const { return m_disk.file(QStringLiteral("job.loc")); }
    void Check(int title) const
    {
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        const QString said = QString::number(title) + ": " + CLoadStr(35651).section("%s", 0, 0);
        EXPECT_TRUE(told[0].startsWith(said)) << told[0].toStdString();
        EXPECT_GT(told[0].size(), said.size()) << "with the reason";
        EXPECT_EQ(qvtest::ReadAll(path()), kOld);
    }
    QStringList told;

private:
    static constexpr const char* kOld = "<old settings the refused save must not touch/>\n";
    qvtest::SmallDisk m_disk;
    bool m_armed = false;
};
// Runs the save for a full and for a read-only disk, each checked as above.
inline void EachRefusedSave(int title, const std::function<void()>& save)
{
    for (const auto how : {qvtest::SmallDisk::Full, qvtest::SmallDisk::ReadOnly}) {
        SCOPED_TRACE(qvtest::SmallDisk::name(how));
        RefusedSettingsSave disk(how);
        if (!disk.Armed())
            GTEST_SKIP() << disk.Why();
        save();
        disk.Check(title);
    }
}

// Grid-sourced pairs (metres) with a 30 degree turn, scale 1.0002 and a
// small vertical tilt; enough of them to be solved.
inline void addTurnedPairs(CTransControl& list, int count = 4)
{
    const double t = 30.0 * M_PI / 180.0;
    for (int i = 0; i < count; ++i) {
        CCtrlPnt p;
        p.SourceKind = 1;
        p.SourceX = 500000 + 120.0 * i + 7.0 * (i % 2);
        p.SourceY = 4000000 + 80.0 * i * i;
        p.SourceZ = 100 + i;
        const double dx = p.SourceX - 500000, dy = p.SourceY - 4000000;
        p.DestX = 1000 + 1.0002 * (dx * std::cos(t) + dy * std::sin(t)) + 0.002 * std::sin(i);
        p.DestY = 2000 + 1.0002 * (-dx * std::sin(t) + dy * std::cos(t));
        p.DestZ = p.SourceZ + 5 + 0.0003 * dx;
        p.DestId = QString("L%1").arg(i + 1);
        list.Add(&p, 1);
    }
}

} // namespace trdlgtest
