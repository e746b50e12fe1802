#include "job/TDSRaw.h"
#include "tools/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "job/RawCipherAhead.h"
#include "job/RawFormat.h"
#include "job/RawOutputFile.h"
#include "ui/units/COrientate.h"
#include "tools/base/QVBaseApp.h"
#include "tools/BlowFish.h"
#include "tools/IniConfig.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "platform/codebase/DbfTable.h"
#include "ui/units/CParseEngine.h"
#include "ui/units/CSurveyUtility.h"

// ------------------------------------------------------------------ file handle

// One open raw file: appends go to the end (O_APPEND), reads go through
// pread at the reader's own offset, so a batch of writes and a replay can
// share the handle. Writes are collected while per-record flushing is off.
class CTDSRaw::FileHandle
{
public:
    ~FileHandle() { Close(); }

    bool Open(const QString& path, bool append)
    {
        const QByteArray p = QFile::encodeName(path);
        const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
        m_fd = ::open(p.constData(), flags, 0666);
        return m_fd >= 0;
    }
    bool IsOpen() const { return m_fd >= 0; }

    // False when this record, or one collected before it, did not reach the
    // file; the reason stays in error until the next successful flush.
    bool Write(QByteArrayView bytes, QByteArrayView more = {})
    {
        m_pending.append(bytes);
        m_pending.append(more);
        if (m_pending.size() >= 256 * 1024)
            return Flush();
        return m_ok;
    }
    // Writes what was collected. A write cut short (a full disk) is taken back
    // to the last whole record, so a later append never joins a torn one.
    bool Flush()
    {
        const bool earlier = m_ok;
        m_ok = true;
        if (m_fd < 0 || m_pending.isEmpty()) {
            m_pending.clear();
            return earlier;
        }
        struct stat st {};
        const off_t start = ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
        const char* p = m_pending.constData();
        qsizetype left = m_pending.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fail(n < 0 ? errno : EIO);
                if (start >= 0 && left != m_pending.size() && ::ftruncate(m_fd, start) != 0)
                    fail(errno);
                m_writtenSize = -1;
                m_pending.clear();
                tornTail = EndsInTornLine();
                return false;
            }
            p += n;
            left -= n;
        }
        startWriteback(start, m_pending.size());
        m_writtenSize = start >= 0 ? start + m_pending.size() : -1;
        // Emptied but kept: a batch collects its next records in the same
        // memory.
        m_pending.resize(0);
        return earlier && m_ok;
    }
    // Flushes and asks the system to put the bytes on the disk: a store is
    // not done while its records sit in the page cache.
    bool Sync()
    {
        const bool flushed = Flush();
        m_unsentFrom = -1;
        m_unsent = 0;
        if (m_fd >= 0 && ::fdatasync(m_fd) != 0) {
            fail(errno);
            m_ok = true;
            return false;
        }
        return flushed;
    }
    QString error;

    qint64 Size()
    {
        Flush();
        struct stat st;
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
            return -1;
        return static_cast<qint64>(st.st_size);
    }
    // What tells this file from itself changed: its inode, size and times.
    struct Identity
    {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        timespec mtime{};
        timespec ctime{};
        bool operator==(const Identity& o) const
        {
            return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
                && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
                && ctime.tv_nsec == o.ctime.tv_nsec;
        }
    };
    bool GetIdentity(Identity& id)
    {
        Flush();
        struct stat st;
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
            return false;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtime = st.st_mtim;
        id.ctime = st.st_ctim;
        return true;
    }
    // Bytes at an offset; fewer at the end of the file, -1 on error.
    qint64 ReadAt(qint64 offset, char* buf, qint64 n)
    {
        // Collected appends land at the end: a read that stops short of the
        // size written so far does not need them out (a pass that appends as
        // it reads would otherwise write a few records at every buffer).
        if (m_writtenSize < 0 || offset + n > m_writtenSize)
            Flush();
        return ReadFileAt(m_fd, offset, buf, n);
    }
    // Whether a read may go on another descriptor of the file: nothing is
    // collected to be written, and no write failed untold (a read here
    // would flush, and the flush forget the failure).
    bool ReadsElsewhere() const { return m_fd >= 0 && m_pending.isEmpty() && m_ok; }
    int Descriptor() const { return m_fd; }
    bool Close()
    {
        if (m_fd < 0)
            return true;
        bool ok = Flush();
        if (::close(m_fd) != 0) {
            fail(errno);
            ok = false;
        }
        m_fd = -1;
        return ok;
    }

    // Whether the text ends in a line without its line end (a mark alone is
    // no line).
    bool EndsInTornLine()
    {
        if (encoding != CTDSRaw::EncAnsi && encoding != CTDSRaw::EncUtf8 && encoding != CTDSRaw::EncUtf16)
            return false;
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
            return false;
        const bool wide = encoding == CTDSRaw::EncUtf16;
        const qint64 mark = encoding == CTDSRaw::EncUtf8 ? 3 : wide ? 2 : 0;
        const qint64 unit = wide ? 2 : 1;
        char tail[2] = {'\n', 0};
        if (st.st_size <= mark || ::pread(m_fd, tail, size_t(unit), st.st_size - unit) != unit)
            return false;
        return !(tail[0] == '\n' && (!wide || tail[1] == 0));
    }

    // Text encoding of the records written through this handle.
    int encoding = CTDSRaw::EncAnsi;
    // The file ends in a line without its line end.
    bool tornTail = false;

private:
    void fail(int err)
    {
        m_ok = false;
        error = QString::fromLocal8Bit(std::strerror(err));
    }
    // A batch of appends (a re-adjustment, a recomputation) is sent to the
    // disk while the batch goes on, so that its closing sync waits for the
    // last part only. Errors are the closing sync's to tell.
    void startWriteback(off_t start, qsizetype written)
    {
        if (start < 0)
            return;
        if (m_unsentFrom < 0)
            m_unsentFrom = start;
        m_unsent += written;
        if (m_unsent < kWritebackBytes)
            return;
        ::sync_file_range(m_fd, m_unsentFrom, static_cast<off_t>(m_unsent), SYNC_FILE_RANGE_WRITE);
        m_unsentFrom = -1;
        m_unsent = 0;
    }
    static constexpr qsizetype kWritebackBytes = 64 * 1024;

    int m_fd = -1;
    QByteArray m_pending;
    bool m_ok = true;
    off_t m_unsentFrom = -1;
    qint64 m_unsent = 0;
    // The file's size after the last flush that wrote, -1 when not known.
    qint64 m_writtenSize = -1;
};

// What a reading of an enciphered file keeps: the blocks of one read buffer
// deciphered in one call, and the texts of a whole reading, so that the
// reading after a replay (opening a job reads its file twice) deciphers
// nothing again. The texts are kept only of a file read from its start to
// its end without damage, and serve while the file is the same file. While
// the reader parses one buffer, the next is deciphered on another thread.
struct CTDSRaw::CipherReading
{
    // plain: into texts when aheadKept, else into aheadPlain.
    using Ahead = RawCipherBlock;
    std::vector<Ahead> ahead;
    size_t aheadNext = 0;
    // The cipher text of the blocks gathered without their lengths, and its
    // plain text when it is not deciphered straight into texts.
    RawBytes aheadCipher;
    RawBytes aheadPlain;
    bool aheadKept = false;
    // Whether the plain bytes of the blocks from some block on to the last
    // were tested, and found all ASCII, in one go: most are, and a test a
    // record costs more.
    bool aheadAsciiTested = false;
    bool aheadAscii = false;
    // The thread that deciphers the next buffer; it lives for one reading.
    std::unique_ptr<CRawCipherAhead> worker;
    bool workerRefused = false;

    // The kept blocks follow one another in the file without a gap: a block
    // starts where the one before it ends.
    struct Text
    {
        qint64 next;         // offset of the block after
        std::uint32_t begin; // into texts, which never outgrow kMaxKept
        std::uint32_t end;
    };
    // Kept texts beyond this many bytes are not worth their memory.
    static constexpr size_t kMaxKept = size_t(64) << 20;
    static_assert(kMaxKept <= UINT32_MAX);
    // The plain blocks of the reading, pads and all, and the texts that were
    // not read from them (another key's).
    std::vector<char, UninitAllocator<char>> texts;
    std::vector<Text> records;
    FileHandle::Identity identity;
    bool building = false;
    bool complete = false;
    bool serving = false;
    size_t servingNext = 0;

    const unsigned char* AheadPlain(const Ahead& a) const
    {
        return (aheadKept ? reinterpret_cast<const unsigned char*>(texts.data()) : aheadPlain.data()) + a.plain;
    }
    void StopWorker()
    {
        worker.reset();
        workerRefused = false;
    }
    void ClearAhead()
    {
        ahead.clear();
        aheadNext = 0;
        aheadKept = false;
        aheadAsciiTested = aheadAscii = false;
    }
    void DropKept()
    {
        building = complete = serving = false;
        servingNext = 0;
        // Blocks deciphered into the texts go with them.
        if (aheadKept)
            ClearAhead();
        decltype(texts)().swap(texts);
        std::vector<Text>().swap(records);
    }
};

// ------------------------------------------------------------------ helpers

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";
const char kUtf16Bom[] = "\xFF\xFE";

// What the reader reads at a time, at the least; what the second thread
// reads and deciphers at a time, large enough that sharing it out among
// the lanes costs little beside it.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr qint64 kAheadChunk = 4 * kReadChunk;

// Ends a line that was cut off before the next record is appended: such a
// line holds a cut value ("EL100.0" of "EL100.0300") and, once it has its
// line end, would read as a whole record. No record holds it.
constexpr char16_t kCutMark = 0x18;
QString damagedNote(const QString& text)
{
    return QStringLiteral("--Damaged record, not read: ") + text;
}
// An enciphered record that cannot be deciphered shows where it lay.
QString damagedBlockNote(qint64 offset, qint64 length)
{
    return damagedNote(QStringLiteral("%1 bytes at byte %2").arg(length).arg(offset));
}

// The key of files written before the key became a setting.
const char kDefaultKeySetting[] = {'Q', 'v', 'R', '#', '8', 'm', 'T', 'k'};

// Characters a record never holds: line ends, and the mark of a cut-off line.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == '\v' || u == '\f' || u == 0x85 || u == 0x2028 || u == 0x2029
        || u == kCutMark;
}

