#include "tools/units/PntRange.h"

#include "tools/units/CPntNames.h"

CPntRange::CPntRange(const QString& rangeText)
{
    const QStringList items = rangeText.split(QLatin1Char(','));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        if (item.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            m_all = true;
            continue;
        }
        m_names.insert(item);
        // A single dash inside the item makes it a range as well; names that
        // hold a dash themselves still match exactly.
        if (item.count(QLatin1Char('-')) == 1) {
            const qsizetype dash = item.indexOf(QLatin1Char('-'));
            const QString lo = item.left(dash).trimmed();
            const QString hi = item.mid(dash + 1).trimmed();
            if (!lo.isEmpty() && !hi.isEmpty())
                m_ranges.emplace_back(lo, hi);
        }
    }
}

bool CPntRange::Contains(const QString& name) const
{
    if (m_all)
        return true;
    const QString n = name.trimmed();
    if (m_names.contains(n))
        return true;
    for (const auto& [lo, hi] : m_ranges)
        if (CPntNames::IsInList(n, lo, hi))
            return true;
    return false;
}
