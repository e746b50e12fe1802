#pragma once

// Protocol: the GSOF general serial output of the boards' public reference
// (records 1, 2, 6, 8, 9, 11, 12, 34, 35 and 48), carried in data-collector
// packets of type 0x40 that page one report over several packets.

#include <QByteArrayView>

#include <functional>

class G2Data;

// The reports of a GSOF board: a page buffer that joins the pages of one
// report, and the decoding of its records into the working record. Shared by
// the drivers whose board streams GSOF.
namespace gsof {

class PageBuffer
{
public:
    static constexpr int kSize = 2000;

    enum Result { Dropped, Stored, Complete };
    // What a page that does not fit the buffer does: its bytes that fit are
    // kept, or the whole report is dropped (nothing of it is decoded).
    enum class Overflow { KeepWhatFits, DropReport };

    explicit PageBuffer(Overflow overflow = Overflow::KeepWhatFits) : m_overflow(overflow) {}

    // One whole data-collector packet. A packet whose sum, length or type is
    // wrong is dropped; so is a page that does not follow the one before it
    // (the report it belonged to is then dropped too, as it cannot be whole).
    // Complete: the last page came; Records() holds the whole report until
    // the next packet.
    Result Take(QByteArrayView packet);
    QByteArrayView Records() const { return QByteArrayView(m_buffer, m_fill); }
    void Clear();
    int Fill() const { return m_fill; }

private:
    char m_buffer[kSize] = {};
    int m_fill = 0;
    int m_transmission = -1;
    int m_nextPage = 0;
    bool m_done = false;
    Overflow m_overflow;
};

// Decodes the records one after another into the working record: a record
// whose length runs past the report, or that is too short for the fields it
// should carry, ends or skips the decoding, never reads beyond it. The
// position record (2) calls publishPosition once its fields are in.
void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition);
// The same, telling afterRecord of each record once its fields are in (the
// position record before it is published), so that a driver can add what
// its receiver reads from a record beyond the common fields.
using RecordHook = std::function<void(int type, QByteArrayView record)>;
void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition, const RecordHook& afterRecord);

// What a driver asks of the records beyond the common decoding: the
// correction age from the position flags (1 s for a differential or RTK
// solution, -1 otherwise) and the baseline length from the ECEF delta.
struct Effects
{
    bool correctionAge = false;
    bool baselineLength = false;
};
void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition, const Effects& effects);
// Both: the driver's effects, and afterRecord told of each record.
void ApplyRecords(QByteArrayView records, G2Data& working, double antennaHeight,
                  const std::function<void()>& publishPosition, const Effects& effects,
                  const RecordHook& afterRecord);

// The solution type of the position-time record's two flag bytes.
int SolutionType(unsigned flags1, unsigned flags2);
// The satellite system code of a GSOF system number.
int SatelliteSystem(int gsofSystem);

} // namespace gsof
