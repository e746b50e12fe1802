#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "ui/settings/SettingsXML.h"

class TiXmlElement;

// One stored correction server (caster or network source). Types 1 and 2
// carry a log-in and the GGA option, 3 a user and a station id, 0 only the
// address and port.
class G2CorrectionServer
{
public:
    G2CorrectionServer() = default;
    G2CorrectionServer(const G2CorrectionServer&) = default;
    G2CorrectionServer& operator=(const G2CorrectionServer&) = default;
    virtual ~G2CorrectionServer() = default;
    bool operator==(const G2CorrectionServer&) const = default;

    int Type = 0;
    QString Description;
    QString Address;
    int Port = 0;
    QString Username;
    // As typed; only the settings file holds it sealed.
    QString Password;
    int GGA = 0;
    // Filled only by imports of older configurations; never stored.
    QString ImportedText;
    int ImportedValue = 0;
    QString UserID;
    QString StationID;
};

// The user's correction servers, in the order they were added. The GNSS
// manager holds the one list; it is the owner of the section
// GNSS_Correction_Servers of Settings.xml.
class G2CorrectionServerList : public CSettingsSection
{
public:
    static constexpr const char* SectionName = "GNSS_Correction_Servers";

    G2CorrectionServerList() = default;
    G2CorrectionServerList(const G2CorrectionServerList&) = delete;
    G2CorrectionServerList& operator=(const G2CorrectionServerList&) = delete;
    ~G2CorrectionServerList() override = default;

    // Appends a copy of every field; the list owns the new entry.
    G2CorrectionServer* AddCopy(const G2CorrectionServer* entry);
    // type 0: all entries; otherwise the entries of that type.
    int GetCount(int type) const;
    // The index-th entry among those of the type (all for 0); null if none.
    G2CorrectionServer* GetAt(int index, int type) const;
    // Takes the entry out of the list and deletes it; false when the list
    // does not hold it.
    bool Remove(const G2CorrectionServer* entry);
    void RemoveAll();

    // The section under parent. Reading replaces the list; an entry takes
    // the defaults of the elements it lacks. Writing returns the number of
    // entries written (0 and no section for an empty list).
    void Read(const TiXmlElement* parent);
    int Write(TiXmlElement* parent) const;

    // The settings store hands over the section element itself.
    int WriteXml(TiXmlElement* parent) override;
    int ReadXml(const TiXmlElement* element, double version) override;

private:
    void ReadSection(const TiXmlElement* section);

    std::vector<std::unique_ptr<G2CorrectionServer>> m_Entries;
};
