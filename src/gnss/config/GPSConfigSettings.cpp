// The GNSS profiles' section of Settings.xml. One description of the layout
// (visitProfile) serves the writer and the reader, so they cannot drift
// apart element by element.
#include "gnss/config/GPSConfigSettings.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/config/structLBandG2.h"
#include "gnss/config/structMobileG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structRTCMTransformationG2.h"
#include "gnss/config/structToleranceG2.h"

#include <tinyxml.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "ui/settings/BTDevice.h"
#include "tools/SecretBox.h"
#include "ui/settings/SettingsXML.h"

namespace {

// Saves and loads the profiles of a CGPSConfig as XML. Writer and Reader offer the same calls, and
// the visitProfile template runs over either one: with a Writer it copies fields into new
// elements, with a Reader it copies element text into fields. Saving stores the working profile,
// then writes three selection indexes and a numbered block per profile. Loading resets the
// profiles, sorts the numbered blocks and passes them one by one through the working profile into
// AddProfile. Secrets take a path of their own, on which blobs of an older form are blanked and
// counted in m_LegacySecrets. CGPSProfilesSection ties both directions to the settings store.
constexpr const char* kSectionName = "GNSS_Profiles";
// Limit that Reader::text puts on a string. The writer does not apply it, so a description of 300
// characters is saved whole and cut to 260 by the next load.
constexpr int kTextChars = 260;

using Xml = CSettingsXML;

// Pads to two digits and grows beyond them: 0 gives Profile00, 100 gives Profile100. The loader
// compares element names with this result, so a changed pattern would make it skip the profiles of
// existing files.
QString profileElementName(int n)
{
    return QString::asprintf("Profile%02d", n);
}

// Writes each value as its element under the current block.
class Writer
{
public:
    // The element is borrowed; the XML tree it is linked into frees it.
    explicit Writer(TiXmlElement* element) : m_element(element) {}

    // Links the new element before the body runs, so the nested Writer fills an element its parent
    // already owns. With a null parent or a refused link the body does not run, and the element is
    // deleted here because no tree has taken it.
    template <class F>
    void block(const char* name, F&& body)
    {
        auto* element = new TiXmlElement(name);
        if (!m_element || !m_element->LinkEndChild(element)) {
            delete element;
            return; // a block that cannot be made is skipped, the rest goes on
        }
        Writer inner(element);
        body(inner);
    }
    void integer(const char* name, int& v) { Xml::WriteInt(m_element, name, v); }
    void boolean(const char* name, int& v) { Xml::WriteBool(m_element, name, v); }
    void number(const char* name, double& v) { Xml::WriteDouble(m_element, name, v); }
    // Widened to int first, so port 50000 is written as 50000 and not as a negative number.
    void port(const char* name, std::uint16_t& v) { Xml::WriteInt(m_element, name, int(v)); }
    // Ids with the top bit set are written as negative numbers: 0x80210001 becomes -2145320959.
    // Reader::model casts back to the same 32 bits.
    void model(const char* name, std::uint32_t& v) { Xml::WriteInt(m_element, name, int(v)); }
    void text(const char* name, QString& v) { Xml::WriteString(m_element, name, v); }
    // strnlen stops at N, so an array filled to its last byte without a terminator is not read
    // past its end.
    template <std::size_t N>
    void chars(const char* name, char (&v)[N])
    {
        Xml::WriteText(m_element, name, QByteArray(v, qsizetype(strnlen(v, N))));
    }
    template <std::size_t N>
    void secret(const char* name, char (&v)[N])
    {
        Xml::WriteSecret(m_element, name, CharText::Get(v));
    }
    // The five elements go straight into the current block, without a block of their own. A block
    // can therefore hold one Bluetooth port; a second call in it would repeat the same names.
    void bluetooth(COMSetting& port)
    {
        Xml::WriteString(m_element, "BluetoothUserName", port.GetBluetoothUserName());
        Xml::WriteString(m_element, "BluetoothName", port.GetBluetoothName());
        Xml::WriteString(m_element, "BluetoothAddress", port.GetBluetoothAddress());
        Xml::WriteSecret(m_element, "BluetoothPIN", port.GetBluetoothPIN());
        Xml::WriteString(m_element, "BluetoothParameter", port.GetBluetoothParameter());
    }

private:
    TiXmlElement* m_element;
};

// Reads each value from its element; a missing element leaves the field.
class Reader
{
public:
    // The nested readers share the device collection and the counter. A null counter means that
    // older sealed secrets are still blanked but not counted.
    Reader(const TiXmlElement* element, CBTDeviceCollection* devices, int* legacySecrets)
        : m_element(element), m_devices(devices), m_legacySecrets(legacySecrets)
    {
    }

