#pragma once
// The transformation dialogs under test: the coordinate-system library's
// program folder, a job unit service, the
// transformation's and the dialogs' program hooks reset after each test,
// a settings file of its own and a count of raw-file records asked for.

#include "CoordSysDialogTestSupport.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

#include <QFileInfo>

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
