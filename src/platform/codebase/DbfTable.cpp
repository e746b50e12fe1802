#include "platform/codebase/DbfTable.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// shapelib reaches the file through these hooks. Writes gather in a buffer of
// their own (shapelib writes a record and then the end mark behind it, two
// system calls a record otherwise) that goes to the file at the end of each
// call of the table and before any read, seek to the end, flush or close, so
// a refused write is seen at once; once one is refused, every further write
// is refused too until the table has been brought back in order, so that
// nothing half-known is written over the header. Reads go through a small
// read-ahead buffer.
// The syncs of a file in bulk work, made on a thread of their own while the
// writes go on: the device then takes what was written so far to lasting
// storage meanwhile, and the sync at the end of the work waits for little
// more than the last writes (on a virtual disk, the host's own write-out
// otherwise comes all at that sync). The final sync stays as it is; a sync
// that failed here is kept for the flush to report.
class SyncBehind
{
public:
    explicit SyncBehind(int fd) : m_fd(fd), m_thread([this] { run(); }) {}
    ~SyncBehind()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    SyncBehind(const SyncBehind&) = delete;
    SyncBehind& operator=(const SyncBehind&) = delete;

    // A sync of what was written so far, without waiting for it.
    void Request()
    {
        {
            std::lock_guard lock(m_mutex);
            m_wanted = true;
        }
        m_wake.notify_one();
    }
    // The error of a sync that failed since the last call, or 0.
    int TakeError()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_error, 0);
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_wanted; });
            if (m_stop) {
                return;
            }
            m_wanted = false;
            lock.unlock();
            const int r = ::fdatasync(m_fd);
            const int error = r == 0 ? 0 : errno;
            lock.lock();
            if (error != 0 && m_error == 0) {
                m_error = error;
            }
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread;
};

struct FileCtx
{
    int fd = -1;
    qint64 pos = 0;
    bool failed = false;
    int error = 0;
    QByteArray path;
    std::vector<char> buf;
    qint64 bufStart = -1;
    qint64 bufLen = 0;
    // Where the last read ended: a read that starts there is a scan.
    qint64 lastReadEnd = -1;
    std::vector<char> pending;
    qint64 pendingStart = 0;
    // Written but not yet started on its way to the disk.
    qint64 unsyncedStart = -1;
    qint64 unsyncedEnd = 0;
    // While the table is in bulk work.
    std::unique_ptr<SyncBehind> syncBehind;
};

thread_local QString t_libError;

constexpr qint64 kReadAhead = 64 * 1024;
// A read elsewhere (a record looked up by name) takes what it asks for: a
// scan's read-ahead for each would copy two hundred records to use one.
constexpr qint64 kLookupRead = 0;
constexpr size_t kWriteBehind = 256 * 1024;
// Each start of a write to the disk costs a request to the device (on a
// virtual disk a trip out of the machine), so full blocks are sent on in
// larger runs.
constexpr qint64 kStartWriting = 4 * 1024 * 1024;

FileCtx* ctxOf(SAFile f) { return reinterpret_cast<FileCtx*>(f); }

