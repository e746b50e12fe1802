#include "ui/settings/SettingsXML.h"

#include "platform/mfc/App.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/Offsets.h"
#include "tools/SecretBox.h"
#include "ui/settings/XmlSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <climits>
#include <cstring>
#include <tinyxml.h>

namespace {

const char* const kSectionNames[CSettingsXML::SectionCount] = {
    "TargetCollection", "BTDevices",  "AsciiOutputFormats", "AsciiOutputSpec", "GNSS_Profiles", "GNSS_Correction_Servers",
    "GroupCodeDefaults", "Offsets",   "INSTRUMENT",         "Camera",          "TS_Profiles",   "Farlo_Profiles",
};

// Texts of the language module.
constexpr int kTextDamaged = 91210;
constexpr int kTextMovedAside = 91211;
constexpr int kTextNoCopy = 91212;
constexpr int kTextRecoded = 91213;
constexpr int kTextSaveFailed = 91214;
constexpr int kTextDefaultedValues = 91740;

// Sections whose owners are asked to read also when the file lacks them.
bool readInEveryCase(int id)
{
    return id == CSettingsXML::TargetCollection || id == CSettingsXML::GNSS_Profiles
           || id == CSettingsXML::GNSS_Correction_Servers || id == CSettingsXML::GroupCodeDefaults
           || id == CSettingsXML::TS_Profiles || id == CSettingsXML::Farlo_Profiles;
}

// The sections the store keeps itself.
bool keptByStore(int id)
{
    return id == CSettingsXML::BTDevices || id == CSettingsXML::AsciiOutputFormats
           || id == CSettingsXML::AsciiOutputSpec || id == CSettingsXML::INSTRUMENT || id == CSettingsXML::Camera;
}

QByteArray ascii(const QString& name)
{
    return name.toLatin1();
}

const TiXmlElement* child(const TiXmlElement* element, const QString& name)
{
    return element ? element->FirstChildElement(ascii(name).constData()) : nullptr;
}

int writeValue(TiXmlElement* parent, const QString& name, const char* text)
{
    if (!parent || name.isEmpty())
        return 0;
    auto* element = new TiXmlElement(ascii(name).constData());
    element->LinkEndChild(new TiXmlText(text));
    return parent->LinkEndChild(element) ? 1 : 0;
}

// Secrets inside sections the store keeps for owners not yet there: Bluetooth
// PINs of port records, passwords, and the PIN and PUK of a modem's GSM block.
bool isSecretElement(const TiXmlElement* e)
{
    const std::string name = e->ValueStr();
    if (name == "BluetoothPIN" || name == "Password")
        return true;
    const TiXmlNode* parent = e->Parent();
    return (name == "PIN" || name == "PUK") && parent && parent->ValueStr() == "GSM";
}

// Seals every clear secret below the element, so a kept section never puts a
// secret into the file in the clear; its owner reads the sealed form back
// through CSettingsXML::ReadSecret (the port records do so already).
void sealSecrets(TiXmlElement* element)
{
    for (TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (isSecretElement(e) && e->GetText() && !CSecretBox::IsProtected(QString::fromUtf8(e->GetText()))) {
            const QString sealed = CSecretBox::Protect(QString::fromUtf8(e->GetText()));
            e->Clear();
            if (!sealed.isEmpty())
                e->LinkEndChild(new TiXmlText(sealed.toUtf8().constData()));
            continue;
        }
        sealSecrets(e);
    }
}

int clampInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

} // namespace

int CSettingsCollection::SaveOwnerToFile(const QString& path)
{
    return m_pOwner ? m_pOwner->SaveToFile(path) : 0;
}

namespace {

// A text of the language module with its arguments filled in; empty without
// a module.
QString text(int id, const QString& a, const QString& b, const QString& c = QString())
{
    const QString t = CLoadStr(id);
    if (!t.contains(QLatin1String("%1")))
        return t;
    // One pass over the text, so a path holding "%2" stays as it is.
    return t.contains(QLatin1String("%3")) ? t.arg(a, b, c) : t.arg(a, b);
}

} // namespace

QString CSettingsProblem::Message() const
{
    switch (kind) {
    case Damaged:
        if (copyPath.isEmpty())
            return text(kTextNoCopy, path, reason);
        return text(kTextDamaged, path, reason, copyPath);
    case Unreadable:
        if (copyPath.isEmpty())
            return text(kTextNoCopy, path, reason);
        return text(kTextMovedAside, path, reason, copyPath);
    case Recoded:
        return text(kTextRecoded, path, copyPath);
    case SaveFailed:
        return text(kTextSaveFailed, path, reason);
    case DefaultedValues:
        return text(kTextDefaultedValues, path, reason);
    }
    return QString();
}

