// The key map's electronic-bubble command in the program: it opens the
// bubble dialog for a connected rover whose receiver has a tilt sensor and
// nothing otherwise; the host answers the sensor question from the driver.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "QuietGnssServices.h"
#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/dialogs/GPSDlgLevel.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/ScriptedReceiver.h"
#include "support/TiltDriver.h"
#include "ui/KeyMapDlg.h"
#include "ui/KeyMapHost.h"

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QuietGnssServices;

// Connects twice to one played receiver, first with tiltSensor 1 and then with 0, and expects the
// host's answer, the command's return value and the opened dialog to follow that number. The
// command goes straight to RunCommand, so no key press takes part.
TEST(BubbleKey, OpensTheBubbleOnlyForATiltSensingReceiver)
{
    constexpr int kPort = 45;
    // Declared ahead of the guards and the application, so it is destroyed after them and its
    // paths last as long as the program.
    ProgramFolder folder;
    EnvGuard programEnv("QV_PROGRAM_FOLDER", folder.program());
    EnvGuard runtimeEnv("QV_RUNTIME_DIR", folder.runtime());
    CQuorvexApp app;
    InstallProgramHosts(&app);
    ASSERT_TRUE(app.InitInstance());
    G2* g2 = app.GetG2();
    ASSERT_NE(g2, nullptr);
    CKeyMapDlg* keys = dynamic_cast<CKeyMapDlg*>(app.GetKeyMapDlg());
    ASSERT_NE(keys, nullptr);
    {
        QuietGnssServices quiet(*g2);
        ScriptedReceiver rx;
        ASSERT_FALSE(rx.deviceName().isEmpty());
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.script("HELLO", {"OK"});
        rx.answerOthers([](const QByteArray&) { return QByteArray("OK"); });
        rx.listenAt(9600);
        rx.start();
        // The driver factory below holds a reference to this object, so it must outlive the
        // connections and the registration, which ends before the block does.
        TiltScript tilt;
        const QString driverClass = QStringLiteral("G2NMEA");
        G2RegisterDriverClass(driverClass, [&tilt] { return new TiltDriver(&tilt); });
        structProfileG2& p = g2->GetConfig().WorkingProfile;
        p.Model = 0x00400001;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        app.SetInstrumentType(4);
        for (int sensor : {1, 0}) {
            SCOPED_TRACE(sensor);
            tilt.tiltSensor = sensor;
            ASSERT_EQ(g2->Connect(nullptr), 1);
            EXPECT_EQ(GetKeyMapHost().ReceiverHasTiltSensor(), sensor);
            std::uint32_t opened = 0;
            // With sensor 0 no answer is queued because no dialog is expected. The pending count
            // near the end shows that the answer queued for sensor 1 was used up.
            if (sensor)
                ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                    // Another kind of dialog taking the answer leaves opened at 0, which fails the
                    // model check for sensor 1.
                    if (auto* level = dynamic_cast<CGPSDlgLevel*>(d))
                        opened = level->GetModel();
                    return IDCANCEL;
                });
            EXPECT_EQ(keys->RunCommand(54, 0, 0), sensor);
            EXPECT_EQ(opened, sensor ? 0x00400001u : 0u);
            g2->Disconnect(1, 0);
        }
        EXPECT_EQ(GetKeyMapHost().ReceiverHasTiltSensor(), 0) << "no driver, no sensor";
        G2UnregisterDriverClass(driverClass);
        IoSerialPort::SetDevicePath(kPort, QString());
    }
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    ModalScript::QueueAnswer(IDCANCEL); // the start dialog
    // The main frame has to be gone before ExitInstance, and the hosts are removed while app still
    // exists.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return app.GetMainFrame() == nullptr; }));
    app.ExitInstance();
    RemoveProgramHosts();
}
