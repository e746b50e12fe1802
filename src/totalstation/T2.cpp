#include "totalstation/T2.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "link/CGPSSerial.h"
#include "tools/Angles.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/BasicMeasure.h"
#include "totalstation/T2Radio.h"
#include "totalstation/T2Rotator.h"
#include "platform/mfc/Dialog.h"

namespace {

void clearModel(T2ModelRecord& m)
{
    std::memset(&m, 0, sizeof m);
    m.ModelCode = T2_NO_MODEL;
}

void clearLaser(T2LaserDeviceRecord& l)
{
    std::memset(&l, 0, sizeof l);
    l.ModelCode = T2_NO_MODEL;
}

} // namespace

// ---- construction -----------------------------------------------------------

namespace {

// The profiles ask whether the controller's external radio is there; the
// program's one driver (the first made) answers for it.
std::atomic<T2*> g_radioOwner{nullptr};

} // namespace

T2::T2()
    : m_tsProfile(std::make_unique<CProfileT2>()), m_laserProfile(std::make_unique<CProfileFarlo>()),
      m_extRadio(CRadio_PS236EXT::Make()), m_radioCap(std::make_unique<CRadio_VRX58Cap>()),
      m_longRange(std::make_unique<CRadio_TolvaneLRBT>()), m_rotator(std::make_unique<CRotator>(*this))
{
    clearModel(m_model);
    clearLaser(m_laser);
    ResetState();
    makeScanDriver();
    T2* none = nullptr;
    if (g_radioOwner.compare_exchange_strong(none, this))
        CRadio::ExternalRadioAvailable = [] {
            T2* owner = g_radioOwner.load();
            return owner && owner->GetExternalRadio()->IsAvailable();
        };
}

T2::~T2()
{
    UnregisterProfileSections();
    Disconnect(nullptr);
    // The threads have stopped: nothing reaches the scan driver any more.
    m_scanFace.store(nullptr);
    m_scan.reset();
    T2* self = this;
    if (g_radioOwner.compare_exchange_strong(self, nullptr))
        CRadio::ExternalRadioAvailable = nullptr;
    delete m_port1;
    delete m_port2;
    m_port1 = m_port2 = nullptr;
}

void T2::ResetState()
{
    m_lockStatus = 0;
    m_trackingMode = 0;
    m_laserPointer = 0;
    m_guideLight = 0;
    m_atr = 0;
    m_streamMode = 0;
    m_streamState = 1;
    m_compensator = 1;
    m_targetKind = 1;
    m_errorClass = m_errorDetail = 0;
    m_modelText.clear();
    m_serialText.clear();
    m_messageText.clear();
    m_batteryText.clear();
    m_versionText.clear();
    m_firmwareText.clear();
    for (QString& text : m_extraText)
        text.clear();
    m_replyHz = m_replyV = m_replySd = NOVALUE;
    m_trackHz = m_trackV = m_trackSd = NOVALUE;
    m_replyStatus = 0;
    m_newTrackData = 0;
    m_instrumentHeight = 0.0;
    m_targetSelection = 1;
    m_savedTargetSelection = 1;
    m_notifyWindow = 0;
    for (auto& w : m_progress)
        w.reset();
    m_settings.Clear();
    m_lastEdmIndex = -1;
    m_lastEdmName.clear();
    m_measureProgram = -1;
    m_plummetIntensity = 0;
    m_jogRunning = 0;
    m_turning = 0;
    m_lockRequested = 0;
    m_continuousDistance = 0;
    {
        QMutexLocker lock(&m_dataLock);
        m_lastPoint = Pnt();
    }
    m_lists.TsProfiles().clear();
    m_lists.FarloProfiles().clear();
    m_lists.SelectedTs = m_lists.SelectedDemo = m_lists.SelectedFarlo = 0;
    m_tsProfile->Reset();
    m_laserProfile->Reset();
    m_tsProfile->SetModel(T2_NO_MODEL);
    m_laserProfile->SetModel(T2_NO_MODEL);
    m_model.ModelCode = T2_NO_MODEL;
    m_laser.ModelCode = T2_NO_MODEL;
    m_defPrismHeight = m_defRlHeight = m_defTempHeight = 0;
    m_defFsIndex = m_defBsIndex = 0;
}

