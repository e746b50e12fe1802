// GNSS profiles of older versions, kept in Korvath.ini as flat keys of the
// sections GNSS01, GNSS02, ... and carried once into the profile store.
#include <algorithm>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/config/structLBandG2.h"
#include "gnss/config/structMobileG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2CorrectionServers.h"
#include "platform/win/WinBase.h"
#include "tools/IniConfig.h"
#include "tools/QvConst.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

namespace {

// Typed reads of one section, with the ini reader's missing-value rules:
// a missing double reads as NOVALUE, a missing boolean as -1.
class Section
{
public:
    Section(const QString& name, int* legacySecrets) : m_name(name), m_legacySecrets(legacySecrets) {}

    QString text(const QString& key) const { return config_getItemValue(m_name, key); }
    int integer(const QString& key) const { return config_getItemIntValue(m_name, key); }
    double number(const QString& key) const { return config_getItemDblValue(m_name, key); }
    int boolean(const QString& key) const { return config_getItemBoolValue(m_name, key); }

    // Set only when the key holds a number: the missing-value marker is never
    // taken for a value.
    void numberWhenPresent(const QString& key, double& field) const
    {
        const double v = number(key);
        if (v != NOVALUE)
            field = v;
    }
    // A missing or unreadable boolean gives the fallback; -1 keeps the field.
    void boolean(const QString& key, int& field, int missing) const
    {
        const int v = boolean(key);
        if (v != -1)
            field = v;
        else if (missing != -1)
            field = missing;
    }
    template <std::size_t N>
    void chars(const QString& key, char (&field)[N]) const
    {
        CharText::Set(field, text(key));
    }
    // A secret in the older controllers' protected form cannot be opened
    // here: it reads as empty and is counted so the user can be told.
    QString secret(const QString& key) const
    {
        const QString v = text(key);
        if (!CGPSConfig::IsLegacyProtected(v))
            return v;
        if (m_legacySecrets)
            ++*m_legacySecrets;
        return QString();
    }
    template <std::size_t N>
    void secret(const QString& key, char (&field)[N]) const
    {
        CharText::Set(field, secret(key));
    }
    bool has(const QString& key) const { return config_hasItem(m_name, key) != 0; }

private:
    QString m_name;
    int* m_legacySecrets;
};

bool sameServer(const G2CorrectionServer& a, const G2CorrectionServer& b)
{
    return a.Type == b.Type && a.Description == b.Description && a.Address == b.Address && a.Port == b.Port
           && a.Username == b.Username;
}

// Adds the server unless the list holds it already (an import that ran
// before but whose file was not rewritten). 1 when added.
int addServer(G2CorrectionServerList& list, const G2CorrectionServer& server)
{
    for (int i = 0; i < list.GetCount(0); ++i)
        if (const G2CorrectionServer* s = list.GetAt(i, 0); s && sameServer(*s, server))
            return 0;
    list.AddCopy(&server);
    return 1;
}

// A profile's caster or network entry as user server number n; the entry
// takes the server's name so the profile still names it.
template <class Block>
G2CorrectionServer userServer(Block& block, int type, int n)
{
    const QString name = QString::asprintf("User%02d", n);
    CharText::Set(block.Description, name);
    G2CorrectionServer server;
    server.Type = type;
    server.Description = name;
    server.Address = CharText::Get(block.IPAddress);
    server.Port = block.Port;
    server.Username = CharText::Get(block.Username);
    server.Password = CharText::Get(block.Password);
    return server;
}

} // namespace

