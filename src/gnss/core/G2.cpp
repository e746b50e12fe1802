#include "gnss/core/G2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/config/G2ReceiverModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "messages/RegisteredMessages.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/G2WaitCursor.h"
#include "platform/io/Bluetooth.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/Sync.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

std::atomic<int> G2::s_LeapSecondValue{G2::kDefaultLeapSeconds};

G2ManagerServices& managerServices()
{
    static G2ManagerServices services;
    return services;
}

namespace {

void playSound(int kind)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        app->PlayAppSound(kind);
}

void toolBarMessage(const QString& title, const QString& text, int flag1, int flag2)
{
    if (managerServices().toolBarMessage)
        managerServices().toolBarMessage(title, text, flag1, flag2);
}

void postToMainWindow(unsigned message)
{
    if (managerServices().postToMainWindow)
        managerServices().postToMainWindow(message);
}

void postToolBarMove()
{
    if (driverServices().postToolBarMove)
        driverServices().postToolBarMove();
}

int instrumentType()
{
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

// The unit service's reading of a number; plain digits without one.
double textToNumber(const QString& text)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        if (CSurveyUtilityBase* util = app->UtilBase())
            return util->ParseNumber(text);
    return text.trimmed().toDouble();
}

// A distance in metres in the job's unit with the given decimals.
QString formatDistance(double metres, int decimals)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        if (CSurveyUtilityBase* util = app->UtilBase())
            return util->FormatLength(metres, 0, 1, 0, decimals);
    return QString::number(metres, 'f', decimals);
}

int jobDistancePrecision()
{
    if (CQVBaseApp* app = QVGetBaseApp())
        if (CSurveyUtilityBase* util = app->UtilBase())
            return util->GetPrecLen();
    return 3;
}

// One program-wide pacing counter: one driver exists at a time.
std::atomic<int> s_PaceCounter{0};

// The status text's alternation between solution and position error.
std::atomic<int> s_ShowErrorText{0};
std::atomic<std::uint32_t> s_LastErrorFlip{0};

// A span in whole seconds, rounded half a second away from zero.
long long wholeSeconds(double days)
{
    return std::llround(days * 86400.0);
}

} // namespace

void G2::ShowDriverMessage(const QString& title, const QString& text, int image, int disabledImage)
{
    CPrompt(title).ShowMessage(text, QString(), QString(), image, disabledImage);
}

G2::G2()
{
    // A new manager starts from the reset value; the application then loads
    // the stored setting.
    s_LeapSecondValue.store(kDefaultLeapSeconds);
    m_Config.SetManager(this);
    m_Position.SetConfig(&m_Config);
    m_Position.SetRawLogFileSource([this] {
        QString name;
        if (m_pDriver)
            m_pDriver->GetRawLogFile(name);
        return name;
    });
    ResetState();
    std::srand(unsigned(GetTickCount()));
}

G2::~G2()
{
    // The application disconnects first; should it not have, the receiver is
    // still powered off and the driver's threads stopped.
    // The base dialogs go first: the averaging one leaves the feed, so no
    // publishing thread reaches it.
    for (std::unique_ptr<CWnd>& dialog : m_RefDialogs)
        dialog.reset();
    if (m_pDriver) {
        if (m_pDriver->IsDataFlowing() == 1)
            m_pDriver->PowerOff(1, 0);
        DeleteDriver();
    }
    m_pMeasureDialog.reset();
    m_pOffsetDlg.reset();
    m_pTiltOffsetDlg.reset();
    m_pTerminalDlg.reset();
}

void G2::ResetState()
{
    m_MeasureFeed = 0;
    m_ReferenceFeed = 0;
    m_DopItem = 0;
    m_InstrumentBarValue = 83;
    m_FollowPosition = 0;
    m_LastFollowTap = 0;
    m_Measuring = 0;
    m_ContinuousRecording = 0;
    m_PositionChecked = 0;
    m_SkipModemSetting = 1;
    m_OnPozTagging = 1;
    s_LeapSecondValue.store(kDefaultLeapSeconds);
    m_PromptRawLogging = 0;
    m_AdvancedSettings = 1;
    m_ShowRefSetup = 1;
    m_HighPrecisionStatic = 1;
    m_ReferenceInfoCounter = 0;
    m_LastSolutionType = G2SolNone;
    m_Config.ResetProfiles();
    m_Config.CreateSampleProfiles();
}