CProgressWnd* T2::ShowProgress(int withCancel, int range, const QString& title, const QString& text)
{
    const int which = withCancel ? 1 : 0;
    std::unique_ptr<CProgressWnd>& w = m_progress[which];
    if (!w) {
        w = std::make_unique<CProgressWnd>();
        w->Create(nullptr, QString(), FALSE, which == 1 ? TRUE : FALSE);
    }
    w->SetTitle(title);
    w->Clear();
    w->SetPos(0);
    w->SetRange(0, range, 1);
    w->SetText(text);
    w->PeekAndPump(TRUE);
    w->Show();
    if (QWidget* widget = w->GetWidget()) {
        widget->raise();
        widget->activateWindow();
    }
    return w.get();
}

void T2::HideProgress()
{
    for (auto& w : m_progress)
        if (w)
            w->Hide();
}

int T2::GetInstrumentType() const
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 2;
}

CProfileBase* T2::GetActiveProfile()
{
    if (GetInstrumentType() == 256 && m_laserProfile->GetModel() != T2_NO_MODEL)
        return m_laserProfile.get();
    return m_tsProfile.get();
}

const CProfileBase* T2::GetActiveProfile() const
{
    return const_cast<T2*>(this)->GetActiveProfile();
}

std::uint32_t T2::GetModelCode() const
{
    return GetActiveProfile()->GetModel();
}

QString T2::GetProfileDescription() const
{
    return GetActiveProfile()->GetDescription();
}

COMSetting* T2::GetProfilePort(int n)
{
    return GetActiveProfile()->GetPort(n);
}

int T2::CopyProfilePort(int n, COMSetting& out) const
{
    const COMSetting* port = GetActiveProfile()->GetPort(n);
    if (!port)
        return 0;
    out = *port;
    return 1;
}

int T2::IsLaserModel() const
{
    return CProfileBase::IsLaserModel(GetModelCode());
}

int T2::IsLaserDevice() const
{
    return GetInstrumentType() == 256 && T2LaserDeviceOf(m_laser.ModelCode) ? 1 : 0;
}

// ---- model selection ----------------------------------------------------------

namespace {

// QV_INSTRUMENT_REPLY_SECONDS moves the model's reply wait, and with it the
// port's silence limit, for scripted runs against a simulated instrument
// that answers at once; an instrument in the field keeps its model's.
void applyReplyWait(T2ModelRecord& m)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QV_INSTRUMENT_REPLY_SECONDS", &ok);
    if (ok && seconds > 0 && m.DefaultTimeoutSeconds > 0)
        m.DefaultTimeoutSeconds = seconds;
}

} // namespace

int T2::SelectModel(std::uint32_t code, int resetDefaults)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        if (table[i].ModelCode != code)
            continue;
        const bool laser = CProfileBase::IsLaserModel(code);
        m_modelRow = i;
        clearLaser(m_laser);
        {
            QMutexLocker lock(&m_modelLock);
            m_model = table[i];
            applyReplyWait(m_model);
        }
        if (laser) {
            m_laserProfile->SetModel(code);
            m_tsProfile->SetModel(T2_NO_MODEL);
            return 1;
        }
        m_laserProfile->SetModel(T2_NO_MODEL);
        m_tsProfile->SetModel(code);
        if (resetDefaults == 1) {
            CProfileT2* p = m_tsProfile.get();
            p->SetPortDefaults(0);
            p->SetPortDefaults(1);
            setEdmModeIndex(0);
            p->EGLLevel = 3;
            p->GetSearch()->Mode = table[i].DefaultSearchMode;
        }
        return 1;
    }
    int lcount = 0;
    const T2LaserDeviceRecord* lt = T2LaserDeviceTable(&lcount);
    for (int j = 0; j < lcount; ++j) {
        if (lt[j].ModelCode != code)
            continue;
        m_laserRow = j;
        m_laser = lt[j];
        patchModel([](T2ModelRecord& m) { clearModel(m); });
        m_laserProfile->SetModel(code);
        m_tsProfile->SetModel(T2_NO_MODEL);
        return 1;
    }
    return 0;
}

