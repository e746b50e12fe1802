#pragma once
// ASCII export formats (the columns, sort and GNSS time of an export) and the
// export options, kept by the settings store in the sections
// AsciiOutputFormats and AsciiOutputSpec of Settings.xml.

#include "ui/settings/SettingsXML.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CAsciiOutFormatCollection;

class CAsciiOutFormat
{
public:
    static constexpr int SortDefault = 1000;  // raw-file order
    static constexpr int SortPointId = 1001;
    static constexpr int SortMeasureType = 1002;
    static constexpr int TimeGps = 2000;
    static constexpr int TimeUtc = 2001;
    static constexpr int MaxNameChars = 25;

    CAsciiOutFormat() = default;
    virtual ~CAsciiOutFormat() = default;

    // 0 when no code list is given.
    int Set(const QString& name, const QList<int>* codes, int builtIn, int sortDefine, int timeDefine);
    QString GetName() const { return m_name; }
    // -1 for a position out of range.
    int GetField(int position) const;
    const QList<int>& GetFields() const { return m_fields; }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    int IsBuiltIn() const { return m_builtIn; }
    int GetSortDefine() const { return m_sortDefine; }
    int GetGnssTimeDefine() const { return m_timeDefine; }

    // Rules for a new name; with a list, names there (letter case aside) are
    // taken. 0 with the reason in *error.
    static int ValidateName(const QString& name, const CAsciiOutFormatCollection* list = nullptr,
                            QString* error = nullptr);
    // A built-in name, or one that passes the rules without a list.
    static int IsNameAcceptable(const QString& name);

    // Appends one AsciiOutputFormat element; sort and time come from the
    // store's own format of this name (1000 and 2000 when it has none).
    int WriteXml(TiXmlElement* parent, const CAsciiOutFormatCollection* stored) const;

private:
    QString m_name;
    QList<int> m_fields;
    int m_builtIn = 0;
    int m_sortDefine = SortDefault;
    int m_timeDefine = TimeGps;
};

class CAsciiOutFormatCollection : public CSettingsCollection
{
public:
    explicit CAsciiOutFormatCollection(CSettingsXML* owner);
    ~CAsciiOutFormatCollection() override;
    CAsciiOutFormatCollection(const CAsciiOutFormatCollection& other);
    CAsciiOutFormatCollection& operator=(const CAsciiOutFormatCollection& other);

    int GetCount() const { return static_cast<int>(m_formats.size()); }
    CAsciiOutFormat* GetAt(int index) const;
    // The first format of the name (letter case aside); null and -1 when none.
    CAsciiOutFormat* FindFormat(const QString& name, int* index = nullptr) const;
    // Takes the format when its name is acceptable; otherwise deletes it.
    int Add(CAsciiOutFormat* format);
    int RemoveAt(int index);
    int CountUserFormats() const;
    void AddBuiltInFormats();
    void RemoveAll();

    // Writes nothing when the list holds no user format.
    int WriteXml(TiXmlElement* parent) override;
    // A null element (no section in the file) leaves the built-in formats.
    int ReadXml(const TiXmlElement* element, double version) override;

private:
    std::vector<std::unique_ptr<CAsciiOutFormat>> m_formats;
};

class CAsciiOutSpec
{
public:
    explicit CAsciiOutSpec(const CAsciiOutFormatCollection* list = nullptr);
    virtual ~CAsciiOutSpec() = default;
    CAsciiOutSpec(const CAsciiOutSpec&) = default;
    CAsciiOutSpec& operator=(const CAsciiOutSpec&) = default;

    static constexpr const char* SectionName = "AsciiOutputSpec";

    QString GetPointRange() const { return m_pointRange; }
    void SetPointRange(const QString& range) { m_pointRange = range; }
    int GetPrecDef() const { return m_precDef; }
    int GetDelimType() const { return m_delimType; }
    int GetAngularFormat() const { return m_angularFormat; }
    int GetIncludeHeader() const { return m_header; }
    void SetIncludeHeader(int header) { m_header = header; }
    int GetIncludeAvgMeas() const { return m_averaged; }
    void SetIncludeAvgMeas(int averaged) { m_averaged = averaged; }
    QString GetOutputFormat() const { return m_outputFormat; }
    const CAsciiOutFormatCollection* GetFormatList() const { return m_list; }
    void SetFormatList(const CAsciiOutFormatCollection* list) { m_list = list; }

    // Decimals of the precision: 1 to 6 as they are, 7 gives 12, else 0.
    int GetDecimalPlaces() const;

    // Each stores a valid value and returns 1, or keeps the old one and
    // returns 0 with the reason.
    int SetPrecDef(int value, QString* error = nullptr);
    int SetDelimType(int value, QString* error = nullptr);
    int SetAngularFormat(int value, QString* error = nullptr);
    int SetOutputFormat(const QString& name, QString* error = nullptr);
    // 1 when the list is none.
    static int IsValidOutputFormat(const QString& name, const CAsciiOutFormatCollection* list,
                                   QString* error = nullptr);

    // Display texts of the options dialog; 0 and the error text for a value
    // out of range.
    static int GetPrecDefText(int value, QString& text, QString* error = nullptr);
    static int GetDelimiter(int value, QString& label, QString& delimiter, QString* error = nullptr);
    static int GetAngularFormatText(int value, QString& text, QString* error = nullptr);
    static int GetEncodingText(int value, QString& text, QString* error = nullptr);

    int SetAll(const QString& pointRange, int precDef, int delimType, int angularFormat, int header, int averaged,
               const QString& outputFormat, const CAsciiOutFormatCollection* list, QString* error = nullptr);
    int Validate(QString* error = nullptr) const;

    int WriteXml(TiXmlElement* parent) const;
    // Present attributes over the current values; a number that does not
    // read or is out of range keeps the current value and is added to
    // `unread` as key="value".
    int ReadXml(const TiXmlElement* element, QStringList* unread = nullptr);

private:
    QString m_pointRange = QStringLiteral("All");
    int m_precDef = 3;
    int m_delimType = 0;
    int m_angularFormat = 1;
    int m_header = 0;
    QString m_outputFormat = QStringLiteral("Standard");
    int m_averaged = 0;
    const CAsciiOutFormatCollection* m_list = nullptr;
};