// At most `limit` UTF-16 units, never half of a surrogate pair.
QString cutChars(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    int n = limit;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// UTF-8 of the text, cut at a character boundary to at most `limit` bytes.
QByteArray utf8Limited(const QString& text, int limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    int n = limit;
    while (n > 0 && (static_cast<unsigned char>(bytes.at(n)) & 0xC0) == 0x80)
        --n;
    bytes.truncate(n);
    return bytes;
}

QByteArray encodeText(const QString& text, int encoding)
{
    switch (encoding) {
    case CTDSRaw::EncUtf8:
        return text.toUtf8();
    case CTDSRaw::EncUtf16: {
        QByteArray out;
        out.resize(text.size() * 2);
        char* p = out.data();
        for (QChar c : text) {
            *p++ = static_cast<char>(c.unicode() & 0xFF);
            *p++ = static_cast<char>(c.unicode() >> 8);
        }
        return out;
    }
    default:
        return text.toLatin1(); // characters outside Latin-1 become '?'
    }
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = d.decode(bytes);
    return !d.hasError();
}

// A line of a file without byte-order mark: UTF-8 when it is valid UTF-8,
// else 8-bit text.
QString decodeUnmarked(const char* p, qsizetype n)
{
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(p, n);
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = d.decode(QByteArrayView(p, n));
    if (!d.hasError())
        return s;
    return QString::fromLatin1(p, n);
}

// The memory of a string the caller alone holds, with room for n units and
// the terminating null; null when it must be made anew. Records and fields
// are set one after another into the same string: Qt's resize and append are
// calls of their own for each, which cost more than the short copy itself.
inline __attribute__((always_inline)) char16_t* roomFor(QString& s, qsizetype n)
{
    // capacity() counts from the start of the memory; a string whose front
    // was cut off begins further in, and only the room after it is its own.
    if (!s.isDetached())
        return nullptr;
    const qsizetype room = s.capacity() - s.data_ptr().freeSpaceAtBegin();
    return n < room ? s.data_ptr().data() : nullptr;
}

// The length of a string whose first n units roomFor's memory now holds.
inline __attribute__((always_inline)) void setLength(QString& s, qsizetype n)
{
    s.data_ptr().size = n;
    s.data_ptr().data()[n] = u'\0';
}

// A string of room for n units and some more, so that the records and fields
// after this one fit in it too.
QString withRoom(qsizetype n)
{
    QString s;
    s.reserve(std::max<qsizetype>(n + 1, 128));
    return s;
}

// Whether n bytes are all ASCII; sixteen a test, the last sixteen of a
// longer text tested again rather than one by one.
bool allAscii(const char* p, qsizetype n)
{
    unsigned high = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        for (qsizetype i = 0; i + 16 <= n; i += 16)
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        return _mm_movemask_epi8(any) == 0;
    }
#endif
    for (qsizetype i = 0; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]) & 0x80u;
    return high == 0;
}

// ASCII bytes widened to UTF-16 units; the last sixteen of a longer text are
// widened again rather than one by one.
void widenAscii(char16_t* d, const char* p, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i zero = _mm_setzero_si128();
        auto widen16 = [&](qsizetype at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at + 8), _mm_unpackhi_epi8(v, zero));
        };
        for (; i + 16 <= n; i += 16)
            widen16(i);
        if (i < n)
            widen16(n - 16);
        return;
    }
#endif
    for (; i < n; ++i)
        d[i] = char16_t(static_cast<unsigned char>(p[i]));
}

// Plain ASCII text (most records) widened into the memory the string holds
// already; false, and the string untouched, for any other text.
bool setAscii(QString& out, const char* p, qsizetype n)
{
    if (!allAscii(p, n))
        return false;
    char16_t* d = roomFor(out, n);
    if (!d) {
        out = withRoom(n);
        d = out.data_ptr().data();
    }
    widenAscii(d, p, n);
    setLength(out, n);
    return true;
}

// UTF-8 decoded into the memory the string holds already, by one decoder per
// thread; false when the bytes are not UTF-8 (the string's text is then
// undefined and the caller sets it).
bool setUtf8(QString& out, const char* p, qsizetype n)
{
    thread_local QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    utf8.resetState();
    const qsizetype need = utf8.requiredSpace(n);
    char16_t* d = roomFor(out, need);
    if (!d) {
        out = withRoom(need);
        d = out.data_ptr().data();
    }
    QChar* const begin = reinterpret_cast<QChar*>(d);
    QChar* const end = utf8.appendToBuffer(begin, QByteArrayView(p, n));
    setLength(out, end - begin);
    return !utf8.hasError();
}

void stripLineEnd(QString& s)
{
    while (!s.isEmpty() && (s.back() == u'\n' || s.back() == u'\r'))
        s.chop(1);
}

// The skipped-empty comma split of wcstok, made once for a line: readers ask
// for one field after another of the same record, and a scan from the start
// of the line for each would cost the line's length each time. The split of
// the last line asked about is kept per thread.
//
// A line in memory of its own is known again by that memory alone: the
// split holds a share of it, and Qt copies shared memory before any change,
// so the same memory at the same length is the same text, whether a string
// or a view shows it. Any other view, or a string on memory it does not own,
// is known by a copy of its text.
struct LineSplit
{
    QString held; // the line split last, shared; null when it was a view
    std::vector<char16_t> text; // that view's text
    qsizetype copied = -1; // its length; -1 when the line is held
    // start, length of each field
    std::vector<std::pair<qsizetype, qsizetype>> fields;
    qsizetype count = 0;
    bool lineEnds = false; // holds \r or \n
};

LineSplit& lineSplit()
{
    thread_local LineSplit s;
    return s;
}

void splitText(LineSplit& s, const char16_t* text, qsizetype n)
{
    // A field takes a unit and its comma, the last none.
    if (qsizetype(s.fields.size()) < n / 2 + 1)
        s.fields.resize(size_t(n / 2 + 1));
    std::pair<qsizetype, qsizetype>* const fields = s.fields.data();
    qsizetype count = 0;
    qsizetype start = 0; // of the field being looked at
    const auto cut = [&](qsizetype comma) __attribute__((always_inline)) {
        if (comma > start)
            fields[count++] = {start, comma - start};
        start = comma + 1;
    };
#if defined(__SSE2__)
    // Fields are short, so a branch per comma costs more than the scan: the
    // commas of sixteen characters at a time become bits, walked in order.
    // The narrowing saturates, so no character above U+00FF reads as one.
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i ends = _mm_setzero_si128();
    const auto scan = [&](const char16_t* p, qsizetype at) __attribute__((always_inline)) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const __m128i bytes = _mm_packus_epi16(lo, hi);
        unsigned commas = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
        ends = _mm_or_si128(ends, _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        while (commas) {
            cut(at + __builtin_ctz(commas));
            commas &= commas - 1;
        }
    };
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16)
        scan(text + i, i);
    if (i < n) {
        // The rest, after zeros, which are neither comma nor line end: no
        // read past the line's memory.
        char16_t tail[16] = {};
        std::memcpy(tail, text + i, size_t(n - i) * sizeof(char16_t));
        scan(tail, i);
    }
    s.lineEnds = _mm_movemask_epi8(ends) != 0;
#else
    bool lineEnds = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u',')
            cut(i);
        else if (text[i] == u'\r' || text[i] == u'\n')
            lineEnds = true;
    }
    s.lineEnds = lineEnds;
#endif
    cut(n);
    s.count = count;
}

// The split of a view's text, which is not the held line's memory: the kept
// one when it is of the same text.
const LineSplit& splitOfText(LineSplit& s, QStringView line)
{
    const qsizetype n = line.size();
    if (s.copied == n && std::memcmp(s.text.data(), line.utf16(), size_t(n) * sizeof(char16_t)) == 0)
        return s;
    if (qsizetype(s.text.size()) < n)
        s.text.resize(size_t(n));
    std::memcpy(s.text.data(), line.utf16(), size_t(n) * sizeof(char16_t));
    s.held = QString();
    s.copied = n;
    splitText(s, s.text.data(), n);
    return s;
}

// The split of a line that is a view. A view of the held line's memory at
// its length is that line, whose split is kept: most views are of the record
// the reader has just set and split, and a look at the text would copy and
// split it again.
inline __attribute__((always_inline)) const LineSplit& splitOf(QStringView line)
{
    LineSplit& s = lineSplit();
    const char16_t* const held = reinterpret_cast<const char16_t*>(s.held.data_ptr().data());
    if (held && line.utf16() == held && line.size() == s.held.size())
        return s;
    return splitOfText(s, line);
}

// The split of a line held by a string: the kept one when it is of the same
// memory.
inline __attribute__((always_inline)) const LineSplit& splitOf(const QString& line)
{
    if (!line.data_ptr().isMutable())
        return splitOf(QStringView(line));
    LineSplit& s = lineSplit();
    if (line.data_ptr().isSharedWith(s.held.data_ptr()) && line.constData() == s.held.constData()
        && line.size() == s.held.size())
        return s;
    s.held = line;
    s.copied = -1;
    splitText(s, reinterpret_cast<const char16_t*>(line.constData()), line.size());
    return s;
}

// The split lets go of the string's memory, which its owner then changes in
// place (a reader setting the next record into it).
inline void releaseSplitOf(const QString& line)
{
    LineSplit& s = lineSplit();
    if (line.data_ptr().isSharedWith(s.held.data_ptr()))
        s.held = QString();
}

// Where the first line feed of n bytes lies, -1 when there is none. Most
// records are shorter than 64 bytes: a look at sixteen at a time, without the
// call, before the library's search.
inline __attribute__((always_inline)) qint64 lineEndIn(const char* p, qint64 n)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    qint64 i = 0;
    for (; i + 16 <= n && i < 64; i += 16) {
        const unsigned hit = unsigned(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf)));
        if (hit)
            return i + __builtin_ctz(hit);
    }
    p += i;
    n -= i;
    const void* hit = std::memchr(p, '\n', static_cast<size_t>(n));
    return hit ? i + (static_cast<const char*>(hit) - p) : -1;
#else
    const void* hit = std::memchr(p, '\n', static_cast<size_t>(n));
    return hit ? static_cast<const char*>(hit) - p : -1;
#endif
}

