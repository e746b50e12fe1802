// The Pellago driver's raw recording into the receiver's memory: start with
// its status table, stop, the name of the running recording, the memory
// format and the occupation marks.

#include "gnss/drivers/keyvalue/G2Pellago.h"

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr int kMaxStatusQuestions = 7;

// Below a second the interval is sent as a rate, from there on in whole seconds: 200 gives 5HZ,
// 5000 gives 5S and 2500 gives 2S.
QByteArray intervalText(int ms)
{
    if (ms < 1000)
        return QString::asprintf("%.0lfHZ", 1.0 / (ms * 0.001)).toLatin1();
    return QString::asprintf("%dS", ms / 1000).toLatin1();
}

} // namespace

int G2Pellago::StartRawLogging(const char* fileName, int rateCode, int)
{
    const QByteArray name(fileName ? fileName : "");
    const int ms = GetRateMs(rateCode);
    if (!prepareRecording(name, QStringLiteral("The file name"), intervalText(ms > 0 ? ms : 1000)))
        return 0;
    const int start = send("SET,DEVICE.RECORD.STARTRECORD", 7);
    int count = start;
    int asked = 0;
    const auto ask = [this, &asked] {
        ++asked;
        return send("GET,DEVICE.RECORD.STATUS");
    };
    int status = m_RecordStatus.load();
    // A refused start leaves its code in m_RecordStatus. 107 and 110 are folded into 508 for its
    // message; other values below 501 except 208, such as -1, say nothing about the recording, so
    // the status is asked for.
    if (status == 107 || status == 110) {
        status = 508;
    } else if (status < 501 && status != 208) {
        count += ask();
        status = m_RecordStatus.load();
    }
    int message = 35578;
    switch (status) {
    case 208: message = 26806; break;
    case 501: ++count, message = 35588; break;
    case 502:
    case 505: break;
    case 503:
    case 506: {
        // Not settled yet: asked again after each pause while 503 lasts, a question before the
        // switch counting towards the limit of seven. Only 502 at the end is success, so 505,
        // accepted above, fails here.
        Pause(1000);
        const int first = ask();
        if (first != kAccepted) {
            count += first;
            break;
        }
        status = m_RecordStatus.load();
        while (status == 503 && asked < kMaxStatusQuestions) {
            Pause(1000);
            const int again = ask();
            if (again != kAccepted) {
                count += again;
                break;
            }
            status = m_RecordStatus.load();
        }
        if (m_RecordStatus.load() != 502)
            ++count;
        break;
    }
    case 504: ++count, message = 35589; break;
    case 507: ++count, message = 35590; break;
    case 508: ++count, message = 35591; break;
    default: ++count; break;
    }
    if (count == 0) {
        m_RawFileName = QString::fromLatin1(name);
        return 1;
    }
    recordingFailed(start, m_RawFileName, message);
    return 0;
}

int G2Pellago::StopRawLogging()
{
    m_RawFileName.clear();
    return send("SET,DEVICE.RECORD.STOPRECORD") == kAccepted ? 1 : 0;
}

int G2Pellago::GetRawLogFileName(QString* name)
{
    // Reset so that a missing answer cannot look like a running recording.
    m_RecordStatus = -1;
    send("GET,DEVICE.RECORD.STATUS");
    const int status = m_RecordStatus.load();
    // A recording is running for which this driver holds no name.
    if ((status == 502 || status == 505) && m_RawFileName.isEmpty())
        m_RawFileName = QStringLiteral("*unknown*");
    if (name)
        *name = m_RawFileName;
    return 1;
}

// Only an outright refusal gives 0; a missing answer counts as success.
int G2Pellago::FormatMemory()
{
    return send("SET,DEVICE.FORMAT") == kRefused ? 0 : 1;
}
