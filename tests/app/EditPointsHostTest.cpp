// The point editor's question whether a receiver delivers data, as the
// application answers it from its GNSS manager.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "QuietGnssServices.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/ManagerSupport.h"
#include "job/editpoints/EditPointsHost.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QuietGnssServices;

} // namespace

// Follows one answer through four states: before InitInstance, started without a receiver,
// receiver delivering, and line dropped. Only the third may give 1.
TEST(EditPointsHost, ReceiverOnlineFollowsTheReceiversData)
{
    using g2test::kPort;
    using g2test::PublishingDriver;
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    CQuorvexApp app;
    InstallProgramHosts(&app);
    // The hosts are already in here but InitInstance has not run, so the question must be
    // answerable without a manager.
    EXPECT_EQ(editPointsHost().IsReceiverOnline(), 0) << "no GNSS manager yet";
    ASSERT_TRUE(app.InitInstance());
    G2* g2 = app.GetG2();
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(editPointsHost().IsReceiverOnline(), 0) << "no receiver connected";
    {
        QuietGnssServices quiet(*g2);
        ScriptedReceiver rx;
        ASSERT_FALSE(rx.deviceName().isEmpty());
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        rx.start();
        // The factory passes this vector's address to the driver, so it is declared before the
        // registration and outlives the connection.
        std::vector<QString> log;
        const QString driverClass = QStringLiteral("G2NMEA");
        G2RegisterDriverClass(driverClass, [&log] { return new PublishingDriver(1, 1, &log); });
        apptest::PlayedRoverProfile(*g2, 4);

        ASSERT_EQ(g2->Connect(nullptr), 1);
        // A successful Connect is not yet data, so the answer is polled until it turns to 1.
        EXPECT_TRUE(g2test::waitFor([&] { return editPointsHost().IsReceiverOnline() == 1; }));
        // Only the played end closes. Disconnect comes later, so the answer must fall to 0 while
        // the manager still holds its connection.
        rx.hangUp();
        EXPECT_TRUE(g2test::waitFor([&] { return editPointsHost().IsReceiverOnline() == 0; }))
            << "the line dropped";
        g2->Disconnect(1, 0);
        G2UnregisterDriverClass(driverClass);
        IoSerialPort::SetDevicePath(kPort, QString());
    }
    ModalScript::QueueAnswer(IDCANCEL); // the start dialog
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
    app.ExitInstance();
    RemoveProgramHosts();
}
