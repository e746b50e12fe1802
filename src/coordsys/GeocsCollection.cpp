#include "coordsys/GeocsCollection.h"

#include "tools/AtomicFile.h"
#include "ui/dialogs/Prompt.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool holdsName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (sameName(n, name))
            return true;
    return false;
}

template <std::size_t N> void setText(char (&field)[N], const char *text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

// A block from another controller is only defined as a fresh user-defined
// system would be: its key name passes the rules a new definition's name
// passes, every record carries that key, the group is the user group and
// nothing is protected. Anything else in the block is left to the
// definition check.
bool makeUserDefinition(CGeoCoordSys &sys)
{
    CsCsdef *cs = sys.GetSystemDefinition();
    CsDtdef *dt = sys.GetDatumDefinition();
    CsEldef *el = sys.GetEllipsoidDefinition();
    if (!cs || !dt || !el)
        return false;
    const QByteArray key(cs->key_nm, static_cast<qsizetype>(strnlen(cs->key_nm, sizeof cs->key_nm)));
    // The longest name a new definition can have is 23 characters with its colon.
    if (key.isEmpty() || key.size() > 23 || !key.contains(':'))
        return false;
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    const char *k = key.constData();
    setText(cs->dat_knm, k);
    setText(cs->elp_knm, k);
    setText(dt->key_nm, k);
    setText(dt->ell_knm, k);
    setText(el->key_nm, k);
    setText(cs->group, "UDS");
    std::memset(dt->group, 0, sizeof dt->group);
    std::memset(el->group, 0, sizeof el->group);
    cs->protect = 0;
    dt->protect = 0;
    el->protect = 0;
    return true;
}

} // namespace

CGeocsCollection::CGeocsCollection() = default;

CGeocsCollection::~CGeocsCollection() = default;

std::unique_ptr<CGeoCoordSys> CGeocsCollection::makeSystem() const
{
    auto sys = std::make_unique<CGeoCoordSys>();
    sys->SetDictionaryFolder(m_folder);
    return sys;
}

CGeoCoordSys *CGeocsCollection::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_systems[static_cast<std::size_t>(index)].get();
}

int CGeocsCollection::Find(const QString &keyName) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (sameName(m_systems[static_cast<std::size_t>(i)]->GetKeyName(), keyName))
            return i;
    return -1;
}

int CGeocsCollection::SetAt(int index, CGeoCoordSys *system)
{
    if (index < 0 || index >= GetCount())
        return 0;
    m_systems[static_cast<std::size_t>(index)].reset(system);
    return 1;
}

void CGeocsCollection::RemoveAll()
{
    m_systems.clear();
}

int CGeocsCollection::removedIndex(const QString &keyName) const
{
    for (int i = 0; i < m_removed.size(); ++i)
        if (sameName(m_removed[i], keyName))
            return i;
    return -1;
}

int CGeocsCollection::AddByName(const QString &keyName)
{
    const int removed = removedIndex(keyName);
    if (removed >= 0)
        m_removed.removeAt(removed);
    if (Find(keyName) >= 0)
        return 1;
    auto sys = makeSystem();
    sys->SetKeyName(keyName);
    if (!sys->Exists())
        return 0;
    m_systems.push_back(std::move(sys));
    return 1;
}

int CGeocsCollection::AddSystems(QStringList &names, QStringList *failed)
{
    QStringList unique;
    for (const QString &name : names)
        if (!holdsName(unique, name))
            unique.append(name);
    names = unique;

    int result = 1;
    for (const QString &name : names) {
        if (AddByName(name))
            continue;
        if (failed)
            failed->append(name);
        result = 0;
    }
    return result;
}

int CGeocsCollection::RemoveAt(int index, int remember)
{
    if (index < 0 || index >= GetCount())
        return 0;
    CGeoCoordSys *sys = m_systems[static_cast<std::size_t>(index)].get();
    if (remember == 1 && sys->Exists() && !holdsName(m_removed, sys->GetKeyName()))
        m_removed.append(sys->GetKeyName());
    m_systems.erase(m_systems.begin() + index);
    return 1;
}

void CGeocsCollection::AppendRemovedNames(QStringList &names) const
{
    for (const QString &removed : m_removed)
        if (!holdsName(names, removed))
            names.append(removed);
}

int CGeocsCollection::GetUserSystemNames(QStringList &names)
{
    names.clear();
    CGeoCoordSys scratch;
    CsCsgrplst entry{};
    for (int index = 0; CS_csEnumByGroup(index, "UDS", &entry) == 1; ++index) {
        const QString key = QString::fromLatin1(entry.key_nm, static_cast<qsizetype>(strnlen(entry.key_nm, sizeof entry.key_nm)));
        scratch.SetKeyName(key);
        if (scratch.Exists())
            names.append(key);
    }
    return names.isEmpty() ? 0 : 1;
}

int CGeocsCollection::ExportFile(const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const char header[5] = {1, 0, 0, 0, static_cast<char>(kMarker)};
    buffer.write(header, sizeof header);
    int count = 0;
    for (const auto &sys : m_systems) {
        if (!sys->IsUserDefined())
            continue;
        // A block the library cannot give whole leaves nothing behind.
        const qint64 at = buffer.pos();
        if (sys->WriteDefinitions(&buffer)) {
            ++count;
        } else {
            bytes.truncate(at);
            buffer.seek(at);
        }
    }
    buffer.close();
    // Written beside the target and renamed over it, so a failed write keeps
    // the previous file (often the backup of every user system) whole.
    if (!qvfile::WriteFileAtomically(path, bytes))
        return -1;
    return count;
}

int CGeocsCollection::ImportFile(const QString &path, int replaceWithoutAsking)
{
    CPrompt prompt(CGeoCoordSys::Text(15453), nullptr, 4, 0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    char version[4];
    if (file.read(version, 4) != 4)
        return -1;
    char marker = 0;
    int shortLayout = 1;
    if (file.read(&marker, 1) == 1 && static_cast<unsigned char>(marker) == kMarker)
        shortLayout = 0;
    else
        file.seek(4);

    int count = 0;
    bool yes = true;
    for (;;) {
        auto sys = makeSystem();
        if (!sys->ReadDefinitions(&file, shortLayout))
            break;
        if (!makeUserDefinition(*sys))
            continue;
        if (sys->Exists()) {
            // The library's own systems are never replaced, nor asked about.
            if (!sys->IsUserDefined())
                continue;
            if (!replaceWithoutAsking) {
                prompt.SetCheck(0);
                yes = prompt.AskYesNo(sys->GetKeyName() + CGeoCoordSys::Text(15454), 1,
                                      CGeoCoordSys::Text(15455)) == 1;
                if (prompt.GetCheck())
                    replaceWithoutAsking = 1;
            }
            if (!yes)
                continue;
        }
        QList<int> ids;
        QStringList messages;
        if (!sys->Check(ids, messages))
            continue;
        if (!sys->Update())
            continue;
        AddByName(sys->GetKeyName());
        ++count;
    }
    return count;
}
