#pragma once

// The instrument dialogs against a job with the observation controller and
// a scripted robotic instrument that turns where it is told: a turn request
// moves the instrument's circle and zenith, so the angles read afterwards
// and the points stored are those of the turn. Every prompt is recorded and
// answered by respond (Cancel when none is set).

#include <QCoreApplication>
#include <QList>

#include <atomic>
#include <cmath>
#include <functional>

#include "setup/SetupFixture.h"
#include "totalstation/config/T2BarHost.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace instrtest {

using namespace setuptest;

// The robotic instrument's turn request for a circle reading and zenith in
// degrees (before the driver wraps them).
inline QByteArray TurnCommand(double hz, double v, int precise)
{
    return QByteArray("%R1Q,9027,9027:") + QByteArray::number(hz * M_PI / 180.0, 'f', 6) + ","
           + QByteArray::number(v * M_PI / 180.0, 'f', 6) + "," + QByteArray::number(precise) + ",0,0\r\n";
}

// The program's side of the scan: stores go to the observation controller
// as the application's host sends them; before (when set) sees each one
// with the number of points stored so far.
class StoreHost : public CT2BarHost
{
public:
    TraverseCtrl* ctrl = nullptr;
    std::function<void(int storedSoFar)> before;
    int stores = 0;
    int calls = 0;
    int RunControllerShot(BarControllerCall call, int arg, Shot& shot) override
    {
        if (call != BarControllerCall::QuickStoreShot || !ctrl)
            return CT2BarHost::RunControllerShot(call, arg, shot);
        ++calls;
        if (before)
            before(stores);
        const int r = ctrl->QuickStoreShot(shot);
        if (r == 1)
            ++stores;
        return r;
    }
};

class InstrumentDialogTest : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        host.ctrl = ctrl.get();
        SetT2BarHost(&host);
        ModalScript::SetStrict([this](const QString& what) {
            messages << what;
            return respond ? respond(what) : IDCANCEL;
        });
        app.SetScreen(640, 480);
    }
    void TearDown() override
    {
        SetT2BarHost(nullptr);
        SetupTest::TearDown();
    }
    // Connects to the circle instrument and makes it turn: every
    // refuseEvery-th turn (0 none) is refused with an instrument code.
    void connectTurning()
    {
        connect();
        const FakeInstrument::Script base = circle.script();
        currentScript = [this, base](const QByteArray& cmd) -> QList<QByteArray> {
            if (!cmd.startsWith("%R1Q,9027,"))
                return base(cmd);
            const int n = ++turns;
            const int every = refuseEvery.load();
            if (every > 0 && n % every == 0)
                return {"%R1P,0,9027:8710\r\n"};
            const QList<QByteArray> f = cmd.mid(cmd.indexOf(':') + 1).split(',');
            if (f.size() >= 2) {
                // The request's six decimals of a radian, read back to the
                // instrument's tenth of a second.
                const auto settle = [](double rad) { return std::round(rad / kRadPerDeg * 36000.0) / 36000.0; };
                QMutexLocker l(&circle.lock);
                circle.hz = settle(f[0].toDouble());
                circle.v = settle(f[1].toDouble());
            }
            return {"%R1P,0,9027:0\r\n"};
        };
        inst.SetScript(currentScript);
    }
    void aim(double hz, double v)
    {
        QMutexLocker l(&circle.lock);
        circle.hz = hz;
        circle.v = v;
    }
    QList<QByteArray> turnsSent() const
    {
        QList<QByteArray> out;
        for (const QByteArray& c : sent())
            if (c.startsWith("%R1Q,9027,"))
                out << c;
        return out;
    }
    // Runs the dialog modally; act drives it once it is initialised and
    // gives the answer that ends the run.
    template <class Dialog>
    int run(Dialog& dlg, std::function<int(Dialog&)> act)
    {
        ModalScript::QueueAnswer([act](CDialog* d, const QString&) { return act(*static_cast<Dialog*>(d)); });
        return dlg.DoModal();
    }
    // The shown controls of the dialog at the controller's screen, saved for
    // a look; none over another or off the dialog.
    static void look(CXGDialog& dlg, const QString& name)
    {
        dlg.ShowWindow(SW_SHOW);
        const QImage img = dlgtest::Shoot(&dlg, name);
        EXPECT_EQ(img.size(), QSize(640, 480));
        EXPECT_EQ(dlgtest::LayoutFaults(&dlg), QStringList()) << name.toStdString();
    }

    std::function<int(const QString&)> respond;
    FakeInstrument::Script currentScript; // the turning instrument's
    StoreHost host;
    std::atomic<int> turns{0};
    std::atomic<int> refuseEvery{0};
};

} // namespace instrtest