// ---------------------------------------------------------------- connection

int G2::Connect(CWnd* parent)
{
    int result = 1;
    // Without dictionaries the connection goes on; a job system that does not
    // load has been reported by the service.
    if (m_Position.OpenDictionaries(G2Text(26429)) == 1 && m_Position.LoadJobSystem(1, 0) != 1)
        result = 0;

    if (result == 1) {
        m_Connected = 0;
        m_DopItem = 0;
        m_PositionChecked = 0;
        m_LastExpectedId = -1;
        m_LastReceivedId = -1;
        m_Config.SelectModel(m_Config.WorkingProfile.Model, 0);
        result = CreateDriver(parent);
        m_Connected = result;
        if (result == 1) {
            RunConnectOffers();
            postToolBarMove();
        }
    }
    if (result == 0)
        Disconnect(1, 0);
    return result;
}

int G2::RunConnectOffers()
{
    // A new connection writes the tolerance notes to the raw file again.
    m_Config.ClearToleranceNotes();
    if (!m_pDriver)
        return 0;
    const G2ReceiverModel& model = m_Config.GetCurrentModel();
    const int mode = m_Config.WorkingProfile.Mode;

    const std::uint32_t kind = model.RawLoggingKind;
    if (m_PromptRawLogging == 1 && kind != 0 && kind != 8 && kind != 16) {
        CPrompt prompt(G2Text(26418));
        if (prompt.AskYesNo(G2Text(15141)) == 1 && managerServices().runRawLoggingDialog)
            managerServices().runRawLoggingDialog(G2::IsChcSdkModel(m_pDriver->m_ModelId));
    }

    if (mode == 4) {
        G2Data data;
        const int type = GetCurrentData(&data) ? data.m_Position.m_SolutionType : 0;
        if ((type == G2SolRtkFloat || type == G2SolRtkFixed) && m_SkipModemSetting == 1 && model.KeepLink == 1) {
            // The receiver kept its link from the last session.
            m_pDriver->m_AlertFlag = 1;
        } else if (model.EditLink == 1 && m_pDriver->SupportsCorrectionLink() == 1) {
            if (managerServices().editCorrectionLink)
                managerServices().editCorrectionLink();
        }
    } else if (mode == 16 && m_ShowRefSetup == 1) {
        CPrompt prompt(G2Text(26418));
        prompt.SetCheck(1);
        prompt.ShowNotice(G2Text(26419), G2Text(15455));
        if (prompt.GetCheck() == 1)
            m_ShowRefSetup = 0;
    }
    return 1;
}

int G2::Disconnect(int powerOffArgument1, int powerOffArgument2)
{
    if (managerServices().showObservationToolbar)
        managerServices().showObservationToolbar(0);
    if (m_Connected.load() == 1) {
        G2WaitCursor cursor;
        if (m_pDriver && m_pDriver->IsDataFlowing() == 1)
            m_pDriver->PowerOff(powerOffArgument1, powerOffArgument2);
        m_Measuring = 0;
        m_ContinuousRecording = 0;
        m_Connected = 0;
        DeleteDriver();
        postToolBarMove();
    }
    return 1;
}

void G2::DeleteDriver()
{
    G2Base* driver = m_pDriver;
    m_pDriver = nullptr;
    delete driver;
}

namespace {

bool droppedFrom(const std::vector<G2ReceiverModel>& catalogue, std::uint32_t id)
{
    const auto& absent = G2OnboardAbsentModels();
    return std::find(absent.begin(), absent.end(), id) != absent.end() &&
           std::none_of(catalogue.begin(), catalogue.end(), [id](const G2ReceiverModel& r) { return r.ModelId == id; });
}

} // namespace

