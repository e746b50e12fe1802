// The instrument bar's automatic GNSS recording in the running program: the
// recording page (distance or time between points) comes with the first
// choice of the mode only.
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "app/AppT2BarHost.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "totalstation/config/T2DialogBar.h"

namespace {

using cmdtest::RunningApp;

TEST_F(RunningApp, TheAutoRecordingPageComesWithTheFirstChoiceOfTheModeOnly)
{
    app->SetInstrumentType(4);
    CT2DialogBar* bar = QVGetInstrumentBar();
    ASSERT_NE(bar, nullptr);
    int pages = 0;
    for (int i = 0; i < 2; ++i)
        ModalScript::QueueAnswer([&pages](CDialog* dlg, const QString&) {
            pages += dynamic_cast<CPageGPSCfgAuto*>(dlg) != nullptr;
            return int(IDOK);
        });
    bar->RunMeasurementMode(34, QString());
    bar->RunMeasurementMode(34, QString());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 1) << "nothing else was asked";
    ModalScript::Clear();
    EXPECT_EQ(bar->GetMode(), 34);
}

} // namespace