    // A missing block skips its body, so the fields in it keep what they held before. This is how
    // files without a later added block still load.
    template <class F>
    void block(const char* name, F&& body)
    {
        // The net-server block was once stored under another name.
        const TiXmlElement* element = m_element ? m_element->FirstChildElement(name) : nullptr;
        // The current name wins; the older one is tried when no NetServer element exists. Since
        // the writer uses the current name, the next save moves the block over to it.
        if (!element && m_element && std::strcmp(name, "NetServer") == 0)
            element = m_element->FirstChildElement("BrondelNet");
        if (!element)
            return;
        Reader inner(element, m_devices, m_legacySecrets);
        body(inner);
    }
    void integer(const char* name, int& v) { Xml::ReadInt(m_element, name, v); }
    void boolean(const char* name, int& v) { Xml::ReadBool(m_element, name, v); }
    void number(const char* name, double& v) { Xml::ReadDouble(m_element, name, v); }
    // The cast takes a negative short back to the upper half of the port range: -15536 becomes
    // 50000. The field is assigned after a successful read, so a missing element does not turn the
    // port into 0.
    void port(const char* name, std::uint16_t& v)
    {
        short s = 0;
        if (Xml::ReadShort(m_element, name, s))
            v = std::uint16_t(s);
    }
    // Undoes the signed form of Writer::model: -2145320959 becomes 0x80210001 again. The local
    // value keeps a failed read from touching the field.
    void model(const char* name, std::uint32_t& v)
    {
        int i = 0;
        if (Xml::ReadInt(m_element, name, i))
            v = std::uint32_t(i);
    }
    void text(const char* name, QString& v)
    {
        QByteArray bytes;
        if (Xml::ReadText(m_element, name, bytes))
            v = QString::fromUtf8(bytes).left(kTextChars);
    }
    // The array size goes along as the limit, so the size of the field in the profile structure
    // decides how much text it can take.
    template <std::size_t N>
    void chars(const char* name, char (&v)[N])
    {
        QByteArray bytes;
        if (Xml::ReadText(m_element, name, bytes))
            CharText::Set(v, N, QString::fromUtf8(bytes));
    }
    // A missing element leaves the array alone, whereas a secret sealed by an older controller
    // empties it, because readSecret then reports success with an empty string.
    template <std::size_t N>
    void secret(const char* name, char (&v)[N])
    {
        QString clear;
        if (readSecret(name, clear))
            CharText::Set(v, N, clear);
    }
    void bluetooth(COMSetting& port)
    {
        // Starts from the port's present values, since SetBluetooth takes all five together and a
        // missing element must not blank its part.
        QString user = port.GetBluetoothUserName(), name = port.GetBluetoothName(),
                address = port.GetBluetoothAddress(), pin = port.GetBluetoothPIN(),
                parameter = port.GetBluetoothParameter();
        text("BluetoothUserName", user);
        text("BluetoothName", name);
        text("BluetoothAddress", address);
        // The result can be ignored: with no element the PIN keeps the port's value, and with an
        // older sealed one it has been emptied.
        readSecret("BluetoothPIN", pin);
        text("BluetoothParameter", parameter);
        port.SetBluetooth(user, name, address, pin, parameter, m_devices);
    }

private:
    // True tells the caller to take over the string even if it is empty; false tells it to leave
    // its field as it is.
    bool readSecret(const char* name, QString& clear)
    {
        const TiXmlElement* e = m_element ? m_element->FirstChildElement(name) : nullptr;
        if (!e)
            return false;
        // This test has to come before ReadSecret, so that the older form is never handed to it.
        // An element without text gives a null pointer, which is replaced by an empty string here.
        if (CGPSConfig::IsLegacyProtected(QString::fromUtf8(e->GetText() ? e->GetText() : ""))) {
            // Sealed by an older controller: it cannot be opened here and
            // must never be taken for the secret itself.
            clear.clear();
            // Adds to the total that TakeLegacySecretCount hands out and clears.
            if (m_legacySecrets)
                ++*m_legacySecrets;
            return true;
        }
        return Xml::ReadSecret(m_element, name, clear) != 0;
    }

