#include "gnss/drivers/other/G2Marvane.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/GrilCommon.h"

namespace {

constexpr int kLinkReceiverModem = 8;

// Leading digits of a text part, -1 when it holds none.
int Digits(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

} // namespace

G2Marvane::G2Marvane(CGPSConfig* config) : G2Gril(config, gril::Dialect::Marvane, &G2Marvane::MakeDateTime)
{
}

G2Marvane::~G2Marvane()
{
    // The reader calls into this class: it ends first.
    Shutdown();
}

G2DateTime G2Marvane::MakeDateTime(const QString& dateText, const QString& timeText)
{
    const QString date = dateText.size() >= 6 ? dateText.left(6) : QString();
    if (timeText.size() >= 6)
        return MakeDateTimeFromNmea(date, timeText.left(6));
    // No time read: the clock's, all UTC, so that the date cannot be the
    // local one's neighbour.
    const G2DateTime now = s_UtcClock();
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
    if (now.IsValid()) {
        hour = now.GetHour();
        minute = now.GetMinute();
        second = now.GetSecond();
        day = now.GetDay();
        month = now.GetMonth();
        year = now.GetYear();
    }
    if (!date.isEmpty()) {
        day = Digits(date.mid(0, 2));
        month = Digits(date.mid(2, 2));
        year = 2000 + Digits(date.mid(4, 2));
    }
    const G2DateTime out(year, month, day, hour, minute, second);
    if (!out.IsValid() || out.GetYear() != year || out.GetMonth() != month || out.GetDay() != day)
        return G2DateTime(0.0, G2DateTime::invalid);
    return out;
}

std::uint32_t G2Marvane::Model() const
{
    const structProfileG2* p = GetProfile();
    return p ? p->Model : m_ModelId;
}

bool G2Marvane::groupA() const
{
    const std::uint32_t model = Model();
    return model == 0x1000001 || model == 0x1000020 || model == 0x4000001;
}

int G2Marvane::OpenSession()
{
    const bool ok = OpenGril();
    for (const char* port : {"a", "b", "c", "d"})
        Send(gril::Printed("%%ack%%set,/par/dev/ser/%s/echo,/dev/null", port));
    return ok ? 1 : 0;
}

int G2Marvane::SetAntenna(QString*)
{
    Send("%ack%set,/par/ref/ant/offs,{0,0,0}");
    return 1;
}

QByteArray G2Marvane::PowerQuery() const
{
    return groupA() ? "%req%print,/par/pwr/bat:on" : "%req%print,/par/pwr:on";
}

bool G2Marvane::SelectSystems(int systems)
{
    return Accepted((systems & G2SysGlonass) != 0 ? "%ack%set,/par/pos/sys,{on,on}" : "%ack%set,/par/pos/sys,{on,off}");
}

int G2Marvane::StartPositionOutput()
{
    // No reply waits: the reader thread calls this too, and would wait for
    // its own verdicts.
    for (const char* m : {"DL", "AP", "AB", "NP"})
        Send(gril::Printed("em,/cur/term,/msg/jps/%s:1", m), 0);
    m_Replies.SetOutputOn(1);
    return 1;
}

int G2Marvane::StopOutput()
{
    const bool ok = Accepted("%ack%dm,/cur/term");
    m_Replies.SetOutputOn(0);
    return ok ? 1 : 0;
}

int G2Marvane::RequestFileList()
{
    const bool files = Accepted("%req%print,/log:on");
    const bool current = Accepted("%req%print,/cur/log:on");
    return files && current ? 1 : 0;
}

int G2Marvane::GetRawLogFileName(QString* name)
{
    if (RequestFileList() != 1 && !Accepted("%req%print,/cur/log:on"))
        return 0;
    if (name)
        *name = m_FileList.GetCurrentFile();
    return 1;
}

int G2Marvane::StartRawLogging(const char* name, int rateCode, int)
{
    if (!gril::IsSafeValue(name ? QByteArray(name) : QByteArray(), true))
        return 0;
    StopOutput();
    if (groupA())
        Send("%ack%set,/ext/audio/vol/1,0");
    const int r = gril::StartLogCommands(*this, name, rateCode);
    StartPositionOutput();
    return r;
}

int G2Marvane::ResetRtk()
{
    return Accepted("%ack%set,/par/pos/pd/reset,on") ? 1 : 0;
}

unsigned G2Marvane::GetLinkInfoFields()
{
    const structProfileG2* p = GetProfile();
    return gril::LinkInfoFields(p && p->Correction.Mode == kLinkReceiverModem ? 0x7F : 0x6F);
}

