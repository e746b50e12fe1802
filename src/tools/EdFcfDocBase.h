#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "tools/FeatureControl.h"

// The feature-code document's base: the features in library order (the
// default feature, for points without a code, first), and the sorted list
// of display strings the code lists show. Owns its features.
class CEdFcfDocBase
{
public:
    CEdFcfDocBase() = default;
    virtual ~CEdFcfDocBase();
    CEdFcfDocBase(const CEdFcfDocBase&) = delete;
    CEdFcfDocBase& operator=(const CEdFcfDocBase&) = delete;

    // The feature of the code; the default feature for an empty code or a
    // code without a definition. Of two features with one code, the later.
    FeatureControl* FindFeat(const QString& code) const;
    // Only a defined feature of a non-empty code, never the default.
    FeatureControl* FindFeatNotDefault(const QString& code) const;
    // The feature of points without a code; null until one is set.
    FeatureControl* GetDefaultFeature() const { return m_default; }
    // Puts the feature first as the default one; the document takes it.
    void SetDefaultFeature(FeatureControl* feature);

    // Appends a new feature of the code (its display string joins the list)
    // and returns it.
    FeatureControl* AddFeature(const QString& code);
    // Appends a feature made by the caller; the document takes it.
    void InsertFeature(FeatureControl* feature);
    // Deletes every feature and display string.
    void ResetContents();

    int GetCount() const { return int(m_features.size()); }
    FeatureControl* GetAt(int i) const { return i >= 0 && i < m_features.size() ? m_features[i] : nullptr; }
    const QStringList& GetListStrings() const { return m_list; }
    // One string per feature, sorted with CompareAlpha.
    void RebuildListStrings();

    // "code - description", or the code alone without a description.
    static QString CreateListStr(const QString& code, const QString& description);
    // Display-string order: without regard to case, then as they stand;
    // negative, 0 or positive.
    static int CompareAlpha(const QString& a, const QString& b);
    // The field of 0-based position index of a comma-separated line, cut to
    // at most maxLength characters (no cut when maxLength < 0); empty when
    // the line has fewer fields.
    static QString get_string_segment(const QString& line, int index, int maxLength);

protected:
    QList<FeatureControl*> m_features;
    FeatureControl* m_default = nullptr;
    QStringList m_list;
};
