#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TiXmlElement;
class CSettingsXML;
class CBTDeviceCollection;
class CAsciiOutFormatCollection;
class CAsciiOutSpec;
class CTargetCollection;
class CGroupCodeEngine;
class COffsets;

// One section of Settings.xml as its owner sees it: the owner appends its one
// element to the root and reads it back. ReadXml gets null for a section the
// file lacks when the section is one that is read in every case (targets,
// GNSS profiles, correction servers, group-code defaults).
class CSettingsSection
{
public:
    virtual ~CSettingsSection() = default;
    // Appends the section's element to the parent; 1 for success.
    virtual int WriteXml(TiXmlElement* parent) = 0;
    // Replaces the section's content from the element (or none); 1 for success.
    virtual int ReadXml(const TiXmlElement* element, double version) = 0;
};

// Base of the sections that are lists kept by the store (targets, ASCII
// formats, Bluetooth devices): they know their store, so their dialogs can
// save the whole file.
class CSettingsCollection : public CSettingsSection
{
public:
    explicit CSettingsCollection(CSettingsXML* owner) : m_pOwner(owner) {}
    ~CSettingsCollection() override = default;

    CSettingsXML* GetOwner() const { return m_pOwner; }
    // 0 without an owner; else the owner's SaveToFile(path).
    int SaveOwnerToFile(const QString& path);

protected:
    CSettingsXML* m_pOwner;
};

// A trouble with the settings file that the user must hear of.
struct CSettingsProblem
{
    enum Kind
    {
        Damaged,    // not well-formed, or not a settings file: defaults are used
        Unreadable, // could not be read at all: defaults are used
        Recoded,    // not UTF-8; read as 8-bit text, nothing lost
        SaveFailed, // the file could not be written; the old file is unchanged
        DefaultedValues, // settings that are no valid numbers read as defaults (listed in reason)
    };
    Kind kind = Damaged;
    QString path;     // the settings file
    QString copyPath; // where the old file was kept; empty when no copy could be made
    QString reason;   // the library's or system's words
    // The text shown to the user (language-module texts).
    QString Message() const;
};

// The store of Settings.xml: the program-wide structured settings. It knows
// the file, its root and version, the fixed order of the twelve sections and
// the encoding of single values; each section's content belongs to its owner.
//
// Owners that are not lists kept here register their section by name; a
// section that nobody has registered is kept as it was read and written back
// in its place, so no user data is lost before its owner exists; only its
// secrets (BluetoothPIN, Password, a GSM block's PIN and PUK) are written
// sealed instead of in the clear, and its owner reads them with ReadSecret.
// Elements under the root that are none of the twelve are kept too and
// written after them.
class CSettingsXML
{
public:
    enum SectionId
    {
        TargetCollection,
        BTDevices,
        AsciiOutputFormats,
        AsciiOutputSpec,
        GNSS_Profiles,
        GNSS_Correction_Servers,
        GroupCodeDefaults,
        Offsets,
        INSTRUMENT,
        Camera,
        TS_Profiles,
        Farlo_Profiles,
        SectionCount
    };
    static const char* SectionName(int id);
    // -1 for a name that is none of the twelve (exact, case included).
    static int SectionIndex(const QString& name);

    static constexpr const char* RootName = "KSettings";
    static constexpr double FileVersion = 2.2;
    static constexpr const char* FileName = "Settings.xml";
    static constexpr int MaxTextChars = 259;
    // Instrument types the load sets when the file names none.
    static constexpr int InstrumentWithoutType = 1;
    static constexpr int NoInstrument = 64;

    CSettingsXML();
    virtual ~CSettingsXML();

    CSettingsXML(const CSettingsXML&) = delete;
    CSettingsXML& operator=(const CSettingsXML&) = delete;

    // The Bluetooth device list, made on first use; never null.
    CBTDeviceCollection* GetBTDevices();
    // The program's target list, made empty on first use and adopted as the
    // TargetCollection section (read at once when a file was loaded before).
    // Its class lies above this library, so the target library
    // (totalstation/config) defines this; only code that links it calls it.
    CTargetCollection* GetTargetCollection();

    // The ASCII export formats (built-ins first) and export options; made
    // with the store, never null.
    CAsciiOutFormatCollection* GetAsciiOutFormats() const { return m_asciiFormats.get(); }
    CAsciiOutSpec* GetAsciiOutSpec() const { return m_asciiSpec.get(); }

    // The program-wide group codes, adopted as the GroupCodeDefaults section
    // on first use. Their class lies above this library, so the group-code
    // library (linework/groupcodes) defines this.
    CGroupCodeEngine* GetGroupCodeDefaults();

    // The program's offset values, made with the store and kept as its
    // Offsets section; never null.
    COffsets* GetOffsets() const { return m_offsets; }

    QString GetCameraName() const { return m_cameraName; }
    void SetCameraName(const QString& name) { m_cameraName = name; }

    // The active instrument type. The application links its own field here;
    // without a link the store keeps the value itself.
    int GetInstrumentType() const;
    void SetInstrumentType(int type);
    void SetInstrumentTypeLink(std::function<int()> get, std::function<void(int)> set);