void T2::RestoreModelRecord(int laser)
{
    int count = 0;
    if (laser == 0) {
        const T2ModelRecord* table = T2ModelTable(&count);
        if (m_modelRow >= 0 && m_modelRow < count) {
            QMutexLocker lock(&m_modelLock);
            m_model = table[m_modelRow];
            applyReplyWait(m_model);
        }
        m_laser.ModelCode = T2_NO_MODEL;
    } else {
        const T2LaserDeviceRecord* lt = T2LaserDeviceTable(&count);
        if (m_laserRow >= 0 && m_laserRow < count)
            m_laser = lt[m_laserRow];
        patchModel([](T2ModelRecord& m) { m.ModelCode = T2_NO_MODEL; });
    }
}

long long T2::GetNextModelCode(long long code)
{
    const std::uint32_t c = std::uint32_t(code);
    const std::uint32_t make = c & 0xFFFF0000u;
    long long best = -1;
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t m = table[i].ModelCode;
        if ((m & 0xFFFF0000u) == make && m > c && (best < 0 || m < best))
            best = m;
    }
    if (best >= 0)
        return best;
    const T2LaserDeviceRecord* lt = T2LaserDeviceTable(&count);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t m = lt[i].ModelCode;
        if ((m & 0xFFFF0000u) == make && m > c && (best < 0 || m < best))
            best = m;
    }
    return best;
}

QString T2::GetModelName(std::uint32_t code)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i)
        if (table[i].ModelCode == code)
            return T2SlotText(table[i].DisplayName);
    const T2LaserDeviceRecord* lt = T2LaserDeviceTable(&count);
    for (int i = 0; i < count; ++i)
        if (lt[i].ModelCode == code)
            return T2SlotText(lt[i].DisplayName);
    return QString();
}

QString T2::GetMakeName(std::uint32_t makeCode)
{
    switch (makeCode >> 16) {
    case 0x0000: return QStringLiteral("Total Station Demo");
    case 0x0001: return CLoadStr(25525);
    case 0x0002: return CLoadStr(25530);
    case 0x0004: return CLoadStr(25528);
    case 0x0008: return CLoadStr(25531);
    case 0x0010: return CLoadStr(25527);
    case 0x0020: return CLoadStr(25524);
    case 0x0040: return CLoadStr(25526);
    case 0x0080: return CLoadStr(25532);
    case 0x0100: return CLoadStr(25540);
    case 0x0200: return CLoadStr(25529);
    case 0x0400: return CLoadStr(25545);
    case 0x0800: return CLoadStr(25546);
    case 0x1000: return CLoadStr(25547);
    case 0x2000: return CLoadStr(15563);
    case 0x4000: return QStringLiteral("Morvell");
    case 0x8000: return QStringLiteral("TESMOR");
    case 0x8001: return CLoadStr(35604);
    case 0x8002: return QStringLiteral("Vexmoor");
    case 0x8004: return QStringLiteral("geo-FENNEL");
    case 0x8008: return QStringLiteral("Weltro");
    default: return QString();
    }
}

// ---- EDM entries and capabilities ---------------------------------------------

// The reader thread patches the EDM entries as answers tell what the
// instrument has: the names are read under the model lock.
QString T2::GetEdmModeName(int n)
{
    if (!IsValidEdmIndex(n))
        return QString();
    QMutexLocker lock(&m_modelLock);
    if (m_model.EdmModes[n].Length == 0)
        return QString();
    return T2SlotText(m_model.EdmModes[n].LongName);
}

QString T2::GetEdmModeShortName(int n)
{
    if (!IsValidEdmIndex(n))
        return QString();
    QMutexLocker lock(&m_modelLock);
    if (m_model.EdmModes[n].Length == 0)
        return QString();
    return T2SlotText(m_model.EdmModes[n].ShortName);
}