int G2::CreateDriver(CWnd* parent)
{
    if (managerServices().setupObservationPages)
        managerServices().setupObservationPages(3);

    int result = 0;
    if (m_pDriver) {
        // A running driver is never dropped without its power-off and the end
        // of its threads; the new connection is not made.
        if (m_pDriver->IsDataFlowing() == 1)
            m_pDriver->PowerOff(1, 0);
        m_Measuring = 0;
        m_ContinuousRecording = 0;
    } else {
        structProfileG2& profile = m_Config.WorkingProfile;
        // The profile's own id: ids without a catalogue row of their own are
        // served by their class all the same. Only a model this build's
        // catalogue leaves out connects as the row Connect fell back to,
        // whose driver the build carries; the profile keeps its id.
        const std::uint32_t id = droppedFrom(m_Config.GetCatalogue(), profile.Model) ? m_Config.GetCurrentModel().ModelId : profile.Model;
        const G2DriverChoice choice = G2ChooseDriverClass(id);
        if (choice.className.isEmpty()) {
            CPrompt(G2Text(26418)).ShowMessage(G2Text(91420).arg(QString::number(id, 16).rightJustified(8, QLatin1Char('0')).toUpper()));
        } else if (!(m_pDriver = G2MakeDriver(choice.className))) {
            CPrompt(G2Text(26418)).ShowMessage(G2Text(91421).arg(choice.className));
        } else {
            m_pDriver->SetConfig(&m_Config);
            m_pDriver->m_ModelId = id;
            m_pDriver->m_PortOpenOption = choice.portOpenOption;
            bool portReady = true;
            if (profile.Port.Port == -1 && profile.Port.GetBluetoothAddress().isEmpty()) {
                QString found[5];
                if (managerServices().findBluetoothDevice) {
                    portReady = managerServices().findBluetoothDevice(5, parent, found);
                } else if (!IoHasBluetoothAdapter()) {
                    portReady = false;
                    CPrompt(G2Text(26418)).ShowMessage(G2Text(91423));
                } else {
                    // A manager without the program's search (no chooser to
                    // offer): no device is found.
                    portReady = false;
                    CPrompt(G2Text(26418)).ShowMessage(G2Text(91422));
                }
                if (portReady) {
                    profile.Port.SetBluetooth(found[0], found[1], found[2], found[3], found[4]);
                    if (driverServices().saveSettings)
                        driverServices().saveSettings();
                }
            }
            if (portReady)
                result = m_pDriver->StartConnectThread(1, QString());
            if (result == 1 && managerServices().startInstrumentFlagWorker)
                managerServices().startInstrumentFlagWorker();
        }
    }
    if (managerServices().refreshToolBar)
        managerServices().refreshToolBar();
    if (result == 0)
        DeleteDriver();
    return result;
}

int G2::IsReceiverOnline() const
{
    return m_pDriver ? m_pDriver->IsDataFlowing() : 0;
}

int G2::GetCurrentData(G2Data* out) const
{
    if (!m_pDriver || !out)
        return 0;
    return m_pDriver->GetData(*out);
}

int G2::CheckPositionAvailable(int check)
{
    if (check != 1)
        return 1;
    G2Data data;
    if (GetCurrentData(&data)) {
        const int type = data.m_Position.m_SolutionType;
        if (type != 1 && type != G2SolNone)
            return 1;
    }
    CPrompt(G2Text(15606)).ShowMessage(G2Text(15620));
    return 0;
}

// ---------------------------------------------------------------------- texts

QString G2::GetSolutionTypeText(int type, int longForm) const
{
    const G2ReceiverModel& model = m_Config.GetCurrentModel();
    auto group = [&](int g, int i) { return model.SolutionGroups[g].Names[i]; };
    switch (type) {
    case G2SolNone: return G2Text(longForm == 1 ? 26447 : 26449);
    case G2SolManual: return QStringLiteral("Manual");
    case G2SolAutonomous: return G2Text(longForm == 1 ? 26444 : 26450);
    case G2SolAged: return G2Text(26451);
    case G2SolDifferential: return G2Text(26457);
    case G2SolType64: return G2Text(26452);
    case 256: return group(0, 0);
    case 512: return group(0, 1);
    case 1024: return group(0, 2);
    case G2SolRtkFloat: return G2Text(26458);
    case 4096: return group(1, 0);
    case 8192: return group(1, 1);
    case 0x4000: return group(1, 2);
    case G2SolRtkFixed: return G2Text(26459);
    case 0x10000: return group(2, 0);
    case 0x20000: return group(2, 1);
    case 0x40000: return group(2, 2);
    default: return G2Text(26448);
    }
}