    const TiXmlElement* m_element;
    CBTDeviceCollection* m_devices;
    int* m_legacySecrets;
};

// Serves the three tolerance blocks of a profile. The same element names can recur because each
// set sits in a block of its own.
template <class V>
void visitTolerance(V& v, structToleranceG2& t)
{
    v.text("Description", t.Description);
    v.boolean("RealTime", t.RealTime);
    v.integer("Observations", t.Observations);
    v.integer("Solution", t.Solution);
    v.integer("SVComputed", t.SVComputed);
    v.integer("SVElevation", t.SVElevation);
    v.number("PDOP", t.PDOP);
    v.number("StdDevHorz", t.StdDevHorz);
    v.number("StdDevVert", t.StdDevVert);
    v.number("CorrectionAge", t.CorrectionAge);
    v.boolean("PostProcess", t.PostProcess);
    v.integer("PPUsage", t.PPUsage);
    v.integer("PPTime4SV", t.PPTime4SV);
    v.integer("PPTime5SV", t.PPTime5SV);
    v.integer("PPTime6SV", t.PPTime6SV);
    v.integer("PPTime7SV", t.PPTime7SV);
    v.integer("PPTime8SV", t.PPTime8SV);
    v.boolean("AutoStatistics", t.AutoStatistics);
    v.boolean("AutoStore", t.AutoStore);
    v.boolean("Override", t.Override);
}

// Every element of one profile, in the order written.
template <class V>
void visitProfile(V& v, structProfileG2& p)
{
    // The names in this function are the file format. Reading goes by name, so a renamed element
    // is not found in files saved earlier and its field stays at its default, and an added one
    // reads as its default from them.
    v.text("Description", p.Description);
    v.model("Model", p.Model);
    v.integer("Mode", p.Mode);
    v.integer("PortID", p.PortID);
    // The parameter is the nested visitor of the same type. A body must use it and not v, or its
    // elements would land in, or be looked up in, the enclosing block.
    v.block("Port", [&](V& b) {
        b.integer("Port", p.Port.Port);
        b.integer("Baud", p.Port.Baud);
        b.integer("Parity", p.Port.Parity);
        b.integer("DataBits", p.Port.DataBits);
        b.integer("StopBits", p.Port.StopBits);
        b.integer("Flow", p.Port.Flow);
        b.bluetooth(p.Port);
    });
    v.block("Antenna", [&](V& b) {
        b.integer("Model", p.Antenna.Model);
        b.integer("ModelOffset", p.Antenna.ModelOffset);
        b.number("Height", p.Antenna.Height);
        b.number("User0APCL1", p.Antenna.User0APCL1);
        b.text("User0OffsetDesc", p.Antenna.User0OffsetDesc);
        b.number("User0OffsetHorz", p.Antenna.User0OffsetHorz);
        b.number("User0OffsetVert", p.Antenna.User0OffsetVert);
    });
    v.block("Tolerances", [&](V& b) {
        // The stored index counts from 0 while the block names count from 1, so the value 1
        // selects the set in Tolerance02.
        b.integer("Selected_Tolerance", p.Selected_Tolerance);
        b.block("Tolerance01", [&](V& t) { visitTolerance(t, p.Tolerance[0]); });
        b.block("Tolerance02", [&](V& t) { visitTolerance(t, p.Tolerance[1]); });
        b.block("Tolerance03", [&](V& t) { visitTolerance(t, p.Tolerance[2]); });
    });
    v.block("RawLogging", [&](V& b) {
        b.chars("Filename", p.RawLogging.Filename);
        b.integer("Rate", p.RawLogging.Rate);
        b.boolean("Active", p.RawLogging.Active);
    });
    v.block("AutoRecord", [&](V& b) {
        b.boolean("Mode", p.AutoRecord.Mode);
        b.number("Distance", p.AutoRecord.Distance);
        b.integer("Time", p.AutoRecord.Time);
    });
    v.block("Reference", [&](V& b) {
        b.text("Description", p.Reference.Description);
        b.integer("ID", p.Reference.ID);
        b.number("Latitude", p.Reference.Latitude);
        b.number("Longitude", p.Reference.Longitude);
        b.number("Height", p.Reference.Height);
    });
    v.block("Correction", [&](V& b) {
        b.integer("Mode", p.Correction.Mode);
        // The members of this port lie flat beside Mode, so Port is a plain number here, while at
        // profile level the same name is a block.
        b.integer("Port", p.Correction.Port.Port);
        b.integer("Baud", p.Correction.Port.Baud);
        b.integer("Parity", p.Correction.Port.Parity);
        b.integer("DataBits", p.Correction.Port.DataBits);
        b.integer("StopBits", p.Correction.Port.StopBits);
        b.integer("Flow", p.Correction.Port.Flow);
        b.integer("Message", p.Correction.Message);
        b.integer("MsgRTCM", p.Correction.MsgRTCM);
        b.integer("Network", p.Correction.Network);
    });
    // Port, baud and the Bluetooth data are stored for this port. Its other line settings are not
    // visited, so a loaded profile has them as ResetWorkingProfile left them.
    v.block("SerialRTK", [&](V& b) {
        b.integer("Port", p.SerialRTK.Port);
        b.integer("Baud", p.SerialRTK.Baud);
        b.bluetooth(p.SerialRTK);
    });
    v.block("Radio", [&](V& b) {
        b.integer("Model", p.Radio.Model);
        b.integer("Channel", p.Radio.Channel);
        b.number("Frequency", p.Radio.Frequency);
        b.integer("Rate", p.Radio.Rate);
        b.integer("Protocol", p.Radio.Protocol);
        b.integer("Power", p.Radio.Power);
    });
    v.block("Mobile", [&](V& b) {
        structMobileG2& m = p.Mobile;
        b.integer("Model", m.Model);
        b.integer("ModelSubType", m.ModelSubType);
        b.integer("Mode", m.Mode);
        b.boolean("AntennaExt", m.AntennaExt);
        b.chars("DialNumber", m.DialNumber);
        b.integer("DialDelay", m.DialDelay);
        b.integer("DialRetry", m.DialRetry);
        b.chars("ATDial1", m.ATDial1);
        b.chars("ATDial2", m.ATDial2);
        b.chars("ATDial3", m.ATDial3);
        b.chars("ATDial4", m.ATDial4);
        b.chars("ATDial5", m.ATDial5);
        b.chars("ATDial", m.ATDial);
        b.chars("ATHangup", m.ATHangup);
        b.chars("ATEscape", m.ATEscape);
        b.block("GSM", [&](V& g) {
            // The choice between secret and chars fixes how a field is stored. PIN, PUK and
            // Password take the secret path, APN and Username the plain one; moving a field from
            // one to the other changes how existing files are read.
            g.secret("PIN", m.GSM.PIN);
            g.secret("PUK", m.GSM.PUK);
            g.chars("APN", m.GSM.APN);
            g.chars("Username", m.GSM.Username);
            g.secret("Password", m.GSM.Password);
            g.integer("DataRate", m.GSM.DataRate);
            g.integer("Protocol", m.GSM.Protocol);
            g.integer("Element", m.GSM.Element);
            g.integer("Band", m.GSM.Band);
            g.boolean("UMTS", m.GSM.UMTS);
        });
    });
    v.block("Internet", [&](V& b) {
        b.integer("DataPort", p.Internet.DataPort);
        b.integer("Mode", p.Internet.Mode);
    });
    v.block("NTRIP", [&](V& b) {
        b.chars("Description", p.NTRIP.Description);
        b.chars("IPAddress", p.NTRIP.IPAddress);
        b.port("Port", p.NTRIP.Port);
        b.chars("Username", p.NTRIP.Username);
        b.secret("Password", p.NTRIP.Password);
        b.chars("CasterMountpoint", p.NTRIP.CasterMountpoint);
        b.integer("CasterFormat", p.NTRIP.CasterFormat);
        b.boolean("CasterNMEA", p.NTRIP.CasterNMEA);
    });
    v.block("Network", [&](V& b) {
        b.chars("Description", p.Network.Description);
        b.boolean("NMEA", p.Network.NMEA);
        b.chars("IPAddress", p.Network.IPAddress);
        b.port("Port", p.Network.Port);
        b.chars("Username", p.Network.Username);
        b.secret("Password", p.Network.Password);
    });
    v.block("DynamicDNS", [&](V& b) {
        b.integer("Provider", p.DynamicDNS.Provider);
        b.chars("HostName", p.DynamicDNS.HostName);
        b.port("Port", p.DynamicDNS.Port);
        b.chars("Username", p.DynamicDNS.Username);
        b.secret("Password", p.DynamicDNS.Password);
        b.integer("ConnectionsMax", p.DynamicDNS.ConnectionsMax);
    });
    v.block("PPP", [&](V& b) {
        b.chars("IPAddress", p.PPP.IPAddress);
        b.port("Port", p.PPP.Port);
    });
    // Reader::block compares against this very name to find the older block, so the two strings
    // have to change together.
    v.block("NetServer", [&](V& b) {
        b.chars("IPAddress", p.NetServer.IPAddress);
        b.port("Port", p.NetServer.Port);
        b.chars("BaseID", p.NetServer.BaseID);
    });
    v.block("intRTK", [&](V& b) {
        b.chars("Description", p.intRTK.Description);
        b.chars("IPAddress", p.intRTK.IPAddress);
        b.port("Port", p.intRTK.Port);
        b.chars("UserID", p.intRTK.UserID);
        b.chars("StationID", p.intRTK.StationID);
    });
    v.block("L-Band", [&](V& b) {
        structLBandG2& l = p.LBand;
        b.number("BeamFrequency", l.BeamFrequency);
        b.integer("UserDefSatID", l.UserDefSatID);
        b.number("UserDefSatFreq", l.UserDefSatFreq);
        b.integer("ChannelSelection", l.ChannelSelection);
        b.boolean("SourceAutoSwitch", l.SourceAutoSwitch);
        b.integer("SourceMP", l.SourceMP);
        b.integer("DatumTransMode", l.DatumTransMode);
        b.number("DatumTransX", l.DatumTransX);
        b.number("DatumTransY", l.DatumTransY);
        b.number("DatumTransZ", l.DatumTransZ);
        b.number("DatumTransRx", l.DatumTransRx);
        b.number("DatumTransRy", l.DatumTransRy);
        b.number("DatumTransRz", l.DatumTransRz);
        b.number("DatumTransScale", l.DatumTransScale);
        b.integer("DatumRefYear", l.DatumRefYear);
        b.number("DatumTransXRate", l.DatumTransXRate);
        b.number("DatumTransYRate", l.DatumTransYRate);
        b.number("DatumTransZRate", l.DatumTransZRate);
        b.number("DatumTransRxRate", l.DatumTransRxRate);
        b.number("DatumTransRyRate", l.DatumTransRyRate);
        b.number("DatumTransRzRate", l.DatumTransRzRate);
        b.number("DatumTransScaleRate", l.DatumTransScaleRate);
    });
    v.block("OmniSTAR", [&](V& b) {
        b.integer("Mode", p.OmniSTAR.Mode);
        // Names count from 1: index 0 is HPReferenceMask01, index 11 is HPReferenceMask12. The
        // temporary byte array lives until the call ends, which is long enough for both visitors.
        for (int i = 0; i < 12; ++i)
            b.integer(QString::asprintf("HPReferenceMask%02d", i + 1).toLatin1().constData(),
                      p.OmniSTAR.HPReferenceMask[i]);
    });
    v.block("NMEA", [&](V& b) {
        b.integer("ZDA", p.NMEA.ZDA);
        b.integer("GGA", p.NMEA.GGA);
        b.integer("GSA", p.NMEA.GSA);
        b.integer("GSV", p.NMEA.GSV);
        b.integer("VTG", p.NMEA.VTG);
        b.integer("GLL", p.NMEA.GLL);
        b.integer("GNS", p.NMEA.GNS);
        b.integer("RMC", p.NMEA.RMC);
        b.integer("GST", p.NMEA.GST);
    });
    v.block("ElectronicBubble", [&](V& b) {
        structElectronicBubbleG2& e = p.ElectronicBubble;
        b.boolean("Enable", e.Enable);
        b.boolean("TiltCompensated", e.TiltCompensated);
        b.boolean("TiltReject", e.TiltReject);
        b.number("TiltRejectValue", e.TiltRejectValue);
        b.boolean("MagneticDeclinationComputed", e.MagneticDeclinationComputed);
        b.number("MagneticDeclinationValue", e.MagneticDeclinationValue);
    });
    v.block("RTCMTransformation", [&](V& b) {
        structRTCMTransformationG2& r = p.RTCMTransformation;
        b.boolean("Enable", r.Enable);
        b.boolean("UseProjection", r.UseProjection);
        b.boolean("UseGeoid", r.UseGeoid);
        b.boolean("UseTransformation", r.UseTransformation);
    });
}

} // namespace

