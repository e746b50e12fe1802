#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// Correction-format codes derived from a mountpoint's format text.
enum G2CorrectionFormat {
    G2FormatNone = 0,
    G2FormatRtcm2 = 1,
    G2FormatRtcm3 = 2,
    G2FormatCmr = 4,
    G2FormatTolvane = 16,
    G2FormatTolvane4G = 512,
};

// A mountpoint name from a caster goes into receiver commands and the
// profile's 102-byte field: only names of 1 to 101 printable ASCII characters
// without blanks, quotes, ',', ';', '*' or '$' are taken, never shortened.
bool G2IsSafeMountpointName(const QByteArray& name);
bool G2IsSafeMountpointName(const QString& name);
// The control characters (below 0x20, and DEL) that end or split a receiver
// or modem command line; no text that goes into one may hold them.
bool G2IsControlCharacter(char32_t c);
// True when the text holds none of them; the mountpoint rule refuses them too.
bool G2IsSafeCommandText(const QString& text);
// A value (user name, password) for one field of a receiver command: no
// control character, none of the command language's forbidden characters
// (",*$" for sentences), and at most maxLength bytes in UTF-8.
bool G2IsSafeCommandField(const QByteArray& value, const char* forbidden, int maxLength);

// One "STR" line of an NTRIP caster's source table.
class G2DataNTRIPMountpoint
{
public:
    G2DataNTRIPMountpoint() = default;
    virtual ~G2DataNTRIPMountpoint() = default;

    void UpdateFormatCode();

    // Reads one "STR;..." line (without its line end) into this record.
    // Empty fields leave their values; returns 1 when the mountpoint field
    // was present, else 0.
    // Texts equal to those of like (a neighbour line) share its memory.
    int ParseSourcetableEntry(const QString& line, const G2DataNTRIPMountpoint* like = nullptr);

    QString m_Mountpoint;
    QString m_Identifier;
    QString m_Format;
    QString m_FormatDetails;
    int m_FormatCode = G2FormatNone;
    int m_Carrier = 2;      // 0 none, 1 L1, 2 L1+L2
    QString m_NavSystem;
    QString m_Network;
    QString m_Country;
    double m_Latitude = 0;
    double m_Longitude = 0;
    int m_Nmea = 0;         // 1: the caster wants the rover's position
    int m_Solution = 1;     // 0 single base, 1 network
    QString m_Generator;
    QString m_Compression = QStringLiteral("none");
    QString m_Authentication;
    QString m_Fee;
    QString m_Bitrate;
    QString m_Misc;
};

// The mountpoints of one caster, unique by name regardless of case.
class G2DataNTRIPSourcetable
{
public:
    G2DataNTRIPSourcetable() = default;
    G2DataNTRIPSourcetable(const G2DataNTRIPSourcetable&) = delete;
    G2DataNTRIPSourcetable& operator=(const G2DataNTRIPSourcetable&) = delete;
    virtual ~G2DataNTRIPSourcetable() = default;

    void RemoveAll()
    {
        m_Mountpoints.clear();
        m_Index.clear();
    }
    int GetCount() const { return static_cast<int>(m_Mountpoints.size()); }
    G2DataNTRIPMountpoint* GetAt(int index) const;

    void AddMountpoint(const G2DataNTRIPMountpoint& mountpoint);
    void AddMountpoint(G2DataNTRIPMountpoint&& mountpoint);
    G2DataNTRIPMountpoint* FindMountpoint(const QString& name) const;
    // An 8-bit name is widened byte by byte.
    G2DataNTRIPMountpoint* FindMountpoint(const QByteArray& name) const;
    void UpdateMountpoint(const G2DataNTRIPMountpoint& mountpoint);

    // Fills the table from a caster's whole answer: only CR, LF and printable
    // ASCII bytes are kept; every "STR;" line ended by CR LF is read and
    // added. Returns 1 when every such line was read and "ENDSOURCETABLE"
    // appeared; otherwise empties the table and returns 0.
    int ParseSourcetable(const QByteArray& answer);

private:
    std::vector<std::unique_ptr<G2DataNTRIPMountpoint>> m_Mountpoints;
    // Case-folded names: a caster's table of thousands of lines is read
    // without comparing every new name with every entry.
    QHash<QString, G2DataNTRIPMountpoint*> m_Index;
};