int G2::GetRawSolutionCode(int type) const
{
    const G2ReceiverModel& model = m_Config.GetCurrentModel();
    static const int groups[3][3] = {{256, 512, 1024}, {4096, 8192, 0x4000}, {0x10000, 0x20000, 0x40000}};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 3; ++i)
            if (groups[g][i] == type)
                return model.SolutionGroups[g].RawCodes[i];
    switch (type) {
    case G2SolAutonomous:
    case G2SolAged: return 2;
    case G2SolDifferential: return 6;
    case G2SolType64: return 7;
    case G2SolRtkFloat: return 3;
    case G2SolRtkFixed: return 4;
    default: return 0;
    }
}

QString G2::GetStatusText()
{
    G2Data data;
    if (m_Connected.load() != 1 || !GetCurrentData(&data))
        return QString();
    int type;
    const structProfileG2& profile = m_Config.WorkingProfile;
    if (m_pDriver->IsDataFlowing() == 1) {
        const int selected = profile.Selected_Tolerance;
        const structToleranceG2& tol = profile.Tolerance[selected >= 0 && selected < 3 ? selected : 0];
        const int exempt = m_Config.GetCurrentModel().CorrectionAgeExempt;
        data.CheckCorrectionAge(tol.Solution, tol.CorrectionAge, exempt, exempt);
        type = data.m_Position.m_SolutionType;
        if (type > 7 && profile.Mode == 16)
            return G2Text(m_pDriver->m_AlertFlag.load() == 1 ? 16552 : 26473);
    } else {
        type = 1;
    }
    QString text = GetSolutionTypeText(type, 0);
    if (data.m_Position.HasErrors()) {
        const std::uint32_t now = G2DataSatelliteList::TickCount();
        if (now - s_LastErrorFlip.load() > 2000u) {
            s_ShowErrorText = s_ShowErrorText.load() ? 0 : 1;
            s_LastErrorFlip = now;
        }
        if (s_ShowErrorText.load() == 1)
            text = data.m_Position.GetErrorText(1);
    }
    return text;
}

int G2::IsPositionUsable() const
{
    G2Data data;
    if (m_Connected.load() != 1 || !GetCurrentData(&data))
        return 1;
    return std::uint32_t(data.m_Position.m_SolutionType) > 7u && !data.m_Position.HasErrors() ? 1 : 0;
}

QString G2::GetSatellitesUsedText() const
{
    G2Data data;
    if (m_Connected.load() != 1 || !GetCurrentData(&data))
        return QStringLiteral("0");
    return QString::number(data.m_Satellites.m_SatsUsed);
}

void G2::NextDopItem()
{
    m_DopItem = m_DopItem >= 4 ? 0 : m_DopItem + 1;
}

QString G2::GetDopText()
{
    QString text = G2Text(26474);
    G2Data data;
    if (m_Connected.load() != 1 || !GetCurrentData(&data) || data.m_Position.m_SolutionType == G2SolNone)
        return text;
    const G2DataSatelliteList& sats = data.m_Satellites;
    const G2DataPosGeod& geod = data.m_Position.m_Geod;
    auto dop = [](const char* name, double v) {
        return QString::asprintf(v < 10 ? "%s\n%.1f" : "%s\n%.0f", name, v);
    };
    for (int tried = 0; tried < 5; ++tried) {
        switch (m_DopItem) {
        case 0:
            if (sats.m_Pdop > 0)
                return dop("PDOP", sats.m_Pdop);
            break;
        case 1:
            if (sats.m_Hdop > 0)
                return dop("HDOP", sats.m_Hdop);
            break;
        case 2:
            if (sats.m_Vdop > 0)
                return dop("VDOP", sats.m_Vdop);
            break;
        case 3:
            if (sats.m_SatsTracked != 0)
                return QStringLiteral("FOM\n%1").arg(sats.m_SatsTracked);
            break;
        default:
            if (geod.m_SdLat != 0 && geod.m_SdLon != 0 && geod.m_SdHeight != 0 && sats.m_Pdop > 0) {
                const double h = CGPSPosition::Length2D(geod.m_SdLat, geod.m_SdLon);
                const double v = geod.m_SdHeight;
                const double big = std::max(std::fabs(h), std::fabs(v));
                const int decimals = big >= 100 ? 0 : big >= 10 ? 1 : big >= 1 ? 2 : jobDistancePrecision();
                return formatDistance(h, decimals) + QLatin1Char('\n') + formatDistance(v, decimals);
            }
            break;
        }
        NextDopItem();
    }
    return text;
}

