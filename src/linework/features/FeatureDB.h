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
    // The column's name, unique within the table (see UniqueFieldName).
    QString fieldName;
    // The name an older table may give the column: the field name as made
    // before names were unique, cut to the ten bytes the table keeps.
    QByteArray olderColumn;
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
    static constexpr int TextBadFieldNames = 92376;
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
    // Attributes left out because their column name cannot be written in
    // the code page of an exported table (ISO-8859-1), as "feature: name";
    // the points' load tells them.
    const QStringList& RejectedAttributes() const { return m_rejectedAttributes; }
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
    bool ReadRecordFields(FeatureDef* feature, int record, int isPoint = 1);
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
    // A column name within the ten bytes a dBASE table keeps for it (UTF-8,
    // cut at a character boundary) that none of taken has, ignoring case:
    // the name itself when it is free, else the name cut shorter with "_1",
    // "_2", ... appended. An empty name is taken as "FIELD".
    static QString UniqueFieldName(const QString& wanted, const QStringList& taken);
    // The text cut to the bytes of UTF-8 at a character boundary.
    static QByteArray FitUtf8(const QString& text, int bytes);
    // Every character has its code in ISO-8859-1 and none is a control character.
    static bool IsLatin1Name(const QString& name);
    static constexpr int FieldNameBytes = 10;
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
    // The table's column of each attribute, key column first; false (with the
    // name in *why) when one is missing or of another type, the columns of
    // the attributes before it found. Columns are matched by name once, in
    // order, each taken by one attribute only.
    bool MapColumns(const FeatureDef& feature, int isPoint, std::vector<int>& columns, QString* why) const;
    bool ColumnsFit(const FeatureDef& feature, int isPoint, QString* why) const;
    // Field names made unique, and attributes that no table can name refused.
    void FinishFeature(FeatureDef& feature, int isPoint);
    bool DeleteFound(int featureIndex, int isPoint);

    QString m_folder;
    std::vector<FeatureDef> m_points;
    std::vector<FeatureDef> m_figures;
    QStringList m_rejected;
    QStringList m_rejectedAttributes;
    bool m_loaded = false;
};