// A record of ASCII bytes (most records) widened into the memory the string
// holds already and split at its commas in the same pass over its bytes:
// the field reader then finds the split made. False for any other text; the
// string's text is then undefined and the caller sets it.
bool setAsciiSplit(QString& out, const char* p, qsizetype n)
{
#if defined(__SSE2__)
    char16_t* d = roomFor(out, n);
    if (!d) {
        out = withRoom(n);
        d = out.data_ptr().data();
    }
    LineSplit& s = lineSplit();
    // Nothing kept while the split is made: a text that is not ASCII
    // leaves no split behind.
    s.held = QString();
    s.copied = -1;
    if (qsizetype(s.fields.size()) < n / 2 + 1)
        s.fields.resize(size_t(n / 2 + 1));
    std::pair<qsizetype, qsizetype>* const fields = s.fields.data();
    qsizetype count = 0;
    qsizetype start = 0;
    const auto cut = [&](qsizetype comma) __attribute__((always_inline)) {
        if (comma > start)
            fields[count++] = {start, comma - start};
        start = comma + 1;
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    __m128i high = zero, ends = zero;
    // Sixteen bytes from at on; keep: the bits of those not looked at yet.
    const auto scan = [&](__m128i v, qsizetype at, unsigned keep) __attribute__((always_inline)) {
        high = _mm_or_si128(high, v);
        ends = _mm_or_si128(ends, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        unsigned commas = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))) & keep;
        while (commas) {
            cut(at + __builtin_ctz(commas));
            commas &= commas - 1;
        }
    };
    const auto widen = [&](__m128i v, qsizetype at) __attribute__((always_inline)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at + 8), _mm_unpackhi_epi8(v, zero));
    };
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        widen(v, i);
        scan(v, i, 0xFFFFu);
    }
    if (i < n && n >= 16) {
        // The last sixteen again, only the bytes after i counted.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        widen(v, n - 16);
        scan(v, n - 16, (0xFFFFu << (16 - (n - i))) & 0xFFFFu);
    } else if (i < n) {
        // A short text, after zeros: no read past its bytes, no write past
        // the string's room.
        char tail[16] = {};
        std::memcpy(tail, p, size_t(n));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
        for (qsizetype k = 0; k < n; ++k)
            d[k] = char16_t(static_cast<unsigned char>(p[k]));
        scan(v, 0, 0xFFFFu);
    }
    if (_mm_movemask_epi8(high) != 0)
        return false;
    cut(n);
    s.count = count;
    s.lineEnds = _mm_movemask_epi8(ends) != 0;
    setLength(out, n);
    s.held = out;
    return true;
#else
    return setAscii(out, p, n);
#endif
}

QString withoutLineEnds(QStringView v)
{
    const char16_t* p = v.utf16();
    const char16_t* const end = p + v.size();
    const char16_t* q = p;
    while (q < end && *q != u'\r' && *q != u'\n')
        ++q;
    if (q == end)
        return v.toString();
    QString s;
    s.reserve(v.size());
    for (QChar c : v)
        if (c != u'\r' && c != u'\n')
            s.append(c);
    return s;
}

} // namespace

// ------------------------------------------------------------------ life

CTDSRaw::CTDSRaw() : m_cipherKey(DefaultCipherKey())
{
    Reset();
}

CTDSRaw::~CTDSRaw()
{
    Close();
}

QByteArray CTDSRaw::DefaultCipherKey()
{
    return QByteArray(kDefaultKeySetting, sizeof kDefaultKeySetting);
}

void CTDSRaw::SetCipherKey(const QByteArray& key)
{
    const QByteArray k = key.isEmpty() ? DefaultCipherKey() : key;
    if (k == m_cipherKey)
        return;
    m_cipherKey = k;
    m_cipher.reset(); // made again with the new key at the next open
    DropCipherReading();
}

void CTDSRaw::ReadSettings()
{
    const int ts = config_getItemBoolValue("SETTINGS", "TimeStamp");
    if (ts >= 0)
        m_timeStamp = ts;
    const int notes = config_getItemBoolValue("SETTINGS", "IncludeNotes");
    if (notes >= 0)
        m_includeNotes = notes;
    const int ep = config_getItemBoolValue("SETTINGS", "EP+Record");
    if (ep >= 0)
        m_epLongForm = ep;
    const QString key = config_getItemValue("SETTINGS", "RawFileKey");
    if (!key.isEmpty())
        SetCipherKey(key.toLatin1());
}

void CTDSRaw::WriteSettings() const
{
    // The key is never written back: it stays as the installation set it.
    config_setItemBoolValue("SETTINGS", "TimeStamp", m_timeStamp);
    config_setItemBoolValue("SETTINGS", "IncludeNotes", m_includeNotes);
    config_setItemBoolValue("SETTINGS", "EP+Record", m_epLongForm);
}

CSurveyUtility* CTDSRaw::Utility() const
{
    if (m_utility)
        return m_utility;
    if (CQVBaseApp* app = QVGetBaseApp()) {
        if (auto* u = dynamic_cast<CSurveyUtility*>(app->UtilBase()))
            return u;
    }
    // Without an application (tools, tests) the factory units apply.
    static CSurveyUtility fallback;
    return &fallback;
}

void CTDSRaw::Reset()
{
    m_path.clear();
    m_file.reset();
    m_encoding = EncUnknown;
    m_lastInstrumentHeight = NOVALUE;
    m_lastTargetHeight = NOVALUE;
    m_lastAntennaHeight = NOVALUE;
    m_lastPrismOffset = NOVALUE;
    m_lastApplyOffset = 1;
    m_lastAntennaDesc.clear();
    // The EP form is a program setting like the time stamp: a project open
    // must not turn the user's choice back on.
    // The remembered set-up is the observation controller's, when it holds one.
    m_station.InitPnt();
    m_backsight.InitPnt();
    if (CQVBaseApp* app = QVGetBaseApp()) {
        CTraverseCtrlBase* ctrl = app->GetTraverseCtrlBase();
        if (COrientate* current = ctrl ? ctrl->GetOrientation() : nullptr) {
            COrientate o = *current;
            if (const Pnt* station = o.GetStationPnt())
                m_station = *station;
            if (const Pnt* backsight = o.GetBacksightPnt())
                m_backsight = *backsight;
        }
    }
    m_flushEachWrite = 1;
    m_readOffset = 0;
    m_readEncoding = 0;
    m_readBuf.clear();
    m_readBufStart = 0;
    m_damagedRecords = 0;
    DropCipherReading();
    m_replay = RawReplayState();
    m_gnssTarget = nullptr;
}

void CTDSRaw::ResetDefaults()
{
    m_flushEachWrite = 1;
    Reset();
    m_enciphered = 0;
    m_timeStamp = 0;
    m_includeNotes = 1;
    m_epLongForm = 1;
    m_cipher.reset();
    m_defaultCipher.reset();
}

int CTDSRaw::IsOpen() const
{
    return m_file && m_file->IsOpen() ? 1 : 0;
}

bool CTDSRaw::EnsureCipher()
{
    if (!m_cipher) {
        m_cipher = std::make_unique<CBlowFish>(m_cipherKey, CBlowFish::SBlock(0, 0));
        if (!m_cipher->IsValid()) {
            m_cipher.reset();
            return false;
        }
    }
    if (m_defaultCipher)
        return true;
    static const QByteArray defaultKey = DefaultCipherKey();
    if (m_cipherKey != defaultKey)
        m_defaultCipher = std::make_unique<CBlowFish>(DefaultCipherKey(), CBlowFish::SBlock(0, 0));
    return true;
}

int CTDSRaw::Open(int append)
{
    if (IsOpen())
        return 1;
    if (m_path.isEmpty())
        return 0;

    int ccs = EncAnsi;
    if (CProjectFiles::IsFileExist(m_path)) {
        if (m_encoding == EncUnknown) {
            m_encoding = CProjectFiles::CheckBOM(m_path);
            if (m_encoding == EncAnsi)
                ConvertAnsiToUtf8();
        }
        if (m_encoding == EncUtf8 || m_encoding == EncUtf16)
            ccs = m_encoding;
    } else {
        const int setting = QVGetBaseApp() ? QVGetBaseApp()->GetEncodingType() : 0;
        if (setting == EncUtf8 || setting == EncUtf16)
            ccs = setting;
    }

    auto file = std::make_unique<FileHandle>();
    if (append != 1)
        DropCipherReading();
    if (!file->Open(m_path, append == 1))
        return 0;
    if (m_enciphered) {
        // The bytes of an enciphered file are its blocks and nothing else.
        file->encoding = 0;
        if (!EnsureCipher())
            return 0;
    } else {
        const qint64 size = file->Size();
        if (size == 0 && ccs == EncUtf8)
            file->Write(QByteArray(kUtf8Bom, 3));
        else if (size == 0 && ccs == EncUtf16)
            file->Write(QByteArray(kUtf16Bom, 2));
        else if (size > 0 && ccs != EncAnsi) {
            // An existing file keeps the encoding its mark names.
            const int bom = CProjectFiles::CheckBOM(m_path);
            if (bom == EncUtf8 || bom == EncUtf16)
                ccs = bom;
        }
        file->encoding = ccs;
        // A last record cut off without its line end must stand alone: the
        // first record written is put on a line of its own.
        file->tornTail = append == 1 && file->EndsInTornLine();
        if (!file->Flush())
            return 0;
    }
    StopDecipherAhead();
    m_file = std::move(file);
    m_readFileSize = -1;
    m_readOffset = 0;
    m_readEncoding = 0;
    m_readBuf.clear();
    return 1;
}

void CTDSRaw::Close()
{
    StopDecipherAhead();
    if (m_file) {
        // Records collected in a batch meet the disk here.
        if (!m_file->Close())
            WriteOutcome(false, m_file->error);
        m_file.reset();
    }
    m_readBuf.clear();
}

int CTDSRaw::SetFlushEachWrite(int flag)
{
    m_flushEachWrite = flag ? 1 : 0;
    if (m_flushEachWrite && m_file && !m_file->Sync()) {
        WriteOutcome(false, m_file->error);
        return 0;
    }
    return 1;
}