// --------------------------------------------------------------------- alerts

int G2::CheckReferenceId(int alertMode, const G2Data* data)
{
    if (m_Connected.load() != 1 || instrumentType() != 4 || m_Config.WorkingProfile.Correction.Mode == 1)
        return 1;
    G2Data copy;
    if (!data) {
        if (!GetCurrentData(&copy))
            return 0;
        data = &copy;
    }
    const QString station = data->m_Correction.m_StationId;
    if (station.isEmpty())
        return 1;
    const int received = int(textToNumber(station));
    const int expected = m_Config.WorkingProfile.Reference.ID;
    int ok = expected == -1 || expected == received ? 1 : 0;
    if (alertMode == 1 && ok == 0 && expected == m_LastExpectedId.load() && received == m_LastReceivedId.load())
        ok = 1; // this mismatch was reported already
    m_LastExpectedId = expected;
    m_LastReceivedId = received;
    return ok;
}

void G2::SetStakePositionListener(std::function<void(const G2Data& data)> listener)
{
    std::lock_guard<std::mutex> guard(m_StakeListenerLock);
    m_StakeListener = std::move(listener);
}

void G2::NotifyStakePosition(const G2Data& data)
{
    std::lock_guard<std::mutex> guard(m_StakeListenerLock);
    if (m_StakeListener)
        m_StakeListener(data);
}

void G2::OnPositionPublished(G2Base& driver, const G2Data& data, int mode, int /*notify*/)
{
    int feed = 1;
    if (driver.m_PositionRate.load() == 4) {
        int count = s_PaceCounter.load();
        feed = count == 0 ? 1 : 0;
        s_PaceCounter = count + 1 >= 5 ? 0 : count + 1;
    }

    const int valid = data.m_Valid;
    if (valid == 16) {
        playSound(0);
        return;
    }
    if (valid != 1)
        return;

    const G2DataPosition& pos = data.m_Position;
    if (mode == G2NewPosition) {
        if (m_Connected.load() == 1 && m_PositionChecked.load() == 0 && pos.m_SolutionType != G2SolNone) {
            const int r = m_Position.WgsToGrid(pos.m_Geod.m_Lat, pos.m_Geod.m_Lon, pos.m_Geod.m_Height, nullptr,
                                               nullptr, nullptr);
            if (r == 2)
                toolBarMessage(G2Text(28465), G2Text(26446), 1, 0);
            else if (r == 4)
                toolBarMessage(G2Text(28465), m_Position.GetErrorMessage(),
                               m_Config.IsRtcmTransformationUsed() ? 0 : 1, 0);
            m_PositionChecked = 1;
        }
        const bool pyrlo = G2::IsPyrloModel(m_Config.WorkingProfile.Model);
        if (driver.m_AlertFlag.load() != 0 && (!pyrlo || data.m_Correction.m_StationId.isEmpty())
            && CheckReferenceId(1, &data) == 0) {
            const int received = int(textToNumber(data.m_Correction.m_StationId));
            toolBarMessage(G2Text(15610),
                           G2Text(15611).arg(received).arg(m_Config.WorkingProfile.Reference.ID), 0, 1);
        }
    }

    if (m_Connected.load() == 1) {
        NotifyStakePosition(data); // unpaced: the bar thins the records out itself
        if (feed == 1) {
            // A mode 0 publish keeps the last position and brings new
            // sensor values only.
            if (managerServices().showObservationPosition)
                managerServices().showObservationPosition(data, mode != 0 ? 1 : 0, mode == 0 ? 1 : 0);
            if (m_MeasureFeed.load() == 1) {
                std::lock_guard<std::mutex> guard(m_FeedLock);
                if (m_pMeasureDlg && m_MeasureFeed.load() == 1)
                    m_pMeasureDlg->UpdatePosition(data, mode != 0 ? 1 : 0, mode == 0 ? 1 : 0);
            }
            if (mode == 1 && m_ReferenceFeed.load() == 1) {
                std::lock_guard<std::mutex> guard(m_FeedLock);
                if (m_pReferenceDlg && m_ReferenceFeed.load() == 1)
                    m_pReferenceDlg->UpdateReferencePosition(data);
            }
            if (m_ContinuousRecording.load() == 1)
                RecordContinuousPoint(&data);
            const RegisteredMessages& m = QvMessages();
            if (m_FollowPosition.load() == 1)
                postToMainWindow(m.G2_Pan);
            postToMainWindow(m.G2_SetTrack);
        }
    }

    const std::uint32_t now = std::uint32_t(pos.m_SolutionType);
    const std::uint32_t last = std::uint32_t(m_LastSolutionType.load());
    if (now == last)
        return;
    if (G2::IsPyrloModel(driver.m_ModelId)) {
        if (last >= 0x8000u && now < 0x8000u)
            playSound(1);
    } else if (last == 0x8000u) {
        playSound(1);
    }
    if (last < 0x8000u && now >= 0x8000u)
        playSound(2);
    m_LastSolutionType = int(now);
}