SAFile hookOpen(const char* name, const char* access)
{
    const QByteArray a(access);
    int flags = O_RDONLY;
    if (a.startsWith('w')) {
        flags = (a.contains('+') ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    } else if (a.contains('+')) {
        flags = O_RDWR;
    }
    const int fd = ::open(name, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    auto* c = new FileCtx;
    c->fd = fd;
    c->path = name;
    return reinterpret_cast<SAFile>(c);
}

// The gathered writes to the file; false (and the file marked failed) when
// the system refused them.
bool writePending(FileCtx* c)
{
    if (c->pending.empty()) {
        return !c->failed;
    }
    const char* in = c->pending.data();
    const qint64 want = qint64(c->pending.size());
    qint64 done = 0;
    while (done < want && !c->failed) {
        const ssize_t w = ::pwrite(c->fd, in + done, size_t(want - done), c->pendingStart + done);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            c->failed = true;
            c->error = w < 0 ? errno : ENOSPC;
            break;
        }
        done += w;
    }
    c->pending.clear();
    return !c->failed;
}

// A sync of the bulk work that failed marks the file failed, for the flush
// (or the write) that comes next to report.
void takeSyncError(FileCtx* c)
{
    if (!c->syncBehind) {
        return;
    }
    if (const int error = c->syncBehind->TakeError(); error != 0 && !c->failed) {
        c->failed = true;
        c->error = error;
    }
}

SAOffset hookRead(void* p, SAOffset size, SAOffset n, SAFile file)
{
    FileCtx* c = ctxOf(file);
    const qint64 want = qint64(size * n);
    if (size == 0 || want == 0) {
        return 0;
    }
    char* out = static_cast<char*>(p);
    qint64 got = 0;
    while (got < want) {
        const qint64 at = c->pos + got;
        if (c->bufStart < 0 || at < c->bufStart || at >= c->bufStart + c->bufLen) {
            const qint64 ahead = at == c->lastReadEnd ? kReadAhead : kLookupRead;
            c->buf.resize(size_t(std::max(ahead, want - got)));
            // The gathered writes go to the file before a read of the file
            // reaches them; the bytes already read are kept up by the
            // writes themselves.
            const qint64 pendingEnd = c->pendingStart + qint64(c->pending.size());
            if (!c->pending.empty() && at < pendingEnd && c->pendingStart < at + qint64(c->buf.size())) {
                writePending(c);
            }
            const ssize_t r = ::pread(c->fd, c->buf.data(), c->buf.size(), at);
            if (r <= 0) {
                c->bufStart = -1;
                break;
            }
            c->bufStart = at;
            c->bufLen = r;
        }
        const qint64 take = std::min(want - got, c->bufStart + c->bufLen - at);
        std::memcpy(out + got, c->buf.data() + (at - c->bufStart), size_t(take));
        got += take;
    }
    c->pos += got;
    c->lastReadEnd = c->pos;
    return SAOffset(got / qint64(size));
}

SAOffset hookWrite(void* p, SAOffset size, SAOffset n, SAFile file)
{
    FileCtx* c = ctxOf(file);
    if (c->failed) {
        return 0;
    }
    const qint64 want = qint64(size * n);
    const char* in = static_cast<const char*>(p);
    const qint64 end = c->pendingStart + qint64(c->pending.size());
    // Writes that touch or overlap the gathered bytes join them; any other
    // place sends those to the file first.
    if (!c->pending.empty() && (c->pos < c->pendingStart || c->pos > end)) {
        if (!writePending(c)) {
            c->bufStart = -1;
            return 0;
        }
    }
    if (c->pending.empty()) {
        c->pendingStart = c->pos;
    }
    const size_t at = size_t(c->pos - c->pendingStart);
    if (at == c->pending.size()) {
        // The usual case, an append: no zero-filling ahead of the copy.
        c->pending.insert(c->pending.end(), in, in + want);
    } else {
        // Over the tail (the end mark behind the last record): the part past
        // it is appended, not zero-filled first.
        const size_t over = std::min(size_t(want), c->pending.size() - at);
        std::memcpy(c->pending.data() + at, in, over);
        c->pending.insert(c->pending.end(), in + over, in + want);
    }
    // The bytes read ahead stay those of the file: what is written over them
    // is copied in. Updating records one after the other then reads the
    // next from them instead of reading ahead again at every record.
    if (c->bufStart >= 0) {
        const qint64 from = std::max(c->pos, c->bufStart);
        const qint64 to = std::min(c->pos + want, c->bufStart + c->bufLen);
        if (from < to)
            std::memcpy(c->buf.data() + (from - c->bufStart), in + (from - c->pos), size_t(to - from));
    }
    c->pos += want;
    if (c->pending.size() >= kWriteBehind) {
        const qint64 start = c->pendingStart;
        const qint64 length = qint64(c->pending.size());
        if (!writePending(c)) {
            c->bufStart = -1;
            return 0;
        }
        // Full blocks of a bulk write start on their way to the disk in runs,
        // so that the flush at the end of the work waits for little more
        // than the last run.
        if (c->unsyncedStart < 0) {
            c->unsyncedStart = start;
            c->unsyncedEnd = start + length;
        } else {
            c->unsyncedStart = std::min(c->unsyncedStart, start);
            c->unsyncedEnd = std::max(c->unsyncedEnd, start + length);
        }
        if (c->unsyncedEnd - c->unsyncedStart >= kStartWriting) {
            ::sync_file_range(c->fd, c->unsyncedStart, c->unsyncedEnd - c->unsyncedStart, SYNC_FILE_RANGE_WRITE);
            c->unsyncedStart = -1;
            if (c->syncBehind) {
                c->syncBehind->Request();
            }
        }
    }
    return size ? SAOffset(want / qint64(size)) : 0;
}

SAOffset hookSeek(SAFile file, SAOffset offset, int whence)
{
    FileCtx* c = ctxOf(file);
    qint64 base = 0;
    if (whence == SEEK_CUR) {
        base = c->pos;
    } else if (whence == SEEK_END) {
        writePending(c);
        struct stat st{};
        if (::fstat(c->fd, &st) != 0) {
            return SAOffset(-1);
        }
        base = st.st_size;
    }
    c->pos = base + qint64(offset);
    return 0;
}

SAOffset hookTell(SAFile file) { return SAOffset(ctxOf(file)->pos); }

int hookFlush(SAFile file) { return writePending(ctxOf(file)) ? 0 : -1; }

int hookClose(SAFile file)
{
    FileCtx* c = ctxOf(file);
    const bool written = writePending(c);
    c->syncBehind.reset();
    const int r = ::close(c->fd);
    delete c;
    return written ? r : -1;
}

int hookRemove(const char* name) { return std::remove(name); }

void hookError(const char* message) { t_libError = QString::fromLocal8Bit(message); }

// Numbers are read whatever the user's locale. A table written under a
// locale with a decimal comma (older versions of this program did) keeps its
// fractions.
// A plain decimal ("-12.345", as the tables' writers put numbers) read as
// from_chars reads it: fifteen digits at most fit a double exactly, as does
// any power of ten up to 1e22, so the one division rounds correctly. False
// for any other form.
bool plainDecimal(const char* p, const char* end, double& out)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    if (negative) {
        ++p;
    }
    quint64 m = 0;
    int digits = 0;
    int decimals = -1;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > 15) {
                return false;
            }
            m = m * 10 + quint64(*p - '0');
            if (decimals >= 0) {
                ++decimals;
            }
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (digits == 0) {
        return false;
    }
    double v = double(m);
    if (decimals > 0) {
        v /= kPow10[decimals];
    }
    out = negative ? -v : v;
    return true;
}

// The number of a field's bytes up to last (a NUL or the field's end), read
// as the library's hook reads the same bytes ended by a NUL.
double atofIn(const char* s, const char* last)
{
    while (s < last && (*s == ' ' || *s == '\t')) {
        ++s;
    }
    if (s < last && *s == '+') {
        ++s;
    }
    const char* end = s;
    while (end < last && *end != ' ') {
        ++end;
    }
    double v = 0.0;
    if (plainDecimal(s, end, v)) {
        return v;
    }
    const auto r = std::from_chars(s, end, v);
    if (r.ec == std::errc::invalid_argument) {
        return 0.0;
    }
    if (r.ptr < end && *r.ptr == ',' && size_t(end - s) < 64) {
        char copy[64];
        std::memcpy(copy, s, size_t(end - s));
        copy[r.ptr - s] = '.';
        std::from_chars(copy, copy + (end - s), v);
    }
    return v;
}