const char* CSettingsXML::SectionName(int id)
{
    return id >= 0 && id < SectionCount ? kSectionNames[id] : "";
}

int CSettingsXML::SectionIndex(const QString& name)
{
    const QByteArray n = ascii(name);
    for (int i = 0; i < SectionCount; ++i)
        if (n == kSectionNames[i])
            return i;
    return -1;
}

// The group-code defaults are made by the group-code library, which lies
// above this one (GetGroupCodeDefaults) and hands its section to the store.
// The offset values live as long as the store, which owns their section.
CSettingsXML::CSettingsXML()
    : m_asciiFormats(std::make_unique<CAsciiOutFormatCollection>(this)),
      m_asciiSpec(std::make_unique<CAsciiOutSpec>(m_asciiFormats.get()))
{
    auto offsets = std::make_unique<COffsets>();
    m_offsets = offsets.get();
    AdoptSection(QString::fromLatin1(COffsets::SectionName), std::move(offsets));
}

CSettingsXML::~CSettingsXML() = default;

CBTDeviceCollection* CSettingsXML::GetBTDevices()
{
    if (!m_btDevices)
        m_btDevices = std::make_unique<CBTDeviceCollection>(this);
    return m_btDevices.get();
}

int CSettingsXML::GetInstrumentType() const
{
    return m_getInstrument ? m_getInstrument() : m_instrumentType;
}

void CSettingsXML::SetInstrumentType(int type)
{
    m_instrumentType = type;
    if (m_setInstrument)
        m_setInstrument(type);
}

void CSettingsXML::SetInstrumentTypeLink(std::function<int()> get, std::function<void(int)> set)
{
    m_getInstrument = std::move(get);
    m_setInstrument = std::move(set);
}

int CSettingsXML::RegisterSection(const QString& name, CSettingsSection* section)
{
    const int id = SectionIndex(name);
    if (id < 0 || keptByStore(id) || !section || m_sections[id].adopted)
        return 0;
    SectionSlot& slot = m_sections[id];
    slot.owner = section;
    if (slot.kept) {
        section->ReadXml(slot.kept.get(), m_fileVersion);
        slot.kept.reset();
    } else if (readInEveryCase(id) && m_loadState != NotLoaded) {
        section->ReadXml(nullptr, m_fileVersion);
    }
    return 1;
}

int CSettingsXML::AdoptSection(const QString& name, std::unique_ptr<CSettingsSection> section)
{
    const int id = SectionIndex(name);
    if (id < 0 || !section || !RegisterSection(name, section.get()))
        return 0;
    m_sections[id].adopted = std::move(section);
    return 1;
}

void CSettingsXML::UnregisterSection(const QString& name)
{
    const int id = SectionIndex(name);
    if (id < 0 || !m_sections[id].owner || m_sections[id].adopted)
        return;
    SectionSlot& slot = m_sections[id];
    TiXmlElement holder("holder");
    slot.owner->WriteXml(&holder);
    if (const TiXmlElement* written = holder.FirstChildElement(kSectionNames[id]))
        slot.kept.reset(written->Clone()->ToElement());
    slot.owner = nullptr;
}

CSettingsSection* CSettingsXML::GetRegisteredSection(const QString& name) const
{
    const int id = SectionIndex(name);
    return id < 0 ? nullptr : m_sections[id].owner;
}

bool CSettingsXML::HasKeptSection(const QString& name) const
{
    const int id = SectionIndex(name);
    return id >= 0 && m_sections[id].kept != nullptr;
}

void CSettingsXML::SetProblemReporter(std::function<void(const CSettingsProblem&)> reporter)
{
    m_reporter = std::move(reporter);
}

void CSettingsXML::report(const CSettingsProblem& problem)
{
    if (m_reporter) {
        m_reporter(problem);
        return;
    }
    AfxMessageBox(problem.Message(), MB_OK | MB_ICONWARNING);
}

void CSettingsXML::clearKept()
{
    for (SectionSlot& slot : m_sections)
        slot.kept.reset();
    m_unknown.clear();
}

QString CSettingsXML::keepCopyAside(const QString& path, const QString& tag, const QByteArray* bytes)
{
    // A copy from the bytes already read (written whole or not at all); a file
    // that could not be read, or a copy that cannot be written, is moved aside.
    const QString target = qvxml::FreeSiblingName(path, tag);
    if (bytes && qvxml::WriteFileAtomically(target, *bytes))
        return target;
    if (QFile::rename(path, target))
        return target;
    return QString();
}

