/*
 * Turns driver operations into "$J" text commands and reads back the "$>" replies and NMEA
 * sentences that arrive in between. Send waits for a verdict, which ProcessReceivedData supplies
 * when ReplyChecks recognises a line as an answer; other lines go to ParseNmea. Both parsers fill
 * the shared working records and publish them. GGA fills the position and the following GST
 * announces it as new, with the date kept from an earlier RMC or ZDA. Queries that must not mix
 * with the stream stop the output first and restart it afterwards.
 */
#include "gnss/drivers/other/G2Hemisphere.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/GgaEpoch.h"
#include "gnss/drivers/binarylog/SharedPowerOff.h"
#include "gnss/drivers/other/HemisphereCommon.h"

namespace {

constexpr int kLinkLBand = 32;
constexpr int kInstrumentReference = 16;

int InstrumentType()
{
    // Without an installed hook the type is 4, which differs from kInstrumentReference, so
    // GetLinkInfoFields then answers 0x34.
    return driverServices().instrumentType ? driverServices().instrumentType() : 4;
}

} // namespace

G2Hemisphere::G2Hemisphere(CGPSConfig* config) : G2Base(config) {}

G2Hemisphere::~G2Hemisphere()
{
    // The reader calls this class's parser: it ends first.
    Shutdown();
}

ReplyVerdict G2Hemisphere::Send(const char* text, int wait)
{
    return SendCommandLine(text, 0, wait, 1, 1000);
}

int G2Hemisphere::OpenSession()
{
    // Framing is set before the first command because the reply to "$JOFF" must already arrive as
    // a whole text line for ReplyChecks to match it.
    Port().SetFrameMode(Framing::TextLines, 0);
    return Send("$JOFF", 5) == kAccepted ? 1 : 0;
}

// Returns 1 whatever the receiver answers: a refused mask or "$JNP,7" does not fail the set-up.
int G2Hemisphere::ConfigureReceiver()
{
    Port().WritePauseSeconds = 0.0;
    Port().WritePauseOn = 0;
    Port().InactivitySeconds = 5;
    Port().InactivityCheck = 1;
    SetAntenna(nullptr);
    SetElevationMask();
    Send("$JNP,7");
    return 1;
}

int G2Hemisphere::PowerOff(int stop, int)
{
    return SharedPowerOff(*this, stop);
}

int G2Hemisphere::SetElevationMask()
{
    return hemisphere::SetProfileMask(*this, 0);
}

int G2Hemisphere::SendElevationMask(unsigned mask)
{
    // The last argument is the result for a mask that is not sent: 0 here, so the caller sees a
    // failure, while G2Hemisphere2 passes 1.
    return hemisphere::SendMask(*this, mask, 0);
}

