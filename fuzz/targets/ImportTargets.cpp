// The line reader of the ASCII coordinate import, on every line of the input
// in each layout, delimiter and coordinate order.
#include "FuzzTargets.h"

#include <QStringList>
#include <cstdlib>

#include "exchange/import/XyzLine.h"

namespace qvfuzz {

int XyzLines(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(u'\n')) {
        for (int layout = 0; layout < 4; ++layout)
            for (QChar delimiter : {QChar(u','), QChar(u' ')})
                for (int order : {1, 2}) {
                    const XyzLine v = ReadXyzLine(line, layout, delimiter, order);
                    if (v.fields < 0 || v.fields > XyzLayout::MaxFields(layout))
                        std::abort();
                    if (!XyzLayout::IsExtended(layout) && (v.description.size() > 65 || v.HasWgs()))
                        std::abort();
                    if (v.idKind != XyzLine::IdGiven && !v.id.isEmpty())
                        std::abort();
                }
    }
    return 0;
}

} // namespace qvfuzz
