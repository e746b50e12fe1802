/*
 * Holds the ASCII export formats and the export options, and turns both into XML elements and
 * back. Functions that can be refused return 1 for success and 0 for failure, and those with an
 * error argument pass the reason out as a loaded text. The collection owns its formats, while the
 * options keep a plain pointer to a collection and name their format by text, so that collection
 * must outlive them. On reading, the built-in formats are rebuilt first and the file's formats
 * follow through Set and Add; on writing, the built-in ones are skipped. The formats have to be
 * read before the options, because the stored format name is looked up in the list.
 */
#include "ui/settings/AsciiOutFormat.h"

#include "tools/base/QVBaseApp.h"

#include <cstdlib>
#include <tinyxml.h>

namespace {

// Texts of the language module.
constexpr int kTextBadPrecision = 16056;
constexpr int kTextBadDelimiter = 16057;
constexpr int kTextBadAngleFormat = 16058;
constexpr int kTextNoOutputFormat = 16059;
constexpr int kTextUnknownOutputFormat = 16060;
constexpr int kTextPackedDms = 16061;
constexpr int kTextNoName = 16062;
constexpr int kTextNameTooLong = 16063;
constexpr int kTextNameCharacters = 16064;
constexpr int kTextNameTaken = 16065;
constexpr int kTextBadEncoding = 16304;
constexpr int kTextEncoding8Bit = 16314;
constexpr int kTextEncodingUnicode = 16315;
constexpr int kTextComma = 21323;
constexpr int kTextSpace = 21324;
constexpr int kTextDecimalDegrees = 23602;

// WriteXml creates the section under this name; ReadXml is handed the section element itself and
// looks only for the inner name.
constexpr const char* kFormatsElement = "AsciiOutputFormats";
constexpr const char* kFormatElement = "AsciiOutputFormat";

// Returns 0 in every case, so a check can refuse and give its reason in one return statement. With
// a null error no text is loaded.
int fail(QString* error, int text)
{
    if (error)
        *error = CLoadStr(text);
    return 0;
}

// The one rule for equal names, used by the lookup and by the built-in names: "cst" and "CST" are
// the same format.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Attribute values are read whole: a format of many columns has a long
// FieldDefines, and cutting it would drop columns in silence.
QString attribute(const TiXmlElement* e, const char* name, bool* present = nullptr)
{
    // A missing attribute and an empty one both come back as an empty string; only the present
    // flag tells them apart.
    const char* value = e->Attribute(name);
    if (present)
        *present = value != nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// The leading whole number of a text, 0 when there is none.
int leadingInt(const QString& text)
{
    // Text after the digits is ignored, so "12abc" gives 12 and "abc" gives 0. Callers that need
    // another default must test for empty text first.
    return std::atoi(text.toUtf8().constData());
}

// Only 1 counts as true; another non-zero value is written as FALSE and reads back as 0.
const char* boolText(int value)
{
    return value == 1 ? "TRUE" : "FALSE";
}

} // namespace

// --- format ---------------------------------------------------------------------

int CAsciiOutFormat::Set(const QString& name, const QList<int>* codes, int builtIn, int sortDefine, int timeDefine)
{
    // A null list is refused before anything is stored, so the format keeps its former name and
    // columns.
    if (!codes)
        return 0;
    m_name = name;
    m_fields = *codes;
    m_builtIn = builtIn;
    m_sortDefine = sortDefine;
    m_timeDefine = timeDefine;
    return 1;
}

// Positions count from 0: with four columns, position 3 gives the last code and position 4 gives
// -1.
int CAsciiOutFormat::GetField(int position) const
{
    if (position < 0 || position >= m_fields.size())
        return -1;
    return m_fields[position];
}

int CAsciiOutFormat::ValidateName(const QString& name, const CAsciiOutFormatCollection* list, QString* error)
{
    // The comma is in this set along with characters that have a meaning in paths, patterns or
    // markup. One such character anywhere in the name refuses it.
    static const QString kForbidden = QStringLiteral(",.*?\\/:;\"'<>|!()&%");
    if (name.isEmpty())
        return fail(error, kTextNoName);
    // The size counts UTF-16 units: 25 pass, 26 are refused.
    if (name.size() > MaxNameChars)
        return fail(error, kTextNameTooLong);
    for (QChar c : name)
        if (kForbidden.contains(c))
            return fail(error, kTextNameCharacters);
    // The built-in formats stand in the list too, so with a list given their names count as taken
    // as well.
    if (list && list->FindFormat(name))
        return fail(error, kTextNameTaken);
    return 1;
}

int CAsciiOutFormat::IsNameAcceptable(const QString& name)
{
    for (const char* builtIn : {"Standard", "Extended", "CST"})
        if (sameName(name, QLatin1String(builtIn)))
            return 1;
    // No list is passed, so this judges the form of the name only; a name already in use still
    // passes.
    return ValidateName(name);
}

int CAsciiOutFormat::WriteXml(TiXmlElement* parent, const CAsciiOutFormatCollection* stored) const
{
    if (!parent)
        return 0;
    // The codes 1, 2 and 3 become "1,2,3", and ReadXml splits at the same comma, so column order
    // survives the round trip.
    QStringList codes;
    for (int code : m_fields)
        codes << QString::number(code);
    int sortDefine = SortDefault;
    int timeDefine = TimeGps;
    // This object's own sort and time are not what gets written. A format with sort 1001 whose
    // name is not in the stored list goes out with 1000.
    if (const CAsciiOutFormat* own = stored ? stored->FindFormat(m_name) : nullptr) {
        sortDefine = own->GetSortDefine();
        timeDefine = own->GetGnssTimeDefine();
    }
    // Linking hands the element over to the parent, which deletes it with the rest of the tree; it
    // must not be deleted here.
    auto* e = new TiXmlElement(kFormatElement);
    CSettingsXML::SetAttribute(e, QStringLiteral("FormatName"), m_name);
    CSettingsXML::SetAttribute(e, QStringLiteral("FieldDefines"), codes.join(','));
    CSettingsXML::SetAttribute(e, QStringLiteral("SortDefine"), QString::number(sortDefine));
    CSettingsXML::SetAttribute(e, QStringLiteral("GNSSTimeDefine"), QString::number(timeDefine));
    return parent->LinkEndChild(e) ? 1 : 0;
}

// --- format list ----------------------------------------------------------------

CAsciiOutFormatCollection::CAsciiOutFormatCollection(CSettingsXML* owner) : CSettingsCollection(owner)
{
    AddBuiltInFormats();
}

CAsciiOutFormatCollection::~CAsciiOutFormatCollection() = default;

// The copy shares the owner pointer but gets its own format objects through the assignment below.
CAsciiOutFormatCollection::CAsciiOutFormatCollection(const CAsciiOutFormatCollection& other)
    : CSettingsCollection(other.m_pOwner)
{
    *this = other;
}

CAsciiOutFormatCollection& CAsciiOutFormatCollection::operator=(const CAsciiOutFormatCollection& other)
{
    // Without this test, assigning a list to itself would clear the formats before they could be
    // copied.
    if (this == &other)
        return *this;
    m_formats.clear();
    // Each format is cloned, so changes to one list do not reach the other. Pointers taken earlier
    // from this list are dead after the clear, and the owner pointer stays as it was.
    for (const auto& f : other.m_formats)
        m_formats.push_back(std::make_unique<CAsciiOutFormat>(*f));
    return *this;
}

CAsciiOutFormat* CAsciiOutFormatCollection::GetAt(int index) const
{
    // The negative test must come before the cast below, which would turn -1 into a huge unsigned
    // index.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_formats[static_cast<std::size_t>(index)].get();
}

CAsciiOutFormat* CAsciiOutFormatCollection::FindFormat(const QString& name, int* index) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (sameName(m_formats[static_cast<std::size_t>(i)]->GetName(), name)) {
            if (index)
                *index = i;
            return m_formats[static_cast<std::size_t>(i)].get();
        }
    if (index)
        *index = -1;
    return nullptr;
}

