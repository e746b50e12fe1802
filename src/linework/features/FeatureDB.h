#pragma once
// The project's feature list: GIS features with the attributes a crew
// records for each, and one dBASE attribute table per feature in the project
// folder, keyed by point ID or figure number. Every table operation opens,
// works and closes its table.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CComboEx;
class CDbfTable;

enum AttributeKind { AttrNumber = 0, AttrText = 1, AttrList = 2, AttrLogical = 3 };
// 1 a value is required, 2 the value is fixed; anything else optional.
enum AttributeMode { ModeRequired = 1, ModeFixed = 2 };

struct FeatureNumberValue
{
    double minimum = 0.0, maximum = 0.0;
    int decimals = 0;
    double defaultValue = 0.0, value = 0.0;
};

struct FeatureTextValue
{
    int maxLength = 0;
    QString defaultValue, value;
};

struct FeatureListItem
{
    QString text;
    int isDefault = 0;
    int isSelected = 0;
};

struct FeatureLogicalValue
{
    int defaultValue = 0;
    int value = 0;
};

struct FeatureAttributeDef
{
    QString name;
    QString fieldName;
    AttributeKind kind = AttrText;
    int mode = 0;
    FeatureNumberValue number;
    FeatureTextValue text;
    std::vector<FeatureListItem> items;
    FeatureLogicalValue logical;

    // The table column's width by the kind's rule.
    int ColumnWidth() const;
};

struct FeatureDef
{
    QString name;
    QString tableName;
    int shapeType = 11; // 11 point, 13 line, 15 area
    std::vector<FeatureAttributeDef> attributes;
    std::unique_ptr<CDbfTable> table;

    FeatureDef();
    ~FeatureDef();
    FeatureDef(FeatureDef&&) noexcept;
    FeatureDef& operator=(FeatureDef&&) noexcept;
};

class CFeatureDB
{
public:
    static constexpr int TextNoFeature = 21897;
    static constexpr int TextPointTitle = 21896;
    static constexpr int TextFigureTitle = 16227;
    static constexpr int TextNoKeyTitle = 21895;
    static constexpr int TextNotStored = 92364;
    static constexpr int TextBadTables = 92365;
    static constexpr int MaxTableName = 64;
    static const char* const LockText;
    static const char* const AccessErrorTitle;

    // The tables lie in the project folder.
    explicit CFeatureDB(const QString& projectFolder);
    virtual ~CFeatureDB();
    CFeatureDB(const CFeatureDB&) = delete;
    CFeatureDB& operator=(const CFeatureDB&) = delete;

    // Empties the list, then reads the file into it; false when it cannot be
    // read. Features whose table name is no plain name in the project folder
    // are left out and named by RejectedTables.
    bool LoadFeatureList(const QString& fileName, int isPoint);
    void ClearFeatures(int isPoint);
    const QStringList& RejectedTables() const { return m_rejected; }
    // Both lists read: attributes may be recorded.
    bool IsLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

    // 1 opened (packed when it held deleted records); read-only for a reader.
    int OpenTable(FeatureDef* feature, QString* error, bool readOnly = false);
    void CloseTable(FeatureDef* feature);
    bool CreateTable(FeatureDef* feature, int isPoint);
    bool WriteRecordFields(FeatureDef* feature, int record, const QString& key, int isPoint);
    bool AppendRecord(FeatureDef* feature, const QString& key, int isPoint);
    bool UpdateRecord(FeatureDef* feature, const QString& key, int isPoint);
    bool DeleteRecord(FeatureDef* feature);
    bool ReadRecordFields(FeatureDef* feature, int record);
    bool FindRecord(const QString& key, int isPoint, FeatureDef** out);
    static void ResetToDefaults(FeatureDef* feature);
    // Runs the attribute dialog; 1 when it ended with OK, with the feature it
    // showed last in *feature (null for no feature).
    int EditAttributes(int mode, int isPoint, const QString& key, const QString& code, FeatureDef** feature);
    // Applies the dialog's choice to the tables; 1 done or nothing to do, 0
    // when the record could not be written (the user has been told).
    int CommitRecord(const QString& key, int isPoint);
    void DeleteRecordByKey(const QString& pointId);
    void ResetPending();
    FeatureDef* GetFeature(int index, int isPoint);
    int FeatureCount(int isPoint) const { return int(List(isPoint).size()); }
    int IndexOf(const FeatureDef* feature, int isPoint) const;
    void FillFeatureCombo(CComboEx* combo, int isPoint, const FeatureDef* preselected);

    static QString MakeFieldName(const QString& name);
    static QString GetCsvField(const QString& line, int n);
    static int GetCsvInt(const QString& line, int n);
    static double GetCsvDouble(const QString& line, int n);
    // A name that can only be a file in the project folder.
    static bool IsPlainTableName(const QString& name);

    QString TablePath(const FeatureDef& feature) const;

    // The dialog's choice: the index of the chosen feature, -1 none, -2
    // cancelled.
    int chosenFeature = -1;
    int foundFeature = -1;
    int foundRecord = -1;
    QString pendingKey;
    QString pendingCode;

private:
    std::vector<FeatureDef>& List(int isPoint) { return isPoint ? m_points : m_figures; }
    const std::vector<FeatureDef>& List(int isPoint) const { return isPoint ? m_points : m_figures; }
    static const char* KeyColumn(int isPoint) { return isPoint ? "NAME" : "FIG_NUM"; }
    bool ColumnsFit(const FeatureDef& feature, int isPoint, QString* why) const;
    bool DeleteFound(int featureIndex, int isPoint);

    QString m_folder;
    std::vector<FeatureDef> m_points;
    std::vector<FeatureDef> m_figures;
    QStringList m_rejected;
    bool m_loaded = false;
};
