// The Skelvar correction service of the Pyrlo driver: its receiver
// settings, the satellite channel, the over-IP link and the automatic switch
// to it, the quick start and the datum sets.
#include "gnss/drivers/other/G2Pyrlo.h"

#include <QDate>

#include <system_error>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2SkelvarService.h"
#include "gnss/core/G2Texts.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kTextReading = 93221;
constexpr int kTextWriting = 93222;
constexpr int kTextSwitchTitle = 93226;
// Basic: the caster takes the login a standard NTRIP caster takes.
constexpr int kSkelvarAuth = 1;
const double kSkelvarIntervals[G2SkelvarMountpointCount] = {1.0, 1.0, 15.0, 30.0, 60.0};

QByteArray Quoted(const QByteArray& text)
{
    return '"' + text + '"';
}

// A stored reply sent back as a command must be that one command: a line
// feed or a second bracket would let a reply smuggle in another.
bool IsSingleRtkModeLine(const QString& line)
{
    static const QString kHead = QStringLiteral("[RTKMODE]");
    if (!line.startsWith(kHead))
        return false;
    for (qsizetype i = kHead.size(); i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        if (c < 32 || c > 126 || c == u'[' || c == u']')
            return false;
    }
    return true;
}

} // namespace

int G2Pyrlo::ConfigureSkelvar(int mode)
{
    StopOutput();
    structProfileG2* p = GetProfile();
    bool ok = true;
    const auto send = [&](const QByteArray& c, int wait = -1) {
        if (Send(c, wait) != kAccepted)
            ok = false;
    };
    if (mode == 3) {
        m_Working.m_LBand.Reset();
        if (p) {
            p->LBand.UserDefSatID = 680;
            p->LBand.UserDefSatFreq = 1546.66;
        }
        WaitText(G2Text(kTextReading));
        for (const char* c : {"[PRDGPSMODE]", "[RTKMODE]", "[3RDPARTYVANTIX]", "[DEFINEZRSAT]",
                              "[OUTPUT]ZRSATLIST1B,ONCE", "[RAPIDRECOVERY]"})
            send(c);
        m_LBandConfig.m_Ints5[1] = FetchSkelvarSourcetable();
    } else if (mode == 4) {
        WaitText(G2Text(kTextWriting));
        m_LastLockMs = NowMs();
        const G2DataLBandConfig& l = m_LBandConfig;
        send(QString::asprintf("[PRDGPSMODE]ZRMXD,%s,%s", l.m_Modes[0] == 1 ? "ON" : "OFF",
                               l.m_Modes[1] == 1 ? "EXTERNAL" : "INTERNAL")
                 .toLatin1());
        QString rtk = LastRtkModeReply();
        if (rtk.contains(u"X_ON") || rtk.contains(u"X_OFF")) {
            if (!IsSingleRtkModeLine(rtk)) {
                ok = false;
            } else {
                if (l.m_Modes[2] == 1)
                    rtk.replace(QStringLiteral("X_OFF"), QStringLiteral("X_ON"));
                else
                    rtk.replace(QStringLiteral("X_ON"), QStringLiteral("X_OFF"));
                send(rtk.toLatin1());
            }
        }
        if (l.m_Modes[3] == 1) {
            send("[3RDPARTYVANTIX]ON");
        } else {
            send("[3RDPARTYVANTIX]OFF");
            send("[PROFILE]SAVEAS," + Quoted(ProfileName()), m_FileWaits.ProfileSave);
        }
        send(l.m_Ints5[0] == 1 ? QString::asprintf("[RAPIDRECOVERY]ENABLE,%d", l.m_Recovery).toLatin1()
                               : QByteArray("[RAPIDRECOVERY]DISABLE"));
        if (ApplySkelvarChannel() != 1)
            ok = false;
        if (ConnectSkelvarIp(0) != 1)
            ok = false;
    } else {
        m_Working.m_LBand.Reset();
        send("[PRDGPSTIMEOUT]ZRMXD,1200");
        Send("[SKELVARMODE]BOTH");
        if (ApplySkelvarChannel() != 1)
            ok = false;
    }
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2Pyrlo::ApplySkelvarChannel()
{
    const structProfileG2* p = GetProfile();
    if (!p)
        return 0;
    const structLBandG2& l = p->LBand;
    if (l.ChannelSelection == 0)
        return Send("[SKELVARALTSAT]OFF") == kAccepted ? 1 : 0;
    int id = l.ChannelSelection;
    if (l.ChannelSelection == 1) {
        id = l.UserDefSatID;
        if (id < 320 || id > 680 || !(l.UserDefSatFreq >= 1525.0 && l.UserDefSatFreq <= 1560.0))
            return 0;
        if (Send(QString::asprintf("[DEFINEZRSAT]DEFINE,%d,%.1lf", id, l.UserDefSatFreq * 1000.0).toLatin1()) !=
            kAccepted)
            return 0;
    }
    return Send(QString::asprintf("[SKELVARALTSAT]ON,%d", id).toLatin1()) == kAccepted ? 1 : 0;
}

int G2Pyrlo::FetchSkelvarSourcetable()
{
    std::lock_guard<std::mutex> g(m_SourcetableLock);
    if (m_SkelvarTableFetched)
        return m_SkelvarTableResult;
    const G2SkelvarCaster caster = G2ReadSkelvarCaster();
    G2DataNTRIPSourcetable table;
    m_SkelvarTableResult =
        caster.Host.isEmpty() ? 0 : m_SkelvarLink.GetSourcetable(caster.Host.constData(), caster.Port, &table);
    m_SkelvarTableFetched = 1;
    return m_SkelvarTableResult;
}

int G2Pyrlo::ConnectSkelvarIp(int disconnect)
{
    std::lock_guard<std::mutex> g(m_SkelvarLinkLock);
    return SkelvarLinkStep(m_SkelvarEnded.load() ? 1 : disconnect);
}

int G2Pyrlo::SkelvarLinkStep(int disconnect)
{
    if (m_LBandConfig.m_Modes[0] != 1 || m_LBandConfig.m_Modes[1] != 1 || disconnect != 0)
        return m_SkelvarLink.Disconnect();
    // Without a caster there is nothing to send the receiver's login to.
    const G2SkelvarCaster caster = G2ReadSkelvarCaster();
    if (caster.Host.isEmpty() || caster.Mountpoints.size() < G2SkelvarMountpointCount)
        return 0;
    if (Send("[PRODUCTINFO]") != kAccepted || Send("[OUTPUT]PVT1B,ONCE") != kAccepted)
        return 0;
    WaitText(QStringLiteral("Starting Skelvar IP"));
    const int table = FetchSkelvarSourcetable();
    const QByteArray a = Credential(1), b = Credential(2), c = Credential(3);
    if (a.isEmpty() || b.isEmpty() || c.isEmpty())
        return 0;
    const QByteArray user = a + '.' + b;
    const QByteArray password = a + b + c;
    Port().AddTraceSecret(user);
    Port().AddTraceSecret(password);
    G2Internet& link = m_SkelvarLink;
    link.Disconnect();
    link.RemoveAllCasters();
    for (int i = 0; i < G2SkelvarMountpointCount; ++i)
        link.AddCaster(caster.Host.constData(), caster.Port, caster.Mountpoints.at(i).constData(), user.constData(),
                       password.constData(), 0, kSkelvarIntervals[i], kSkelvarAuth, 3, table);
    const structProfileG2* p = GetProfile();
    const int selected = p ? p->LBand.SourceMP : 0;
    link.SelectedCaster = selected < 0 || selected >= link.GetCasterCount() ? 0 : selected;
    link.QuietMode = 1;
    link.Driver = this;
    link.ForwardMode = 8;
    return link.Connect(8);
}

void G2Pyrlo::StartSkelvarIpThread()
{
    if (m_SkelvarEnded.load())
        return;
    ++m_SkelvarIpStarts;
    m_LBandConfig.m_Modes[1] = 1;
    LaunchSkelvarIpThread();
}

bool G2Pyrlo::LaunchSkelvarIpThread()
{
    std::lock_guard<std::mutex> g(m_SkelvarThreadLock);
    // The reader starts it and answers its commands: it never waits for a
    // pass that still runs.
    if (m_SkelvarThreadRunning.load() || m_SkelvarEnded.load())
        return false;
    if (m_SkelvarThread.joinable())
        m_SkelvarThread.join();
    m_SkelvarThreadRunning = true;
    try {
        m_SkelvarThread = std::thread([this] {
            SkelvarIpThread();
            m_SkelvarThreadRunning = false;
        });
    } catch (const std::system_error&) {
        m_SkelvarThreadRunning = false;
        return false;
    }
    return true;
}

void G2Pyrlo::JoinSkelvarIpThread()
{
    std::lock_guard<std::mutex> g(m_SkelvarThreadLock);
    if (m_SkelvarThread.joinable())
        m_SkelvarThread.join();
}

void G2Pyrlo::EndSkelvarPass()
{
    m_SkelvarEnded = true;
    std::thread pass;
    {
        // Not joined under the lock: the reader, which answers the pass's
        // commands, takes it to start a pass.
        std::lock_guard<std::mutex> g(m_SkelvarThreadLock);
        pass = std::move(m_SkelvarThread);
    }
    if (pass.joinable())
        pass.join();
}

void G2Pyrlo::SkelvarIpThread()
{
    if (SetLBandConfig() == 1 && driverServices().postBarMessage)
        driverServices().postBarMessage(
            G2Text(kTextSwitchTitle),
            QStringLiteral("Skelvar IP has been started because the LBand demodulator has lost signal lock."));
}

bool G2Pyrlo::TransformEpoch(double* epoch) const
{
    const QDate today = QDate::currentDate();
    if (!today.isValid() || !epoch)
        return false;
    *epoch = today.year() + today.dayOfYear() * (1.0 / 365.0);
    return true;
}

int G2Pyrlo::TransformPosition(double* lat, double* lon, double* height, int inverse) const
{
    const structProfileG2* p = GetProfile();
    G2DatumSet set;
    double epoch = 0;
    if (!p || !lat || !lon || !height || !G2SelectDatumSet(p->LBand, &set))
        return 0;
    // An unknown date would take the rates over two thousand years.
    if (!TransformEpoch(&epoch))
        return 0;
    double x = 0, y = 0, z = 0;
    if (CGPSPosition::GeodeticToGeocentric(*lat, *lon, *height, &x, &y, &z) != CGPSPosition::Converted)
        return 0;
    G2ApplyDatumSet(set, epoch, inverse, &x, &y, &z);
    double la = 0, lo = 0, h = 0;
    if (CGPSPosition::GeocentricToGeodetic(x, y, z, &la, &lo, &h) != CGPSPosition::Converted)
        return 0;
    *lat = la;
    *lon = lo;
    *height = h;
    return 1;
}

int G2Pyrlo::ApplyDatumTransform(double* lat, double* lon, double* height)
{
    return TransformPosition(lat, lon, height, 0);
}

int G2Pyrlo::SetSeedPosition(void* seed)
{
    const int action = SeedKind();
    if (action == 2)
        return Send("[MXDQUICKSTART]CANCEL") == kAccepted ? 1 : 0;
    if (action == 3)
        return Send("[MXDQUICKSTART]RESET") == kAccepted ? 1 : 0;
    if (action != 1 || !seed)
        return 1;
    const G2DataPosGeod& given = *static_cast<const G2DataPosGeod*>(seed);
    double lat = given.m_Lat, lon = given.m_Lon, height = given.m_Height;
    TransformPosition(&lat, &lon, &height, 1);
    double latSign = 1, latD = 0, latM = 0, latS = 0, lonSign = 1, lonD = 0, lonM = 0, lonS = 0;
    // Rounded to the five decimals printed, so that no "60.00000" goes.
    CSurveyUtility::SplitDms(lat, 5, &latSign, &latD, &latM, &latS);
    CSurveyUtility::SplitDms(lon, 5, &lonSign, &lonD, &lonM, &lonS);
    const double h = height + (Config() ? Config()->GetAntennaHeight(1) : 0.0);
    const QByteArray command =
        QString::asprintf("[MXDQUICKSTART]START,%s%.0lf,%.0lf,%.5lf,%s%.0lf,%.0lf,%.5lf,%.4lf", latSign < 0 ? "-" : "",
                          latD, latM, latS, lonSign < 0 ? "-" : "", lonD, lonM, lonS, h)
            .toLatin1();
    return Send(command) == kAccepted ? 1 : 0;
}