// Tests the head alone and leaves the rest of the text unread. The comparison is case-sensitive,
// as base64 requires.
bool CGPSConfig::IsLegacyProtected(const QString& stored)
{
    // The base64 head of the older controllers' protected blobs.
    return stored.startsWith(QLatin1String("AQAAANCMnd8BFdERjHoAwE/Cl+"));
}

void CGPSConfig::WriteSettings(TiXmlElement* parent)
{
    // Comes first so that the edits in WorkingProfile are part of what the loop below writes. It
    // runs even when there is no parent to write to.
    StoreWorkingProfile();
    if (!parent)
        return;
    auto* section = new TiXmlElement(kSectionName);
    // On success the parent owns the section; otherwise it is still ours to delete, and no profile
    // is written.
    if (!parent->LinkEndChild(section)) {
        delete section;
        return;
    }
    Xml::WriteInt(section, QStringLiteral("Selected_Rover"), m_SelectedRover);
    Xml::WriteInt(section, QStringLiteral("Selected_Reference"), m_SelectedReference);
    Xml::WriteInt(section, QStringLiteral("Selected_Demo"), m_SelectedDemo);
    Writer writer(section);
    for (int n = 0; n < GetProfileCount(); ++n) {
        // The visitor takes its fields by non-const reference because the Reader shares its
        // signatures. Working on a copy keeps the stored profile out of reach while it is written.
        structProfileG2 copy = *m_Profiles[size_t(n)];
        writer.block(profileElementName(n).toLatin1().constData(), [&](Writer& w) { visitProfile(w, copy); });
    }
}

