#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gnss/config/structAntennaG2.h"

// One measure-up mark of an antenna. Lengths in millimetres.
struct G2AntennaOffset
{
    QString Name;
    double Vertical = 0.0;   // ARP above the mark; negative when the ARP lies below it
    double Horizontal = 0.0; // radius of a slant mark from the vertical axis; 0.0 when measured vertically

    bool operator==(const G2AntennaOffset&) const = default;
};

// One antenna of the catalogue. Lengths in millimetres. A value type: the
// catalogue hands out copies, so a reader never sees a row half rewritten.
class G2Antenna
{
public:
    int Id = 0;
    QString Name;
    double L1Offset = 0.0; // L1 phase centre above the ARP
    double L2Offset = 0.0; // L2 phase centre above the ARP; unused by the height reduction
    int UserDefined = 0;   // 1: values come from the working profile
    int Kind = 1;
    int ReceiverSupplied = 0; // 1: the receiver holds the calibration and reports the offsets
    QString Code;             // 80 characters; the first 20 are the antenna-and-radome name
    QString Text2;

    void AddOffset(const QString& name, double vertical, double horizontal);
    // Does nothing when no mark is at the index.
    void SetOffset(int index, const QString& name, double vertical, double horizontal);
    // Null when the index is outside the marks; valid while this antenna lives.
    const G2AntennaOffset* GetOffset(int index) const;
    // The mark the profile's antenna fields name.
    const G2AntennaOffset* GetCurrentOffset(const structAntennaG2& antenna) const { return GetOffset(antenna.ModelOffset); }
    int GetOffsetCount() const { return int(m_Offsets.size()); }
    // The antenna-and-radome name receivers expect.
    QString NgsId() const { return Code.left(20); }

    bool operator==(const G2Antenna&) const = default;

private:
    std::vector<G2AntennaOffset> m_Offsets;
};

// The antenna catalogue. Rows are read on the UI thread and on receiver
// driver threads while the user-defined row is refreshed and drivers store
// the offsets their receivers report, so every access holds the lock and
// readers get copies.
class G2AntennaList
{
public:
    // Reads the working profile's antenna fields; empty means no profile.
    using ProfileSource = std::function<structAntennaG2()>;

    // Empty catalogue.
    G2AntennaList() = default;
    // The built-in table.
    explicit G2AntennaList(ProfileSource source);
    G2AntennaList(const G2AntennaList&) = delete;
    G2AntennaList& operator=(const G2AntennaList&) = delete;

    // The first mark is always added; each later one only after a named one.
    // The id is not checked (IsValid tells).
    void AddAntenna(int id, const QString& name, double l1, double l2, int user, int kind, int receiverSupplied,
                    const QString& code, const QString& text2, const QString& name1, double v1, double h1,
                    const QString& name2, double v2, double h2, const QString& name3, double v3, double h3,
                    const QString& name4, double v4, double h4);

    int GetCount() const;
    // Copy of the row at the table position.
    std::optional<G2Antenna> GetAt(int index) const;
    // Copy of the first row with the id.
    std::optional<G2Antenna> FindAntenna(int id) const;
    // Rewrites the row with the id from the profile's user fields when it is
    // the user-defined row.
    void RefreshUserAntenna(int id, const structAntennaG2& antenna);
    // The profile's antenna, the user-defined row refreshed first.
    std::optional<G2Antenna> GetCurrentAntenna(const structAntennaG2& antenna);
    std::optional<G2Antenna> GetCurrentAntenna();
    // 1 when every id is at least 100 and none repeats.
    int IsValid() const;
    // Stores the phase-centre offsets a receiver reported for a row it
    // calibrates; 0 (nothing stored) for any other row.
    int SetReceiverOffsets(int id, double l1, double l2);
    // As above, and the measure-up mark at the index takes the vertical
    // offset and radius the receiver reported; its name stays.
    int SetReceiverOffsets(int id, double l1, double l2, int mark, double vertical, double radius);

private:
    G2Antenna* find(int id) const;
    static void refreshLocked(G2Antenna* a, const structAntennaG2& antenna);

    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<G2Antenna>> m_Antennas;
    ProfileSource m_Source;
};

// One row of the built-in table.
struct G2AntennaRow
{
    int id;
    const char* name;
    double l1, l2;
    int user, kind, receiverSupplied;
    const char* code;
    struct Mark
    {
        const char* name;
        double vertical, horizontal;
    } marks[4];
};

// The built-in rows in table order.
const std::vector<G2AntennaRow>& G2BuiltInAntennaRows();
