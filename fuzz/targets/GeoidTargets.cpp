// Geoid grids as a user picks them (the job's model in Mapping/) and the
// vertical models a dictionary's Vertical.csd names.
#include "FuzzTargets.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsMap.h"

namespace qvfuzz {

namespace {

// Heights over the globe and next to the first node the header names; a
// height given is a number.
void sweep(CsGeoidHeight* g, double south, double west)
{
    auto probe = [g](double lon, double lat) {
        const double ll[3] = {lon, lat, 0.0};
        double n = 0.0;
        if (CScalcGeoidHeight(g, &n, ll) == 0 && !std::isfinite(n))
            std::abort();
    };
    for (double lat = -90.0; lat <= 90.0; lat += 15.0)
        for (double lon = -180.0; lon <= 360.0; lon += 15.0)
            probe(lon, lat);
    if (std::isfinite(south) && std::isfinite(west))
        for (int k = -1; k < 12; ++k)
            probe(west + 0.01 * k * k, south + 0.01 * k);
}

double doubleAt(const std::uint8_t* p, bool little)
{
    const std::uint64_t bits = little ? qFromLittleEndian<std::uint64_t>(p) : qFromBigEndian<std::uint64_t>(p);
    return std::bit_cast<double>(bits);
}

int geoidGrid(const std::uint8_t* data, std::size_t size, const char* name)
{
    const QString path = WriteScratch(QString::fromLatin1(name), data, size);
    CsGeoidHeight* g = CSnewGeoidHeight(QFile::encodeName(path).constData());
    if (!g) {
        return 0;
    }
    double south = NAN, west = NAN;
    if (std::strcmp(name, "grid.byn") == 0 && size >= 12) {
        south = qFromLittleEndian<std::int32_t>(data) / 3600.0;
        west = qFromLittleEndian<std::int32_t>(data + 8) / 3600.0;
    } else if (size >= 16) {
        const bool little = std::strcmp(name, "grid.bin") == 0 && size >= 44 && qFromLittleEndian<std::int32_t>(data + 40) == 1;
        south = doubleAt(data, little);
        west = doubleAt(data + 8, little);
    }
    sweep(g, south, west);
    CSdeleteGeoidHeight(g);
    return 0;
}

// A 3 x 3 grid, 5 degrees apart from 40 N 80 W: the .geo layout, or the
// .bin one (east longitudes, a value kind after the counts).
QByteArray smallGrid(bool bin)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(bin ? QDataStream::LittleEndian : QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << 40.0 << (bin ? 280.0 : -80.0) << 5.0 << 5.0 << qint32(3) << qint32(3);
    if (bin)
        out << qint32(1);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (int i = 0; i < 9; ++i)
        out << float(-30 + i);
    return bytes;
}

// One small model of each kind beside the file, for its lines to name.
void writeModels(const QString& folder)
{
    for (const bool bin : {false, true}) {
        QFile f(folder + (bin ? QStringLiteral("m.bin") : QStringLiteral("m.geo")));
        if (f.open(QIODevice::WriteOnly))
            f.write(smallGrid(bin));
    }
}

} // namespace

int GeoidByn(const std::uint8_t* data, std::size_t size) { return geoidGrid(data, size, "grid.byn"); }
int GeoidBin(const std::uint8_t* data, std::size_t size) { return geoidGrid(data, size, "grid.bin"); }
int GeoidGeo(const std::uint8_t* data, std::size_t size) { return geoidGrid(data, size, "grid.geo"); }

// Vertical.csd of the user's dictionary folder; the systems it names are
// looked up and a height taken through them.
int VerticalCsd(const std::uint8_t* data, std::size_t size)
{
    const QString folder = Scratch(QStringLiteral("vertical/"));
    static const bool made = [&] {
        QDir().mkpath(folder);
        writeModels(folder);
        return true;
    }();
    (void)made;
    QFile f(folder + QStringLiteral("Vertical.csd"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
    }
    // Reading the shipped dictionary again each run would be most of the run.
    static const std::string main = QV_SOURCE_DIR "/resources/csmap/";
    if (csmap::dictionary().mainFolder() != main)
        CS_setMainDictionary(main.c_str());
    CS_altdr(QFile::encodeName(folder).constData());
    CS_recvr();
    static const QRegularExpression keyLine(QStringLiteral("^([^=\\r\\n]{1,40})="), QRegularExpression::MultilineOption);
    QList<QByteArray> keys = {"UTM84-18N", "LL84"};
    auto it = keyLine.globalMatch(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int n = 0; n < 4 && it.hasNext(); ++n)
        keys << it.next().captured(1).toLatin1();
    for (const QByteArray& key : keys) {
        const CsCsprm* prm = CSbcclu(key.constData());
        if (!prm)
            continue;
        // Whatever a line gives, the name taken is one file of the folder.
        const std::size_t length = strnlen(prm->vrt_name, sizeof prm->vrt_name);
        if (length == sizeof prm->vrt_name || std::memchr(prm->vrt_name, '/', length))
            std::abort();
        double c[3] = {-75.0, 45.0, 100.0};
        CS_cnvrt("LL84", key.constData(), c);
    }
    return 0;
}

} // namespace qvfuzz
