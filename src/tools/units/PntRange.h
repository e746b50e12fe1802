#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A point range text read once, for tests of many names: the same items and
// rules as CPntNames::IsInRange, with exact names looked up in a hash.
class CPntRange
{
public:
    explicit CPntRange(const QString& rangeText);

    bool Contains(const QString& name) const;
    bool IsEmpty() const { return !m_all && m_names.isEmpty() && m_ranges.empty(); }

private:
    bool m_all = false;
    QSet<QString> m_names;
    std::vector<std::pair<QString, QString>> m_ranges;
};
