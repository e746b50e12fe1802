// What the GNSS task menu and measure commands reach through the program,
// with a rover played on a pseudo-terminal: command 40 ends in the local
// transformation's reference-point step on the rover's position, and the
// profile manager, from the task menu and from the measure dialog, is the
// configuration menu of the program's profile store, saved to its settings.

#include <QRegularExpression>

#include "CommandsFixture.h"
#include "app/QuietGnssServices.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/Transform.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/tasks/G2TaskServices.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "menus/MenuTestSupport.h"
#include "support/ScriptedReceiver.h"
#include "tools/controls/GridCtrl.h"

namespace {

using g2test::kPort;
using g2test::PublishingDriver;

constexpr double kLat = 45.5, kLon = -122.5;

class GnssTaskHost : public cmdtest::RunningApp
{
protected:
    void SetUp() override
    {
        cmdtest::RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        g2 = app->GetG2();
        ASSERT_NE(g2, nullptr);
        savedTasks = g2TaskServices();
        quiet.emplace(*g2);
    }
    void TearDown() override
    {
        if (g2)
            g2->Disconnect(1, 0);
        G2UnregisterDriverClass(kDriverClass);
        IoSerialPort::SetDevicePath(kPort, QString());
        quiet.reset();
        g2TaskServices() = savedTasks;
        cmdtest::RunningApp::TearDown();
    }

    // The rover connected and its first fixed position published.
    void connectRover()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        rx.start();
        G2RegisterDriverClass(kDriverClass, [this] {
            driver = new PublishingDriver(1, 1, &log);
            driver->fill = [](G2Data& d) { d.m_Position.m_Geod.m_Height = 101.25; };
            return driver;
        });
        apptest::PlayedRoverProfile(*g2, 1);
        app->SetInstrumentType(4);
        ASSERT_EQ(g2->Connect(nullptr), 1);
        ASSERT_NE(driver, nullptr);
        rx.send(QByteArray("P - 8 1 ") + QByteArray::number(kLat) + ' ' + QByteArray::number(kLon) + "\r\n");
        ASSERT_TRUE(g2test::waitFor([&] { return driver->published.load() >= 1 && g2->IsReceiverOnline() == 1; }));
    }

    QString settingsXml() const
    {
        return QString::fromUtf8(cmdtest::ReadAll(folder.program() + QStringLiteral("/Settings.xml")));
    }

    static inline const QString kDriverClass = QStringLiteral("G2NMEA");
    G2* g2 = nullptr;
    G2TaskServices savedTasks;
    std::optional<apptest::QuietGnssServices> quiet;
    ScriptedReceiver rx;
    std::vector<QString> log;
    PublishingDriver* driver = nullptr;
};

