/*
 * Holds the catalogue of GNSS antennas and hands out copies of its rows. The constructor turns the
 * built-in table into rows through AddAntenna; lookups by id go through find, which expects its
 * caller to hold m_Lock, and copy the row before the lock is released. The user-defined row is
 * overwritten from the working profile's antenna fields when it is refreshed or fetched as the
 * current antenna, while receiver-calibrated rows change through SetReceiverOffsets. The mutex is
 * not recursive, so a method that holds it must not call another one that locks.
 */
#include "gnss/config/G2Antenna.h"
#include "gnss/config/structAntennaG2.h"

#include <set>

void G2Antenna::AddOffset(const QString& name, double vertical, double horizontal)
{
    m_Offsets.push_back({name, vertical, horizontal});
}

void G2Antenna::SetOffset(int index, const QString& name, double vertical, double horizontal)
{
    if (index < 0 || index >= GetOffsetCount())
        return;
    // The new mark is built complete before it is assigned, so name may refer to the Name of the
    // very mark being replaced, as it does in SetReceiverOffsets.
    m_Offsets[size_t(index)] = {name, vertical, horizontal};
}

const G2AntennaOffset* G2Antenna::GetOffset(int index) const
{
    if (index < 0 || index >= GetOffsetCount())
        return nullptr;
    return &m_Offsets[size_t(index)];
}

G2AntennaList::G2AntennaList(ProfileSource source) : m_Source(std::move(source))
{
    for (const G2AntennaRow& r : G2BuiltInAntennaRows()) {
        const auto& m = r.marks;
        AddAntenna(r.id, QString::fromUtf8(r.name), r.l1, r.l2, r.user, r.kind, r.receiverSupplied,
                   QString::fromLatin1(r.code), QString(), QString::fromUtf8(m[0].name), m[0].vertical,
                   m[0].horizontal, QString::fromUtf8(m[1].name), m[1].vertical, m[1].horizontal,
                   QString::fromUtf8(m[2].name), m[2].vertical, m[2].horizontal, QString::fromUtf8(m[3].name),
                   m[3].vertical, m[3].horizontal);
    }
}

void G2AntennaList::AddAntenna(int id, const QString& name, double l1, double l2, int user, int kind,
                               int receiverSupplied, const QString& code, const QString& text2, const QString& name1,
                               double v1, double h1, const QString& name2, double v2, double h2, const QString& name3,
                               double v3, double h3, const QString& name4, double v4, double h4)
{
    auto a = std::make_unique<G2Antenna>();
    a->Id = id;
    a->Name = name;
    a->L1Offset = l1;
    a->L2Offset = l2;
    a->UserDefined = user;
    a->Kind = kind;
    a->ReceiverSupplied = receiverSupplied;
    a->Code = code;
    a->Text2 = text2;
    a->AddOffset(name1, v1, h1);
    // A gap ends the marks: nothing after an unnamed one is offered.
    if (!name2.isEmpty()) {
        a->AddOffset(name2, v2, h2);
        if (!name3.isEmpty()) {
            a->AddOffset(name3, v3, h3);
            if (!name4.isEmpty())
                a->AddOffset(name4, v4, h4);
        }
    }
    // The row is finished before the lock is taken, so other threads meet it only whole, and the
    // lock is held just for the append.
    std::lock_guard lock(m_Lock);
    m_Antennas.push_back(std::move(a));
}

int G2AntennaList::GetCount() const
{
    std::lock_guard lock(m_Lock);
    return int(m_Antennas.size());
}

std::optional<G2Antenna> G2AntennaList::GetAt(int index) const
{
    std::lock_guard lock(m_Lock);
    if (index < 0 || index >= int(m_Antennas.size()))
        return std::nullopt;
    return *m_Antennas[size_t(index)];
}

G2Antenna* G2AntennaList::find(int id) const
{
    for (const auto& a : m_Antennas)
        if (a->Id == id)
            return a.get();
    return nullptr;
}

std::optional<G2Antenna> G2AntennaList::FindAntenna(int id) const
{
    std::lock_guard lock(m_Lock);
    if (const G2Antenna* a = find(id))
        return *a;
    return std::nullopt;
}

// Expects m_Lock to be held. Null and rows whose UserDefined is not 1 pass through untouched, so
// callers need not test first; of the marks only mark 0 is rewritten.
void G2AntennaList::refreshLocked(G2Antenna* a, const structAntennaG2& antenna)
{
    if (!a || a->UserDefined != 1)
        return;
    a->L1Offset = antenna.User0APCL1;
    a->L2Offset = antenna.User0APCL1;
    a->SetOffset(0, antenna.User0OffsetDesc, antenna.User0OffsetVert, antenna.User0OffsetHorz);
}

void G2AntennaList::RefreshUserAntenna(int id, const structAntennaG2& antenna)
{
    std::lock_guard lock(m_Lock);
    refreshLocked(find(id), antenna);
}

std::optional<G2Antenna> G2AntennaList::GetCurrentAntenna(const structAntennaG2& antenna)
{
    std::lock_guard lock(m_Lock);
    G2Antenna* a = find(antenna.Model);
    if (!a)
        return std::nullopt;
    refreshLocked(a, antenna);
    return *a;
}

std::optional<G2Antenna> G2AntennaList::GetCurrentAntenna()
{
    // m_Source runs before the other overload takes m_Lock, so a source that takes a lock of its
    // own never does so while this one is held.
    return GetCurrentAntenna(m_Source ? m_Source() : structAntennaG2());
}

int G2AntennaList::IsValid() const
{
    std::lock_guard lock(m_Lock);
    std::set<int> seen;
    for (const auto& a : m_Antennas) {
        if (!a || a->Id < 100 || !seen.insert(a->Id).second)
            return 0;
    }
    return 1;
}

int G2AntennaList::SetReceiverOffsets(int id, double l1, double l2)
{
    // Mark -1 lies outside the marks, so GetOffset returns null for it and only the two
    // phase-centre offsets change.
    return SetReceiverOffsets(id, l1, l2, -1, 0.0, 0.0);
}

int G2AntennaList::SetReceiverOffsets(int id, double l1, double l2, int mark, double vertical, double radius)
{
    std::lock_guard lock(m_Lock);
    G2Antenna* a = find(id);
    if (!a || a->ReceiverSupplied != 1)
        return 0;
    a->L1Offset = l1;
    a->L2Offset = l2;
    if (const G2AntennaOffset* o = a->GetOffset(mark))
        a->SetOffset(mark, o->Name, vertical, radius);
    return 1;
}
