/*
 * Keeps the stored correction servers in memory and moves them to and from the settings XML. The
 * list owns its entries through unique_ptr, so a pointer handed out by AddCopy or GetAt stays good
 * while the list grows, and dies when its entry is removed or the list is cleared or read again.
 * Both ways of reading end in ReadSection, which replaces the whole list, and WriteXml goes
 * through Write, which names the elements by their position.
 */
#include "gnss/core/G2CorrectionServers.h"

#include <tinyxml.h>

namespace {

// Pads to two digits at least: 7 gives Server07 and 100 gives Server100. ReadSection and Write
// must build the same names, or stored entries are no longer found.
QString serverElementName(int index)
{
    return QString::asprintf("Server%02d", index);
}

bool carriesLogin(int type)
{
    return type == 1 || type == 2;
}

} // namespace

G2CorrectionServer* G2CorrectionServerList::AddCopy(const G2CorrectionServer* entry)
{
    // A null entry is not refused: it appends an entry with default values.
    auto copy = std::make_unique<G2CorrectionServer>(entry ? *entry : G2CorrectionServer());
    m_Entries.push_back(std::move(copy));
    return m_Entries.back().get();
}

bool G2CorrectionServerList::Remove(const G2CorrectionServer* entry)
{
    // Compares addresses, not contents, so of two equal entries only the one pointed to goes.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (it->get() == entry) {
            m_Entries.erase(it);
            return true;
        }
    return false;
}

int G2CorrectionServerList::GetCount(int type) const
{
    if (type == 0)
        return int(m_Entries.size());
    int count = 0;
    for (const auto& e : m_Entries)
        count += e->Type == type ? 1 : 0;
    return count;
}

G2CorrectionServer* G2CorrectionServerList::GetAt(int index, int type) const
{
    if (index < 0)
        return nullptr;
    for (const auto& e : m_Entries) {
        if (type != 0 && e->Type != type)
            continue;
        // Only matching entries count down: for types 1, 3, 1 and index 1 of type 1, the first
        // lowers index to 0, the second is skipped and the third is returned.
        if (index-- == 0)
            return e.get();
    }
    return nullptr;
}

void G2CorrectionServerList::RemoveAll()
{
    m_Entries.clear();
}

void G2CorrectionServerList::Read(const TiXmlElement* parent)
{
    if (!parent)
        return;
    if (const TiXmlElement* section = parent->FirstChildElement(SectionName))
        ReadSection(section);
}

void G2CorrectionServerList::ReadSection(const TiXmlElement* section)
{
    // The file is the whole truth: a second read must not double the list.
    RemoveAll();
    if (!section)
        return;
    // Numbers must run without a gap: with Server00, Server01 and Server03 the loop ends at 02 and
    // the last is not read.
    for (int n = 0;; ++n) {
        const TiXmlElement* e = section->FirstChildElement(serverElementName(n).toLatin1().constData());
        if (!e)
            break;
        G2CorrectionServer entry;
        CSettingsXML::ReadInt(e, QStringLiteral("Type"), entry.Type);
        CSettingsXML::ReadString(e, QStringLiteral("Description"), entry.Description);
        CSettingsXML::ReadString(e, QStringLiteral("Address"), entry.Address);
        int port = 0;
        if (CSettingsXML::ReadInt(e, QStringLiteral("Port"), port))
            entry.Port = port >= 0 && port <= 65535 ? port : 0; // never a different server's port
        CSettingsXML::ReadString(e, QStringLiteral("Username"), entry.Username);
        CSettingsXML::ReadSecret(e, QStringLiteral("Password"), entry.Password);
        CSettingsXML::ReadBool(e, QStringLiteral("GGA"), entry.GGA);
        CSettingsXML::ReadString(e, QStringLiteral("UserID"), entry.UserID);
        CSettingsXML::ReadString(e, QStringLiteral("StationID"), entry.StationID);
        AddCopy(&entry);
    }
}

int G2CorrectionServerList::Write(TiXmlElement* parent) const
{
    if (!parent || m_Entries.empty())
        return 0;
    auto* section = new TiXmlElement(SectionName);
    if (!parent->LinkEndChild(section))
        return 0;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const G2CorrectionServer& s = *m_Entries[i];
        auto* e = new TiXmlElement(serverElementName(int(i)).toLatin1().constData());
        section->LinkEndChild(e);
        CSettingsXML::WriteInt(e, QStringLiteral("Type"), s.Type);
        CSettingsXML::WriteString(e, QStringLiteral("Description"), s.Description);
        CSettingsXML::WriteString(e, QStringLiteral("Address"), s.Address);
        CSettingsXML::WriteInt(e, QStringLiteral("Port"), s.Port);
        // Only the fields that belong to the type are stored, so a UserID set on a type 1 entry is
        // gone after the next read.
        if (carriesLogin(s.Type)) {
            CSettingsXML::WriteString(e, QStringLiteral("Username"), s.Username);
            CSettingsXML::WriteSecret(e, QStringLiteral("Password"), s.Password);
            CSettingsXML::WriteBool(e, QStringLiteral("GGA"), s.GGA);
        } else if (s.Type == 3) {
            CSettingsXML::WriteString(e, QStringLiteral("UserID"), s.UserID);
            CSettingsXML::WriteString(e, QStringLiteral("StationID"), s.StationID);
        }
    }
    return int(m_Entries.size());
}

int G2CorrectionServerList::WriteXml(TiXmlElement* parent)
{
    if (!parent)
        return 0;
    Write(parent);
    return 1;
}

int G2CorrectionServerList::ReadXml(const TiXmlElement* element, double)
{
    ReadSection(element);
    return 1;
}