// Command 40 measures the rover's position for the transformation (as the
// measure dialog does in that mode) and then runs its reference-point step:
// the user picks a job point, which becomes the one control pair on the
// measured position.
TEST_F(GnssTaskHost, CommandFortyLocalizesTheJobOnTheRoversPosition)
{
    StorePoints();
    connectRover();
    ASSERT_FALSE(HasFatalFailure());
    CTransform* t = app->GetTransform();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->ControlPoints.GetCount(), 0);
    const int methodBefore = t->Method;

    g2TaskServices().measureDialog = [this](unsigned command, QString* text) {
        EXPECT_EQ(command, 40u);
        G2Data data;
        if (g2->GetCurrentData(&data) != 1)
            return 0;
        const G2DataPosGeod& at = data.m_Position.m_Geod;
        g2MeasureHost().measureCallback(at.m_Lat, at.m_Lon, at.m_Height);
        *text = QStringLiteral("reference position");
        return 1;
    };
    QStringList shown;
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return IDOK;
    });
    menutest::QueueMenuAnswer([](CMenu1Dlg& m) {
        m.ChooseItem(1); // a point of the job
        return CMenu1Dlg::ResultChosen;
    });
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto* picker = dynamic_cast<CCgPointDBFDlg*>(dlg);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return IDCANCEL;
        picker->Grid().SetSelectedRange(2, 1, 2, 2); // the second point by name
        return IDOK;
    });
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return IDOK;
    });
    EXPECT_EQ(g2->RunMeasureCommand(40), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(shown.size(), 2) << shown.join('|').toStdString();

    ASSERT_EQ(t->ControlPoints.GetCount(), 1);
    EXPECT_EQ(t->ControlPoints.GetAt(0)->DestId, QStringLiteral("102"));
    EXPECT_DOUBLE_EQ(t->ControlPoints.GetAt(0)->SourceY, kLat);
    EXPECT_DOUBLE_EQ(t->ControlPoints.GetAt(0)->SourceX, kLon);
    EXPECT_DOUBLE_EQ(t->ControlPoints.GetAt(0)->SourceZ, 101.25);
    EXPECT_NE(t->Method, methodBefore);

    // A measurement that stored nothing runs no step.
    g2TaskServices().measureDialog = [](unsigned, QString*) { return 0; };
    EXPECT_EQ(g2->RunMeasureCommand(40), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(t->ControlPoints.GetCount(), 1);
}

// The task menu's profile entry and the measure dialog's call for another
// profile open the configuration menu of the program's store: its tolerance
// items name the working profile's modes, and a choice made there is in the
// settings file afterwards.
TEST_F(GnssTaskHost, TheProfileManagerIsTheStoresConfigurationMenu)
{
    // The store's rover profile is the one in use.
    g2->GetConfig().LoadSelectedProfile(4);
    connectRover();
    ASSERT_FALSE(HasFatalFailure());
    structProfileG2& p = g2->GetConfig().WorkingProfile;
    const QString name = p.Description;
    ASSERT_FALSE(name.isEmpty());
    p.Tolerance[2].Description = QStringLiteral("Kerb 2cm");
    p.Selected_Tolerance = 0;

    QStringList labels;
    QString title;
    // The GNSS task menu: its profile entry.
    menutest::QueueMenuAnswer([](CMenu1Dlg& m) { return menutest::PressItem(m, 9); });
    // The configuration menu: choose the tolerance mode ...
    menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
        title = m.GetTitle();
        for (int i = 0; i < m.GetItemCount(); ++i)
            labels << m.GetItemLabel(i);
        return menutest::PressItem(m, 4);
    });
    // ... the third ...
    menutest::QueueMenuAnswer([](CMenu1Dlg& m) {
        m.ChooseItem(2);
        return CMenu1Dlg::ResultChosen;
    });
    // ... and leave.
    QString selectLabel;
    menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
        for (int i = 0; i < m.GetItemCount(); ++i)
            if (m.GetItemId(i) == 4)
                selectLabel = m.GetItemLabel(i);
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
    g2->ShowTaskMenu();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(title, CLoadStr(26514));
    EXPECT_EQ(labels.filter(QStringLiteral("[Kerb 2cm]")).size(), 1) << labels.join('|').toStdString();
    EXPECT_TRUE(selectLabel.contains(QStringLiteral("Kerb 2cm"))) << selectLabel.toStdString();
    EXPECT_EQ(p.Selected_Tolerance, 2);

    // The store read back from the settings file the menu saved.
    const QRegularExpressionMatch saved =
        QRegularExpression(QStringLiteral("<Description>%1</Description>.*?<Selected_Tolerance>(\\d+)<.*?<Description>([^<]*)</Description>.*?<Description>([^<]*)</Description>.*?<Description>([^<]*)</Description>")
                               .arg(QRegularExpression::escape(name)),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(settingsXml());
    ASSERT_TRUE(saved.hasMatch()) << settingsXml().toStdString();
    EXPECT_EQ(saved.captured(1), QStringLiteral("2"));
    EXPECT_EQ(saved.captured(4), QStringLiteral("Kerb 2cm"));

    // The measure dialog's way there opens the same menu.
    ASSERT_TRUE(bool(g2MeasureHost().manageProfiles));
    title.clear();
    menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
        title = m.GetTitle();
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
    g2MeasureHost().manageProfiles();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(title, CLoadStr(26514));
}

} // namespace