// ------------------------------------------------------ continuous recording

int G2::RecordContinuousPoint(const G2Data* epoch)
{
    double n = 0, e = 0, z = 0;
    if (!epoch || m_Position.CheckAutoRecord(epoch, &n, &e, &z) != 1)
        return 0;
    bool wake;
    {
        std::lock_guard<std::mutex> guard(m_RecordLock);
        wake = m_Recorded.empty();
        m_Recorded.push_back({*epoch, n, e, z});
    }
    // One task drains everything queued until it runs; a later epoch finds
    // the queue empty again and posts the next one.
    if (wake) {
        std::weak_ptr<int> alive = m_Alive;
        auto task = [this, alive] {
            if (alive.lock())
                StoreRecordedPoints();
        };
        if (managerServices().runOnUserInterfaceThread)
            managerServices().runOnUserInterfaceThread(task);
        else if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, task, Qt::QueuedConnection);
    }
    return 1;
}

int G2::StoreRecordedPoints()
{
    std::deque<RecordedEpoch> batch;
    {
        std::lock_guard<std::mutex> guard(m_RecordLock);
        batch.swap(m_Recorded);
    }
    int stored = 0;
    for (const RecordedEpoch& r : batch) {
        if (!managerServices().storeRecordedPoint)
            continue;
        if (managerServices().storeRecordedPoint(r.epoch, r.northing, r.easting, r.elevation) == 1) {
            ++stored;
            playSound(2);
        }
    }
    return stored;
}

int G2::PendingRecordedPoints() const
{
    std::lock_guard<std::mutex> guard(m_RecordLock);
    return int(m_Recorded.size());
}

double G2::TimeOfDay(const G2DateTime& time)
{
    return double((time.GetHour() * 100 + time.GetMinute()) * 100 + time.GetSecond());
}

bool G2::IsChcSdkModel(std::uint32_t id)
{
    switch (id) {
    case 0x10000020u:
    case 0x80080004u:
    case 0x80100008u:
    case 0x80440001u:
    case 0x80440004u:
    case 0x80810001u:
        return true;
    default:
        return false;
    }
}

bool G2::IsPyrloModel(std::uint32_t id)
{
    return id == 0x20000001u || id == 0x20000002u;
}

// ------------------------------------------------------------------------ map

void G2::PanToPosition()
{
    if (managerServices().mapLocked && managerServices().mapLocked() != 0)
        return;
    G2Data data;
    if (!GetCurrentData(&data))
        return;
    const G2DataPosition& pos = data.m_Position;
    // Outside the range (2) there is no grid position either.
    const int r = pos.m_Cart.m_ConvertResult;
    if (data.m_Valid != 1 || pos.m_SolutionType <= G2SolNone || r == 4 || r == 2)
        return;
    Pnt point;
    point.SetXYZ(pos.m_Cart.m_East, pos.m_Cart.m_North, pos.m_Cart.m_Elev);
    if (managerServices().centerOnPoint)
        managerServices().centerOnPoint(point);
}

void G2::ShowPositionInView()
{
    G2Data data;
    if (!GetCurrentData(&data))
        return;
    const G2DataPosition& pos = data.m_Position;
    const int r = pos.m_Cart.m_ConvertResult;
    if (pos.m_SolutionType <= G2SolNone || r == 4 || r == 2)
        return;
    // The map shows the receiver as its staking arrow (the program's hook
    // feeds NDCView::UpdateGnssStakePosition).
    if (managerServices().showGnssPosition)
        managerServices().showGnssPosition(pos.m_Cart.m_North, pos.m_Cart.m_East, pos.m_Cart.m_Elev, pos.m_Speed,
                                           pos.m_Course);
}