int CAsciiOutFormatCollection::Add(CAsciiOutFormat* format)
{
    // Ownership is taken before any check, so a refused format is deleted on return. The caller
    // must not touch the pointer after a 0.
    std::unique_ptr<CAsciiOutFormat> owned(format);
    if (!owned || !CAsciiOutFormat::IsNameAcceptable(owned->GetName()))
        return 0;
    m_formats.push_back(std::move(owned));
    return 1;
}

int CAsciiOutFormatCollection::RemoveAt(int index)
{
    if (!GetAt(index))
        return 0;
    // Erasing destroys the format and moves later ones down by one: after removing index 3, the
    // former index 4 is found at 3.
    m_formats.erase(m_formats.begin() + index);
    return 1;
}

int CAsciiOutFormatCollection::CountUserFormats() const
{
    int count = 0;
    for (const auto& f : m_formats)
        count += f->IsBuiltIn() ? 0 : 1;
    return count;
}

void CAsciiOutFormatCollection::AddBuiltInFormats()
{
    // The third member marks none of these as user formats; that flag is set by the 1 passed to
    // Set below.
    const struct
    {
        const char* name;
        QList<int> codes;
    } builtIns[] = {
        {"Standard", {1, 2, 3, 4, 5}},
        {"Extended", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"CST", {1, 2, 3, 4}},
    };
    // Formats are appended without looking for existing ones, so a second call without RemoveAll
    // in between would double them.
    for (const auto& b : builtIns) {
        auto f = std::make_unique<CAsciiOutFormat>();
        f->Set(QLatin1String(b.name), &b.codes, 1, CAsciiOutFormat::SortDefault, CAsciiOutFormat::TimeGps);
        m_formats.push_back(std::move(f));
    }
}