int CSettingsXML::readSection(int id, const TiXmlElement* element, double version, int lastResult)
{
    SectionSlot& slot = m_sections[id];
    if (slot.owner) {
        if (element || readInEveryCase(id))
            return slot.owner->ReadXml(element, version);
        return lastResult;
    }
    if (element)
        slot.kept.reset(element->Clone()->ToElement());
    // A section whose owner has not registered yet is kept and read when it
    // registers (the GNSS manager's profiles and correction servers).
    return lastResult;
}

int CSettingsXML::Load(const QString& path)
{
    clearKept();
    m_keptCopyPath.clear();
    m_lastError.clear();
    m_fileVersion = 0.0;
    m_pendingCopyOf.clear();

    TiXmlDocument doc;
    if (!QFileInfo::exists(path)) {
        m_loadState = FileMissing;
    } else {
        QByteArray bytes;
        QString error;
        qvxml::Recoding how = qvxml::Recoding::None;
        CSettingsProblem problem;
        problem.path = path;
        bool usable = false;
        if (!qvxml::ReadWholeFile(path, &bytes, &error)) {
            problem.kind = CSettingsProblem::Unreadable;
        } else if (!qvxml::ParseBytes(bytes, doc, &how, &error)) {
            problem.kind = CSettingsProblem::Damaged;
        } else if (!doc.FirstChildElement(RootName) && !doc.FirstChildElement(kSectionNames[TargetCollection])) {
            // Well-formed, but not a settings file: writing defaults over it
            // would lose whatever it is.
            problem.kind = CSettingsProblem::Damaged;
            error = QStringLiteral("no %1 element").arg(QLatin1String(RootName));
        } else {
            usable = true;
        }
        if (usable) {
            m_loadState = Loaded;
            if (how != qvxml::Recoding::None) {
                // Read with a guess at the encoding: the user checks the texts,
                // and the original stays at hand.
                m_loadState = LoadedRecoded;
                problem.kind = CSettingsProblem::Recoded;
                problem.copyPath = m_keptCopyPath = keepCopyAside(path, QStringLiteral("original"), &bytes);
                report(problem);
            }
        } else {
            // Damaged or unreadable: keep the old file, tell the user and go on
            // with the defaults rather than with half a tree.
            doc.Clear();
            m_loadState = FileDamaged;
            m_lastError = problem.reason = error;
            problem.copyPath = m_keptCopyPath =
                keepCopyAside(path, QStringLiteral("damaged"),
                              problem.kind == CSettingsProblem::Unreadable ? nullptr : &bytes);
            if (m_keptCopyPath.isEmpty())
                m_pendingCopyOf = path;
            report(problem);
        }
    }

    const TiXmlElement* root = doc.FirstChildElement(RootName);
    double version = 0.0;
    if (root && root->Attribute("Version"))
        version = qvxml::LeadingDouble(root->Attribute("Version"));
    m_fileVersion = version;

    int result = 0;
    const TiXmlElement* targets =
        root ? root->FirstChildElement(kSectionNames[TargetCollection]) : doc.FirstChildElement(kSectionNames[TargetCollection]);
    result = readSection(TargetCollection, targets, version, result);

    if (root) {
        if (const TiXmlElement* e = root->FirstChildElement(kSectionNames[BTDevices]))
            result = GetBTDevices()->ReadXml(e, version);
    }
    // Formats first: the options name one of them. A section the file lacks
    // gives the built-in formats and the initial options.
    result = m_asciiFormats->ReadXml(child(root, kSectionNames[AsciiOutputFormats]), version);
    *m_asciiSpec = CAsciiOutSpec(m_asciiFormats.get());
    QStringList unreadSpec;
    result = m_asciiSpec->ReadXml(child(root, kSectionNames[AsciiOutputSpec]), &unreadSpec);
    if (!unreadSpec.isEmpty()) {
        CSettingsProblem problem;
        problem.kind = CSettingsProblem::DefaultedValues;
        problem.path = path;
        problem.reason = QStringLiteral("%1: %2").arg(QLatin1String(kSectionNames[AsciiOutputSpec]),
                                                      unreadSpec.join(QStringLiteral(", ")));
        report(problem);
    }
    GetBTDevices(); // the GNSS profiles look their devices up in it
    result = readSection(GNSS_Profiles, child(root, kSectionNames[GNSS_Profiles]), version, result);
    result = readSection(GNSS_Correction_Servers, child(root, kSectionNames[GNSS_Correction_Servers]), version, result);

    m_cameraName.clear();
    if (const TiXmlElement* camera = child(root, kSectionNames[Camera]))
        ReadString(camera, QStringLiteral("Name"), m_cameraName);

    readInstrument(root);

    result = readSection(Farlo_Profiles, child(root, kSectionNames[Farlo_Profiles]), version, result);
    result = readSection(TS_Profiles, child(root, kSectionNames[TS_Profiles]), version, result);
    result = readSection(GroupCodeDefaults, child(root, kSectionNames[GroupCodeDefaults]), version, result);
    if (root)
        result = readSection(Offsets, root->FirstChildElement(kSectionNames[Offsets]), version, result);

    // Everything under the root that no section reader takes: elements of
    // newer versions and repeated sections. They go back into the file as read.
    if (root) {
        bool seen[SectionCount] = {};
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const int id = SectionIndex(QString::fromLatin1(e->Value()));
            if (id >= 0 && !seen[id]) {
                seen[id] = true;
                continue;
            }
            m_unknown.emplace_back(e->Clone()->ToElement());
        }
    }

    if (m_afterLoad)
        m_afterLoad();
    return result;
}