// -------------------------------------------------------------------- helpers

int G2::RandomBelow(int n) const
{
    // Fifteen bits, as the generator's range is elsewhere: never n or more.
    return int((long long)(std::rand() & 0x7FFF) * n / 32768);
}

unsigned int G2::GpsWeekOfDate(const G2DateTime& date)
{
    const long long seconds = wholeSeconds(date.m_dt - G2DateTime::GpsEpoch().m_dt);
    const long long days = seconds / 86400; // whole days, towards zero
    return unsigned(int(std::floor(double(days) / 7.0)));
}

double G2::GpsSecondsOfWeek(const G2DateTime& date)
{
    const int week = int(GpsWeekOfDate(date));
    const double weekStart = G2DateTime::GpsEpoch().m_dt + double(week) * 7.0;
    return double(wholeSeconds(date.m_dt - weekStart));
}

// ------------------------------------------------------ the measure dialog

void G2::SetMeasureDialog(G2MeasureFeed* dialog)
{
    std::lock_guard<std::mutex> guard(m_FeedLock);
    m_pMeasureDlg = dialog;
}

void G2::SetReferenceDialog(G2ReferenceFeed* dialog)
{
    std::lock_guard<std::mutex> guard(m_FeedLock);
    m_pReferenceDlg = dialog;
}

void G2::KeepReferenceDialog(int which, std::unique_ptr<CWnd> dialog)
{
    std::unique_ptr<CWnd>& slot = m_RefDialogs[which == 1 ? 1 : 0];
    slot.reset(); // the earlier one is gone before the new one shows
    slot = std::move(dialog);
}

CMutex& G2::DataMutex()
{
    static CMutex dataMutex;
    return dataMutex;
}

// Here rather than with the measure commands: the measure dialogs end
// their occupations too, and they sit below those commands.
void G2::FinishOccupation(int stored, int namesSupported, const Pnt* point, int setKinematic, int sendAntenna)
{
    if (!m_pDriver)
        return;
    if (stored == 1 && namesSupported == 1 && point)
        m_pDriver->MarkOccupationText(1, point->GetIdTxt(), point->GetDesc());
    if (setKinematic == 1)
        m_pDriver->SetDynamics(1, 1);
    if (sendAntenna == 1)
        m_pDriver->SetAntenna(nullptr);
}

void G2::SetOffsetMeasurement(const Pnt& point, const G2DataStatistics& statistics, const G2Data& data,
                              const G2DateTime& start, const G2DateTime& end, int rawOpen, int overrideUsed,
                              int storeFlags)
{
    m_OffsetPoint = point;
    m_OffsetStatistics = std::make_unique<G2DataStatistics>(statistics);
    m_OffsetData = std::make_unique<G2Data>(data);
    m_OffsetStart = start;
    m_OffsetEnd = end;
    m_OffsetRawOpen = rawOpen;
    m_OffsetOverride = overrideUsed;
    m_OffsetStoreFlags = storeFlags;
}

void G2::GetOffsetMeasurement(Pnt* point, G2DataStatistics* statistics, G2Data* data, G2DateTime* start,
                              G2DateTime* end, int* rawOpen, int* overrideUsed, int* storeFlags) const
{
    if (point)
        *point = m_OffsetPoint;
    if (statistics)
        *statistics = m_OffsetStatistics ? *m_OffsetStatistics : G2DataStatistics();
    if (data)
        *data = m_OffsetData ? *m_OffsetData : G2Data();
    if (start)
        *start = m_OffsetStart;
    if (end)
        *end = m_OffsetEnd;
    if (rawOpen)
        *rawOpen = m_OffsetRawOpen;
    if (overrideUsed)
        *overrideUsed = m_OffsetOverride;
    if (storeFlags)
        *storeFlags = m_OffsetStoreFlags;
}

void G2::SetOffsetPrecisionTexts(const QString& horizontal, const QString& vertical)
{
    m_OffsetHorzText = horizontal;
    m_OffsetVertText = vertical;
}

void G2::GetOffsetPrecisionTexts(QString* horizontal, QString* vertical) const
{
    if (horizontal)
        *horizontal = m_OffsetHorzText;
    if (vertical)
        *vertical = m_OffsetVertText;
}