int T2::IsEdmModeBuiltAtRunTime(int n) const
{
    return IsValidEdmIndex(n) && m_model.EdmModes[n].Length == -1 ? 1 : 0;
}

int T2::IsTapeEdmMode(int n) const
{
    if (!IsValidEdmIndex(n))
        return 0;
    const QString name = T2SlotText(m_model.EdmModes[n].LongName).toLower();
    return name.contains(QLatin1String("tape")) || name.contains(QLatin1String("foil")) ? 1 : 0;
}

int T2::IsReflectorlessEdmMode(int n) const
{
    if (IsLaserDevice())
        return 1;
    return IsValidEdmIndex(n) && m_model.EdmModes[n].Reflectorless == 1 ? 1 : 0;
}

int T2::CanSearch() const
{
    return IsModelChosen() && m_model.SearchCommand.Length != 0;
}

int T2::HasAtr() const
{
    return IsModelChosen()
           && (m_model.AtrOnCommand.Length != 0 || m_model.AtrOffCommand.Length != 0
               || m_model.FineAdjustCommand.Length != 0);
}

int T2::HasGuideLight() const
{
    return IsModelChosen()
           && (m_model.GuideLightOffCommand.Length != 0 || m_model.GuideLightLowCommand.Length != 0
               || m_model.GuideLightMediumCommand.Length != 0 || m_model.GuideLightHighCommand.Length != 0);
}

int T2::HasCompensatorSwitch() const
{
    return IsModelChosen() && m_model.CompensatorOffCommand.Length != 0;
}

int T2::HasLaserPointer()
{
    return IsModelChosen()
           && (m_model.LaserPointerOnCommand.Length != 0 || m_model.LaserPointerOffCommand.Length != 0);
}

int T2::CanTurn() const
{
    return IsModelChosen() && m_model.PositionCommand.Length != 0;
}

int T2::CanSetHzAngle()
{
    return IsModelChosen() && m_model.SetHzCommand.Length != 0;
}

int T2::HasTrackingMeasure() const
{
    return IsModelChosen()
           && (m_model.StopMeasureCommand.Length != 0 || m_model.StartContinuousCommand.Length != 0);
}

int T2::HasAngleMeasure()
{
    return IsModelChosen() && m_model.AngleOnlyCommand.Length != 0;
}

int T2::HasStatusQuery()
{
    if (IsModelChosen())
        return m_model.InfoCommand.Length > 0 ? 1 : 0;
    return m_laser.ModelCode != T2_NO_MODEL ? 1 : 0;
}

int T2::IsLevelCheckOn() const
{
    return m_tsProfile && m_tsProfile->GetCheckLevel() == 1 && m_trackingMode == 0 ? 1 : 0;
}

int T2::HasTiltRead()
{
    return m_model.AngleTiltCommand.Length != 0 ? 1 : 0;
}

int T2::HasStreamMode() const
{
    return m_model.StreamCommand.Length != 0 ? 1 : 0;
}

int T2::HasSettings() const
{
    return IsModelChosen() && m_model.SettingsFlag != 0;
}

int T2::GetZeroPrismConstantFlag() const
{
    return IsModelChosen() ? m_model.ZeroPrismConstantFlag : 0;
}

int T2::IsSearchModeSupported(int mode) const
{
    return (mode & m_model.SearchModeMask) == mode ? 1 : 0;
}

int T2::GetDistanceTimeout() const
{
    return m_model.DistanceRead2Command.Length != 0 ? m_model.DistanceRead2Timeout : m_model.DistanceReadTimeout;
}

int T2::IsLiveAngleAllowed() const
{
    return m_model.LiveAngleFlag == 1 && !m_trackingActive ? 1 : 0;
}

int T2::IsDeviceTriggered(int strict) const
{
    if (m_laser.ModelCode != T2_NO_MODEL)
        return 1;
    if (!IsModelChosen())
        return 0;
    if (m_model.TriggeredUnlessStrict && strict == 0)
        return 1;
    return m_model.DeviceTriggered;
}

