// The newer Tolvane driver's logging on the receiver: memory, the file
// list, raw (.m00) and RINEX logging, occupation marks and file deletion.

#include "gnss/drivers/sentence/G2Tolvane2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Texts.h"
#include "tools/IniConfig.h"

namespace {

template <class... Args> QByteArray printed(const char* format, Args... args)
{
    return QString::asprintf(format, args...).toLatin1();
}

constexpr int kReference = 16;
constexpr int kRinex = 2, kRinexOccupations = 4;
// A receiver that never marks a last page is not asked for ever.
constexpr int kMaxDirPages = 64;
// Profile and point texts hold 99 bytes.
constexpr int kFieldMaxName = 99;
constexpr char kRinexFolder[] = "Data\\Gps\\Rinex\\";

// Characters that would widen the receiver's delete mask or split the
// sentence.
bool plainFileName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    // The cast matters where char is signed: a byte above 0x7F would be negative there and count
    // as a control character.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || QByteArrayView("|\\/,*$").contains(c))
            return false;
    return true;
}

} // namespace

// The value must match one bit exactly: 2 gives "1" and 16 gives "4", while a combination or an
// unknown bit gives an empty text.
QByteArray G2Tolvane2::LoggingRateText(int rateBit)
{
    struct Pair
    {
        int bit;
        const char* text;
    };
    static const Pair pairs[] = {{1, "150"}, {2, "1"},    {4, "2"},    {8, "3"},    {16, "4"},  {32, "5"},
                                 {64, "8"},  {128, "10"}, {256, "12"}, {512, "14"}, {1024, "15"}};
    for (const Pair& p : pairs)
        if (p.bit == rateBit)
            return p.text;
    return {};
}

QByteArray G2Tolvane2::RawSessionFolderSetting()
{
    const QByteArray folder =
        config_getItemValue(QStringLiteral("Tolvane2"), QStringLiteral("RawSessionFolder")).toLatin1();
    // DeleteFiles puts this name into a delete path, so a setting that is empty or holds mask or
    // separator characters is replaced by Default.
    return plainFileName(folder) ? folder : QByteArray("Default");
}

int G2Tolvane2::GetMemoryInfo()
{
    return accepted("$PTVQQ,MST,0,200") ? 1 : 0;
}

// m_DirListingPending is cleared outside this method when the listing ends. The first request
// carries 0 and the following ones 1. The result is true only if the end came within kMaxDirPages
// pages and no request was refused.
bool G2Tolvane2::listFiles(int fileType)
{
    m_DirListingPending = 1;
    for (int page = 0; page < kMaxDirPages && m_DirListingPending.load() == 1; ++page) {
        // The receiver wants the trailing comma.
        if (!accepted(printed("$PTVQQ,DIR,0,200,4,%d,%d,", fileType, page == 0 ? 0 : 1))) {
            m_DirListingPending = 0;
            return false;
        }
    }
    const bool complete = m_DirListingPending.load() == 0;
    m_DirListingPending = 0;
    return complete;
}

int G2Tolvane2::RequestFileList()
{
    const bool memory = GetMemoryInfo() == 1;
    // Emptied even when the memory query failed, so that an old list is not taken for a new one;
    // DeleteFiles decides by this list.
    m_FileList.RemoveAllFiles();
    StopOutput();
    const bool ok = memory && listFiles(104) && listFiles(126);
    StartPositionOutput();
    return ok ? 1 : 0;
}

// Asks about raw logging first and about RINEX only if no raw log is active. The result is 1 even
// when nothing is being logged; the name then stays empty. m_RinexLogging is left set for
// MarkOccupation to use.
int G2Tolvane2::GetRawLogFileName(QString* name)
{
    m_RinexLogging = 0;
    if (name)
        name->clear();
    {
        std::lock_guard<std::mutex> lock(m_TextLock);
        m_LogFileName.clear();
    }
    if (accepted("$PTVQQ,LOG,0,200") && m_LoggingActive.load() != 0) {
        if (name)
            *name = QString::fromLatin1(LogFileName());
    } else if (accepted("$PTVQQ,ROL,0,200,1") && m_LoggingActive.load() != 0) {
        m_RinexLogging = 1;
        if (name)
            *name = QStringLiteral("RINEX");
    }
    return 1;
}