void CAsciiOutFormatCollection::RemoveAll()
{
    m_formats.clear();
}

int CAsciiOutFormatCollection::WriteXml(TiXmlElement* parent)
{
    if (!parent)
        return 0;
    // Having nothing to save is a success. A file without the section reads back as the built-in
    // formats alone.
    if (CountUserFormats() == 0)
        return 1;
    auto* section = new TiXmlElement(kFormatsElement);
    if (!parent->LinkEndChild(section))
        return 0;
    // Sort and time are taken from the owner's list, which may be a different list from the one
    // being written; without an owner this list serves itself.
    const CAsciiOutFormatCollection* stored = m_pOwner ? m_pOwner->GetAsciiOutFormats() : this;
    int result = 1;
    // A failed format does not stop the rest from being written; the failure shows only in the
    // result.
    for (const auto& f : m_formats)
        if (!f->IsBuiltIn() && !f->WriteXml(section, stored))
            result = 0;
    return result;
}

int CAsciiOutFormatCollection::ReadXml(const TiXmlElement* element, double /*version*/)
{
    // Reading replaces the list rather than adding to it. The built-in formats go in first, so a
    // lookup finds them before a format of the same name from the file.
    RemoveAll();
    AddBuiltInFormats();
    if (!element)
        return 1;
    for (const TiXmlElement* e = element->FirstChildElement(kFormatElement); e;
         e = e->NextSiblingElement(kFormatElement)) {
        QList<int> codes;
        // Empty parts are dropped: "1,,3" gives the two columns 1 and 3.
        for (const QString& part : attribute(e, "FieldDefines").split(',', Qt::SkipEmptyParts))
            codes.append(leadingInt(part));
        // The empty case is tested below because the number reader would turn it into 0 instead of
        // the default 1000 or 2000.
        const QString sort = attribute(e, "SortDefine");
        const QString time = attribute(e, "GNSSTimeDefine");
        auto f = std::make_unique<CAsciiOutFormat>();
        f->Set(attribute(e, "FormatName"), &codes, 0, sort.isEmpty() ? CAsciiOutFormat::SortDefault : leadingInt(sort),
               time.isEmpty() ? CAsciiOutFormat::TimeGps : leadingInt(time));
        // Add takes over the released pointer and deletes a format whose name breaks the rules.
        // Its result is not looked at, so the remaining formats are still read.
        Add(f.release());
    }
    return 1;
}