void CGPSConfig::ReadSettings(const TiXmlElement* parent, CBTDeviceCollection* devices)
{
    // A missing section arrives as null, which the callee treats as nothing to load.
    ReadSettingsSection(parent ? parent->FirstChildElement(kSectionName) : nullptr, devices);
}

void CGPSConfig::ReadSettingsSection(const TiXmlElement* section, CBTDeviceCollection* devices)
{
    if (!section)
        return; // the profiles held (the built-in ones) stay
    // Has to precede the AddProfile calls, or the loaded profiles would be added to the ones
    // already held.
    ResetProfiles();
    // A selection missing from the file falls back to index 0.
    int rover = 0, reference = 0, demo = 0;
    Xml::ReadInt(section, QStringLiteral("Selected_Rover"), rover);
    Xml::ReadInt(section, QStringLiteral("Selected_Reference"), reference);
    Xml::ReadInt(section, QStringLiteral("Selected_Demo"), demo);

    // Profiles are taken in number order whatever gaps lie between them, so a
    // hole in the numbering loses nothing; the next save numbers them afresh.
    std::vector<std::pair<int, const TiXmlElement*>> elements;
    // The selection indexes are children of the same section, so the walk meets them too; the
    // prefix test passes over them.
    for (const TiXmlElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Only names the writer makes: "Profile07", "Profile100"; not
        // "Profile7" or "Profile007".
        const QString name = QString::fromStdString(e->ValueStr());
        if (!name.startsWith(QLatin1String("Profile")))
            continue;
        bool ok = false;
        // 7 is the length of "Profile"; the rest must be a number as a whole, so "Profile07x"
        // fails here.
        const int n = name.mid(7).toInt(&ok);
        // Building the name again from the number rejects other spellings, such as "Profile+7",
        // which also parses as 7.
        if (ok && n >= 0 && name == profileElementName(n))
            elements.emplace_back(n, e);
    }
    // Sorts by number and not by text, so Profile20 comes before Profile100. Two elements with the
    // same number are both kept, in file order.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [number, element] : elements) {
        // Every profile starts afresh: nothing of one, above all no secret,
        // passes to the next.
        WorkingProfile = structProfileG2();
        // Must run before the visit: the reader leaves a field alone when its element is missing,
        // so what is set here is what such a field ends up with.
        ResetWorkingProfile();
        Reader reader(element, devices, &m_LegacySecrets);
        visitProfile(reader, WorkingProfile);
        // Description and Mode are passed from the profile just read, so this call has to follow
        // the visit.
        AddProfile(WorkingProfile.Description, WorkingProfile.Mode);
    }
    // Set after the loop, so that nothing AddProfile may do to these members outlasts the values
    // from the file.
    m_SelectedRover = rover;
    m_SelectedReference = reference;
    m_SelectedDemo = demo;
}