int CSettingsXML::readInstrument(const TiXmlElement* root)
{
    const TiXmlElement* instrument = child(root, kSectionNames[INSTRUMENT]);
    if (!instrument) {
        SetInstrumentType(NoInstrument);
        return 0;
    }
    int type = InstrumentWithoutType;
    ReadInt(instrument, QStringLiteral("Type"), type);
    SetInstrumentType(type);
    return 1;
}

void CSettingsXML::writeInstrument(TiXmlElement* root)
{
    auto* instrument = new TiXmlElement(kSectionNames[INSTRUMENT]);
    if (!root->LinkEndChild(instrument))
        return;
    WriteInt(instrument, QStringLiteral("Type"), GetInstrumentType());
}

void CSettingsXML::writeCamera(TiXmlElement* root)
{
    auto* camera = new TiXmlElement(kSectionNames[Camera]);
    if (!root->LinkEndChild(camera))
        return;
    WriteString(camera, QStringLiteral("Name"), m_cameraName);
}

int CSettingsXML::SaveToFile(const QString& path)
{
    m_lastError.clear();
    CSettingsProblem problem;
    problem.kind = CSettingsProblem::SaveFailed;
    problem.path = path;

    // A damaged file that could not be kept aside at load is never written
    // over before a copy of it exists.
    if (!m_pendingCopyOf.isEmpty() && QFileInfo(m_pendingCopyOf) == QFileInfo(path) && QFileInfo::exists(path)) {
        QByteArray bytes;
        const bool read = qvxml::ReadWholeFile(path, &bytes);
        m_keptCopyPath = keepCopyAside(path, QStringLiteral("damaged"), read ? &bytes : nullptr);
        if (m_keptCopyPath.isEmpty()) {
            m_lastError = problem.reason = QStringLiteral("the damaged file could not be kept aside");
            report(problem);
            return 0;
        }
        m_pendingCopyOf.clear();
    }

    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement(RootName);
    root->SetAttribute("Version", qvxml::FormatFixed(FileVersion, 1).c_str());
    doc.LinkEndChild(root);

    for (int id = 0; id < SectionCount; ++id) {
        switch (id) {
        case BTDevices:
            GetBTDevices()->WriteXml(root);
            break;
        case AsciiOutputFormats:
            m_asciiFormats->WriteXml(root);
            break;
        case AsciiOutputSpec:
            m_asciiSpec->WriteXml(root);
            break;
        case INSTRUMENT:
            writeInstrument(root);
            break;
        case Camera:
            writeCamera(root);
            break;
        default:
            if (m_sections[id].owner)
                m_sections[id].owner->WriteXml(root);
            else if (m_sections[id].kept) {
                TiXmlNode* copy = root->InsertEndChild(*m_sections[id].kept);
                if (copy && copy->ToElement())
                    sealSecrets(copy->ToElement());
            }
            break;
        }
    }
    for (const auto& e : m_unknown) {
        TiXmlNode* copy = root->InsertEndChild(*e);
        if (copy && copy->ToElement())
            sealSecrets(copy->ToElement());
    }

    QString error;
    if (!qvxml::WriteFileAtomically(path, qvxml::PrintDocument(doc), &error)) {
        m_lastError = problem.reason = error;
        report(problem);
        return 0;
    }
    return 1;
}

int CSettingsXML::Save()
{
    return SaveToFile(DefaultPath());
}

QString CSettingsXML::DefaultPath()
{
    return GetProgramFolder() + '/' + QLatin1String(FileName);
}