// An old 8-bit file becomes UTF-8 with its mark. The file is moved aside
// first and moved back on any failure, so the job never loses its records.
int CTDSRaw::ConvertAnsiToUtf8()
{
    if (m_enciphered)
        return 0;
    const int rae = m_path.indexOf(QLatin1String(".rae"), 0, Qt::CaseInsensitive);
    if (rae > 0)
        return 0;

    const QFileInfo info(m_path);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString stamp = QString::asprintf("%d%d%d%d%d%d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                            t.second());
    QString name = info.fileName();
    if (name.contains(QLatin1String(".raw"), Qt::CaseInsensitive))
        name.replace(QLatin1String(".raw"), stamp + QLatin1String(".raw1"), Qt::CaseInsensitive);
    else
        name += stamp + QLatin1String(".raw1");
    QString temp = info.dir().filePath(name);
    for (int n = 1; QFileInfo::exists(temp); ++n)
        temp = info.dir().filePath(name + QLatin1Char('_') + QString::number(n));

    if (!QFile::rename(m_path, temp))
        return 0;
    auto restore = [&]() {
        QFile::remove(m_path);
        QFile::rename(temp, m_path);
        return 0;
    };

    QFile in(temp);
    if (!in.open(QIODevice::ReadOnly))
        return restore();
    const QByteArray bytes = in.readAll();
    const bool readOk = in.error() == QFileDevice::NoError;
    in.close();
    if (!readOk)
        return restore();

    // Text that is already UTF-8 (written without its mark by another tool)
    // is kept as it is; only real 8-bit text is recoded.
    const QByteArray utf8 = isValidUtf8(bytes) ? bytes : QString::fromLatin1(bytes).toUtf8();
    QFile out(m_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return restore();
    const bool ok = out.write(kUtf8Bom, 3) == 3 && out.write(utf8) == utf8.size() && out.flush();
    out.close();
    if (!ok || out.error() != QFileDevice::NoError)
        return restore();

    m_encoding = EncUtf8;
    QFile::remove(temp);
    return 1;
}

// ------------------------------------------------------------------ writing

int CTDSRaw::WriteLine(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string text = rawfmt::vformat(format, ap);
    va_end(ap);
    return WriteRecordText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int CTDSRaw::WriteRecordText(const QString& record)
{
    return WriteRecordOf(&record, nullptr);
}

int CTDSRaw::WriteRecordUtf8(QByteArrayView record)
{
    return WriteRecordOf(nullptr, record);
}

int CTDSRaw::WriteRecordOf(const QString* text, QByteArrayView utf8)
{
    const bool opened = !IsOpen();
    if (opened && m_path.isEmpty())
        return 0; // no job, no raw file: nothing is lost
    if (opened && !Open(1)) {
        const int err = errno;
        return WriteOutcome(false, QString::fromLocal8Bit(std::strerror(err ? err : EIO)));
    }
    bool ok = (text ? WriteEncoded(*text) : WriteEncodedUtf8(utf8)) == 1;
    if (m_flushEachWrite && m_file)
        ok = m_file->Sync() && ok;
    const QString why = m_file ? m_file->error : QString();
    if (opened && m_file) {
        ok = m_file->Close() && ok;
        m_file.reset();
        m_readBuf.clear();
    }
    return WriteOutcome(ok, why);
}

namespace {

// The end of the record from `from` on (its line end, or the end of the
// bytes), and whether every byte before it is printable ASCII.
qsizetype plainRecordEnd(const char* p, qsizetype from, qsizetype size, bool& plain)
{
    qsizetype i = from;
#if defined(__SSE2__)
    // Sixteen at a time: the compare is signed, so bytes from 0x80 on stop
    // it as well as the line end and the other controls.
    const __m128i blank = _mm_set1_epi8(0x20);
    for (; size - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (const int below = _mm_movemask_epi8(_mm_cmplt_epi8(chunk, blank))) {
            i += std::countr_zero(unsigned(below));
            break;
        }
    }
#endif
    while (i < size && static_cast<unsigned char>(p[i]) >= 0x20 && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    plain = i == size || p[i] == '\n';
    if (plain)
        return i;
    const void* const lineEnd = std::memchr(p + i, '\n', size_t(size - i));
    return lineEnd ? static_cast<const char*>(lineEnd) - p : size;
}

} // namespace

int CTDSRaw::WriteRecordsUtf8(QByteArrayView records)
{
    const auto each = [this](QByteArrayView rest) {
        bool ok = true;
        while (!rest.isEmpty()) {
            const qsizetype end = rest.indexOf('\n');
            const qsizetype n = end < 0 ? rest.size() : end;
            ok = WriteRecordUtf8(rest.first(n)) == 1 && ok;
            rest = rest.sliced(end < 0 ? n : n + 1);
        }
        return ok ? 1 : 0;
    };
    // Only an open plain 8-bit or UTF-8 file takes the bytes as they stand;
    // an enciphered one takes a block a record.
    if (!IsOpen() || m_enciphered || (m_file->encoding != EncAnsi && m_file->encoding != EncUtf8))
        return each(records);
    // Runs of short printable ASCII records go out whole; any other record
    // is encoded on its own, in its place.
    bool ok = true;
    const char* const begin = records.data();
    const qsizetype size = records.size();
    qsizetype run = 0; // the first record of the run not yet appended
    for (qsizetype line = 0; line < size;) {
        bool plain = false;
        const qsizetype end = plainRecordEnd(begin, line, size, plain);
        const bool lineEnd = end < size;
        plain = plain && end - line <= MaxRecordChars;
        if (!plain || !lineEnd) {
            if (line > run)
                ok = AppendEncoded(QByteArrayView(begin + run, line - run), {}, true) == 1 && ok;
            const QByteArrayView record(begin + line, end - line);
            // A last record without its line end gets one.
            ok = (plain ? AppendEncoded(record, "\n", true) : WriteEncodedUtf8(record)) == 1 && ok;
            run = lineEnd ? end + 1 : size;
        }
        line = lineEnd ? end + 1 : size;
    }
    if (run < size)
        ok = AppendEncoded(QByteArrayView(begin + run, size - run), {}, true) == 1 && ok;
    if (m_flushEachWrite)
        ok = m_file->Sync() && ok;
    return WriteOutcome(ok, m_file->error);
}

int CTDSRaw::WriteOutcome(bool ok, const QString& why)
{
    if (ok) {
        m_failureTold = false;
        return 1;
    }
    m_writeError = why.isEmpty() ? QStringLiteral("the record could not be written") : why;
    if (!m_failureTold && m_callerTells == 0 && m_failureNotice) {
        m_failureTold = true;
        m_failureNotice(m_path, m_writeError);
    }
    return 0;
}

int CTDSRaw::WriteEncoded(const QString& record)
{
    bool ok = false;
    const QByteArray bytes = EncodeRecord(record, m_file->encoding, &ok);
    return AppendEncoded(bytes, {}, ok);
}

int CTDSRaw::WriteEncodedUtf8(QByteArrayView record)
{
    // Short plain ASCII is its own encoding in an 8-bit or UTF-8 file and
    // holds nothing to cut or blank out; anything else is encoded as text.
    const int encoding = m_file->encoding;
    bool plain = !m_enciphered && (encoding == EncAnsi || encoding == EncUtf8) && record.size() <= MaxRecordChars;
    const char* const bytes = record.data();
    for (qsizetype i = 0, n = record.size(); plain && i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        plain = c >= 0x20 && c < 0x80;
    }
    if (!plain)
        return WriteEncoded(QString::fromUtf8(record));
    return AppendEncoded(record, "\n", true);
}

// The record's bytes and their line end go out together, so that no flush
// falls between them.
int CTDSRaw::AppendEncoded(QByteArrayView bytes, QByteArrayView lineEnd, bool ok)
{
    QByteArray joined;
    if (ok && m_file->tornTail) {
        // After a cut-off last line: that line is marked as cut off, and the
        // record goes on a line of its own.
        joined = m_file->encoding == EncUtf16 ? QByteArray("\x18\0\n\0", 4) : QByteArray("\x18\n");
        joined.append(bytes);
        joined.append(lineEnd);
        bytes = joined;
        lineEnd = {};
        m_file->tornTail = false;
    }
    // Writes only append: what the read buffer holds of a plain file stays
    // true, only its end is no longer the file's (a pass that appends as it
    // reads would otherwise read its buffer again after every record).
    if (m_enciphered)
        m_readBuf.clear();
    m_readBufAtEof = false;
    m_readFileSize = -1;
    DropCipherReading();
    return ok && m_file->Write(bytes, lineEnd) ? 1 : 0;
}

QByteArray CTDSRaw::EncodeRecord(const QString& record, int encoding, bool* ok)
{
    *ok = false;
    // A record is one line whatever its values hold.
    QString text = cutChars(record, MaxRecordChars);
    for (QChar& c : text)
        if (isLineBreak(c))
            c = u' ';

    if (m_enciphered) {
        if (!EnsureCipher())
            return QByteArray();
        QByteArray bytes = utf8Limited(text, MaxRecordChars);
        CBlowFish::Pad(bytes);
        if (!m_cipher->Encrypt(bytes, 0))
            return QByteArray();
        const quint16 n = static_cast<quint16>(bytes.size());
        QByteArray block;
        block.reserve(bytes.size() + 2);
        block.append(static_cast<char>(n & 0xFF));
        block.append(static_cast<char>(n >> 8));
        block.append(bytes);
        *ok = true;
        return block;
    }
    QByteArray bytes = encodeText(text, encoding);
    if (encoding == EncUtf16)
        bytes.append("\n\0", 2);
    else
        bytes.append('\n');
    *ok = true;
    return bytes;
}

int CTDSRaw::WriteNote(const QString& text)
{
    return WriteRecordText(QStringLiteral("--") + text);
}

int CTDSRaw::WriteNoteText(const char* text)
{
    return WriteNote(QString::fromUtf8(text ? text : ""));
}

int CTDSRaw::WriteJobHeader(int withVersion)
{
    if (withVersion == 1) {
        QString title, version;
        if (CQVBaseApp* app = QVGetBaseApp()) {
            title = app->GetProductTitle();
            app->GetVersionText(version);
        }
        if (version.isEmpty())
            version = QStringLiteral(" 3.1.23.0");
        WriteLine("--%s v%s (%s)", FreeText(title).constData(), FreeText(version).constData(), "2018-02-06");
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const bool okD = d.isValid(), okT = t.isValid();
    return WriteLine("JB,NM%s,DT%02d-%02d-%d,TM%02d:%02d:%02d", FieldText(m_projectPath).constData(),
                     okD ? d.month() : -1, okD ? d.day() : -1, okD ? d.year() : -1, okT ? t.hour() : -1,
                     okT ? t.minute() : -1, okT ? t.second() : -1);
}

QByteArray CTDSRaw::FieldText(const QString& value)
{
    QString s;
    s.reserve(value.size());
    for (QChar c : value) {
        if (c == u',')
            continue;
        s.append(isLineBreak(c) ? QChar(u' ') : c);
    }
    return s.toUtf8();
}

QByteArray CTDSRaw::FreeText(const QString& value)
{
    QString s = value;
    for (QChar& c : s)
        if (isLineBreak(c))
            c = u' ';
    return s.toUtf8();
}

// ------------------------------------------------------------------ reading

qint64 CTDSRaw::GetFileSize()
{
    return m_file ? m_file->Size() : -1;
}

void CTDSRaw::RewindRecords()
{
    // Damage is counted per reading of the file, so a replay before a
    // reading does not count each damaged record twice.
    m_damagedRecords = 0;
    m_buffersAhead = 0;
    StopDecipherAhead();
    m_readFileSize = -1;
    m_readOffset = 0;
    m_readEncoding = 0;
    // Emptied but kept: a pass rewinds before each run, and giving the
    // buffer back and taking it again makes the allocator merge all it holds.
    m_readBuf.resize(0);
    m_readBufStart = 0;
    if (m_cipherReading) {
        m_cipherReading->ClearAhead();
        m_cipherReading->serving = false;
    }
}

void CTDSRaw::DetectReadEncoding()
{
    char head[3] = {0, 0, 0};
    const qint64 n = m_file->ReadAt(0, head, 3);
    m_readEncoding = EncAnsi;
    if (n >= 3 && std::memcmp(head, kUtf8Bom, 3) == 0) {
        m_readEncoding = EncUtf8;
        if (m_readOffset < 3)
            m_readOffset = 3;
    } else if (n >= 2 && std::memcmp(head, kUtf16Bom, 2) == 0) {
        m_readEncoding = EncUtf16;
        if (m_readOffset < 2)
            m_readOffset = 2;
    }
}

// Whether the read buffer holds the bytes from offset on: at least `wanted`
// of them, or all up to the end of the file.
bool CTDSRaw::ReadBufferHolds(qint64 offset, qint64 wanted) const
{
    const qint64 end = m_readBufStart + m_readBuf.size();
    return !m_readBuf.isEmpty() && offset >= m_readBufStart && offset <= end
        && (end - offset >= wanted || m_readBufAtEof);
}

// Makes the read buffer hold the bytes from offset on: at least `wanted` of
// them, or all up to the end of the file. 0 on a read error.
int CTDSRaw::FillReadBuffer(qint64 offset, qint64 wanted)
{
    if (ReadBufferHolds(offset, wanted))
        return 1;
    const qint64 chunk = std::max<qint64>(wanted, kReadChunk);
    m_readBuf.resize(chunk);
    const qint64 got = m_file->ReadAt(offset, m_readBuf.data(), chunk);
    if (got < 0) {
        m_readBuf.clear();
        return 0;
    }
    m_readBuf.resize(got);
    m_readBufStart = offset;
    m_readBufAtEof = got < chunk;
    return 1;
}

int CTDSRaw::ReadRecord(QString& record, qint64* position)
{
    return ReadRecordOf(record, position, false);
}

// Whether the pass hands no record's text to anyone but the replay.
bool CTDSRaw::PassReadsNoText() const
{
    return !m_replay.editorLoad && !m_replay.pxlExport && !m_replay.gnssReport;
}

// Whether the replay of the pass would pass over a record with this text:
// without an interpreter every record, else those of its unseen codes.
bool CTDSRaw::PassSkipsCode(const char* text, qsizetype length) const
{
    if (!m_interpreter)
        return true;
    if (!m_unseenCodes || length < 2 || (length > 2 && text[2] != ','))
        return false;
    const unsigned a = unsigned(static_cast<unsigned char>(text[0])) - 'A';
    const unsigned b = unsigned(static_cast<unsigned char>(text[1])) - 'A';
    return a < 26 && b < 26 && m_unseenCodes[a * 26 + b];
}

// skipUnread: a record of the pass that nothing would read is counted but
// its text is not made (most records of a long job, on every open).
int CTDSRaw::ReadRecordOf(QString& record, qint64* position, bool skipUnread)
{
    if (!m_file || !m_file->IsOpen()) {
        record.clear();
        return 0;
    }
    // The record's text goes into the memory record holds already, which
    // the field split of the record before may share.
    releaseSplitOf(record);
    const bool skip = skipUnread && m_passRunning && PassReadsNoText();
    const int got = m_enciphered ? ReadCipherRecord(record, position, skip) : ReadPlainRecord(record, position, skip);
    if (got == 2) {
        record.clear();
        return 1;
    }
    if (!got)
        record.clear();
    if (!m_passRunning)
        return got;
    // Inside a replay pass every record goes to the consumer of the mode; at
    // the end the per-day stake report writes its last day.
    if (got)
        DispatchRecord(record);
    else if (m_replay.stakeReport && m_replay.value == 20)
        WriteStakeReportRow(ReplayStation(), 1);
    return got;
}

namespace {

// How a record after the AP records of a re-adjustment bears on them: set-up
// and job records leave every point as it was, a record of one point makes
// that point's AP record no longer its last word, and anything else (a
// transformation, a control point, a code not known here) may move any
// point.
enum class TailEffect { None, OnePoint, AnyPoint };

TailEffect tailEffect(QStringView code, int& nameField, QStringView& nameTag)
{
    static constexpr std::array<std::u16string_view, 8> kNone = {u"JB", u"MO", u"EP", u"BP",
                                                                  u"GO", u"BK", u"BR", u"LS"};
    struct Named
    {
        std::u16string_view code;
        int field;
        std::u16string_view tag;
    };
    static constexpr Named kNamed[] = {{u"SP", 1, u"PN"}, {u"GS", 1, u"PN"}, {u"GK", 1, u"PN"}, {u"AP", 1, u"PN"},
                                       {u"DP", 1, u"PN"}, {u"PA", 1, u"PN"}, {u"OC", 1, u"OP"}, {u"SS", 2, u"FP"},
                                       {u"TR", 2, u"FP"}, {u"OB", 2, u"FP"}};
    for (const std::u16string_view c : kNone)
        if (code == QStringView(c))
            return TailEffect::None;
    for (const Named& n : kNamed) {
        if (code == QStringView(n.code)) {
            nameField = n.field;
            nameTag = QStringView(n.tag);
            return TailEffect::OnePoint;
        }
    }
    return TailEffect::AnyPoint;
}

} // namespace

qint64 CTDSRaw::FirstApRecordStart()
{
    if (m_enciphered || !m_file || !m_file->IsOpen())
        return -1;
    RewindRecords();
    DetectReadEncoding();
    const qint64 first = m_readOffset;
    const qint64 size = GetFileSize();
    const int unit = m_readEncoding == EncUtf16 ? 2 : 1;
    // A line feed and "AP," in the file's units.
    char mark[8] = {};
    const char* text = "\nAP,";
    for (int i = 0; i < 4; ++i)
        mark[i * unit] = text[i];
    const std::string_view wanted(mark, size_t(4 * unit));
    char head[6] = {};
    const qint64 headSize = 3 * unit;
    if (m_file->ReadAt(first, head, headSize) == headSize
        && wanted.substr(size_t(unit)) == std::string_view(head, size_t(headSize)))
        return first;
    // Blocks that overlap by the mark's length, so that none is split.
    constexpr qint64 kBlock = 256 * 1024;
    QByteArray block;
    for (qint64 at = first; at < size; at += kBlock) {
        block.resize(std::min<qint64>(kBlock + qint64(wanted.size()) - 1, size - at));
        if (m_file->ReadAt(at, block.data(), block.size()) != block.size())
            return -1;
        const std::string_view bytes(block.constData(), size_t(block.size()));
        for (size_t hit = bytes.find(wanted); hit != std::string_view::npos; hit = bytes.find(wanted, hit + 1)) {
            if ((at + qint64(hit) - first) % unit == 0)
                return at + qint64(hit) + unit;
        }
    }
    return size;
}

void CTDSRaw::ReadReadjustedTail()
{
    QHash<QString, QString>& tail = m_replay.readjustedTail;
    tail.clear();
    if (!m_file || !m_file->IsOpen())
        return;
    // Nothing before the first AP record counts: in a plain file the lines
    // before it are passed over unread.
    const qint64 from = FirstApRecordStart();
    RewindRecords();
    if (from > 0) {
        DetectReadEncoding();
        m_readOffset = std::max(m_readOffset, from);
    }
    const int running = m_passRunning;
    m_passRunning = 0;
    // To the end: records of the job written after a pass (a stored point,
    // the job and units records of an open) do not make what it appended
    // missing; only a record that may change a point does, for that point.
    QString line, holder;
    QStringView code, name;
    while (ReadRecordOf(line, nullptr, false)) {
        if (line.isEmpty() || line.startsWith(u"--"))
            continue;
        if (const QStringView key = RawReplayState::ApRecordKey(line); !key.isEmpty()) {
            tail.insert(key.toString(), line);
            continue;
        }
        if (tail.isEmpty())
            continue;
        GetFieldView(line, 0, {}, code, holder, 0);
        int field = 0;
        QStringView tag;
        switch (tailEffect(code, field, tag)) {
        case TailEffect::None:
            break;
        case TailEffect::OnePoint:
            if (GetFieldView(line, field, tag, name, holder, 1))
                tail.remove(QStringLiteral("AP,PN") + name.toString());
            else
                tail.clear();
            break;
        case TailEffect::AnyPoint:
            tail.clear();
            break;
        }
    }
    m_passRunning = running;
    RewindRecords();
}

// 2: a record passed over, its text not made (skipUnread).
int CTDSRaw::ReadPlainRecord(QString& record, qint64* position, bool skipUnread)
{
    if (m_readEncoding == 0)
        DetectReadEncoding();
    if (position)
        *position = m_readOffset;
    const bool wide = m_readEncoding == EncUtf16;
    // A whole line is one record, however long: a long line handed out in
    // pieces would let the rest of a free text read as a record of its own.
    qint64 need = wide ? 2 : 1;
    for (;;) {
        // Most records lie in the buffer already: no call to find that out.
        const bool held = m_readOffset >= m_readBufStart && m_readOffset + need <= m_readBufStart + m_readBuf.size();
        if (!held && !FillReadBuffer(m_readOffset, need))
            return 0;
        const qint64 avail = m_readBufStart + m_readBuf.size();
        if (m_readOffset >= avail)
            return 0; // end of file
        const char* p = m_readBuf.constData() + (m_readOffset - m_readBufStart);
        const qint64 left = avail - m_readOffset;
        qint64 n = -1;
        if (wide) {
            for (qint64 i = 0; i + 1 < left; i += 2) {
                if (p[i] == '\n' && p[i + 1] == 0) {
                    n = i;
                    break;
                }
            }
        } else {
            n = lineEndIn(p, left);
        }
        if (n < 0 && !m_readBufAtEof) {
            need = left * 2 + 64 * 1024; // the line goes on past the buffer
            continue;
        }
        // A last line without its line end is a record cut off by a kill or
        // a full disk ("EL100" of "EL100.17"); one marked as cut off was such
        // a line before the job went on. Either is damaged, never read as
        // data; the editor shows it as a note, so that it is seen and a save
        // keeps it as text.
        bool cut = n < 0;
        if (!cut && !wide) {
            qint64 end = n;
            while (end > 0 && p[end - 1] == '\r')
                --end;
            cut = end > 0 && p[end - 1] == char(kCutMark);
        } else if (!cut) {
            qint64 end = n;
            while (end >= 2 && p[end - 2] == '\r' && p[end - 1] == 0)
                end -= 2;
            cut = end >= 2 && p[end - 2] == char(kCutMark) && p[end - 1] == 0;
        }
        if (cut) {
            ++m_damagedRecords;
            const qint64 len = n < 0 ? left : n;
            m_readOffset += n < 0 ? left : n + (wide ? 2 : 1);
            if (m_passRunning && m_replay.editorLoad) {
                if (wide)
                    record = QString::fromUtf16(reinterpret_cast<const char16_t*>(p), len / 2);
                else if (m_readEncoding == EncUtf8)
                    record = QString::fromUtf8(p, len);
                else
                    record = decodeUnmarked(p, len);
                stripLineEnd(record);
                if (record.endsWith(QChar(kCutMark)))
                    record.chop(1);
                record = damagedNote(record);
                return 1;
            }
            if (n < 0)
                return 0;
            if (position)
                *position = m_readOffset;
            need = wide ? 2 : 1;
            continue;
        }
        qint64 len = n;
        if (!wide && skipUnread && PassSkipsCode(p, len)) {
            m_readOffset += n + 1;
            return 2;
        }
        if (wide) {
            record = QString::fromUtf16(reinterpret_cast<const char16_t*>(p), len / 2);
            stripLineEnd(record);
        } else {
            // The line end goes before the text is made: a carriage return is
            // the same byte in every 8-bit encoding and in UTF-8.
            while (len > 0 && (p[len - 1] == '\r' || p[len - 1] == '\n'))
                --len;
            if (setAsciiSplit(record, p, len))
                ;
            else if (m_readEncoding == EncUtf8)
                record = QString::fromUtf8(p, len);
            else
                record = decodeUnmarked(p, len);
        }
        m_readOffset += n + (wide ? 2 : 1);
        return 1;
    }
}

int CTDSRaw::DecodeBlock(const QByteArray& cipher, QString& record) const
{
    // One buffer per thread for the plain bytes, and one decoder: a block a
    // record, so neither is worth making anew for each.
    thread_local std::vector<unsigned char> plain;
    for (CBlowFish* bf : {m_cipher.get(), m_defaultCipher.get()}) {
        if (!bf)
            continue;
        plain.assign(cipher.constData(), cipher.constData() + cipher.size());
        if (!bf->Decrypt(plain.data(), plain.size(), 0))
            continue;
        const int m = CBlowFish::PadRemove(plain.data(), int(plain.size()));
        if (m < 0)
            continue;
        const char* text = reinterpret_cast<const char*>(plain.data());
        if (setAscii(record, text, m) || setUtf8(record, text, m))
            return 1;
    }
    return 0;
}

// Whether a good block starts at the offset (or the file ends there).
bool CTDSRaw::BlockIsGood(qint64 offset, qint64 fileSize)
{
    if (offset == fileSize)
        return true;
    if (offset + 2 > fileSize || !FillReadBuffer(offset, 2 + BlockBufferSize))
        return false;
    const qint64 n = RawBlockLength(m_readBuf.constData() + (offset - m_readBufStart));
    if (!RawBlockFits(n, offset, fileSize))
        return false;
    QString text;
    return DecodeBlock(QByteArray::fromRawData(m_readBuf.constData() + (offset - m_readBufStart) + 2, n), text) == 1;
}

void CTDSRaw::DropCipherReading()
{
    if (m_cipherReading) {
        m_cipherReading->StopWorker();
        m_cipherReading->DropKept();
        m_cipherReading->ClearAhead();
    }
}

// At the start of a reading: the kept texts serve when they are of this very
// file; otherwise this reading keeps them anew.
void CTDSRaw::BeginCipherReading()
{
    if (!m_cipherReading)
        m_cipherReading = std::make_unique<CipherReading>();
    CipherReading& c = *m_cipherReading;
    c.ClearAhead();
    FileHandle::Identity now;
    const bool known = m_file->GetIdentity(now);
    if (c.complete && known && now == c.identity && now.size == m_readFileSize) {
        c.serving = true;
        c.servingNext = 0;
        return;
    }
    c.DropKept();
    c.building = known;
    c.identity = now;
    if (known) {
        // Texts are never longer than their blocks, and a record's block
        // holds at least eight bytes and its length.
        const size_t size = size_t(std::max<qint64>(m_readFileSize, 0));
        c.texts.reserve(std::min(size, CipherReading::kMaxKept));
        c.records.reserve(std::min(size, CipherReading::kMaxKept) / 32);
    }
}

// The block at start deciphered with the blocks after it in the read buffer,
// all in one call; a block the job's key does not read goes the long way.
int CTDSRaw::DecodeAhead(qint64 start, qint64 n, qint64 fileSize, QString& record, const char** bytes,
                         qsizetype* length, bool skipUnread)
{
    CipherReading& c = *m_cipherReading;
    if (c.aheadNext >= c.ahead.size() || c.ahead[c.aheadNext].start != start) {
        c.ClearAhead();
        const size_t total = GatherRawBlocks(m_readBuf.constData(), m_readBufStart, m_readBufStart + m_readBuf.size(),
                                             start, fileSize, c.ahead, c.aheadCipher);
        // A reading that keeps its texts deciphers into them: the plain
        // blocks are the kept texts, with no copy a record.
        unsigned char* plain = nullptr;
        const size_t kept = c.texts.size();
        if (c.building && kept + total <= CipherReading::kMaxKept) {
            c.texts.resize(kept + total);
            plain = reinterpret_cast<unsigned char*>(c.texts.data()) + kept;
            c.aheadKept = true;
            for (CipherReading::Ahead& a : c.ahead)
                a.plain += kept;
        } else {
            if (c.aheadPlain.size() < total)
                c.aheadPlain.resize(total);
            plain = c.aheadPlain.data();
        }
        if (c.ahead.empty() || !m_cipher->DecryptTo(c.aheadCipher.data(), plain, total)) {
            if (c.aheadKept)
                c.texts.resize(kept);
            c.ClearAhead();
            *bytes = nullptr;
            return DecodeBlock(QByteArray::fromRawData(m_readBuf.constData() + (start - m_readBufStart) + 2, n), record);
        }
        AskAhead(fileSize);
    }
    const CipherReading::Ahead& a = c.ahead[c.aheadNext++];
    const unsigned char* plain = c.AheadPlain(a);
    const int m = CBlowFish::PadRemove(plain, int(a.length));
    const char* text = reinterpret_cast<const char*>(plain);
    *bytes = text;
    *length = m;
    // A record the pass would pass over needs no text; its bytes are still
    // tested, so that a damaged one is found as the text would have found it.
    if (m >= 0 && skipUnread && PassSkipsCode(text, m) && allAscii(text, m))
        return 2;
    if (m >= 0 && (setAsciiSplit(record, text, m) || setUtf8(record, text, m)))
        return 1;
    *bytes = nullptr;
    return DecodeBlock(QByteArray::fromRawData(m_readBuf.constData() + (start - m_readBufStart) + 2, n), record);
}

void CTDSRaw::SetDecipherAhead(int on)
{
    m_decipherAhead = on ? 1 : 0;
    if (!m_decipherAhead)
        StopDecipherAhead();
}

void CTDSRaw::StopDecipherAhead()
{
    if (m_cipherReading)
        m_cipherReading->StopWorker();
}

// After the blocks of the read buffer were gathered: the buffer the reader
// reads when it reaches the block after them goes to the second thread,
// unless the file ends or that block is damaged (found here, on this thread).
void CTDSRaw::AskAhead(qint64 fileSize)
{
    CipherReading& c = *m_cipherReading;
    if (!m_decipherAhead || c.workerRefused || c.ahead.empty() || m_readBufAtEof)
        return;
    const CipherReading::Ahead& last = c.ahead.back();
    const qint64 next = last.start + 2 + last.length;
    if (next + 2 > fileSize)
        return;
    const qint64 bufEnd = m_readBufStart + m_readBuf.size();
    if (next + 2 <= bufEnd) {
        // Whole in the buffer, the block would have been gathered.
        const qint64 n = RawBlockLength(m_readBuf.constData() + (next - m_readBufStart));
        if (!RawBlockFits(n, next, fileSize) || next + 2 + n <= bufEnd)
            return;
    }
    if (!m_file || !m_file->ReadsElsewhere())
        return;
    // Gathered again after a damaged block: the buffer asked for is still
    // the next one.
    if (c.worker && c.worker->Asked(next))
        return;
    if (c.worker)
        c.worker->Drop();
    else if (!CRawCipherAhead::CoreToSpare()
             || !(c.worker = CRawCipherAhead::Start(m_file->Descriptor(), m_cipherKey))) {
        c.workerRefused = true;
        return;
    }
    c.worker->Ask(next, std::max<qint64>(2 + BlockBufferSize, kAheadChunk), fileSize);
}

// Whether the read buffer holds the block at start without a read here: a
// block gathered already lies whole in it, or the second thread was asked
// for the buffer from start and the reader would read it now (its blocks
// come deciphered). False: the reader reads it itself (a read error among
// them).
bool CTDSRaw::TakeAhead(qint64 start, qint64 fileSize)
{
    CipherReading* c = m_cipherReading.get();
    if (!c || !m_decipherAhead)
        return false;
    if (c->aheadNext < c->ahead.size() && c->ahead[c->aheadNext].start == start) {
        // Reading the buffer again from here would only move where it starts,
        // and the next buffer would no longer start where it was asked for.
        return start >= m_readBufStart && start + 2 + c->ahead[c->aheadNext].length <= m_readBufStart + m_readBuf.size()
            && m_file->ReadsElsewhere();
    }
    if (!c->worker || !c->worker->AskedAny())
        return false;
    if (ReadBufferHolds(start, 2 + BlockBufferSize))
        return false; // what it holds serves
    if (!c->worker->Asked(start)) {
        c->worker->Drop();
        return false;
    }
    CRawCipherAhead::Buffer& b = c->worker->Take();
    if (b.got < 0 || b.fileSize != fileSize)
        return false;
    m_readBuf.swap(b.bytes);
    m_readBufStart = start;
    m_readBufAtEof = b.got < b.chunk;
    ++m_buffersAhead;
    c->ClearAhead();
    if (!b.deciphered)
        return true; // gathered again here, and refused the same way
    const size_t total = size_t(b.blocks.back().plain + b.blocks.back().length);
    c->ahead.swap(b.blocks);
    const size_t kept = c->texts.size();
    if (c->building && kept + total <= CipherReading::kMaxKept) {
        c->texts.resize(kept + total);
        std::memcpy(c->texts.data() + kept, b.plain.data(), total);
        c->aheadKept = true;
        for (CipherReading::Ahead& a : c->ahead)
            a.plain += kept;
    } else {
        c->aheadPlain.swap(b.plain);
    }
    AskAhead(fileSize);
    return true;
}

// A record of the reading that keeps its texts.
void CTDSRaw::KeepText(const QString& record, const char* bytes, qsizetype length)
{
    CipherReading& c = *m_cipherReading;
    // Bytes deciphered into the texts are kept where they lie.
    if (bytes && c.aheadKept && bytes >= c.texts.data() && bytes < c.texts.data() + c.texts.size()) {
        const size_t begin = size_t(bytes - c.texts.data());
        c.records.push_back({m_readOffset, std::uint32_t(begin), std::uint32_t(begin + size_t(length))});
        return;
    }
    const size_t at = c.texts.size();
    // At most three bytes of UTF-8 a UTF-16 unit.
    if (at + size_t(bytes ? length : record.size() * 3) > CipherReading::kMaxKept) {
        c.DropKept();
        return;
    }
    if (bytes) {
        // The deciphered bytes themselves, read again the way they were read.
        c.texts.insert(c.texts.end(), bytes, bytes + length);
    } else {
        // A text that starts with a byte-order mark would lose it when read
        // again; such a file is simply not kept.
        if (record.startsWith(QChar(0xFEFF))) {
            c.DropKept();
            return;
        }
        const QByteArray text = record.toUtf8();
        c.texts.insert(c.texts.end(), text.constData(), text.constData() + text.size());
    }
    c.records.push_back({m_readOffset, std::uint32_t(at), std::uint32_t(c.texts.size())});
}

// In a pass that keeps its texts, the records after the one just read whose
// blocks were deciphered with it and that the pass passes over, as the
// reader would pass over them one call each: kept and counted in one loop.
// Only records that start before `before` (the pass's next progress step);
// the first that is not such a record is left to the reader. How many were
// passed over.
int CTDSRaw::PassOverCipherRecords(qint64 before)
{
    CipherReading* c = m_cipherReading.get();
    if (!m_enciphered || !c || !c->building || !c->aheadKept || c->serving || !m_passRunning || !PassReadsNoText())
        return 0;
    if (c->aheadNext >= c->ahead.size())
        return 0;
    const char* const texts = c->texts.data();
    if (!c->aheadAsciiTested) {
        // Pads and all: a pad is ASCII too.
        const CipherReading::Ahead& last = c->ahead.back();
        const size_t from = c->ahead[c->aheadNext].plain;
        c->aheadAscii = allAscii(texts + from, qsizetype(last.plain + size_t(last.length) - from));
        c->aheadAsciiTested = true;
    }
    const bool ascii = c->aheadAscii;
    int over = 0;
    while (c->aheadNext < c->ahead.size()) {
        const CipherReading::Ahead& a = c->ahead[c->aheadNext];
        if (a.start != m_readOffset || a.start >= before)
            break;
        const char* text = texts + a.plain;
        const int m = CBlowFish::PadRemove(reinterpret_cast<const unsigned char*>(text), int(a.length));
        if (m < 0 || !PassSkipsCode(text, m) || !(ascii || allAscii(text, m)))
            break;
        ++c->aheadNext;
        m_readOffset = a.start + 2 + a.length;
        c->records.push_back({m_readOffset, std::uint32_t(a.plain), std::uint32_t(a.plain + size_t(m))});
        ++over;
    }
    return over;
}

// 2: a record passed over, its text not made (skipUnread).
int CTDSRaw::ReadCipherRecord(QString& record, qint64* position, bool skipUnread)
{
    // Both handles are made with the first; a new key drops the first.
    if (!m_cipher && !EnsureCipher())
        return 0;
    if (m_readFileSize < 0) {
        m_readFileSize = m_file->Size();
        if (m_readOffset == 0)
            BeginCipherReading();
    }
    const qint64 fileSize = m_readFileSize;
    CipherReading* kept = m_cipherReading.get();
    if (kept && kept->serving) {
        if (kept->servingNext < kept->records.size()) {
            const CipherReading::Text& t = kept->records[kept->servingNext];
            const CipherReading::Text* before = kept->servingNext ? &t - 1 : nullptr;
            ++kept->servingNext;
            if (position)
                *position = before ? before->next : 0;
            const char* text = kept->texts.data() + t.begin;
            const qsizetype m = qsizetype(t.end - t.begin);
            if (!setAsciiSplit(record, text, m))
                setUtf8(record, text, m); // tested when it was kept
            m_readOffset = t.next;
            return 1;
        }
        kept->serving = false;
        m_readOffset = fileSize;
        record.clear();
        return 0;
    }
    while (m_readOffset + 2 <= fileSize) {
        const qint64 start = m_readOffset;
        if (position)
            *position = start;
        if (!TakeAhead(start, fileSize) && !FillReadBuffer(start, 2 + BlockBufferSize))
            return 0;
        const qint64 n = RawBlockLength(m_readBuf.constData() + (start - m_readBufStart));
        const bool lengthOk = RawBlockFits(n, start, fileSize);
        if (lengthOk) {
            const char* bytes = nullptr;
            qsizetype length = 0;
            const int decoded = kept ? DecodeAhead(start, n, fileSize, record, &bytes, &length, skipUnread)
                                     : DecodeBlock(QByteArray::fromRawData(m_readBuf.constData()
                                                                               + (start - m_readBufStart) + 2,
                                                                           n),
                                                   record);
            if (decoded) {
                m_readOffset = start + 2 + n;
                if (kept && kept->building)
                    KeepText(record, bytes, length);
                return decoded;
            }
        }
        if (kept)
            kept->DropKept();
        ++m_damagedRecords;
        qWarning("raw file %s: damaged record at byte %lld skipped", qPrintable(m_path), static_cast<long long>(start));
        // A block whose length is sound and is followed by a good block is
        // skipped whole; otherwise the next good block is looked for byte by
        // byte, since the length itself may be what was damaged.
        if (lengthOk && BlockIsGood(start + 2 + n, fileSize)) {
            m_readOffset = start + 2 + n;
        } else {
            qint64 next = start + 1;
            while (next + 2 <= fileSize && !BlockIsGood(next, fileSize))
                ++next;
            // No good block after it: the rest is this damaged one, not a
            // second.
            m_readOffset = next + 2 <= fileSize ? next : fileSize;
        }
        if (m_passRunning && m_replay.editorLoad) {
            record = damagedBlockNote(start, m_readOffset - start);
            return 1;
        }
    }
    record.clear();
    if (m_readOffset < fileSize) {
        // One byte left over: a cut-off block.
        if (kept)
            kept->DropKept();
        ++m_damagedRecords;
        qWarning("raw file %s: damaged record at byte %lld skipped", qPrintable(m_path),
                 static_cast<long long>(m_readOffset));
        const qint64 start = m_readOffset;
        m_readOffset = fileSize;
        if (m_passRunning && m_replay.editorLoad) {
            record = damagedBlockNote(start, fileSize - start);
            return 1;
        }
    }
    StopDecipherAhead();
    if (kept && kept->building) {
        // Kept only when the file did not change while it was read.
        FileHandle::Identity now;
        kept->building = false;
        if (m_file->GetIdentity(now) && now == kept->identity && now.size == fileSize)
            kept->complete = true;
        else
            kept->DropKept();
    }
    return 0;
}

// ------------------------------------------------------------------ fields

namespace {

// The value itself, or its copy without line ends in `holder`.
QStringView withoutLineEnds(QStringView v, QString& holder)
{
    for (QChar c : v)
        if (c == u'\r' || c == u'\n') {
            holder = withoutLineEnds(v);
            return holder;
        }
    return v;
}

// Whether the field's first two characters are the tag (field.left(2) == tag).
bool sameHead(QStringView field, QStringView tag)
{
    const qsizetype n = std::min<qsizetype>(2, field.size());
    if (tag.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (field[i] != tag[i])
            return false;
    return true;
}

} // namespace

namespace {

// GetFieldView's work, inlined into the readers that copy the field. The
// line is a view or a string: a string's split is found again without a
// look at its text.
template <class Line>
inline __attribute__((always_inline)) int fieldView(const Line& line, int index, QStringView tag, QStringView& out,
                                                    QString& holder, int check)
{
    const QStringView text(line);
    out = QStringView();
    if (text.isEmpty() || text.front() == u'\n' || text.front() == u'\r')
        return 1;
    if (text.size() >= 2 && text[0] == u'-' && text[1] == u'-') {
        out = index == 0 ? QStringView(u"--") : withoutLineEnds(text.mid(2), holder);
        return 1;
    }
    const LineSplit& split = splitOf(line);
    if (index < 0 || index >= split.count)
        return 0;
    const qsizetype start = split.fields[size_t(index)].first;
    QStringView field(text.utf16() + start, split.fields[size_t(index)].second);
    // The free-text field is a record's last: its commas are text.
    if (check == 1 && tag == u"--" && field.startsWith(u"--"))
        field = text.mid(start);
    const QStringView value = check == 1 ? field.mid(std::min<qsizetype>(2, field.size())) : field;
    out = split.lineEnds ? withoutLineEnds(value, holder) : value;
    if (check == 1 && !tag.isEmpty() && !sameHead(field, tag))
        return 0;
    return 1;
}

// The field read as a number by scan: an empty field leaves out as it was.
template <class Line, class T, bool (*scan)(QStringView, T&)>
int fieldNumber(const Line& line, int index, QStringView tag, T& out, int check)
{
    QString holder;
    QStringView text;
    const int r = fieldView(line, index, tag, text, holder, check);
    if (text.isEmpty())
        return r;
    T v = 0;
    if (!scan(text, v))
        return 0;
    out = v;
    return r;
}

} // namespace

int CTDSRaw::GetFieldView(QStringView line, int index, QStringView tag, QStringView& out, QString& holder,
                          int check)
{
    return fieldView(line, index, tag, out, holder, check);
}

int CTDSRaw::GetFieldDouble(QStringView line, int index, QStringView tag, double& out, int check)
{
    return fieldNumber<QStringView, double, &rawfmt::scanDouble>(line, index, tag, out, check);
}

int CTDSRaw::GetFieldInt(QStringView line, int index, QStringView tag, int& out, int check)
{
    return fieldNumber<QStringView, int, &rawfmt::scanInt>(line, index, tag, out, check);
}


namespace {

QString& spareField()
{
    thread_local QString spare;
    return spare;
}

// The first and the last word of `bytes` bytes (one to two words' worth),
// both read before either is written.
template <class Word>
inline __attribute__((always_inline)) void moveEnds(char* d, const char* p, size_t bytes)
{
    Word a, b;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + bytes - sizeof b, sizeof b);
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + bytes - sizeof b, &b, sizeof b);
}

// n units from src to dst, which may overlap: every load before any store,
// without a call for the short texts most fields are.
inline __attribute__((always_inline)) void moveUnits(char16_t* dst, const char16_t* src, qsizetype n)
{
    const size_t bytes = size_t(n) * sizeof(char16_t);
    char* const d = reinterpret_cast<char*>(dst);
    const char* const p = reinterpret_cast<const char*>(src);
    if (bytes > 32) {
        std::memmove(d, p, bytes);
    } else if (bytes > 16) {
#if defined(__SSE2__)
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + bytes - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + bytes - 16), b);
#else
        std::memmove(d, p, bytes);
#endif
    } else if (bytes >= 8) {
        moveEnds<std::uint64_t>(d, p, bytes);
    } else if (bytes >= 4) {
        moveEnds<std::uint32_t>(d, p, bytes);
    } else if (bytes == 2) {
        *dst = *src;
    }
}

// Any field of any line, into out.
__attribute__((noinline)) int recordField(const QString& line, int index, QStringView tag, QString& out, int check)
{
    QString holder;
    QStringView view;
    const int r = fieldView(line, index, tag, view, holder, check);
    // Into the text out holds already: a reader that asks field after field
    // then needs no new memory for each. The view may lie inside out.
    // A field that is not there leaves out null, as it always did; its
    // memory is kept aside for the next field rather than given back.
    const qsizetype n = view.size();
    if (char16_t* d = view.isNull() ? nullptr : roomFor(out, n)) {
        // Most fields: the memory out holds, and no look at the spare.
        std::memmove(d, view.utf16(), size_t(n) * sizeof(char16_t));
        setLength(out, n);
        return r;
    }
    QString& spare = spareField();
    if (view.isNull()) {
        if (out.isDetached() && out.capacity() > spare.capacity())
            spare = std::move(out);
        out = QString();
    } else if (roomFor(spare, n)) {
        QString fresh = std::move(spare);
        std::memcpy(fresh.data_ptr().data(), view.utf16(), size_t(n) * sizeof(char16_t));
        setLength(fresh, n);
        out = std::move(fresh);
    } else {
        QString fresh = withRoom(n);
        std::memcpy(fresh.data_ptr().data(), view.utf16(), size_t(n) * sizeof(char16_t));
        setLength(fresh, n);
        out = std::move(fresh);
    }
    return r;
}

} // namespace

int CTDSRaw::GetRecordField(const QString& line, int index, const QString& tag, QString& out, int check)
{
    // Most fields: of a record in memory of its own, without line ends, a
    // field that is there, and room for it in the memory out holds already
    // (a reader that asks field after field then needs no new memory for
    // each). Everything else is the long way's, which gives the same.
    if (line.size() >= 2 && line.data_ptr().isMutable()) {
        const char16_t* const text = reinterpret_cast<const char16_t*>(line.constData());
        if (text[0] != u'\n' && text[0] != u'\r' && !(text[0] == u'-' && text[1] == u'-')) {
            const LineSplit& split = splitOf(line);
            if (!split.lineEnds && index >= split.count) {
                // Past the last field (every reader's last call of a line):
                // out is left null, as it always was, and its memory kept
                // aside for the next field.
                QString& spare = spareField();
                if (out.isDetached() && out.capacity() > spare.capacity())
                    spare = std::move(out);
                out = QString();
                return 0;
            }
            if (!split.lineEnds && index >= 0) {
                const qsizetype start = split.fields[size_t(index)].first;
                qsizetype length = split.fields[size_t(index)].second;
                int r = 1;
                qsizetype from = start;
                if (check == 1) {
                    const bool head = length >= 2;
                    // The free-text field is a record's last: its commas are text.
                    if (tag.size() == 2 && tag[0] == u'-' && tag[1] == u'-' && head && text[start] == u'-'
                        && text[start + 1] == u'-')
                        length = line.size() - start;
                    if (!tag.isEmpty() && !sameHead(QStringView(text + start, length), tag))
                        r = 0;
                    const qsizetype cut = std::min<qsizetype>(2, length);
                    from += cut;
                    length -= cut;
                }
                if (char16_t* d = roomFor(out, length)) {
                    moveUnits(d, text + from, length);
                    setLength(out, length);
                    return r;
                }
                // The first field after a line's last call: the memory kept
                // aside then.
                QString& spare = spareField();
                if (out.isNull() && roomFor(spare, length)) {
                    QString fresh = std::move(spare);
                    moveUnits(fresh.data_ptr().data(), text + from, length);
                    setLength(fresh, length);
                    out = std::move(fresh);
                    return r;
                }
            }
        }
    }
    return recordField(line, index, tag, out, check);
}

int CTDSRaw::GetRecordDouble(const QString& line, int index, const QString& tag, double& out, int check)
{
    return fieldNumber<QString, double, &rawfmt::scanDouble>(line, index, tag, out, check);
}

int CTDSRaw::GetRecordInt(const QString& line, int index, const QString& tag, int& out, int check)
{
    return fieldNumber<QString, int, &rawfmt::scanInt>(line, index, tag, out, check);
}

// ------------------------------------------------------------------ angles

QString CTDSRaw::FormatAngle(double degrees, int decimals) const
{
    if (degrees == NOVALUE || !std::isfinite(degrees))
        return QString();
    CSurveyUtility* u = Utility();
    switch (CSurveyUtilityBase::GetUnitAngBase(u->GetUnitAng(0))) {
    case UA_Dms:
        return u->FormatAngle(degrees, 0, UA_Dms, UA_PackedDms, decimals == -1 ? 1 : decimals);
    case UA_Radian:
        return QString::fromStdString(rawfmt::format("%.6f", u->ConvertAngle(degrees, UA_DecDeg, UA_Radian)));
    case UA_Gon:
        return QString::fromStdString(rawfmt::format("%.5f", u->ConvertAngle(degrees, UA_DecDeg, UA_Gon)));
    default:
        return QString();
    }
}

namespace {

// The quick reading of packed degrees, minutes and seconds of the digits
// FormatFixed prints with twelve decimals, from the two integers they show:
// the text and the decimal parses of every shot's two angles cost more than
// the whole reduction. The same sums of the same values, so bit for bit
// that reading's result: whole degrees and the ten digits of the seconds
// are exact in a double, and their quotient is rounded as the parse of its
// text is.
double packedDmsOfParts(bool negative, quint64 whole, quint64 fraction)
{
    const double D = negative ? -double(whole) : double(whole);
    const double M = double(fraction / 10000000000ull);
    const double S = double(fraction % 10000000000ull) / 1e8;
    if (D < 0.0 || (D == 0.0 && negative))
        return D - M * (1.0 / 60.0) - S * (1.0 / 3600.0);
    return D + M * (1.0 / 60.0) + S * (1.0 / 3600.0);
}

} // namespace

double CTDSRaw::ParseAngle(double value) const
{
    CSurveyUtility* u = Utility();
    switch (CSurveyUtilityBase::GetUnitAngBase(u->GetUnitAng(0))) {
    case UA_Dms: {
        // Twelve decimals: the binary value of 45.3 printed in full (45.2999...)
        // would read as 45°29'99.99", not 45°30'.
        // to_chars prints as "%.12f" does in the "C" locale, without the
        // locale switch of the formatter (every orientation of a replay).
        char buf[400];
        // A plain number is read as the direction entry's own quick reading
        // reads it, without a text and a parser for every shot, from the
        // digits to_chars would print (the table writer works them out as
        // two integers); bearings and anything else go through the entry.
        const bool plain = u->GetDirection(0) != 2;
        quint64 whole = 0, fraction = 0;
        double packed = 0.0;
        int digits = 0;
        if (plain && CDbfTable::FixedParts(value, 12, whole, fraction)) {
            packed = packedDmsOfParts(std::signbit(value), whole, fraction);
            digits = 1;
        } else if (plain) {
            digits = CDbfTable::FormatFixed(value, 12, buf, int(sizeof buf));
            if (digits <= 0 || !CParseEngine::ReadPlainAngle(buf, digits, UA_Dms, packed))
                digits = 0;
        }
        if (digits > 0 && packed != NOVALUE && std::isfinite(packed)) {
            const double degrees = u->ConvertAngle(packed, UA_Dms, UA_DecDeg);
            if (std::isfinite(degrees))
                return degrees;
        }
        const auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 12);
        const QString text = printed.ec == std::errc()
            ? QString::fromLatin1(buf, printed.ptr - buf)
            : QString::fromStdString(rawfmt::format("%.12f", value));
        return u->RecallDirection(text, UA_Dms, UA_DecDeg, 0, nullptr, 0, 0);
    }
    case UA_Radian:
        return u->ConvertAngle(value, UA_Radian, UA_DecDeg);
    case UA_Gon:
        return u->ConvertAngle(value, UA_Gon, UA_DecDeg);
    default:
        return 0.0;
    }
}

QString CTDSRaw::DefaultDescription() const
{
    // Looked up once per pass: a re-adjustment writes a record per point.
    return m_passRunning ? m_passDefaultDescription : CLoadStr(22087);
}

void CTDSRaw::ClearDefaultDescription(Pnt& point) const
{
    if (point.GetDesc().isEmpty())
        return;
    const QString def = DefaultDescription();
    if (!def.isEmpty() && point.GetDesc() == def)
        point.SetDesc(QString());
}

// ------------------------------------------------------------------ rewrite

QString CTDSRaw::BackupName(const QString& path, int n)
{
    return qvfile::BackupName(path, n);
}

int CTDSRaw::RewriteWithBackup(const QStringList* lines)
{
    Close();
    if (!lines) {
        // Without lines of its own the rewrite takes the raw-file editor's.
        const auto& editor = rawReplayServices().editorLines;
        lines = editor ? editor() : nullptr;
        if (!lines)
            return 0;
    }
    if (m_path.isEmpty() || !CProjectFiles::IsFileExist(m_path))
        return 0;
    // Without a backup nothing is rewritten: the editor's lines are all that
    // would be left of the file.
    if (qvfile::KeepBackup(m_path).isEmpty())
        return 0;
    // The new file is made whole in memory and put in place by the atomic
    // writer: a kill or a full disk part-way leaves the old file as it was.
    int encoding = 0;
    QByteArray bytes;
    if (!m_enciphered) {
        // An old 8-bit file comes back as UTF-8 with its mark, as an append
        // would have converted it.
        encoding = CProjectFiles::CheckBOM(m_path) == EncUtf16 ? EncUtf16 : EncUtf8;
        bytes = encoding == EncUtf16 ? QByteArray(kUtf16Bom, 2) : QByteArray(kUtf8Bom, 3);
    }
    for (const QString& line : *lines) {
        bool ok = false;
        bytes += EncodeRecord(line, encoding, &ok);
        if (!ok)
            return 0;
    }
    QString why;
    const bool ok = qvfile::WriteFileAtomically(m_path, bytes, &why);
    if (ok && !m_enciphered)
        m_encoding = encoding;
    m_readBuf.clear();
    m_readFileSize = -1;
    DropCipherReading();
    return WriteOutcome(ok, why);
}