// The file name is checked only for raw logging, because the RINEX sentence does not carry it.
// Position output restarts whether or not logging began.
int G2Tolvane2::StartRawLogging(const char* fileName, int rateBit, int kind)
{
    const QByteArray name(fileName ? fileName : "");
    if (kind != kRinex && kind != kRinexOccupations && !SafeField(name, kFieldMaxName, QStringLiteral("The file name")))
        return 0;
    StopOutput();
    bool ok = GetMemoryInfo() == 1;
    if (ok) {
        const structProfileG2* p = GetProfile();
        if (kind == kRinexOccupations && p && p->Mode == kReference)
            SetAntenna();
        const QByteArray rate = LoggingRateText(rateBit);
        QByteArray s;
        if (kind == kRinex || kind == kRinexOccupations) {
            // Kind 2 with rate bit 2 gives "$PTVQS,ROL,1,1,0,1,Observer,Agency,0".
            s = "$PTVQS,ROL,1," + rate + (kind == kRinex ? ",0" : ",1") + ",1,Observer,Agency,0";
            m_RinexLogging = 1;
        } else {
            s = "$PTVQS,LOG," + rate + ",0,0,0,0," + name + ",0,0,0";
            m_RinexLogging = 0;
        }
        ok = accepted(s);
    }
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2Tolvane2::StopRawLogging()
{
    // A reference station logs what it transmits: the stop waits until the
    // real-time link is down.
    if (instrumentType() == kReference && m_AlertFlag.load() == 1) {
        ShowMessage(G2Text(26804),
                    QStringLiteral("Raw data logging cannot be stopped while real time corrections are being "
                                   "transmitted. Disconnect the real time device prior to stopping raw data logging."));
        return 0;
    }
    // Both kinds of logging are stopped without asking which one runs, so the results are ignored.
    accepted("$PTVQS,LOG,0,0,0,0,0,,0,0,0");
    accepted("$PTVQS,ROL,1,0,1,1,Observer,Agency,0");
    return 1;
}

// Type 0 begins an occupation, type 1 ends it and type 2 sends POQ; other types do nothing and
// return 1. An empty point id is allowed: type 0 then sends only POB, and type 1 sends nothing.
int G2Tolvane2::MarkOccupation(int type, const char* pointId, const char*)
{
    const QByteArray id(pointId ? pointId : "");
    if ((type == 0 || type == 1) && !id.isEmpty() && !SafeField(id, kFieldMaxName, QStringLiteral("The point id")))
        return 0;
    const double height = Config() ? Config()->GetAntennaHeight(2) : 0.0;
    switch (type) {
    case 0: {
        bool ok = true;
        if (m_RinexLogging.load() == 1 && !id.isEmpty())
            ok = accepted("$PTVQS,ROL,6," + id + printed(",%.3f,0", height));
        // POB is sent even when the RINEX mark was refused, but the refusal still makes the result
        // 0.
        ok = accepted("$PTVQS,POB") && ok;
        return ok ? 1 : 0;
    }
    case 1:
        if (id.isEmpty())
            return 1;
        return accepted("$PTVQS,POE," + id + printed(",%.3f,0", height)) ? 1 : 0;
    case 2:
        return accepted("$PTVQS,POQ,0") ? 1 : 0;
    default:
        return 1;
    }
}

int G2Tolvane2::DeleteFiles(const char* fileName, int)
{
    const QByteArray name(fileName ? fileName : "");
    const QByteArray raw = "$PTVQS,DEL,4,200,0,KVX\\" + RawSessionFolderSetting() + "\\";
    // Handled before the name checks, since plainFileName refuses an asterisk. It clears both the
    // raw and the RINEX folder and returns 1 whatever the receiver answers.
    if (name == "*") {
        accepted(raw + "|.|");
        accepted(QByteArray("$PTVQS,DEL,4,200,0,") + kRinexFolder + "|.|");
        return 1;
    }
    // The receiver reads the name as a mask: only a file it listed, by a
    // plain name, is deleted.
    bool listed = false;
    const QString wide = QString::fromLatin1(name);
    for (int i = 0; !listed && i < m_FileList.GetFileCount(); ++i)
        if (const G2DataFile* f = m_FileList.GetFile(i))
            listed = f->m_Name == wide;
    if (!plainFileName(name) || !listed)
        return 0;
    // The name alone decides the folder: one containing ".m00" is deleted from the raw session
    // folder, and other names from the RINEX folder.
    if (name.contains(".m00"))
        return accepted(raw + name) ? 1 : 0;
    return accepted(QByteArray("$PTVQS,DEL,4,200,0,") + kRinexFolder + name) ? 1 : 0;
}