void CGPSConfig::ImportLegacyProfile(const QString& name, CBTDeviceCollection* devices)
{
    const Section s(name, &m_LegacySecrets);
    structProfileG2& p = WorkingProfile;

    p.Description = s.text(QStringLiteral("GNSSProfile"));
    const int model = s.integer(QStringLiteral("GNSSModel"));
    p.Model = model == 0 ? 0x400001u : std::uint32_t(model);
    p.Mode = s.integer(QStringLiteral("GNSSMode"));
    p.PortID = s.integer(QStringLiteral("GNSSPort"));
    p.Port.Port = s.integer(QStringLiteral("Port"));
    p.Port.Baud = s.integer(QStringLiteral("Baud"));
    p.Port.Parity = s.integer(QStringLiteral("Parity"));
    p.Port.DataBits = s.integer(QStringLiteral("DataBits"));
    p.Port.StopBits = s.integer(QStringLiteral("StopBits"));
    p.Port.Flow = s.integer(QStringLiteral("Flow"));
    p.Port.SetBluetooth(s.text(QStringLiteral("BluetoothUserName")), s.text(QStringLiteral("BluetoothName")),
                        s.text(QStringLiteral("BluetoothAddress")), s.secret(QStringLiteral("BluetoothPIN")),
                        s.text(QStringLiteral("BluetoothParameter")), devices);

    p.Antenna.Model = s.integer(QStringLiteral("AntModel"));
    p.Antenna.ModelOffset = s.integer(QStringLiteral("AntModelOffset"));
    s.numberWhenPresent(QStringLiteral("AntHeight"), p.Antenna.Height);
    s.numberWhenPresent(QStringLiteral("AntUser0APCL1"), p.Antenna.User0APCL1);
    p.Antenna.User0OffsetDesc = s.text(QStringLiteral("AntUser0OffsetDesc"));
    s.numberWhenPresent(QStringLiteral("AntUser0OffsetHorz"), p.Antenna.User0OffsetHorz);
    s.numberWhenPresent(QStringLiteral("AntUser0OffsetVert"), p.Antenna.User0OffsetVert);

    p.Reference.Description = s.text(QStringLiteral("ReferenceDesc"));
    p.Reference.ID = s.integer(QStringLiteral("ReferenceID"));
    s.numberWhenPresent(QStringLiteral("ReferenceLatitude"), p.Reference.Latitude);
    s.numberWhenPresent(QStringLiteral("ReferenceLongitude"), p.Reference.Longitude);
    s.numberWhenPresent(QStringLiteral("ReferenceHeight"), p.Reference.Height);

    p.Correction.Mode = s.integer(QStringLiteral("CorrectionMode"));
    p.Correction.Port.Port = s.integer(QStringLiteral("CorrectionPort"));
    p.Correction.Port.Baud = s.integer(QStringLiteral("CorrectionBaud"));
    p.Correction.Port.Parity = s.integer(QStringLiteral("CorrectionParity"));
    p.Correction.Port.DataBits = s.integer(QStringLiteral("CorrectionDataBits"));
    p.Correction.Port.StopBits = s.integer(QStringLiteral("CorrectionStopBits"));
    p.Correction.Port.Flow = s.integer(QStringLiteral("CorrectionFlow"));
    p.Correction.Message = s.integer(QStringLiteral("CorrectionMsg"));
    p.Correction.MsgRTCM = s.integer(QStringLiteral("CorrectionMsgRTCM"));
    p.Correction.Network = s.integer(QStringLiteral("CorrectionNetwork"));

    p.Radio.Model = s.integer(QStringLiteral("RadioModel"));
    p.Radio.Channel = s.integer(QStringLiteral("RadioChannel"));
    s.numberWhenPresent(QStringLiteral("RadioFrequency"), p.Radio.Frequency);
    p.Radio.Rate = s.integer(QStringLiteral("RadioRate"));
    p.Radio.Protocol = s.integer(QStringLiteral("RadioProtocol"));
    p.Radio.Power = s.integer(QStringLiteral("RadioPower"));

    structMobileG2& m = p.Mobile;
    m.Model = s.integer(QStringLiteral("MobileModel"));
    m.ModelSubType = s.integer(QStringLiteral("MobileModelSubType"));
    m.Mode = s.integer(QStringLiteral("MobileMode"));
    s.boolean(QStringLiteral("MobileAntennaExt"), m.AntennaExt, 0);
    s.chars(QStringLiteral("MobileDialNumber"), m.DialNumber);
    m.DialDelay = s.integer(QStringLiteral("MobileDialDelay"));
    m.DialRetry = s.integer(QStringLiteral("MobileDialRetry"));
    char* const inits[] = {m.ATDial1, m.ATDial2, m.ATDial3, m.ATDial4, m.ATDial5};
    for (int i = 0; i < 5; ++i)
        CharText::Set(inits[i], sizeof m.ATDial1, s.text(QString::asprintf("MobileATInit%d", i + 1)));
    s.chars(QStringLiteral("MobileATDial"), m.ATDial);
    s.chars(QStringLiteral("MobileATHangup"), m.ATHangup);
    s.chars(QStringLiteral("MobileATEscape"), m.ATEscape);
    s.secret(QStringLiteral("GSMPIN"), m.GSM.PIN);
    s.secret(QStringLiteral("GSMPUK"), m.GSM.PUK);
    {
        QString apn = s.text(QStringLiteral("InternetAPN"));
        QString user = s.text(QStringLiteral("InternetUsername"));
        QString password = s.secret(QStringLiteral("InternetPassword"));
        if (apn.isEmpty() || user.isEmpty() || password.isEmpty()) {
            apn = s.text(QStringLiteral("GSMAPN"));
            user = s.text(QStringLiteral("GSMUsername"));
            password = s.secret(QStringLiteral("GSMPassword"));
        }
        CharText::Set(m.GSM.APN, apn);
        CharText::Set(m.GSM.Username, user);
        CharText::Set(m.GSM.Password, password);
    }
    m.GSM.DataRate = s.integer(QStringLiteral("GSMDataRate"));
    m.GSM.Protocol = s.integer(QStringLiteral("GSMProtocol"));
    m.GSM.Element = s.integer(QStringLiteral("GSMElement"));
    m.GSM.Band = s.integer(QStringLiteral("GSMBand"));

    p.Internet.DataPort = s.integer(QStringLiteral("InternetDataPort"));
    p.Internet.Mode = s.integer(QStringLiteral("InternetMode"));
    s.chars(QStringLiteral("PPPIPAddress"), p.PPP.IPAddress);
    p.PPP.Port = std::uint16_t(s.integer(QStringLiteral("PPPPort")));

    s.chars(QStringLiteral("NTRIPDescription"), p.NTRIP.Description);
    s.chars(QStringLiteral("NTRIPIPAddress"), p.NTRIP.IPAddress);
    p.NTRIP.Port = std::uint16_t(s.integer(QStringLiteral("NTRIPPort")));
    s.chars(QStringLiteral("NTRIPUsername"), p.NTRIP.Username);
    s.secret(QStringLiteral("NTRIPPassword"), p.NTRIP.Password);
    s.chars(QStringLiteral("NTRIPCasterMountpoint"), p.NTRIP.CasterMountpoint);
    p.NTRIP.CasterFormat = s.integer(QStringLiteral("NTRIPCasterFormat"));
    // Older versions always wrote these flags; a missing one keeps the field.
    s.boolean(QStringLiteral("NTRIPCasterNMEA"), p.NTRIP.CasterNMEA, -1);

    s.chars(QStringLiteral("NetworkDescription"), p.Network.Description);
    s.boolean(QStringLiteral("NetworkNMEA"), p.Network.NMEA, -1);
    s.chars(QStringLiteral("NetworkIPAddress"), p.Network.IPAddress);
    p.Network.Port = std::uint16_t(s.integer(QStringLiteral("NetworkPort")));
    s.chars(QStringLiteral("NetworkUsername"), p.Network.Username);
    s.secret(QStringLiteral("NetworkPassword"), p.Network.Password);

    s.chars(QStringLiteral("BrondelNetIPAddress"), p.NetServer.IPAddress);
    p.NetServer.Port = std::uint16_t(s.integer(QStringLiteral("BrondelNetPort")));
    s.chars(QStringLiteral("BrondelNetBaseID"), p.NetServer.BaseID);

    p.OmniSTAR.Mode = s.integer(QStringLiteral("OmniStarMode"));
    for (int i = 0; i < 12; ++i)
        p.OmniSTAR.HPReferenceMask[i] = s.integer(QString::asprintf("Omnistar%02d", i + 1));

    s.chars(QStringLiteral("RawLoggingFilename"), p.RawLogging.Filename);
    p.RawLogging.Rate = s.integer(QStringLiteral("RawLoggingRate"));
    s.boolean(QStringLiteral("RawLoggingActive"), p.RawLogging.Active, -1);

    s.boolean(QStringLiteral("AutoRecordMode"), p.AutoRecord.Mode, -1);
    s.numberWhenPresent(QStringLiteral("AutoRecordDistance"), p.AutoRecord.Distance);
    p.AutoRecord.Time = s.integer(QStringLiteral("AutoRecordTime"));

    p.Selected_Tolerance = s.integer(QStringLiteral("Tolerance"));
    for (int d = 1; d <= 3; ++d) {
        structToleranceG2& t = p.Tolerance[d - 1];
        const auto key = [d](const char* field) { return QString::asprintf("Tolerance%d%s", d, field); };
        t.Description = s.text(key("Desc"));
        s.boolean(key("RealTime"), t.RealTime, 1);
        t.Observations = s.integer(key("Observations"));
        t.Solution = s.integer(key("Solution"));
        t.SVComputed = s.integer(key("SVs"));
        t.SVElevation = s.integer(key("SVMask"));
        s.numberWhenPresent(key("PDOP"), t.PDOP);
        s.numberWhenPresent(key("StdDevHorz"), t.StdDevHorz);
        s.numberWhenPresent(key("StdDevVert"), t.StdDevVert);
        s.numberWhenPresent(key("CorrectionAge"), t.CorrectionAge);
        s.boolean(key("PostProcess"), t.PostProcess, 0);
        t.PPUsage = s.integer(key("PPUsage"));
        int* const times[] = {&t.PPTime4SV, &t.PPTime5SV, &t.PPTime6SV, &t.PPTime7SV, &t.PPTime8SV};
        static const int kDefaultTimes[] = {30, 25, 20, 15, 10};
        for (int k = 0; k < 5; ++k) {
            const int v = s.integer(key(QString::asprintf("PPTime%dSV", k + 4).toLatin1().constData()));
            *times[k] = v == 0 ? kDefaultTimes[k] : v;
        }
        s.boolean(key("AutoStatistics"), t.AutoStatistics, -1);
        s.boolean(key("AutoStore"), t.AutoStore, -1);
        s.boolean(key("ToleranceOverride"), t.Override, -1);
    }

    structLBandG2& l = p.LBand;
    s.numberWhenPresent(QStringLiteral("LBandBeamFrequency"), l.BeamFrequency);
    s.numberWhenPresent(QStringLiteral("LBandUserDefSatFreq"), l.UserDefSatFreq);
    l.UserDefSatID = s.integer(QStringLiteral("LBandUserDefSatID"));
    l.ChannelSelection = s.integer(QStringLiteral("LBandChannelSelection"));
    l.SourceMP = s.integer(QStringLiteral("LBandSourceMP"));
    l.DatumTransMode = s.integer(QStringLiteral("LBandDatumTransMode"));
    s.boolean(QStringLiteral("LBandSourceAutoSwitch"), l.SourceAutoSwitch, 0);
    if (const int year = s.integer(QStringLiteral("LBandDatumRefYear")); year > 0)
        l.DatumRefYear = year;
    const struct
    {
        const char* key;
        double* field;
    } datum[] = {
        {"LBandDatumTransX", &l.DatumTransX},         {"LBandDatumTransY", &l.DatumTransY},
        {"LBandDatumTransZ", &l.DatumTransZ},         {"LBandDatumTransRx", &l.DatumTransRx},
        {"LBandDatumTransRy", &l.DatumTransRy},       {"LBandDatumTransRz", &l.DatumTransRz},
        {"LBandDatumTransScale", &l.DatumTransScale}, {"LBandDatumTransXRate", &l.DatumTransXRate},
        {"LBandDatumTransYRate", &l.DatumTransYRate}, {"LBandDatumTransZRate", &l.DatumTransZRate},
        {"LBandDatumTransRxRate", &l.DatumTransRxRate}, {"LBandDatumTransRyRate", &l.DatumTransRyRate},
        {"LBandDatumTransRzRate", &l.DatumTransRzRate}, {"LBandDatumTransScaleRate", &l.DatumTransScaleRate},
    };
    for (const auto& d : datum)
        s.numberWhenPresent(QLatin1String(d.key), *d.field);
}

