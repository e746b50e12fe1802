#pragma once

// The onboard program with its instrument driver on the controller's local
// link to a scripted scanning total station, connected as the onboard start
// connects it; the level dialog is answered and the status thread runs only
// when the test steps it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "ScanInstrument.h"
#include "app/commands/CommandsFixture.h"
#include "link/CGPSSerial.h"
#include "onboard/scan/ScanDriver.h"
#include "support/LoopbackInstrument.h"
#include "support/StatusStepper.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2Radio.h"

namespace scantest {

constexpr std::uint32_t kScanner = 0x10040;

class ScanConnectedApp : public cmdtest::RunningApp
{
protected:
    // From SetUp, after the program has started; the caller checks
    // HasFatalFailure.
    void ConnectScanner(FakeInstrument::Script script)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        service = std::make_unique<ScriptedLocalService>(std::move(script));
        ASSERT_NE(service->Port(), 0);
        t = app->GetT2();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->SelectModel(kScanner, 1), 1);
        t->SetLocalLink(1);
        t->SetPauseFunction([](int) {});
        t->SetStatusWait(stepper.wait());
        t->GetTsProfile()->GetPort(1)->Port = 0;
        app->OnboardInstrument = 0;
        savedLevel = t2Services().runLevelDialog;
        t2Services().runLevelDialog = [](CWnd*) { return 1; };
        ASSERT_EQ(t->Connect(), 1) << t->GetLastConnectError().toStdString();
        ASSERT_NE(t->GetScanDriver(), nullptr);
    }
    // The running program with the scanner connected, as SetUp starts it;
    // the caller checks HasFatalFailure.
    void StartConnected()
    {
        RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        ConnectScanner(ScanInstrument::Script(scanner));
    }
    // The driver lets go of the test's record before the link goes.
    void DisconnectScanner()
    {
        if (t) {
            if (CScanDriver* d = t->GetScanDriver())
                d->SetParameters(nullptr);
            t->Disconnect();
            t2Services().runLevelDialog = savedLevel;
        }
        T2Hardware::LocalPort = 50000;
        service.reset();
    }

    std::shared_ptr<ScanInstrument> scanner = std::make_shared<ScanInstrument>();
    std::unique_ptr<ScriptedLocalService> service;
    CycleStepper stepper;
    T2* t = nullptr;
    std::function<int(CWnd*)> savedLevel;
};

} // namespace scantest