double hookAtof(const char* s) { return atofIn(s, s + std::strlen(s)); }

SAHooks* hooks()
{
    static SAHooks h = [] {
        SAHooks x;
        SASetupDefaultHooks(&x);
        x.FOpen = hookOpen;
        x.FRead = hookRead;
        x.FWrite = hookWrite;
        x.FSeek = hookSeek;
        x.FTell = hookTell;
        x.FFlush = hookFlush;
        x.FClose = hookClose;
        x.Remove = hookRemove;
        x.Error = hookError;
        x.Atof = hookAtof;
        return x;
    }();
    return &h;
}

DBFHandle H(void* h) { return static_cast<DBFHandle>(h); }

// Whether a field's bytes (s, n of them, as FieldBytes gives them) hold no
// value: a number when blank or starred, any other kind as the library says.
bool emptyValue(DBFHandle h, int record, int field, const char* s, int n)
{
    const char type = h->pachFieldType[field];
    if (type != 'N' && type != 'F') {
        return DBFIsAttributeNULL(h, record, field);
    }
    int i = 0;
    while (i < n && s[i] == ' ') {
        ++i;
    }
    return i == n || s[i] == '*';
}

quint32 le32(const unsigned char* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 le16(const unsigned char* p) { return quint16(p[0] | p[1] << 8); }

QString decodeText(const char* s, qsizetype n)
{
    if (QtPrivate::isAscii(QLatin1StringView(s, n))) {
        return QString::fromLatin1(s, n);
    }
    // Tables written by older programs may hold 8-bit text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(QByteArrayView(s, n));
    return utf8.hasError() ? QString::fromLatin1(s, n) : t;
}

// The number as printf's "%<width>.<decimals>f" writes it in the "C" locale,
// without printf's cost (to_chars rounds the same way) and whatever the
// user's locale: a decimal comma would make the table unreadable elsewhere.
// False for what to_chars cannot write the same (not a finite number).
bool formatNumber(double value, int width, int decimals, char* out, size_t room)
{
    if (!std::isfinite(value) || room < 2) {
        return false;
    }
    char digits[400];
    const int written = CDbfTable::FormatFixed(value, decimals, digits, int(sizeof digits));
    if (written < 0) {
        return false;
    }
    const size_t n = size_t(written);
    const size_t pad = n < size_t(width) ? size_t(width) - n : 0;
    if (pad + n + 1 > room) {
        return false;
    }
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, digits, n);
    out[pad + n] = '\0';
    return true;
}

// Coordinates and counts of a table are well inside 1e15 with few decimals.
// There the rounded digits come exactly from the double's own binary
// fraction in 128-bit integers, several times quicker than the general
// conversion; the rounding is to_chars' own (half to even on the exact
// value).
constexpr quint64 kPow10[16] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                100000000000ull, 1000000000000ull, 10000000000000ull,
                                100000000000000ull, 1000000000000000ull};

// |value| * 10^decimals rounded to an integer.
unsigned __int128 scaledFixed(double value, int decimals)
{
    static constexpr quint64 kPow5[16] = {1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull,
                                          390625ull, 1953125ull, 9765625ull, 48828125ull, 244140625ull,
                                          1220703125ull, 6103515625ull, 30517578125ull};
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    if (biased != 0) {
        mantissa |= quint64(1) << 52;
    }
    // |value| * 10^decimals = mantissa * 5^decimals * 2^shift
    const int shift = (biased == 0 ? 1 : biased) - 1075 + decimals;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPow5[decimals];
    unsigned __int128 q = 0;
    if (shift >= 0) {
        q = scaled << shift;
    } else if (shift > -100) {
        const int k = -shift;
        q = scaled >> k;
        const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << k) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (k - 1);
        if (rest > half || (rest == half && (q & 1))) {
            ++q;
        }
    } // else below half of the last place: zero
    return q;
}

void fixedParts(double value, int decimals, quint64& whole, quint64& fraction)
{
    const unsigned __int128 q = scaledFixed(value, decimals);
    // Most numbers fit 64 bits, where dividing is much cheaper.
    if (quint64(q >> 64) == 0) {
        whole = quint64(q) / kPow10[decimals];
        fraction = quint64(q) % kPow10[decimals];
    } else {
        whole = quint64(q / kPow10[decimals]);
        fraction = quint64(q % kPow10[decimals]);
    }
}