    // Registers the owner of one of the twelve sections (not BTDevices, the
    // ASCII formats and options, INSTRUMENT or Camera, which the store keeps
    // itself). The store does not
    // own the section object. When the store holds a kept copy of that section
    // from an earlier load, the owner reads it at once. Returns 0 for a name
    // that cannot be registered or whose section the store owns (AdoptSection).
    int RegisterSection(const QString& name, CSettingsSection* section);
    // As RegisterSection, and the store owns the section from now on: it lives
    // as long as the store and cannot be unregistered. Returns 0, and deletes
    // the section, for a name that cannot be registered.
    int AdoptSection(const QString& name, std::unique_ptr<CSettingsSection> section);
    // The owner leaves: its current content is kept and written back like an
    // unregistered section's. An adopted section stays.
    void UnregisterSection(const QString& name);
    CSettingsSection* GetRegisteredSection(const QString& name) const;
    // Whether the store holds a kept copy of the section (read, not yet owned).
    bool HasKeptSection(const QString& name) const;

    // Runs as the last step of every load, also without a file.
    void SetAfterLoad(std::function<void()> hook) { m_afterLoad = std::move(hook); }

    // Reads the file. A missing file gives the defaults silently; a damaged or
    // unreadable one is first kept beside itself under another name and the
    // user is told, then the defaults are used. Returns the result of the last
    // section reader that ran.
    int Load(const QString& path);
    // Writes the whole file; 1 when written. The old file is replaced only by a
    // complete new one; a failure is reported and leaves the old file as it was.
    int SaveToFile(const QString& path);
    // SaveToFile on the program folder's Settings.xml.
    int Save();
    static QString DefaultPath();

    // What the last load found.
    enum LoadState
    {
        NotLoaded,
        Loaded,        // a settings file was read
        FileMissing,   // no file: defaults
        LoadedRecoded, // read after recoding from 8-bit text
        FileDamaged,   // damaged or unreadable: defaults, the old file kept aside
    };
    LoadState GetLoadState() const { return m_loadState; }
    // Version of the file last read (0.0 when none or without version).
    double GetFileVersion() const { return m_fileVersion; }
    // Where the last damaged or recoded file was kept; empty when none.
    QString GetKeptCopyPath() const { return m_keptCopyPath; }
    QString GetLastError() const { return m_lastError; }

    // Receives every problem the user must hear of; without one they go to a
    // message box.
    void SetProblemReporter(std::function<void(const CSettingsProblem&)> reporter);

    // Value functions of the section owners. A value is a child element whose
    // text is the value. Writers give 1 when the element was made and linked.
    static int WriteString(TiXmlElement* parent, const QString& name, const QString& text);
    static int WriteText(TiXmlElement* parent, const QString& name, const QByteArray& bytes);
    static int WriteDouble(TiXmlElement* parent, const QString& name, double value);
    static int WriteBool(TiXmlElement* parent, const QString& name, int value);
    static int WriteInt(TiXmlElement* parent, const QString& name, int value);

    // Readers look up the first child of the name: 0 and the output untouched
    // when there is none; else the output is set and the result is 1.
    // Texts are cut to MaxTextChars characters.
    static int ReadString(const TiXmlElement* element, const QString& name, QString& text);
    // The bytes as they stand.
    static int ReadText(const TiXmlElement* element, const QString& name, QByteArray& bytes);
    // Into a caller's fixed buffer: at most size-1 bytes, always terminated.
    static int ReadText(const TiXmlElement* element, const QString& name, char* buffer, int size);
    // Leading number of the text, 0 when there is none (an empty element too).
    static int ReadDouble(const TiXmlElement* element, const QString& name, double& value);
    // "TRUE" in any case gives 1, exactly "FALSE" 0; any other text returns 0
    // and leaves the output.
    static int ReadBool(const TiXmlElement* element, const QString& name, int& value);
    static int ReadInt(const TiXmlElement* element, const QString& name, int& value);
    static int ReadShort(const TiXmlElement* element, const QString& name, short& value);

    // Secrets: written sealed (CSecretBox), never in the clear; a plain value
    // of an older file reads as it stands. A sealed value that does not open
    // here reads as empty text.
    static int WriteSecret(TiXmlElement* parent, const QString& name, const QString& secret);
    static int ReadSecret(const TiXmlElement* element, const QString& name, QString& secret);

    static int SetAttribute(TiXmlElement* element, const QString& name, const QString& text);
    // 0 when the element or the output is none; a missing attribute gives
    // empty text and 1.
    static int GetAttribute(const TiXmlElement* element, const QString& name, QString* text);

private:
    struct SectionSlot
    {
        CSettingsSection* owner = nullptr;
        std::unique_ptr<CSettingsSection> adopted; // owner, when the store owns it
        std::unique_ptr<TiXmlElement> kept;
    };

    int readSection(int id, const TiXmlElement* element, double version, int lastResult);
    int readInstrument(const TiXmlElement* root);
    void writeInstrument(TiXmlElement* root);
    void writeCamera(TiXmlElement* root);
    void report(const CSettingsProblem& problem);
    QString keepCopyAside(const QString& path, const QString& tag, const QByteArray* bytes);
    void clearKept();

    std::unique_ptr<CBTDeviceCollection> m_btDevices;
    std::unique_ptr<CAsciiOutFormatCollection> m_asciiFormats;
    std::unique_ptr<CAsciiOutSpec> m_asciiSpec;
    QString m_cameraName;
    COffsets* m_offsets = nullptr; // owned as an adopted section
    int m_instrumentType = NoInstrument;
    std::function<int()> m_getInstrument;
    std::function<void(int)> m_setInstrument;
    std::array<SectionSlot, SectionCount> m_sections;
    std::vector<std::unique_ptr<TiXmlElement>> m_unknown;
    std::function<void()> m_afterLoad;
    std::function<void(const CSettingsProblem&)> m_reporter;
    LoadState m_loadState = NotLoaded;
    double m_fileVersion = 0.0;
    QString m_keptCopyPath;
    QString m_pendingCopyOf; // damaged file that still needs its copy
    QString m_lastError;
};
