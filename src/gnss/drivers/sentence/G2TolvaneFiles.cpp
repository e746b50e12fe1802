// The older Tolvane driver's raw logging on the receiver's card (folder KVX,
// files *.m00), occupation marks, memory and the file listing.

#include "gnss/drivers/sentence/G2Tolvane.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/drivers/sentence/RawLogFileName.h"

namespace {

// A receiver that never reports its last page is not asked for ever.
constexpr int kMaxDirPages = 1000;
constexpr int kTextMax = 99;

// A text that goes into one field of a sentence.
bool safeText(const QByteArray& text)
{
    return !text.isEmpty() && G2IsSafeCommandField(text, ",*$", kTextMax);
}

} // namespace

QByteArray G2Tolvane::LogRateCode(int rateFlag)
{
    switch (rateFlag) {
    case 1: return "150";
    case 2: return "1";
    case 4: return "2";
    case 8: return "3";
    case 16: return "4";
    case 32: return "5";
    case 64: return "8";
    case 128: return "10";
    case 256: return "12";
    case 512: return "14";
    case 1024: return "15";
    default: return {};
    }
}

int G2Tolvane::GetMemoryInfo()
{
    accepted("$PTVQQ,MEM,0,200");
    accepted("$PTVQQ,MST,0,200");
    return 1;
}

int G2Tolvane::RequestFileList()
{
    m_DirListingPending = 1;
    m_DirEntryCount = 0;
    int result = 1;
    int page = 0;
    for (int pages = 0; m_DirListingPending.load() == 1; ++pages) {
        if (pages == kMaxDirPages || !accepted("$PTVQQ,DIR,0,200,1,54," + QByteArray::number(page) + ",KVX\\|.m00")) {
            m_DirListingPending = 0;
            result = 0;
            break;
        }
        page = 1;
    }
    return result;
}

int G2Tolvane::GetRawLogFileName(QString* name)
{
    return sentence::GetRawLogFileName(*this, name);
}

int G2Tolvane::StartRawLogging(const char* fileName, int rateFlag, int)
{
    const QByteArray name(fileName ? fileName : "");
    // The name is a field of the sentence: one that would split it is not sent.
    if (!safeText(name))
        return 0;
    const QByteArray rate = LogRateCode(rateFlag);
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    const QByteArray s = "$PTVQS,LOG," + rate + "," + rate + ",10,1,0," + name + ",," +
                         QString::asprintf("%.3f", antenna).toLatin1() + ",0";
    return accepted(s) ? 1 : 0;
}

int G2Tolvane::StopRawLogging()
{
    return accepted("$PTVQS,LOG,0,0,0,1,0,,,0,0") ? 1 : 0;
}

int G2Tolvane::MarkOccupation(int begin, const char* pointId, const char*)
{
    const structProfileG2* p = GetProfile();
    // Only the begin of an occupation is marked, and only while logging.
    if (begin != 1 || !p || p->RawLogging.Active != 1)
        return 1;
    const QByteArray id(pointId ? pointId : "");
    if (!safeText(id))
        return 0;
    return accepted("$PTVQS,POQ,1," + id + ",0,0") ? 1 : 0;
}

int G2Tolvane::DeleteFiles(const char* name, int)
{
    const QByteArray n(name ? name : "");
    if (n == "*")
        return accepted("$PTVQS,DEL,1,200,0,KVX\\|.|") ? 1 : 0;
    // The name becomes part of a file mask: wild cards, folder separators
    // or a field break would delete other files than the one listed.
    for (const char c : n) {
        if (c == '|' || c == '\\' || c == ',' || c == '*' || G2IsControlCharacter(char32_t(static_cast<unsigned char>(c))))
            return 0;
    }
    bool listed = false;
    for (int i = 0; i < m_FileList.GetFileCount() && !listed; ++i) {
        const G2DataFile* f = m_FileList.GetFile(i);
        listed = f && !n.isEmpty() && f->m_Name == QString::fromLatin1(n);
    }
    if (!listed)
        return 0;
    return accepted("$PTVQS,DEL,1,200,0,KVX\\" + n + ".|") ? 1 : 0;
}
