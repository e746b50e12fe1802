#pragma once

// An instrument dialog on a scripted instrument: the dialog tests'
// application at 640 x 480 with the connected driver as its own, and what
// the instrument received since the last look.

#include "../ui/dialogs/DialogTestSupport.h"
#include "support/FakeInstrument.h"

#include <functional>

class InstrumentDialogTest : public InstrumentLinkTest
{
protected:
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        dlgtest::App().Reset();
        dlgtest::App().SetScreen(640, 480, true);
        SetDialogHost(&host);
        ModalScript::Clear();
    }
    void TearDown() override
    {
        dlgtest::App().t2 = nullptr;
        t.Disconnect();
        ModalScript::Clear();
        SetDialogHost(nullptr);
        dlgtest::App().Reset();
        InstrumentLinkTest::TearDown();
    }
    // before runs just ahead of the connect.
    void ConnectDriver(std::uint32_t model, FakeInstrument::Script script, const std::function<void()>& before = {})
    {
        connectScripted(t, inst, model, std::move(script), before);
        dlgtest::App().t2 = &t;
        base = int(inst.Commands().size());
    }
    // What the instrument received since the connect or the last call. A
    // marker request goes last: once it has come, so has everything before.
    QList<QByteArray> Received()
    {
        static const QByteArray marker = "%R1Q,5008,5008:\r\n";
        t.SendAndWait(marker.constData(), int(marker.size()), t.GetModelRecord().CommandSeparator);
        EXPECT_TRUE(inst.WaitForFrames(marker, ++markers, 10000));
        QList<QByteArray> out = inst.Commands().mid(base);
        base = int(inst.Commands().size());
        out.removeAll(marker);
        return out;
    }

    FakeInstrument inst{"\n"};
    T2 t;
    dlgtest::TestHost host;
    int base = 0;
    int markers = 0;
};
