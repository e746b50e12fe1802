#pragma once
// The running program with its driver on a scripted total station.
#include <cstdint>

#include "CommandsFixture.h"
#include "link/CGPSSerial.h"
#include "platform/mfc/ModalScript.h"
#include "platform/io/SerialPort.h"
#include "support/FakeInstrument.h"
#include "totalstation/T2.h"

namespace cmdtest {

// The program's driver for the model on the (started) instrument's port
// number com; the status thread runs no cycle of its own and pauses take no
// time.
inline T2* PrepareAppDriver(CQuorvexApp* app, FakeInstrument& inst, std::uint32_t model, int com)
{
    CGPSSerial::SetSettleMilliseconds(0);
    IoSerialPort::SetDevicePath(com, inst.Path());
    T2* t = app->GetT2();
    if (!t || t->SelectModel(model, 1) != 1)
        return nullptr;
    t->GetTsProfile()->GetPort(0)->Port = com;
    t->GetTsProfile()->GetPort(1)->Port = 0;
    t->SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
    t->SetPauseFunction([](int) {});
    return t;
}

class InstrumentApp : public RunningApp
{
protected:
    void TearDown() override
    {
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        IoSerialPort::SetDevicePath(kCom, QString());
        RunningApp::TearDown();
    }
    // The app's driver for the model on the (started) instrument's port; the
    // status thread runs no cycle of its own and pauses take no time.
    T2* PrepareDriver(FakeInstrument& inst, std::uint32_t model) { return PrepareAppDriver(app.get(), inst, model, kCom); }
    // The program's total station on an answering robotic Ralvex, connected;
    // the level that ends the connect is closed.
    void ConnectAnsweringRalvex(FakeInstrument& inst)
    {
        inst.SetScript(ralvexScript());
        inst.Start();
        app->SetInstrumentType(2);
        ASSERT_NE(PrepareDriver(inst, 0x10008), nullptr);
        ModalScript::QueueAnswer(IDOK);
        ASSERT_EQ(app->GetT2()->Connect(), 1);
    }
    static constexpr int kCom = 43;
};

} // namespace cmdtest
