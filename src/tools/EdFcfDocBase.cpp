/*
 * Holds feature records found by code, an optional default among them, and a sorted list of their
 * display strings. The records are owned here and deleted on reset. AddFeature updates both lists,
 * while InsertFeature and SetDefaultFeature change only the records, and RebuildListStrings then
 * brings the strings up to date.
 */
#include "tools/EdFcfDocBase.h"

#include <algorithm>

CEdFcfDocBase::~CEdFcfDocBase()
{
    ResetContents();
}

FeatureControl* CEdFcfDocBase::FindFeatNotDefault(const QString& code) const
{
    if (code.isEmpty())
        return nullptr;
    // Backwards: a later record of a code is the one in use.
    for (qsizetype i = m_features.size() - 1; i >= 0; --i) {
        // The default is passed over even when its code matches, so callers can tell a real match
        // from the fallback.
        if (m_features[i] != m_default && m_features[i]->GetCode() == code)
            return m_features[i];
    }
    return nullptr;
}

FeatureControl* CEdFcfDocBase::FindFeat(const QString& code) const
{
    FeatureControl* f = FindFeatNotDefault(code);
    return f ? f : GetDefaultFeature();
}

FeatureControl* CEdFcfDocBase::AddFeature(const QString& code)
{
    auto* f = new FeatureControl();
    f->SetCode(code);
    f->SetName(code);
    // The number is the count before the append, so the first record gets 0.
    f->SetNumber(QString::number(m_features.size()));
    m_features.append(f);
    const QString s = CreateListStr(f->GetCode(), f->GetDescription());
    // The binary search relies on m_list being sorted by CompareAlpha already; another order would
    // misplace the new string.
    m_list.insert(std::lower_bound(m_list.begin(), m_list.end(), s,
                                   [](const QString& a, const QString& b) { return CompareAlpha(a, b) < 0; }),
                  s);
    return f;
}

void CEdFcfDocBase::InsertFeature(FeatureControl* feature)
{
    // A record listed twice would be deleted twice by ResetContents.
    if (feature && !m_features.contains(feature))
        m_features.append(feature);
}

void CEdFcfDocBase::SetDefaultFeature(FeatureControl* feature)
{
    if (!feature || feature == m_default)
        return;
    // Removing first moves a listed record to the front instead of doubling it. The former default
    // stays listed and can now be found by its code.
    m_features.removeOne(feature);
    m_features.prepend(feature);
    m_default = feature;
}

void CEdFcfDocBase::ResetContents()
{
    m_default = nullptr;
    qDeleteAll(m_features);
    m_features.clear();
    m_list.clear();
}

void CEdFcfDocBase::RebuildListStrings()
{
    m_list.clear();
    for (const FeatureControl* f : std::as_const(m_features))
        m_list.append(CreateListStr(f->GetCode(), f->GetDescription()));
    std::stable_sort(m_list.begin(), m_list.end(),
                     [](const QString& a, const QString& b) { return CompareAlpha(a, b) < 0; });
}

QString CEdFcfDocBase::CreateListStr(const QString& code, const QString& description)
{
    return description.isEmpty() ? code : code + QStringLiteral(" - ") + description;
}

int CEdFcfDocBase::CompareAlpha(const QString& a, const QString& b)
{
    // Case only breaks ties, which gives the order Ab, ab, AC and keeps spellings that differ in
    // case apart.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c : a.compare(b, Qt::CaseSensitive);
}

QString CEdFcfDocBase::get_string_segment(const QString& line, int index, int maxLength)
{
    if (index < 0)
        return QString();
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        // Running out of commas gives an empty string, just as an empty field does: in "A,,C" both
        // index 1 and index 3 are empty.
        const qsizetype comma = line.indexOf(u',', start);
        if (comma < 0)
            return QString();
        start = comma + 1;
    }
    qsizetype end = line.indexOf(u',', start);
    if (end < 0)
        end = line.size();
    QString field = line.mid(start, end - start);
    if (maxLength >= 0 && field.size() > maxLength)
        field.truncate(maxLength);
    return field;
}