// Created on the first call and owned by this object; the caller gets a borrowed pointer. The
// store is used on that first call alone, so a later call with another store returns the section
// bound to the first.
CSettingsSection* CGPSConfig::GetSettingsSection(CSettingsXML* store)
{
    if (!m_Section)
        m_Section = std::make_unique<CGPSProfilesSection>(*this, store);
    return m_Section.get();
}

// Reading clears the count, so a second call without a load in between returns 0. Until it is
// taken, the count adds up over several loads.
int CGPSConfig::TakeLegacySecretCount()
{
    const int n = m_LegacySecrets;
    m_LegacySecrets = 0;
    return n;
}

// Keeps a reference to the config, which must outlive the section. This holds for the section made
// by GetSettingsSection, since the config owns it.
CGPSProfilesSection::CGPSProfilesSection(CGPSConfig& config, CSettingsXML* owner)
    : CSettingsCollection(owner), m_config(config)
{
}

const char* CGPSProfilesSection::Name()
{
    return kSectionName;
}

int CGPSProfilesSection::WriteXml(TiXmlElement* parent)
{
    // Returns before WriteSettings, so without a parent the working profile is not stored either.
    if (!parent)
        return 0;
    m_config.WriteSettings(parent);
    return 1;
}

int CGPSProfilesSection::ReadXml(const TiXmlElement* element, double)
{
    // The version argument is not used. Without an owner the Bluetooth data is read with a null
    // device collection. The result is 1 even for a null element, in which case the profiles held
    // stay in place.
    m_config.ReadSettingsSection(element, m_pOwner ? m_pOwner->GetBTDevices() : nullptr);
    return 1;
}