// --- export options -------------------------------------------------------------

CAsciiOutSpec::CAsciiOutSpec(const CAsciiOutFormatCollection* list) : m_list(list) {}

int CAsciiOutSpec::GetDecimalPlaces() const
{
    if (m_precDef >= 1 && m_precDef <= 6)
        return m_precDef;
    // Value 7 is a code and not a count: it stands for 12 decimals, while 0 gives none.
    return m_precDef == 7 ? 12 : 0;
}

int CAsciiOutSpec::SetPrecDef(int value, QString* error)
{
    if (value < 0 || value > 7)
        return fail(error, kTextBadPrecision);
    m_precDef = value;
    return 1;
}

int CAsciiOutSpec::SetDelimType(int value, QString* error)
{
    if (value != 0 && value != 1)
        return fail(error, kTextBadDelimiter);
    m_delimType = value;
    return 1;
}

int CAsciiOutSpec::SetAngularFormat(int value, QString* error)
{
    if (value != 0 && value != 1)
        return fail(error, kTextBadAngleFormat);
    m_angularFormat = value;
    return 1;
}

int CAsciiOutSpec::SetOutputFormat(const QString& name, QString* error)
{
    // The check uses the list set at this moment. Changing the list later does not check the
    // stored name again; Validate does.
    if (!IsValidOutputFormat(name, m_list, error))
        return 0;
    m_outputFormat = name;
    return 1;
}

int CAsciiOutSpec::IsValidOutputFormat(const QString& name, const CAsciiOutFormatCollection* list, QString* error)
{
    // This comes before the empty test, so without a list even an empty name passes.
    if (!list)
        return 1;
    if (name.isEmpty())
        return fail(error, kTextNoOutputFormat);
    if (!list->FindFormat(name))
        return fail(error, kTextUnknownOutputFormat);
    return 1;
}

int CAsciiOutSpec::GetPrecDefText(int value, QString& text, QString* error)
{
    if (value < 0 || value > 7)
        return fail(error, kTextBadPrecision);
    // Must agree with GetDecimalPlaces, which also turns 7 into 12.
    text = value == 7 ? QStringLiteral("12") : QString::number(value);
    return 1;
}

int CAsciiOutSpec::GetDelimiter(int value, QString& label, QString& delimiter, QString* error)
{
    if (value != 0 && value != 1)
        return fail(error, kTextBadDelimiter);
    // The label is the language module's text for the user; the delimiter is the actual character,
    // a comma for 0 and a space for 1.
    label = CLoadStr(value == 0 ? kTextComma : kTextSpace);
    delimiter = value == 0 ? QStringLiteral(",") : QStringLiteral(" ");
    return 1;
}

int CAsciiOutSpec::GetAngularFormatText(int value, QString& text, QString* error)
{
    if (value != 0 && value != 1)
        return fail(error, kTextBadAngleFormat);
    text = CLoadStr(value == 0 ? kTextDecimalDegrees : kTextPackedDms);
    return 1;
}

int CAsciiOutSpec::GetEncodingText(int value, QString& text, QString* error)
{
    if (value != 0 && value != 1)
        return fail(error, kTextBadEncoding);
    text = CLoadStr(value == 0 ? kTextEncoding8Bit : kTextEncodingUnicode);
    return 1;
}

int CAsciiOutSpec::SetAll(const QString& pointRange, int precDef, int delimType, int angularFormat, int header,
                          int averaged, const QString& outputFormat, const CAsciiOutFormatCollection* list,
                          QString* error)
{
    // Unlike the single setters, this stores all values before checking them, so after a 0 the
    // refused values are in place. The list must be stored before Validate runs, as the format
    // name is checked against it.
    m_pointRange = pointRange;
    m_precDef = precDef;
    m_delimType = delimType;
    m_angularFormat = angularFormat;
    m_header = header;
    m_averaged = averaged;
    m_outputFormat = outputFormat;
    m_list = list;
    return Validate(error);
}