int G2Hemisphere::RequestReceiverInfo()
{
    StopOutput();
    // A refused "$JI" skips "$JT". The output is started again on either outcome, and it is on
    // afterwards even if it was off before.
    const bool ok = Send("$JI") == kAccepted && Send("$JT") == kAccepted;
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2Hemisphere::RequestReferenceInfo()
{
    // The restart at the end would switch on an output nobody had started, so with the output off
    // nothing is asked and the call still counts as done.
    if (m_OutputOn.load() != 1)
        return 1;
    StopOutput();
    Send("$JI");
    Send("$JFREQ");
    Send("$JOMS");
    StartPositionOutput();
    return 1;
}

int G2Hemisphere::StartPositionOutput()
{
    StopOutput();
    // Set after StopOutput, which clears the flag; in the other order the driver would report its
    // output as off while sentences arrive.
    m_OutputOn = 1;
    for (const char* c : {"$JASC,D1,1", "$JASC,GPZDA,1", "$JASC,GPGSA,1", "$JASC,GPGSV,1", "$JASC,GPVTG,1",
                          "$JASC,GPGST,1", "$JASC,GPGGA,1"})
        Send(c);
    return 1;
}

int G2Hemisphere::StopOutput()
{
    m_OutputOn = 0;
    Send("$JOFF");
    return 1;
}

unsigned G2Hemisphere::GetLinkInfoFields()
{
    return InstrumentType() == kInstrumentReference ? 0u : 0x34u;
}

// ------------------------------------------------------------------ parser

int G2Hemisphere::ProcessReceivedData(const char* frame, int length, int* verdict)
{
    // The return value tells whether the line was a command reply. For any other line the verdict
    // is left untouched, so a waiting command goes on waiting.
    if (!frame || length <= 0)
        return 0;
    const QString line = QString::fromLatin1(frame, length);
    if (ReplyChecks(line, PendingCommand()) == 1) {
        if (verdict)
            *verdict = kAccepted;
        return 1;
    }
    ParseNmea(line);
    return 0;
}

// The rules are independent tests on one line, and the result is 1 if at least one matched. Only
// the first two look at the pending command; the others go by the reply's own prefix.
int G2Hemisphere::ReplyChecks(const QString& s, const QByteArray& pending)
{
    int matched = 0;
    if (s == u"$>") {
        // A bare prompt does not say what it answers, so it counts only for commands known to be
        // answered that way. The pending text includes its line end: "$JOFF" is compared whole,
        // while commands with arguments are matched up to their comma.
        if (pending == "$JOFF\r\n" || pending == "$JNP,7\r\n" || pending.startsWith("$JMASK,") ||
            pending.startsWith("$JASC,") || pending.startsWith("$JDIFF,") || pending.startsWith("$JFREQ,")) {
            PublishPosition(G2KeepPosition, G2NoticeIfNew);
            matched = 1;
        }
    }
    if (s.startsWith(u"$> Rebooting to Application") && pending.startsWith("$JAPP,")) {
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        matched = 1;
    }
    if (s.startsWith(u"$>JAPP,")) {
        QString names[2];
        int numbers[2] = {};
        // Fields count from 1 with the reply's name as the first. "$>JAPP,WAAS,AUTODIFF,1,2" makes
        // 1 the current application and stores 1 for Waas and 2 for AutoDiff. If one of the four
        // fields cannot be read nothing is stored, yet the reply still counts as an answer.
        if (GetField(s, 2, names[0]) == 1 && GetField(s, 3, names[1]) == 1 && GetFieldInt(s, 4, &numbers[0]) == 1 &&
            GetFieldInt(s, 5, &numbers[1]) == 1) {
            // The order must follow the Application enum, since the index found here is the index
            // into m_Applications. A name not in the table is ignored.
            static const char* const kNames[kApplications] = {"LBAND", "WAAS", "AUTODIFF", "LOCDIFF", "RTKBAS"};
            m_CurrentApplication = numbers[0];
            for (int i = 0; i < 2; ++i)
                for (int a = 0; a < kApplications; ++a)
                    if (names[i] == QLatin1String(kNames[a]))
                        m_Applications[a] = numbers[i];
        }
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        matched = 1;
    }
    if (s.startsWith(u"$>JI,")) {
        hemisphere::ReadReceiverInfo(s, m_Hardware, m_Working.m_LBand);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        matched = 1;
    }
    if (s.startsWith(u"$>JT,")) {
        GetField(s, 2, m_Hardware.m_Info[5]);
        matched = 1;
    }
    if (s.contains(u"$>JLBEAM,Sent")) {
        hemisphere::ReadBeamInUse(s, false, m_Working.m_LBand);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        matched = 1;
    }
    if (s.startsWith(u"$>JOMS,")) {
        G2DataLBandInfo& l = m_Working.m_LBand;
        QString date;
        if (GetField(s, 7, date) == 1) {
            hemisphere::ReadServiceDate(date, &l.m_Expiry2);
            // The service is named only when the reply carries a date and the profile's correction
            // link is L-band; otherwise the earlier name stays.
            const structProfileG2* p = GetProfile();
            if (p && p->Correction.Mode == kLinkLBand)
                l.m_ServiceName = QStringLiteral("OmniSTAR");
        }
        GetField(s, 2, l.m_Subscription2);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
        matched = 1;
    }
    return matched;
}

void G2Hemisphere::ParseNmea(const QString& s)
{
    QString id;
    GetField(s, 1, id);
    G2DataPosition& pos = m_Working.m_Position;
    if (id == u"$RD1") {
        int quality = 0;
        QString& status = m_Working.m_LBand.m_TrackingState;
        if (GetFieldInt(s, 6, &quality) == 1)
            status = quality == 500  ? QStringLiteral("No Lock")
                     : quality <= 20 ? QStringLiteral("Excellent Data")
                                     : QStringLiteral("Poor Data");
        else
            status = QStringLiteral("Error");
        GetFieldDouble(s, 7, &m_Working.m_LBand.m_CN0);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (id == u"$GPGGA" && CountFields(s) == 16) {
        // The reduction and the quality table are the NMEA family's; they
        // agree with this receiver's own.
        const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
        // GGA carries a time but no date, so the epoch takes the date of the last RMC or ZDA. The
        // 16 fields include the checksum as one of its own; a line cut short fails that count and
        // is dropped.
        ApplyGgaEpoch(s, m_DateText, antenna, m_Working);
        GetFieldDouble(s, 9, &m_Working.m_Satellites.m_Hdop);
        // The receiver has no tilt sensor: its epochs are not held to a tilt
        // limit, which a position's defaults would fail every one of.
        pos.SetTilt(0.0, 0.0, 0, 0.0);
        // Published without announcing a new position: the deviations of this epoch come with the
        // GST, whose branch publishes G2NewPosition.
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (id == u"$GPGST" && CountFields(s) == 10) {
        GetFieldDouble(s, 7, &pos.m_Geod.m_SdLat);
        GetFieldDouble(s, 8, &pos.m_Geod.m_SdLon);
        GetFieldDouble(s, 9, &pos.m_Geod.m_SdHeight);
        PublishPosition(G2NewPosition, G2NoticeIfNew);
    }
    int unused = kNoReply;
    // Runs for every sentence, whatever its id. The verdict goes to a throwaway variable because
    // satellite sentences answer no command.
    ParseGsaGsv(s, 0, &unused);
    double v = 0;
    if (id == u"$GPVTG") {
        GetFieldDouble(s, 2, &pos.m_Course);
        // Field 8 of VTG is km/h and becomes m/s: 36 gives 10. An unreadable field keeps the last
        // speed.
        if (GetFieldDouble(s, 8, &v) == 1)
            pos.m_Speed = v * (1.0 / 3.6);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (id == u"$GPRMC") {
        if (GetFieldDouble(s, 8, &v) == 1)
            pos.m_Speed = v * 0.514444;
        GetFieldDouble(s, 9, &pos.m_Course);
        GetField(s, 10, m_DateText);
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    } else if (id == u"$GPZDA") {
        const QString date = ZdaDateText(s);
        // A ZDA without a usable date must not wipe the one already known, or the next GGA would
        // have no date.
        if (!date.isEmpty())
            m_DateText = date;
        PublishPosition(G2KeepPosition, G2NoticeIfNew);
    }
}