CGPSConfig::LegacyImport CGPSConfig::ImportLegacySettings(const QString& givenPath, CSettingsXML* store)
{
    LegacyImport result;
    const QString path = givenPath.isEmpty() ? GetProgramFolder() + QStringLiteral("/Korvath.ini") : givenPath;
    config_setIniFileName(path);
    if (config_openIniFile() != 1 || config_loadAllGroups() != 1) {
        config_freeAll();
        config_closeFile();
        return result;
    }
    const QString instrument = QStringLiteral("INSTRUMENT");
    if (const int type = config_getItemIntValue(instrument, QStringLiteral("Type")); type != 0) {
        result.instrumentType = type;
        if (store)
            store->SetInstrumentType(type);
    }
    const bool serversInFile = config_loadGroupTest(QStringLiteral("GNSS CORRECTION SERVERS")) == 1;
    CBTDeviceCollection* devices = store ? store->GetBTDevices() : nullptr;
    G2CorrectionServerList* servers = m_Manager ? &m_Manager->GetCorrectionServers() : nullptr;

    if (config_loadGroupTest(instrument) == 1) {
        int counter = 1;
        for (int n = 1;; ++n) {
            const QString section = QString::asprintf("GNSS%02d", n);
            if (config_loadGroupTest(section) != 1)
                break;
            if (n == 1)
                ResetProfiles();
            // Every section starts from a fresh profile: no value, above all
            // no password or PIN, passes from one section to the next.
            WorkingProfile = structProfileG2();
            ResetWorkingProfile();
            ImportLegacyProfile(section, devices);
            if (WorkingProfile.Mode == 4 && !serversInFile && servers) {
                structProfileG2& p = WorkingProfile;
                if (p.NTRIP.IPAddress[0]) {
                    G2CorrectionServer server = userServer(p.NTRIP, 1, counter++);
                    server.ImportedText = CharText::Get(p.NTRIP.CasterMountpoint);
                    result.servers += addServer(*servers, server);
                }
                if (p.Network.IPAddress[0]) {
                    G2CorrectionServer server = userServer(p.Network, 2, counter++);
                    server.GGA = p.Network.NMEA;
                    server.ImportedValue = p.Correction.Message;
                    result.servers += addServer(*servers, server);
                }
            }
            AddProfile(WorkingProfile.Description, WorkingProfile.Mode);
            result.sections << section;
            ++result.profiles;
        }
    }
    if (result.profiles > 0) {
        const QStringList kept = result.sections + QStringList{instrument};
        for (const QString& group : kept)
            result.groups.append(qMakePair(group, config_getGroupItems(group)));
        m_SelectedDemo = config_getItemIntValue(instrument, QStringLiteral("GNSSProfileDem")) - 1;
        m_SelectedRover = config_getItemIntValue(instrument, QStringLiteral("GNSSProfileRov")) - 1;
        m_SelectedReference = config_getItemIntValue(instrument, QStringLiteral("GNSSProfileRef")) - 1;
    }
    config_freeAll();
    config_closeFile();
    if (result.profiles > 0 && store)
        result.saved = store->Save();
    return result;
}
