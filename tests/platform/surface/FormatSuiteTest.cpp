// The binary surface file in the suite every reader and writer passes.
#include "support/FormatSuite.h"

#include <QFile>

#include "platform/surface/TwbFile.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Takes;

// One surface per item: named and titled by it, its first vertex at the
// item's place, a triangle with one breakline.
struct TwbTraits
{
    static constexpr const char* kName = "surface file (.twb)";
    static constexpr Takes kEmptyFile = Takes::Refused;
    static constexpr Takes kGarbage = Takes::Refused;
    static constexpr Takes kTruncation = Takes::Refused; // counts and a CRC-32 guard it
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer() { return "no program of another maker reads or writes this format of ours"; }

    static Items Sample()
    {
        // The coordinates are sums of powers of two, such as 101.125, so a double holds them
        // exactly and a round trip can be compared without rounding. The other items bring
        // negative values, empty titles and a title at the length limit, which in ASCII is as many
        // bytes as characters.
        return {{QStringLiteral("Ground"), QStringLiteral("Existing ground 2024"), 1000.25, 2000.5, 101.125},
                {QStringLiteral("Design"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("S"), QString(kTwbMaxText, u'T'), 0, 0, 0}};
    }
    static Items NonAscii()
    {
        // In UTF-8, which toStdString produces, these texts take more bytes than characters: ü
        // takes two, 地 takes three.
        return {{QStringLiteral("Gelände Süd"), QStringLiteral("Aushub Ø 3 m – Straße"), 5, 6, 7},
                {QStringLiteral("地表面"), QStringLiteral("測量 2024 年"), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        std::vector<tw::TwbSurface> surfaces;
        for (const Item& i : items) {
            tw::TwbSurface s;
            s.name = i.name.toStdString();
            s.title = i.text.toStdString();
            // The second and third vertices are offsets from the first, so the triangle has an
            // area wherever the item lies. The edge then joins vertices 0 and 2 by index.
            s.vertices = {TwPoint{i.x, i.y, i.z}, TwPoint{i.x + 1, i.y, i.z}, TwPoint{i.x, i.y + 1, i.z + 1}};
            s.edges = {{0, 2}};
            surfaces.push_back(std::move(s));
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = f.errorString();
            return false;
        }
        const QByteArray bytes = tw::encodeTwb(surfaces);
        // QFile::write returns the number of bytes it took, or -1, so a short write counts as a
        // failure too.
        return f.write(bytes) == bytes.size();
    }
    static formatsuite::Read Read(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return formatsuite::Refused(f.errorString());
        std::vector<tw::TwbSurface> surfaces;
        std::string error;
        if (!tw::decodeTwb(f.readAll(), surfaces, error))
            return formatsuite::Refused(QString::fromStdString(error));
        formatsuite::Read r{true, {}, {}};
        for (const tw::TwbSurface& s : surfaces) {
            // Only the first vertex carries the item's place. A surface without vertices yields a
            // default point, because front() on an empty vector is undefined.
            const TwPoint p = s.vertices.empty() ? TwPoint{} : s.vertices.front();
            r.items.append({QString::fromStdString(s.name), QString::fromStdString(s.title), p.x, p.y, p.z});
        }
        return r;
    }

private:
    static constexpr int kTwbMaxText = tw::kTwbMaxText;
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Twb, FormatSuite, TwbTraits);