int CAsciiOutSpec::Validate(QString* error) const
{
    // The first failing check decides the error text, so only one reason is given even when
    // several values are out of range.
    if (m_precDef < 0 || m_precDef > 7)
        return fail(error, kTextBadPrecision);
    if (m_delimType != 0 && m_delimType != 1)
        return fail(error, kTextBadDelimiter);
    if (m_angularFormat != 0 && m_angularFormat != 1)
        return fail(error, kTextBadAngleFormat);
    if (!IsValidOutputFormat(m_outputFormat, m_list, error))
        return 0;
    if (m_averaged != 0 && m_averaged != 1) {
        // Only a caller's own value can be out of range here (the dialog's
        // check box gives 0 or 1), so there is no text for the user.
        if (error)
            error->clear();
        return 0;
    }
    return 1;
}

int CAsciiOutSpec::WriteXml(TiXmlElement* parent) const
{
    if (!parent)
        return 0;
    auto* e = new TiXmlElement(SectionName);
    // The point range has no attribute here, and ReadXml leaves it untouched.
    CSettingsXML::SetAttribute(e, QStringLiteral("PrecDef"), QString::number(m_precDef));
    CSettingsXML::SetAttribute(e, QStringLiteral("DelimType"), QString::number(m_delimType));
    CSettingsXML::SetAttribute(e, QStringLiteral("AngularFormat"), QString::number(m_angularFormat));
    CSettingsXML::SetAttribute(e, QStringLiteral("IncludeHeader"), QLatin1String(boolText(m_header)));
    CSettingsXML::SetAttribute(e, QStringLiteral("IncludeAvgMeas"), QLatin1String(boolText(m_averaged)));
    CSettingsXML::SetAttribute(e, QStringLiteral("OutputFormat"), m_outputFormat);
    return parent->LinkEndChild(e) ? 1 : 0;
}

int CAsciiOutSpec::ReadXml(const TiXmlElement* element, QStringList* unread)
{
    if (!element)
        return 1;
    // Shared by all the reads below; each call of attribute overwrites it, so it must be tested
    // before the next one.
    bool present = false;
    // A value that is no whole number keeps the default: read as 0 it would
    // pass for a valid choice. The caller tells the user of it.
    const auto number = [&](const char* key, int (CAsciiOutSpec::*set)(int, QString*)) {
        const QString value = attribute(element, key, &present);
        if (!present)
            return;
        bool ok = false;
        // Unlike the column codes, the whole text must be a number once outer blanks are gone: " 4
        // " gives 4, while "4x" and "3.5" are refused.
        const int n = value.trimmed().toInt(&ok);
        // Going through the setter applies the same range as elsewhere: PrecDef="9" parses, is
        // refused by SetPrecDef, keeps the current value and is listed as unread.
        if (!ok || !(this->*set)(n, nullptr)) {
            if (unread)
                *unread << QStringLiteral("%1=\"%2\"").arg(QLatin1String(key), value);
        }
    };
    number("PrecDef", &CAsciiOutSpec::SetPrecDef);
    number("DelimType", &CAsciiOutSpec::SetDelimType);
    number("AngularFormat", &CAsciiOutSpec::SetAngularFormat);
    QString value;
    value = attribute(element, "IncludeHeader", &present);
    // An attribute that is present but is not "TRUE" in some letter case gives 0, even when it is
    // "1"; a missing one keeps the current value.
    if (present)
        m_header = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    value = attribute(element, "IncludeAvgMeas", &present);
    if (present)
        m_averaged = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    value = attribute(element, "OutputFormat", &present);
    // A name the list does not know keeps the current format, so user formats must already be in
    // the list at this point.
    if (present)
        SetOutputFormat(value);
    return 1;
}
