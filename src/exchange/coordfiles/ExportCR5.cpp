/*
 * Writes the points of a job whose IDs are whole numbers as fixed-size binary records behind a
 * header. Both public writers go through Write, which gathers the rows first and creates the file
 * only after its checks have passed. Numbers are put out byte by byte, lowest first, so the layout
 * depends neither on the machine's byte order nor on struct padding.
 */
#include "exchange/coordfiles/ExportCR5.h"

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "platform/win/CodePage.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The device reads its texts in Windows-1252; what it lacks becomes '?'.
QByteArray Field(const QString& text, int keep, int size)
{
    QByteArray bytes;
    codepage::FromUnicode(1252, text, bytes);
    // Cuts after the conversion, so keep counts bytes of the file. It must not exceed size; both
    // callers keep fewer, which leaves at least one zero byte at the end.
    bytes.truncate(keep);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// The unsigned copy makes the shifts well defined for negative numbers: 258 gives 02 01 00 00 and
// -1 gives four bytes ff.
void PutInt(QByteArray& out, qint32 v)
{
    const quint32 u = quint32(v);
    for (int i = 0; i < 4; ++i)
        out.append(char((u >> (8 * i)) & 0xff));
}

void PutDouble(QByteArray& out, double v)
{
    quint64 u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        out.append(char((u >> (8 * i)) & 0xff));
}

// The parts add up to RecordSize: 4 for the number, 3 times 8 for the coordinates and 17 for the
// description.
QByteArray Record(qint32 number, double north, double east, double elevation, const QString& desc)
{
    QByteArray r;
    r.reserve(CExportCR5::RecordSize);
    PutInt(r, number);
    PutDouble(r, north);
    PutDouble(r, east);
    PutDouble(r, elevation);
    r.append(Field(desc, 16, 17));
    return r;
}

} // namespace

int CExportCR5::ParsePointNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const double value = std::strtod(bytes.constData(), nullptr);
    // The range is tested before the conversion, because converting a double that does not fit a
    // long is undefined.
    if (!std::isfinite(value) || value < double(std::numeric_limits<qint32>::min())
        || value > double(std::numeric_limits<qint32>::max()))
        return -1;
    const long n = long(value);
    // Writing the number back catches what strtod tolerates: "12a" parses as 12 and "1e3" as 1000,
    // but neither matches its text. The ID "-1" gives -1 as well and so counts as no number.
    return QString::asprintf("%ld", n) == text ? int(n) : -1;
}

int CExportCR5::WriteSparse(CSvPnts* points, const QString& path, QString* error)
{
    return Write(points, path, error, false);
}

int CExportCR5::WriteContiguous(CSvPnts* points, const QString& path, QString* error)
{
    return Write(points, path, error, true);
}

int CExportCR5::Write(CSvPnts* points, const QString& path, QString* error, bool contiguous)
{
    m_skipped = 0;
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    CCgPointDB* db = group ? group->GetDatabase() : nullptr;
    if (!db)
        return 0;
    auto fail = [error](int text) {
        if (error)
            *error = CLoadStr(text);
        return 0;
    };
    if (path.isEmpty())
        return fail(TextNoPath);
    if (!db->RecFirst())
        return fail(TextNoPoints);
    // This is the number of the last record in database order, not the highest one, and -1 when
    // that ID is no number. It moves the cursor, so the loop below starts again with RecFirst.
    const int lastNumber = db->RecLast() ? ParsePointNumber(db->RecName()) : -1;
    if (QFileInfo::exists(path))
        return fail(TextExists);

    // The points to write, in database order, before the file is made.
    struct Row
    {
        int number;
        Pnt pnt;
    };
    std::vector<Row> rows;
    // Held in 64 bits because the file size is computed from it: a highest number of 1000 needs 38
    // + 1000 * 45 = 45038 bytes, and large numbers would overflow 32 bits.
    qint64 highest = 0;
    for (int more = db->RecFirst(); more; more = db->RecNext()) {
        CgPoint* p = points->FindPoint(db->RecName());
        if (!p)
            continue;
        const Pnt pnt = p->getPnt();
        const int n = ParsePointNumber(pnt.GetIdTxt());
        if (n == -1)
            continue;
        rows.push_back({n, pnt});
        highest = std::max<qint64>(highest, n);
    }
    if (contiguous) {
        // Every number up to the highest takes a record: refused at once
        // when the file system cannot hold them.
        const qint64 size = HeaderSize + highest * RecordSize;
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        if (volume.isValid() && volume.bytesAvailable() >= 0 && size > volume.bytesAvailable())
            return fail(TextNotWritten);
        // Writing beyond this limit raises a signal that ends the process by default, so the size
        // is compared beforehand.
        rlimit limit{};
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
            return fail(TextNotWritten);
    }

    QFile file(path);
    // NewOnly makes the open fail if a file has appeared at the path since the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(TextNotWritten);
    bool ok = true;
    auto put = [&](const QByteArray& bytes) {
        if (ok && file.write(bytes) != bytes.size())
            ok = false;
    };
    // 30 bytes of name and two integers of 4 make up HeaderSize.
    QByteArray header = Field(m_jobName, 10, 30);
    PutInt(header, lastNumber);
    PutInt(header, contiguous ? 1 : -1);
    put(header);
    int counter = 0;
    for (const Row& r : rows) {
        if (!ok)
            break;
        if (contiguous) {
            // The counter is the last number written. Numbers 2, 5, 4 give a placeholder for 1,
            // record 2, placeholders for 3 and 4, record 5, and then 4 is skipped. Zero and
            // negative numbers are skipped too, as the counter starts at 0.
            if (r.number <= counter) {
                ++m_skipped;
                continue;
            }
            while (ok && r.number != counter + 1) {
                put(Record(-1, 5000.0, 5000.0, 100.0, QString()));
                ++counter;
            }
            counter = r.number;
        }
        put(Record(r.number, r.pnt.GetY(), r.pnt.GetX(), r.pnt.GetZ(), r.pnt.GetDesc()));
    }
    // Writes are buffered, so a full disk may show only here or at the close; both are checked
    // before the file counts as written.
    if (ok && !file.flush())
        ok = false;
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        file.remove();
        return fail(TextNotWritten);
    }
    return 1;
}