int fixedInRange(double value, int decimals, char* out, int room)
{
    const unsigned __int128 q = scaledFixed(value, decimals);
    // Written from the last digit back: a scaled number that fits 64 bits
    // gives its decimals and then its whole part without a division by the
    // power of ten.
    char text[48];
    char* const end = text + sizeof text;
    char* p = end;
    quint64 rest = quint64(q);
    quint64 whole = 0;
    if (quint64(q >> 64) != 0) {
        whole = quint64(q / kPow10[decimals]);
        rest = quint64(q % kPow10[decimals]);
    }
    for (int i = 0; i < decimals; ++i) {
        *--p = char('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) {
        *--p = '.';
    }
    if (quint64(q >> 64) == 0) {
        whole = rest;
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(value)) {
        *--p = '-';
    }
    const int n = int(end - p);
    if (n > room) {
        return -1;
    }
    std::memcpy(out, p, size_t(n));
    return n;
}

// UTF-8 of the text, cut to at most width bytes without splitting a character.
QByteArray fitUtf8(const QString& text, int width)
{
    QByteArray b = text.toUtf8();
    if (b.size() <= width) {
        return b;
    }
    int cut = width;
    while (cut > 0 && (static_cast<unsigned char>(b[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    b.truncate(cut);
    return b;
}

} // namespace

bool CDbfTable::FixedParts(double value, int decimals, quint64& whole, quint64& fraction)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 15 || !(std::fabs(value) < 1e15))
        return false;
    fixedParts(value, decimals, whole, fraction);
    return true;
}

int CDbfTable::FormatFixed(double value, int decimals, char* out, int room)
{
    if (!std::isfinite(value) || room < 0) {
        return -1;
    }
    if (decimals >= 0 && decimals <= 15 && std::fabs(value) < 1e15) {
        return fixedInRange(value, decimals, out, room);
    }
    const auto r = std::to_chars(out, out + room, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? int(r.ptr - out) : -1;
}

CDbfTable::CDbfTable() = default;

CDbfTable::~CDbfTable() { Close(); }

bool CDbfTable::checkFile(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        m_error = QStringLiteral("The table %1 does not exist.").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("The table %1 cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray head = f.read(32);
    const qint64 size = f.size();
    if (head.size() < 32) {
        m_error = QStringLiteral("%1 is not a dBASE table: it is too short.").arg(path);
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    static const unsigned char versions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                             0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    if (std::memchr(versions, p[0], sizeof versions) == nullptr) {
        m_error = QStringLiteral("%1 is not a dBASE table.").arg(path);
        return false;
    }
    const quint32 records = le32(p + 4);
    const quint16 headerLen = le16(p + 8);
    const quint16 recordLen = le16(p + 10);
    if (headerLen < 65 || recordLen < 2 || size < headerLen) {
        m_error = QStringLiteral("%1 is damaged: its header is not valid.").arg(path);
        return false;
    }
    if (qint64(headerLen) + qint64(records) * recordLen > size) {
        m_error = QStringLiteral("%1 is damaged: it is shorter than the %2 records its header counts.")
                      .arg(path)
                      .arg(records);
        return false;
    }
    // The field descriptors end with 0x0D right after the last one (some
    // writers leave room behind the mark); each field's width must be one the
    // table engine keeps as it is, or a rewrite (packing) would change the
    // layout under the old records. The widths fill the record.
    const QByteArray fields = f.read(headerLen - 32);
    if (fields.size() != headerLen - 32) {
        m_error = QStringLiteral("%1 is damaged: its header is not valid.").arg(path);
        return false;
    }
    int sum = 1;
    bool ended = false;
    for (int at = 0; at < fields.size(); at += 32) {
        const auto* d = reinterpret_cast<const unsigned char*>(fields.constData()) + at;
        if (d[0] == 0x0D) {
            ended = true;
            break;
        }
        if (at + 32 > fields.size()) {
            break;
        }
        const char type = char(d[11]);
        const int width = d[16];
        const int decimals = d[17];
        bool valid = false;
        switch (type) {
        case 'C': valid = width >= 1 && decimals == 0; break;
        case 'N':
        case 'F': valid = width >= 1 && decimals < width; break;
        case 'L': valid = width == 1 && decimals == 0; break;
        case 'D': valid = width == 8 && decimals == 0; break;
        default: break;
        }
        if (!valid) {
            m_error = QStringLiteral("%1 is damaged: field %2 has a type or width this program cannot keep.")
                          .arg(path)
                          .arg(at / 32 + 1);
            return false;
        }
        sum += width;
    }
    if (!ended || sum != recordLen) {
        m_error = QStringLiteral("%1 is damaged: its field list does not match its records.").arg(path);
        return false;
    }
    return true;
}

bool CDbfTable::Open(const QString& path, bool readOnly)
{
    Close();
    m_error.clear();
    if (!checkFile(path)) {
        return false;
    }
    if (!openHandle(path, readOnly)) {
        if (!readOnly && QFileInfo(path).exists() && !QFileInfo(path).isWritable()) {
            m_error = QStringLiteral("The table %1 is read-only.").arg(path);
        }
        return false;
    }
    countDeleted();
    return true;
}

bool CDbfTable::OpenBeside(const CDbfTable& table)
{
    Close();
    m_error.clear();
    if (!table.IsOpen()) {
        m_error = QStringLiteral("The table is not open.");
        return false;
    }
    if (!openHandle(table.m_path, true)) {
        return false;
    }
    m_deleted = table.m_deleted;
    return true;
}

bool CDbfTable::openHandle(const QString& path, bool readOnly)
{
    t_libError.clear();
    DBFHandle h = DBFOpenLL(QFile::encodeName(path).constData(), readOnly ? "rb" : "rb+", hooks());
    if (!h) {
        m_error = QStringLiteral("The table %1 cannot be opened%2.")
                      .arg(path, t_libError.isEmpty() ? QString() : QStringLiteral(": ") + t_libError);
        return false;
    }
    m_handle = h;
    m_path = path;
    m_readOnly = readOnly;
    return true;
}

bool CDbfTable::FileHoldsAll() const
{
    if (!m_handle) {
        return false;
    }
    DBFHandle h = H(m_handle);
    const FileCtx* c = ctxOf(h->fp);
    return !h->bCurrentRecordModified && c->pending.empty() && !c->failed;
}

bool CDbfTable::Create(const QString& path, const QList<Field>& fields)
{
    Close();
    m_error.clear();
    if (QFileInfo::exists(path)) {
        m_error = QStringLiteral("The table %1 exists already.").arg(path);
        return false;
    }
    DBFHandle h = DBFCreateLL(QFile::encodeName(path).constData(), "UTF-8", hooks());
    if (!h) {
        m_error = QStringLiteral("The table %1 cannot be created.").arg(path);
        return false;
    }
    bool ok = true;
    for (const Field& f : fields) {
        int r = -1;
        switch (f.type) {
        case 'C': r = DBFAddField(h, f.name.constData(), FTString, f.width, 0); break;
        case 'N':
        case 'F':
            r = DBFAddNativeFieldType(h, f.name.constData(), f.type, f.width, f.decimals);
            break;
        case 'L': r = DBFAddField(h, f.name.constData(), FTLogical, 1, 0); break;
        case 'D': r = DBFAddField(h, f.name.constData(), FTDate, 8, 0); break;
        default: break;
        }
        ok = ok && r >= 0;
    }
    m_handle = h;
    m_path = path;
    m_readOnly = false;
    m_deleted = 0;
    if (!ok) {
        Close();
        QFile::remove(path);
        m_error = QStringLiteral("The fields of the table %1 are not valid.").arg(path);
        return false;
    }
    if (!Flush()) {
        const QString e = m_error;
        Close();
        QFile::remove(path);
        m_error = e;
        return false;
    }
    return true;
}

bool CDbfTable::Close()
{
    if (!m_handle) {
        return true;
    }
    bool ok = true;
    if (!m_readOnly) {
        ok = Flush();
    }
    DBFClose(H(m_handle));
    m_handle = nullptr;
    return ok;
}

int CDbfTable::FieldCount() const { return m_handle ? DBFGetFieldCount(H(m_handle)) : 0; }

char CDbfTable::FieldType(int index) const
{
    return m_handle && index >= 0 && index < FieldCount() ? H(m_handle)->pachFieldType[index] : '\0';
}

int CDbfTable::FieldWidth(int index) const
{
    return m_handle && index >= 0 && index < FieldCount() ? H(m_handle)->panFieldSize[index] : 0;
}

CDbfTable::Field CDbfTable::FieldAt(int index) const
{
    Field f;
    if (!m_handle || index < 0 || index >= FieldCount()) {
        return f;
    }
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0;
    int decimals = 0;
    DBFGetFieldInfo(H(m_handle), index, name, &width, &decimals);
    f.name = name;
    f.type = DBFGetNativeFieldType(H(m_handle), index);
    f.width = width;
    f.decimals = decimals;
    return f;
}

int CDbfTable::FieldIndex(const QByteArray& name) const
{
    return m_handle ? DBFGetFieldIndex(H(m_handle), name.constData()) : -1;
}

int CDbfTable::RecordCount() const { return m_handle ? DBFGetRecordCount(H(m_handle)) : 0; }

bool CDbfTable::IsDeleted(int record) const
{
    return m_handle && record >= 0 && record < RecordCount() && DBFIsRecordDeleted(H(m_handle), record);
}

// The field's bytes up to its end or a NUL, as the library's attribute
// readers see them, straight from the record it holds; null for a bad record
// or field. Valid until the next read or write.
const char* CDbfTable::FieldBytes(int record, int field, int& length) const
{
    DBFHandle h = H(m_handle);
    if (!h || record < 0 || record >= h->nRecords || field < 0 || field >= h->nFields) {
        return nullptr;
    }
    const char* rec = DBFReadTuple(h, record);
    if (!rec) {
        return nullptr;
    }
    const char* p = rec + h->panFieldOffset[field];
    const void* nul = std::memchr(p, '\0', size_t(h->panFieldSize[field]));
    length = nul ? int(static_cast<const char*>(nul) - p) : h->panFieldSize[field];
    return p;
}

QString CDbfTable::ReadString(int record, int field) const
{
    int n = 0;
    const char* s = FieldBytes(record, field, n);
    if (!s) {
        return QString();
    }
    // The padding blanks go at both ends, as the library's own reader does.
    // Text fields are wide and mostly padding: eight blanks at a time.
    constexpr quint64 kBlanks = 0x2020202020202020ull;
    for (quint64 w = 0; n >= 8; n -= 8) {
        std::memcpy(&w, s + n - 8, 8);
        if (w != kBlanks) {
            break;
        }
    }
    while (n > 0 && s[n - 1] == ' ') {
        --n;
    }
    while (n > 0 && *s == ' ') {
        ++s;
        --n;
    }
    return decodeText(s, n);
}

double CDbfTable::ReadDouble(int record, int field) const
{
    int n = 0;
    const char* s = FieldBytes(record, field, n);
    return s ? atofIn(s, s + n) : 0.0;
}

bool CDbfTable::ReadNumber(int record, int field, double& value) const
{
    int n = 0;
    const char* s = FieldBytes(record, field, n);
    if (!s || emptyValue(H(m_handle), record, field, s, n)) {
        return false;
    }
    value = atofIn(s, s + n);
    return true;
}

bool CDbfTable::IsNull(int record, int field) const
{
    int n = 0;
    const char* s = FieldBytes(record, field, n);
    return !s || emptyValue(H(m_handle), record, field, s, n);
}

bool CDbfTable::checkWrite(bool ok, const char* what)
{
    auto* c = ctxOf(H(m_handle)->fp);
    // What the library gathered for this call reaches the file now, so a
    // refused write fails the very call that caused it.
    if (!m_writeBehind) {
        writePending(c);
    }
    if (ok && !c->failed) {
        return true;
    }
    if (c->failed) {
        m_error = QStringLiteral("Writing to the table %1 failed: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(c->error)));
        recover();
    } else {
        m_error = QStringLiteral("The table %1 refused the %2.").arg(m_path, QLatin1String(what));
    }
    return false;
}

bool CDbfTable::WriteString(int record, int field, const QString& value)
{
    if (!m_handle || m_readOnly || record < 0 || record > RecordCount() || field < 0 || field >= FieldCount()) {
        m_error = QStringLiteral("No such record or field in %1.").arg(m_path);
        return false;
    }
    int width = 0;
    DBFGetFieldInfo(H(m_handle), field, nullptr, &width, nullptr);
    m_work = fitUtf8(value, width);
    return checkWrite(DBFWriteStringAttribute(H(m_handle), record, field, m_work.constData()), "text");
}

bool CDbfTable::WriteDouble(int record, int field, double value)
{
    if (!m_handle || m_readOnly || record < 0 || record > RecordCount() || field < 0 || field >= FieldCount()) {
        m_error = QStringLiteral("No such record or field in %1.").arg(m_path);
        return false;
    }
    DBFHandle h = H(m_handle);
    const char type = h->pachFieldType[field];
    const int width = h->panFieldSize[field];
    char text[400];
    if ((type != 'N' && type != 'F') || width > 64 || !formatNumber(value, width, h->panFieldDecimals[field], text, sizeof text)) {
        return checkWrite(DBFWriteDoubleAttribute(h, record, field, value), "number");
    }
    // As the library itself does: a number wider than its field is cut and refused.
    const bool fits = std::strlen(text) <= size_t(width);
    text[std::min(std::strlen(text), size_t(width))] = '\0';
    return checkWrite(DBFWriteAttributeDirectly(h, record, field, text) && fits, "number");
}

bool CDbfTable::WriteNull(int record, int field)
{
    if (!m_handle || m_readOnly || record < 0 || record > RecordCount() || field < 0 || field >= FieldCount()) {
        m_error = QStringLiteral("No such record or field in %1.").arg(m_path);
        return false;
    }
    return checkWrite(DBFWriteNULLAttribute(H(m_handle), record, field), "empty value");
}

bool CDbfTable::TakesPut(int field, bool text) const
{
    const char type = FieldType(field);
    return text ? type == 'C' : (type == 'N' || type == 'F') && FieldWidth(field) <= 64;
}

bool CDbfTable::Stage(int record, bool overLast)
{
    m_stagedRecord = -1;
    if (!m_handle || m_readOnly || record < 0 || record > RecordCount()) {
        m_error = QStringLiteral("No such record or field in %1.").arg(m_path);
        return false;
    }
    DBFHandle h = H(m_handle);
    const size_t length = size_t(h->nRecordLength);
    if (record < RecordCount()) {
        m_staged.resize(length);
        const char* stored = static_cast<const char*>(DBFReadTuple(h, record));
        if (!stored) {
            m_error = QStringLiteral("The table %1 refused the record.").arg(m_path);
            return false;
        }
        std::memcpy(m_staged.data(), stored, length);
    } else if (!overLast || m_staged.size() != length) {
        m_staged.assign(length, ' ');
    }
    m_stagedRecord = record;
    return true;
}

bool CDbfTable::PutString(int field, const QString& value)
{
    if (m_stagedRecord < 0 || field < 0 || field >= FieldCount()) {
        return false;
    }
    DBFHandle h = H(m_handle);
    if (h->pachFieldType[field] != 'C') {
        return false;
    }
    const int width = h->panFieldSize[field];
    char* at = m_staged.data() + h->panFieldOffset[field];
    std::memset(at, ' ', size_t(width));
    // Plain ASCII that fits is its own UTF-8, without a conversion.
    const qsizetype length = value.size();
    if (length <= width) {
        const QChar* in = value.constData();
        qsizetype i = 0;
        while (i < length && in[i].unicode() < 0x80 && in[i].unicode() != 0) {
            at[i] = char(in[i].unicode());
            ++i;
        }
        if (i == length || in[i].unicode() == 0) {
            return true;
        }
        std::memset(at, ' ', size_t(width));
    }
    m_work = fitUtf8(value, width);
    // The library copies up to the first zero byte over blanks.
    std::memcpy(at, m_work.constData(), std::strlen(m_work.constData()));
    return true;
}

bool CDbfTable::PutDouble(int field, double value)
{
    if (m_stagedRecord < 0 || field < 0 || field >= FieldCount()) {
        return false;
    }
    DBFHandle h = H(m_handle);
    const char type = h->pachFieldType[field];
    const int width = h->panFieldSize[field];
    if ((type != 'N' && type != 'F') || width > 64) {
        return false;
    }
    char* at = m_staged.data() + h->panFieldOffset[field];
    const int decimals = h->panFieldDecimals[field];
    // Whole numbers without decimals (counts, codes, flags) print as
    // integers, which is what the fixed form of the double gives; minus
    // zero keeps its sign there, so it takes the general way.
    if (decimals == 0 && std::fabs(value) < 1e15 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        const size_t n = size_t(r.ptr - digits);
        if (n > size_t(width)) {
            return false;
        }
        std::memset(at, ' ', size_t(width) - n);
        std::memcpy(at + (size_t(width) - n), digits, n);
        return true;
    }
    // The digits straight into the field, right-aligned as formatNumber
    // pads them; more than the field holds is refused either way.
    char digits[64];
    const int n = FormatFixed(value, decimals, digits, int(sizeof digits));
    if (n < 0 || n > width) {
        return false;
    }
    std::memset(at, ' ', size_t(width - n));
    std::memcpy(at + (width - n), digits, size_t(n));
    return true;
}

bool CDbfTable::PutNull(int field)
{
    if (m_stagedRecord < 0 || field < 0 || field >= FieldCount()) {
        return false;
    }
    DBFHandle h = H(m_handle);
    const char type = h->pachFieldType[field];
    // The library's empty values: stars for numbers, blanks for text.
    char mark = 0;
    if (type == 'N' || type == 'F') {
        mark = '*';
    } else if (type == 'C') {
        mark = ' ';
    } else {
        return false;
    }
    std::memset(m_staged.data() + h->panFieldOffset[field], mark, size_t(h->panFieldSize[field]));
    return true;
}

bool CDbfTable::WriteStaged()
{
    const int record = m_stagedRecord;
    m_stagedRecord = -1;
    if (!m_handle || m_readOnly || record < 0 || record > RecordCount()) {
        m_error = QStringLiteral("No such record or field in %1.").arg(m_path);
        return false;
    }
    DBFHandle h = H(m_handle);
    if (record < h->nRecords || h->bNoHeader || !m_writeBehind) {
        return checkWrite(DBFWriteTuple(h, record, m_staged.data()), "record");
    }
    // Gathering anyway, a new record goes straight behind the last one, where
    // the library would put it at its next flush, without its blank-filling
    // of a record in memory first (a byte at a time, the larger part of a
    // bulk append). Without gathering the library keeps the record until the
    // next flush, which is what reports a refused write then.
    // The library's record in memory is written first when it holds a
    // change, as the library does before it moves to another record.
    const SAOffset length = SAOffset(h->nRecordLength);
    bool ok = true;
    if (h->bCurrentRecordModified && h->nCurrentRecord >= 0) {
        h->bCurrentRecordModified = 0;
        ok = h->sHooks.FSeek(h->fp, SAOffset(h->nHeaderLength) + length * SAOffset(h->nCurrentRecord), 0) == 0
             && h->sHooks.FWrite(h->pszCurrentRecord, length, 1, h->fp) == 1;
    }
    // The end mark behind the record goes with it in one write.
    const bool mark = h->bWriteEndOfFileChar != 0;
    if (mark) {
        m_staged.push_back(0x1A);
    }
    ok = ok && h->sHooks.FSeek(h->fp, SAOffset(h->nHeaderLength) + length * SAOffset(record), 0) == 0
         && h->sHooks.FWrite(m_staged.data(), length + SAOffset(mark), 1, h->fp) == 1;
    if (mark) {
        m_staged.pop_back();
    }
    if (ok) {
        ++h->nRecords;
        h->bUpdated = 1;
    }
    return checkWrite(ok, "record");
}

bool CDbfTable::Delete(int record)
{
    if (!m_handle || m_readOnly || record < 0 || record >= RecordCount()) {
        return false;
    }
    if (DBFIsRecordDeleted(H(m_handle), record)) {
        return true;
    }
    if (!checkWrite(DBFMarkRecordDeleted(H(m_handle), record, 1), "deletion")) {
        return false;
    }
    ++m_deleted;
    return true;
}

bool CDbfTable::SetWriteBehind(bool on)
{
    const bool was = m_writeBehind;
    m_writeBehind = on;
    if (!m_handle || m_readOnly) {
        return true;
    }
    auto* c = ctxOf(H(m_handle)->fp);
    if (on && !c->syncBehind) {
        c->syncBehind = std::make_unique<SyncBehind>(c->fd);
    }
    if (was && !on) {
        const bool written = checkWrite(true, "write");
        endSyncBehind();
        return written;
    }
    return true;
}

void CDbfTable::endSyncBehind()
{
    auto* c = ctxOf(H(m_handle)->fp);
    takeSyncError(c);
    c->syncBehind.reset();
}

void CDbfTable::StartWriting()
{
    if (!m_handle || m_readOnly) {
        return;
    }
    // A refusal stays marked on the file for the flush to report.
    auto* c = ctxOf(H(m_handle)->fp);
    if (writePending(c)) {
        ::sync_file_range(c->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        c->unsyncedStart = -1;
    }
}

bool CDbfTable::Flush()
{
    if (!m_handle) {
        return false;
    }
    if (m_readOnly) {
        return true;
    }
    DBFUpdateHeader(H(m_handle));
    auto* file = ctxOf(H(m_handle)->fp);
    writePending(file);
    takeSyncError(file);
    if (!checkWrite(true, "flush")) {
        return false;
    }
    // A stored point must survive a power cut, not wait in the page cache.
    auto* c = ctxOf(H(m_handle)->fp);
    if (::fdatasync(c->fd) != 0) {
        c->failed = true;
        c->error = errno;
        return checkWrite(true, "flush");
    }
    return true;
}

// After a refused write: reopen the file, keep only the whole records that are
// on the disk, and make the header say so.
void CDbfTable::recover()
{
    DBFHandle h = H(m_handle);
    auto* c = ctxOf(h->fp);
    c->failed = false;
    c->bufStart = -1;
    struct stat st{};
    const qint64 size = ::fstat(c->fd, &st) == 0 ? qint64(st.st_size) : 0;
    const qint64 onDisk = size > h->nHeaderLength ? (size - h->nHeaderLength) / h->nRecordLength : 0;
    if (h->nRecords > onDisk) {
        h->nRecords = int(onDisk);
    }
    c->pending.clear();
    h->nCurrentRecord = -1;
    h->bCurrentRecordModified = 0;
    if (::ftruncate(c->fd, qint64(h->nHeaderLength) + qint64(h->nRecords) * h->nRecordLength) != 0) {
        c->failed = false;
    }
    h->bUpdated = 1;
    DBFUpdateHeader(h);
    c->failed = false;
    countDeleted();
}

void CDbfTable::countDeleted()
{
    m_deleted = 0;
    const int n = RecordCount();
    DBFHandle h = H(m_handle);
    FileCtx* c = ctxOf(h->fp);
    // The marks straight from the file, a large block at a time, when the
    // file holds every record as the library sees it: loading each record
    // only to look at its first byte cost as much as reading the job.
    if (FileHoldsAll() && n > 0) {
        const qint64 length = h->nRecordLength;
        const qint64 first = h->nHeaderLength;
        const qint64 perBlock = std::max<qint64>(1, (1 << 20) / length);
        std::vector<char> block;
        int deleted = 0;
        bool whole = true;
        for (qint64 r = 0; r < n && whole; r += perBlock) {
            const qint64 count = std::min<qint64>(perBlock, n - r);
            block.resize(size_t(count * length));
            qint64 got = 0;
            while (got < qint64(block.size())) {
                const ssize_t k = ::pread(c->fd, block.data() + got, block.size() - size_t(got), first + r * length + got);
                if (k < 0 && errno == EINTR)
                    continue;
                if (k <= 0)
                    break;
                got += k;
            }
            whole = got == qint64(block.size());
            for (qint64 i = 0; i < count && whole; ++i) {
                deleted += block[size_t(i * length)] == '*';
            }
        }
        if (whole) {
            m_deleted = deleted;
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (DBFIsRecordDeleted(H(m_handle), i)) {
            ++m_deleted;
        }
    }
}

bool CDbfTable::RewriteInLayout(const QString& path, const QList<Field>& fields, const CopyRecord& copy,
                                const QString& what, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error) {
            *error = text;
        }
        return false;
    };
    CDbfTable old;
    if (!old.Open(path, true)) {
        return fail(old.LastError());
    }
    QString base = path;
    if (base.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    const QString tmp = base + QStringLiteral("~upgrade.dbf");
    const QString tmpCpg = base + QStringLiteral("~upgrade.cpg");
    QFile::remove(tmp);
    QFile::remove(tmpCpg);
    CDbfTable fresh;
    if (!fresh.Create(tmp, fields)) {
        return fail(fresh.LastError());
    }
    bool ok = true;
    int out = 0;
    for (int r = 0; r < old.RecordCount() && ok; ++r) {
        if (!old.IsDeleted(r)) {
            ok = copy(old, r, fresh, out++);
        }
    }
    ok = fresh.Close() && ok;
    old.Close();
    if (!ok) {
        const QString why = fresh.LastError();
        QFile::remove(tmp);
        QFile::remove(tmpCpg);
        return fail(why.isEmpty() ? QStringLiteral("The %1 %2 could not be converted.").arg(what, path) : why);
    }
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        QFile::remove(tmpCpg);
        return fail(QStringLiteral("The %1 %2 could not be replaced by its converted copy.").arg(what, path));
    }
    std::rename(QFile::encodeName(tmpCpg).constData(), QFile::encodeName(base + QStringLiteral(".cpg")).constData());
    return true;
}

bool CDbfTable::Pack()
{
    if (!m_handle || m_readOnly) {
        return false;
    }
    if (m_deleted == 0) {
        return Flush();
    }
    if (!Flush()) {
        return false;
    }
    // shapelib names a table's files by the path without its extension.
    QString base = m_path;
    if (base.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    const QString tmp = base + QStringLiteral("~pack.dbf");
    const QString tmpCpg = base + QStringLiteral("~pack.cpg");
    QFile::remove(tmp);
    QFile::remove(tmpCpg);
    QList<Field> layout;
    for (int i = 0; i < FieldCount(); ++i) {
        layout.append(FieldAt(i));
    }
    DBFHandle src = H(m_handle);
    bool ok = true;
    {
        CDbfTable copy;
        if (!copy.Create(tmp, layout)) {
            m_error = QStringLiteral("The table %1 cannot be packed: %2").arg(m_path, copy.LastError());
            return false;
        }
        DBFHandle dst = H(copy.m_handle);
        // Records are copied byte for byte, so the copy must have the very
        // same layout; a table that cannot have it is never packed.
        bool same = dst->nRecordLength == src->nRecordLength && copy.FieldCount() == int(layout.size());
        for (int i = 0; same && i < int(layout.size()); ++i) {
            const Field a = layout[i];
            const Field b = copy.FieldAt(i);
            same = a.type == b.type && a.width == b.width && a.decimals == b.decimals;
        }
        if (!same) {
            copy.Close();
            QFile::remove(tmp);
            QFile::remove(tmpCpg);
            m_error = QStringLiteral("The table %1 cannot be packed: its field layout cannot be kept.").arg(m_path);
            return false;
        }
        int out = 0;
        const int n = DBFGetRecordCount(src);
        for (int i = 0; i < n && ok; ++i) {
            if (DBFIsRecordDeleted(src, i)) {
                continue;
            }
            const void* tuple = DBFReadTuple(src, i);
            ok = tuple && copy.checkWrite(DBFWriteTuple(dst, out++, const_cast<void*>(tuple)), "record");
        }
        ok = copy.Close() && ok;
    }
    if (!ok) {
        QFile::remove(tmp);
        QFile::remove(tmpCpg);
        m_error = QStringLiteral("The table %1 cannot be packed: the copy could not be written.").arg(m_path);
        return false;
    }
    const QString path = m_path;
    DBFClose(src);
    m_handle = nullptr;
    // The copy's code-page file says the same as the table's own.
    QFile::remove(tmpCpg);
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        m_error = QStringLiteral("The table %1 cannot be replaced by its packed copy.").arg(path);
        Open(path);
        return false;
    }
    return Open(path);
}