int CSettingsXML::WriteString(TiXmlElement* parent, const QString& name, const QString& text)
{
    return writeValue(parent, name, text.toUtf8().constData());
}

int CSettingsXML::WriteText(TiXmlElement* parent, const QString& name, const QByteArray& bytes)
{
    // Bytes that are not UTF-8 would make the whole file unreadable as XML;
    // such bytes are taken as 8-bit characters instead.
    QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(check(bytes));
    if (check.hasError())
        return writeValue(parent, name, qvxml::From8Bit(bytes).toUtf8().constData());
    return writeValue(parent, name, bytes.constData());
}

int CSettingsXML::WriteDouble(TiXmlElement* parent, const QString& name, double value)
{
    return writeValue(parent, name, qvxml::FormatFixed(value, 12).c_str());
}

int CSettingsXML::WriteBool(TiXmlElement* parent, const QString& name, int value)
{
    return writeValue(parent, name, value == 1 ? "TRUE" : "FALSE");
}

int CSettingsXML::WriteInt(TiXmlElement* parent, const QString& name, int value)
{
    return writeValue(parent, name, std::to_string(value).c_str());
}

int CSettingsXML::ReadString(const TiXmlElement* element, const QString& name, QString& text)
{
    const TiXmlElement* e = child(element, name);
    if (!e)
        return 0;
    text = qvxml::TextFromUtf8(e->GetText() ? e->GetText() : "", MaxTextChars);
    return 1;
}

int CSettingsXML::ReadText(const TiXmlElement* element, const QString& name, QByteArray& bytes)
{
    const TiXmlElement* e = child(element, name);
    if (!e)
        return 0;
    bytes = QByteArray(e->GetText() ? e->GetText() : "");
    return 1;
}

int CSettingsXML::ReadText(const TiXmlElement* element, const QString& name, char* buffer, int size)
{
    const TiXmlElement* e = child(element, name);
    if (!e || !buffer || size <= 0)
        return 0;
    const char* text = e->GetText() ? e->GetText() : "";
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return 1;
}

int CSettingsXML::ReadDouble(const TiXmlElement* element, const QString& name, double& value)
{
    const TiXmlElement* e = child(element, name);
    if (!e)
        return 0;
    value = qvxml::LeadingDouble(e->GetText());
    return 1;
}

int CSettingsXML::ReadBool(const TiXmlElement* element, const QString& name, int& value)
{
    const TiXmlElement* e = child(element, name);
    if (!e || !e->GetText())
        return 0;
    const char* text = e->GetText();
    if (QString::fromUtf8(text).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
        value = 1;
        return 1;
    }
    if (std::strcmp(text, "FALSE") == 0) {
        value = 0;
        return 1;
    }
    return 0;
}

int CSettingsXML::ReadInt(const TiXmlElement* element, const QString& name, int& value)
{
    const TiXmlElement* e = child(element, name);
    if (!e)
        return 0;
    value = clampInt(qvxml::LeadingInteger(e->GetText()));
    return 1;
}

int CSettingsXML::ReadShort(const TiXmlElement* element, const QString& name, short& value)
{
    const TiXmlElement* e = child(element, name);
    if (!e)
        return 0;
    value = static_cast<short>(clampInt(qvxml::LeadingInteger(e->GetText())));
    return 1;
}

int CSettingsXML::WriteSecret(TiXmlElement* parent, const QString& name, const QString& secret)
{
    bool ok = true;
    const QString stored = CSecretBox::Protect(secret, &ok);
    if (!ok)
        qWarning("a secret could not be sealed (no key in %s); it is not stored",
                 qPrintable(CSecretBox::KeyFolder()));
    return WriteString(parent, name, stored);
}

int CSettingsXML::ReadSecret(const TiXmlElement* element, const QString& name, QString& secret)
{
    const TiXmlElement* e = child(element, name);
    if (!e)
        return 0;
    // The sealed form is longer than the secret, so it is not cut like texts.
    const QString stored = QString::fromUtf8(e->GetText() ? e->GetText() : "");
    secret = CSecretBox::Unprotect(stored).left(MaxTextChars);
    return 1;
}

int CSettingsXML::SetAttribute(TiXmlElement* element, const QString& name, const QString& text)
{
    if (!element)
        return 0;
    element->SetAttribute(ascii(name).constData(), text.toUtf8().constData());
    return 1;
}

int CSettingsXML::GetAttribute(const TiXmlElement* element, const QString& name, QString* text)
{
    if (!element || !text)
        return 0;
    const char* value = element->Attribute(ascii(name).constData());
    *text = qvxml::TextFromUtf8(value ? value : "", MaxTextChars);
    return 1;
}