int T2::HasLaserPlummet() const
{
    return m_model.LaserPlummet != 0 ? 1 : 0;
}

std::vector<std::pair<QString, int>> T2::GetLaserPlummetChoices() const
{
    std::vector<std::pair<QString, int>> items;
    if (!HasLaserPlummet())
        return items;
    if (m_model.LaserPlummet == 2) {
        items = {{QStringLiteral("100%"), 4}, {QStringLiteral("75%"), 3}, {QStringLiteral("50%"), 2},
                 {QStringLiteral("25%"), 1}};
    } else {
        items = {{QStringLiteral("100%"), 100}, {QStringLiteral("80%"), 80}, {QStringLiteral("60%"), 60},
                 {QStringLiteral("40%"), 40},   {QStringLiteral("20%"), 20}, {QStringLiteral("Off"), 0}};
    }
    return items;
}

void T2::GetTilt(T2Tilt& out) const
{
    QMutexLocker lock(&m_dataLock);
    out.status = m_replyStatus;
    out.across = m_tiltAcross;
    out.along = m_tiltAlong;
    out.factor = m_tiltFactor;
}

int T2::SetTargetSelection(int selection)
{
    const int old = m_targetSelection;
    if (old != 3)
        m_savedTargetSelection = old;
    m_targetSelection = selection;
    PublishTrackTargets();
    return old;
}

int T2::GetLastMeasuredPoint(Pnt& out) const
{
    QMutexLocker lock(&m_dataLock);
    if (m_lastPoint.GetX() == NOVALUE || m_lastPoint.GetY() == NOVALUE || m_lastPoint.GetZ() == NOVALUE)
        return 0;
    out = m_lastPoint;
    return 1;
}

void T2::SplitAngle(double angle, int decimals, int* sign, int* degrees, int* minutes, double* seconds)
{
    const double a = angles::wrap360(angle);
    const double scale = std::pow(10.0, decimals < 0 ? 0 : decimals);
    int d = int(a);
    int m = int((a - d) * 60.0);
    double sec = std::round(((a - d) * 60.0 - m) * 60.0 * scale) / scale;
    if (sec >= 60.0) {
        sec -= 60.0;
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        ++d;
    }
    if (d >= 360)
        d -= 360;
    if (sign)
        *sign = 1;
    if (degrees)
        *degrees = d;
    if (minutes)
        *minutes = m;
    if (seconds)
        *seconds = sec;
}

// ---- return-code texts ----------------------------------------------------------

int T2::ReturnCodeTextId(int code)
{
    if (m_returnCodes.empty()) {
        static const int ranges[][2] = {
            {0, 10},       {12, 18},      {20, 29},     {257, 261},   {266, 280},   {300, 309},   {316, 317},
            {326, 331},    {512, 519},    {522, 539},   {769, 791},   {798, 804},   {808, 808},   {818, 826},
            {1283, 1285},  {1288, 1294},  {1792, 1803}, {2305, 2321}, {3072, 3083}, {3085, 3087}, {3090, 3090},
            {3093, 3095},  {3099, 3110},  {8704, 8722}, {12544, 12544}, {13056, 13060}};
        int textId = 14001;
        for (const auto& r : ranges)
            for (int c = r[0]; c <= r[1]; ++c)
                m_returnCodes.emplace_back(c, textId++);
    }
    for (const auto& [c, id] : m_returnCodes)
        if (c == code)
            return id;
    return 0;
}

int T2::GetReturnCodeText(std::uint32_t modelCode, int code, QString& text)
{
    if (T2FamilyOf(modelCode) != T2Family::Ralvex)
        return 0;
    const int id = ReturnCodeTextId(code);
    if (id == 0)
        return 0;
    text = CLoadStr(id);
    return 1;
}

// ---- link state and switches ------------------------------------------------------

int T2::CheckLink()
{
    return 0;
}

int T2::IsConnected()
{
    if (CheckLink() == 1)
        m_connected = 1;
    return m_connected == 1 ? 1 : 0;
}

int T2::GetLaserPointer()
{
    return m_laserPointer;
}
