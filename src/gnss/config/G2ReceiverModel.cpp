/*
 * Describes the GNSS receiver models the program knows and names the driver class that serves
 * each. kRows is the source: FromSpec expands a compact row into a full G2ReceiverModel by the
 * kind of receiver and its exception bits, G2ReceiverModelTable does this once, and
 * G2BuildModelCatalogue hands out copies that may be changed. Driver lookup does not use those
 * copies but reads kRows directly, then two smaller lists for ids without a row. Model ids carry
 * the make in the upper 16 bits, which ties the rows, the make list and the fallback drivers
 * together.
 */
#include "gnss/config/G2ReceiverModel.h"

#include <algorithm>
#include <atomic>

namespace {

// Correction format bits.
constexpr std::uint32_t kRtcm2 = 0x1, kRtcm3 = 0x2, kCmr = 0x4, kCmrPlus = 0x8, kTolvane = 0x10,
                        kMsm4 = 0x20, kMsm5 = 0x40, kPyrloTesk = 0x80, kTolvane4G = 0x200, kRox = 0x400,
                        kAuto = 0x800, kScmrx = 0x1000, kMsm = 0x2000, kNovatelX = 0x4000, kOwn = 0x8000;

// What a row does not state comes from the kind of receiver it is.
enum Kind
{
    // FromSpec gives this kind the full survey set, with the reference fields left filled. The
    // kRtk rows carry modes 0x14, which is 4 rover plus 16 reference.
    kRtk,   // survey receiver, rover and reference
    // Gets the same survey set as kRtk, after which FromSpec zeroes the reference port, modem and
    // internet fields. Three rows use it, each with modes 0x4.
    kRover, // survey receiver used as a rover only
    // Takes the early return in FromSpec, so none of the survey settings further down reach it: it
    // has one port, one identity label and a short list of links and baud rates.
    kNmea,  // position output only
};

// One line of kRows, holding what differs between models; FromSpec adds the rest from the kind.
// The rows are filled by position and many neighbouring fields are plain integers, so a field
// inserted or moved here would shift the values of the rows, often with no complaint from the
// compiler. A new field fits best at the end with a default, as exceptions has, because rows that
// do not state it then still stand.
struct RowSpec
{
    // The upper 16 bits are the make and the lower 16 tell its models apart: 0x00100200 &
    // 0xFFFF0000 gives make 0x00100000. Ids must not repeat, since G2DriverForModel stops at the
    // first row that matches.
    std::uint32_t id;
    const char* name;
    // Returned by G2DriverForModel and not copied by FromSpec, so a catalogue row does not tell
    // its driver. Models of one make can differ here: 0x01000001 has G2Marvane, 0x01000002 has
    // G2Novatel5.
    const char* driver; // the driver class that serves the model
    Kind kind;
    // Profile mode bits, 4 rover and 16 reference, so 0x14 offers both. FromSpec copies the mask
    // without comparing it with kind, so the two must be kept in agreement by hand: a kRover row
    // with 0x14 would offer the reference mode with its reference fields zeroed.
    std::uint32_t modes;
    std::uint32_t rateMask;
    int keepLink;
    int editLink;
    // Copied whole into FeatureFlags; FromSpec also tests it against 0x220 to decide whether a
    // survey receiver gets L-band services. 0x606 and 0x626 pass that test, 0x406 and 0x40E do
    // not.
    std::uint32_t features;
    std::uint32_t rawLoggingKind;
    // Not tied to the kind: the survey rows 0x80080001, 0x80080008 and 0x80080010 have 0 here, as
    // the NMEA rows do.
    int terminal;
    // Does double duty for survey receivers: it is stored as NmeaOutputMask and again as
    // NmeaMessages, and a zero also switches off the NMEA versions, ports, bauds and rates. Four
    // survey rows have 0, among them 0x80200001.
    std::uint32_t nmeaOutputMask;
    // Correction format bits from the constants above. For an NMEA receiver the kRtcm2 bit also
    // decides Rtcm2Messages; row 0x00400001 lists no format at all.
    std::uint32_t formats;
    // Set by exactly those rows that have the kOwn bit in formats, so a row that gains the bit
    // needs a name as well. Null leaves OwnFormatName at its initial value.
    const char* ownFormat; // name of format 0x8000, or none
    // Antenna ids; places a row does not state are filled with 0 by the language. Each row ends
    // its list with 100, and G2AntennaList::IsValid rejects ids below 100, so a 0 cannot name an
    // antenna of a valid catalogue.
    std::uint32_t antennas[4];
    // Zero when a row stops after its antennas, as most rows do. FromSpec applies these bits,
    // apart from kInternalPort, which G2DriverForModel reads to report the port option.
    std::uint32_t exceptions = 0; // what the model does otherwise (below)
};

// Exceptions of single models.
constexpr std::uint32_t kNoControllerLink = 0x1; // a built-in board that takes no corrections
// Set on row 0x00800008 alone; FromSpec turns it into LBandFromTasks 1, and the other models get
// 0.
constexpr std::uint32_t kLBandFromTasks = 0x2; // see G2ReceiverModel::LBandFromTasks
// Set on row 0x20000001 alone. Its sibling 0x20000002 has the same driver without the bit, so this
// belongs to the model and not to the driver.
constexpr std::uint32_t kCorrectionAgeExempt = 0x4; // see G2ReceiverModel::CorrectionAgeExempt
// The receiver takes corrections from its own ports, radio and modem and
// from the controller's internet, never from a second controller port.
constexpr std::uint32_t kNoSerialForwarding = 0x8;
// The first Pirella driver's links: a device on a receiver port, the radio
// behind it, the controller's internet and the internal UHF handed to an
// outside radio program; it forwards nothing from a second controller port.
constexpr std::uint32_t kPirellaLinks = 0x10;
// The receiver is the controller's internal board: its port opens with
// option 1.
constexpr std::uint32_t kInternalPort = 0x20;

// One row per receiver model, in catalogue order (grouped by make in the
// order of the make list). The first row of a make is the one a bare make id
// selects: for Tolvane that is the Porvik-driven model, and the onboard
// builds, which drop it, fall back to the next.
const RowSpec kRows[] = {
    {0x00080001, "Javad GNSS 1", "G2Javad", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {114, 100}},
    {0x00080002, "Javad GNSS 2", "G2Javad", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {114, 100}},
    {0x00080004, "Javad GNSS 3", "G2Javad", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {114, 100}},
    {0x00010001, "Pirella GNSS 1", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kOwn, "Pirella native", {101, 185, 100}, kPirellaLinks},
    {0x00010002, "Pirella GNSS 2", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kOwn, "Pirella native", {101, 185, 100}, kPirellaLinks},
    {0x00010004, "Pirella GNSS 3", "G2Pirella2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kOwn, "Pirella native", {101, 185, 100}},
    {0x80200001, "Halvarin GNSS 1", "G2Pirella2", kRtk, 0x14, 0, 1, 1, 0x40E, 1, 1, 0, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kOwn, "Halvarin native", {102, 100}},
    {0x80200002, "Halvarin GNSS 2", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kOwn, "Halvarin native", {102, 100}, kPirellaLinks},
    {0x04000001, "Marvane GNSS 1", "G2Marvane", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {159, 160, 100}},
    {0x04000002, "Marvane GNSS 2", "G2Marvane", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {159, 160, 100}},
    {0x01000001, "Detrel GNSS 1", "G2Marvane", kRtk, 0x14, 0, 1, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {144, 145, 100}},
    {0x01000002, "Detrel GNSS 2", "G2Novatel5", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {144, 145, 100}},
    {0x01000004, "Detrel GNSS 3", "G2Novatel5", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {144, 145, 100}},
    {0x01000008, "Detrel GNSS 4", "G2Novatel3", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {144, 145, 100}},
    {0x00100200, "Tolvane GNSS 1", "G2Porvik", kRover, 0x4, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00101000, "Tolvane GNSS 2", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}, kNoSerialForwarding},
    {0x00100001, "Tolvane GNSS 3", "G2Tolvane", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00100002, "Tolvane GNSS 4", "G2Tolvane", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00100004, "Tolvane GNSS 5", "G2Tolvane", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00100008, "Tolvane GNSS 6", "G2Tolvane", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00100010, "Tolvane GNSS 7", "G2Tolvane", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00100020, "Tolvane GNSS 8", "G2Tolvane", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}},
    {0x00100040, "Tolvane GNSS 9", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}, kNoSerialForwarding},
    {0x00100080, "Tolvane GNSS 10", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}, kNoSerialForwarding},
    {0x00100100, "Tolvane GNSS 11", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}, kNoSerialForwarding},
    {0x00100400, "Tolvane NMEA", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, kRtcm2 | kRtcm3, nullptr, {115, 116, 100}, kNoControllerLink},
    {0x00100800, "Tolvane GNSS 13", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kTolvane | kTolvane4G | kScmrx, nullptr, {115, 116, 100}, kNoSerialForwarding},
    {0x00040001, "Hemisphere GNSS 1", "G2Hemisphere", kRtk, 0x14, 0, 1, 1, 0x626, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kRox, nullptr, {100}},
    {0x00040002, "Hemisphere GNSS 2", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x626, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kRox, nullptr, {100}},
    {0x00040004, "Hemisphere GNSS 3", "G2Hemisphere2", kRtk, 0x14, 0, 1, 1, 0x626, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kRox, nullptr, {100}},
    {0x00040008, "Hemisphere GNSS 4", "G2Hemisphere2", kRtk, 0x14, 0, 1, 1, 0x626, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kRox, nullptr, {100}},
    {0x00200001, "Ashtech GNSS 1", "G2Thales", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {105, 106, 100}},
    {0x00200002, "Ashtech Internal GNSS", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, kRtcm2 | kRtcm3, nullptr, {105, 106, 100}, kNoControllerLink | kInternalPort},
    {0x00800001, "Novatel GNSS 1", "G2Novatel5", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {100}},
    {0x00800002, "Novatel GNSS 2", "G2Novatel3", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {100}},
    {0x00800004, "Novatel GNSS 3", "G2Novatel5", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {100}},
    {0x00800008, "Novatel GNSS 4", "G2Novatel5", kRtk, 0x14, 0, 0, 1, 0x606, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kNovatelX, nullptr, {100}, kLBandFromTasks},
    {0x00400001, "NMEA Generic", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, 0, nullptr, {100}},
    {0x02000001, "Morvell GNSS 1", "G2Pellago", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x02000002, "Morvell GNSS 2", "G2Pellago", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x02000004, "Morvell GNSS 3", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x02000008, "Morvell GNSS 4", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x02000010, "Morvell GNSS 5", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x02000020, "Morvell GNSS 6", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x02000040, "Morvell GNSS 7", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {153, 210, 100}},
    {0x00020001, "QARN GNSS 1", "G2Novatel5", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {111, 112, 100}},
    {0x00020002, "QARN GNSS 2", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {111, 112, 100}},
    {0x00020004, "QARN GNSS 3", "G2QARN", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {111, 112, 100}},
    {0x00020008, "QARN GNSS 4", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {111, 112, 100}},
    {0x10000001, "Vexmoor GNSS 1", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {109, 110, 100}},
    {0x10000002, "Vexmoor GNSS 2", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {109, 110, 100}},
    {0x10000004, "Vexmoor GNSS 3", "G2QARN", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {109, 110, 100}},
    {0x10000010, "Vexmoor GNSS 4", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {109, 110, 100}},
    {0x40000001, "Brondel GNSS 1", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}, kPirellaLinks},
    {0x40000002, "Brondel GNSS 2", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}, kPirellaLinks},
    {0x40000004, "Brondel GNSS 3", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}, kPirellaLinks},
    {0x40000008, "Brondel GNSS 4", "G2QARN", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}},
    {0x40000010, "Brondel GNSS 5", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}, kPirellaLinks},
    {0x40000020, "Brondel GNSS 6", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}, kPirellaLinks},
    {0x40000040, "Brondel GNSS 7", "G2QARN", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}},
    {0x40000080, "Brondel GNSS 8", "G2QARN", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}},
    {0x40000200, "Brondel GNSS 9", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {103, 104, 100}},
    {0x80000001, "Zorvent GNSS 1", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {113, 191, 100}},
    {0x80000002, "Zorvent Internal GNSS A", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, kRtcm2 | kRtcm3, nullptr, {113, 191, 100}},
    {0x80000004, "Zorvent Internal GNSS B", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, kRtcm2 | kRtcm3, nullptr, {113, 191, 100}},
    {0x80000008, "Zorvent GNSS 4", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {113, 191, 100}},
    {0x80000010, "Zorvent GNSS 5", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {113, 191, 100}},
    {0x80000020, "Zorvent GNSS 6", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {113, 191, 100}},
    {0x80480001, "Satlab GNSS 1", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {100}},
    {0x80480002, "Satlab GNSS 2", "G2ublox", kRover, 0x4, 0, 0, 0, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {100}},
    {0x80480004, "Satlab GNSS 3", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kAuto, nullptr, {100}},
    {0x00030001, "Nethra GNSS 1", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030002, "Nethra GNSS 2", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030004, "Nethra GNSS 3", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030008, "Nethra GNSS 4", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030010, "Nethra GNSS 5", "G2Novatel5", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030020, "Nethra Internal GNSS", "G2TBD900", kRover, 0x4, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030040, "Nethra GNSS 7", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030080, "Nethra GNSS 8", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030100, "Nethra GNSS 9", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030200, "Nethra GNSS 10", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030400, "Nethra GNSS 11", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00030800, "Nethra GNSS 12", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x00031000, "Nethra GNSS 13", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {147, 148, 100}},
    {0x80010001, "Pellago GNSS 1", "G2Pellago", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {175, 176, 100}},
    {0x80010002, "Pellago GNSS 2", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {175, 176, 100}, kNoSerialForwarding},
    {0x80010004, "Pellago GNSS 3", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {175, 176, 100}},
    {0x80010008, "Pellago GNSS 4", "G2Tolvane2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {175, 176, 100}, kNoSerialForwarding},
    {0x80010010, "Pellago GNSS 5", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {175, 176, 100}},
    {0x80020001, "Quintaro GNSS 1", "G2Pellago", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {177, 100}},
    {0x20000001, "Pyrlo GNSS 1", "G2Pyrlo", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kPyrloTesk, nullptr, {133, 134, 100}, kCorrectionAgeExempt},
    {0x20000002, "Pyrlo GNSS 2", "G2Pyrlo", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kPyrloTesk, nullptr, {133, 134, 100}},
    {0x80030001, "Tesmor GNSS 1", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030002, "Tesmor GNSS 2", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030004, "Tesmor GNSS 3", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030008, "Tesmor GNSS 4", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030010, "Tesmor GNSS 5", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030020, "Tesmor GNSS 6", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030040, "Tesmor GNSS 7", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80030080, "Tesmor GNSS 8", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kMsm, nullptr, {157, 186, 100}},
    {0x80040001, "Ruide GNSS 1", "G2TBD900", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {224, 100}},
    {0x80040002, "Ruide GNSS 2", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {224, 100}},
    {0x80040004, "Ruide GNSS 3", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {224, 100}},
    {0x80040008, "Ruide GNSS 4", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {224, 100}},
    {0x80040010, "Ruide GNSS 5", "G2Nethra", kRtk, 0x14, 7, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {224, 100}},
    {0x80080001, "CHC GNSS 1", "G2CHC", kRtk, 0x14, 3, 1, 1, 0x406, 1, 0, 0, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80080008, "CHC GNSS 2", "G2TBD900", kRtk, 0x14, 3, 1, 1, 0x406, 1, 0, 0, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80080010, "CHC GNSS 3", "G2Novatel6", kRtk, 0x14, 3, 1, 1, 0x406, 1, 0, 0, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80120001, "ComNav GNSS 1", "G2ComNav", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80140001, "geo-FENNEL GNSS 1", "G2ComNav", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80100001, "Horizon GNSS 1", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80100002, "Horizon GNSS 2", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80100004, "Horizon GNSS 3", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80110001, "Acnovo GNSS 1", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80110002, "Acnovo GNSS 2", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80110004, "Acnovo GNSS 3", "G2Pellago", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80110008, "Acnovo GNSS 4", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80420001, "GINTEC GNSS 1", "G2Pellago", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80420002, "GINTEC GNSS 2", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80180001, "KQ GEO GNSS 1", "G2KQGEO", kRtk, 0x14, 0, 0, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80210001, "Spectra Precision GNSS 1", "G2Thales", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5 | kScmrx, nullptr, {100}},
    {0x80220001, "DT Research GNSS 1", "G2Hemisphere2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80220002, "DT Research GNSS 2", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80240001, "WELTRO GNSS 1", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {211, 235, 100}},
    {0x80240002, "WELTRO GNSS 2", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {211, 235, 100}},
    {0x80240004, "WELTRO GNSS 3", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {211, 235, 100}},
    {0x80240008, "WELTRO GNSS 4", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {211, 235, 100}},
    {0x80240010, "WELTRO GNSS 5", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {211, 235, 100}},
    {0x80280001, "TEXCEL GNSS 1", "G2Nethra", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80280002, "TEXCEL GNSS 2", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80400001, "DRAVO GNSS 1", "G2Hemisphere2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80400002, "DRAVO GNSS 2", "G2Hemisphere2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80400004, "DRAVO NMEA", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, kRtcm2 | kRtcm3, nullptr, {100}, kNoControllerLink},
    {0x80400008, "DRAVO GNSS 4", "G2Hemisphere2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80400010, "DRAVO GNSS 5", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80400020, "DRAVO GNSS 6", "G2Pellago2", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80410001, "Linertec GNSS 1", "G2Pirella", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}, kPirellaLinks},
    {0x80410002, "Linertec GNSS 2", "G2QARN", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80440002, "ZSurvey GNSS 1", "G2CHC", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80800001, "SLAGEN GNSS 1", "G2TBD900", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
    {0x80820001, "Emlid NMEA", "G2NMEA", kNmea, 0x4, 0, 0, 0, 0x500, 0, 0, 0, kRtcm2 | kRtcm3, nullptr, {100}},
    {0x80840001, "Tersus GNSS 1", "G2Zorvent", kRtk, 0x14, 0, 1, 1, 0x406, 1, 1, 0x1FF, kRtcm2 | kRtcm3 | kCmr | kCmrPlus | kMsm4 | kMsm5, nullptr, {100}},
};

// Pairs an id with a driver for the two lists that back up kRows. It carries no receiver
// description, so a model known only here has a driver but nothing to show in the catalogue.
struct ServedId
{
    std::uint32_t id; // a model id, or a make (low 16 bits 0)
    const char* driver;
};

// Model ids a driver serves that have no catalogue row: profiles may carry
// them, and they connect all the same.
const ServedId kServedWithoutRow[] = {
    {0x01000020, "G2Marvane"},
    {0x10000020, "G2CHCSDK"},
    {0x40000100, "G2QARN"},
    {0x80010020, "G2Pellago2"},
    {0x80080002, "G2CHC"},
    {0x80080004, "G2CHCSDK"},
    {0x80080020, "G2Hemisphere2"},
    {0x80100008, "G2CHCSDK"},
    {0x80400040, "G2Hemisphere2"},
    {0x80440001, "G2CHCSDK"},
    {0x80440004, "G2CHCSDK"},
    {0x80810001, "G2CHCSDK"},
};

// The driver of a make's model ids that neither list names.
const ServedId kMakeDrivers[] = {
    {0x00010000, "G2Pirella"},
    {0x80200000, "G2Pirella"},
    {0x00080000, "G2Javad"},
    {0x00400000, "G2NMEA"},
    {0x00800000, "G2Novatel5"},
    {0x01000000, "G2Novatel5"},
    {0x04000000, "G2Marvane"},
    {0x80180000, "G2KQGEO"},
};

// Names of the four ports of a survey receiver. FromSpec copies them by index, so the order
// counts: index 3 is Bluetooth, for which CGPSConfig::GetPortBit gives bit 16.
const QString kPortNames[] = {QStringLiteral("Port A"), QStringLiteral("Port B"), QStringLiteral("Port C"),
                              QStringLiteral("Bluetooth")};

// Expands one row: first the values the row states, then the settings of its kind, with each
// narrowing step placed after the settings it narrows. That order matters because later
// assignments replace earlier ones, for instance when link types are cut down or a rover loses its
// reference settings. Fields not assigned on the path taken keep the initial values
// G2ReceiverModel gives them. The result is a value of its own with no tie to the row.
G2ReceiverModel FromSpec(const RowSpec& s)
{
    G2ReceiverModel m;
    m.ModelId = s.id;
    m.Name = QString::fromUtf8(s.name);
    m.Modes = s.modes;
    m.RateMask = s.rateMask;
    m.KeepLink = s.keepLink;
    m.EditLink = s.editLink;
    m.FeatureFlags = s.features;
    m.RawLoggingKind = s.rawLoggingKind;
    m.Terminal = s.terminal;
    m.NmeaOutputMask = s.nmeaOutputMask;
    m.CorrectionFormats = s.formats;
    if (s.ownFormat)
        m.OwnFormatName = QString::fromUtf8(s.ownFormat);
    // Copies all four places, zeros included, so AntennaIds needs room for at least four ids.
    std::copy(std::begin(s.antennas), std::end(s.antennas), std::begin(m.AntennaIds));
    // Exception bits become plain 1 or 0 here, before the kinds part ways, so these two would work
    // for an NMEA row as well. The link exceptions are read further down and each counts on one
    // side only: kNoControllerLink for NMEA receivers, kNoSerialForwarding and kPirellaLinks for
    // survey receivers.
    m.LBandFromTasks = (s.exceptions & kLBandFromTasks) ? 1 : 0;
    m.CorrectionAgeExempt = (s.exceptions & kCorrectionAgeExempt) ? 1 : 0;

    // This branch leaves through its own return, so a setting meant for NMEA and survey receivers
    // alike has to be made above this line.
    if (s.kind == kNmea) {
        // A receiver that only sends positions: no logging, no reference
        // role, and one fixed serial setting. Its corrections, when it takes
        // any, come through the controller: the controller's internet link
        // (NTRIP or a network client) or a second serial port, forwarded to
        // the receiver's own port, so there is no receiver port to choose.
        // The built-in boards of three makers take none.
        m.PortNames[0] = QStringLiteral("Port A");
        m.IdentityLabels[0] = QStringLiteral("Hardware");
        // Three rows set this bit: 0x00100400, 0x00200002 and 0x80400004. The other NMEA rows,
        // such as 0x80000002, keep the controller links.
        const bool noControllerLink = (s.exceptions & kNoControllerLink) != 0;
        // Bit 1 stays in both cases. With controller links the mask is 1 + 256 + 1024 = 1281,
        // where 256 is forwarding from a second serial port and 1024 the controller's internet.
        // The three fields decided by this flag go together: without the links InternetModes and
        // RoverInternetKind are 0 too, so no internet modes are listed for a link that is not
        // offered.
        m.LinkTypes = noControllerLink ? 1 : 1 | 256 | 1024;
        m.InternetModes = noControllerLink ? 0 : 0x4 | 0x8;
        m.RoverInternetKind = noControllerLink ? 0 : 2;
        // Follows the row's formats: with kRtcm2 set the value is 2, while row 0x00400001, whose
        // formats are 0, gets 0. A survey receiver gets 1 + 2 + 4 = 7 without this test.
        m.Rtcm2Messages = s.formats & kRtcm2 ? 2 : 0;
        m.BaudRates = 0x200 | 0x800 | 0x4000 | 0x20000;
        m.FlowControl = 1;
        m.SolutionTypes = 2 | 8 | 32 | 2048 | 0x8000;
        return m;
    }

    for (int i = 0; i < 4; ++i)
        m.PortNames[i] = kPortNames[i];
    m.BatteryNames[0] = QStringLiteral("Battery A");
    m.BatteryNames[1] = QStringLiteral("Battery B");
    m.BatteryNames[2] = QStringLiteral("External");
    m.IdentityLabels[0] = QStringLiteral("Hardware");
    m.IdentityLabels[1] = QStringLiteral("Version");
    m.IdentityLabels[2] = QStringLiteral("Serial Number");
    m.InfoLabels[0] = QStringLiteral("Firmware Date");
    m.InfoLabels[1] = QStringLiteral("Board");
    m.OptionLabels[0] = QStringLiteral("RTK");
    m.OptionLabels[1] = QStringLiteral("GLONASS");
    m.OptionLabels[2] = QStringLiteral("Galileo");
    m.OptionLabels[3] = QStringLiteral("BeiDou");

    // The starting set for survey receivers, 1 + 2 + 4 + 8 + 256 + 1024 = 1295. The kPirellaLinks
    // step below replaces this value instead of adding to it, so a new link type meant for all
    // survey models has to be written in both places.
    m.LinkTypes = 1 | 2 | 4 | 8 | 256 | 1024;
    // Clears the one bit for forwarding from a second controller port and keeps the rest: 1295
    // becomes 1039. The rows that set this exception are those of driver G2Tolvane2. No row sets
    // kPirellaLinks as well; if one did, the assignment that follows would win, and it leaves out
    // 256 too.
    if (s.exceptions & kNoSerialForwarding)
        m.LinkTypes &= ~256u;
    // The first Pirella driver's links: its modem, and its internal UHF
    // radio for the outside radio program, but no serial forwarding.
    if (s.exceptions & kPirellaLinks)
        m.LinkTypes = 1 | 2 | 4 | 8 | 1024 | 4096;
    // In the numbering of CGPSConfig::GetPortBit these masks refer to the names copied above: 2 is
    // Port A, 4 Port B and 16 Bluetooth. A radio can then sit on Port A or B, a modem on Port A,
    // and the internet link on Port A or Bluetooth. Port C, bit 8, appears in none of the port
    // masks set in this function.
    m.RadioPorts = 2 | 4;
    m.ModemPorts = 2;
    m.InternetPorts = 2 | 16;
    m.SerialLinkPorts = 2 | 4;
    // Shares 0x800, 0x4000 and 0x20000 with the NMEA receivers' set, and the same three bits are
    // the ones NmeaBauds uses below. Taking one of them out here calls for a look at that mask as
    // well.
    m.BaudRates = 0x800 | 0x2000 | 0x4000 | 0x40000 | 0x20000;
    m.ParitySettable = 1;
    m.DataBitsSettable = 1;
    m.StopBitsSettable = 1;
    m.FlowControl = 1 | 2;
    m.Rtcm2Messages = 1 | 2 | 4;
    m.RadioModels = 0x2 | 0x8 | 0x800 | 0x2000;
    m.ModemModels = 2 | 4;
    m.NetworkModes = 2 | 4 | 8;
    m.ModemModes = 0x2 | 0x4 | 0x8 | 0x10 | 0x200;
    m.ModemOptions = 0x1 | 0x2 | 0x4 | 0x8 | 0x200;
    // The pair 0x4 and 0x8 is what an NMEA receiver with controller links gets too; 0x10 and 0x200
    // are the two bits that return in the reference masks below.
    m.InternetModes = 0x4 | 0x8 | 0x10 | 0x200;
    m.RoverDataPortOptions = 1;
    m.ReferenceDataPortOptions = 1;
    // The bits of both reference masks are also contained in the model's own lists, ModemModes
    // (0x21E) and InternetModes (0x21C). Keep it so when one of those lists is shortened, or a
    // reference would name a mode the model does not list.
    m.ReferenceModemBits = 0x10 | 0x200;
    m.ReferenceInternetBits = 0x10 | 0x200;
    m.RoverInternetKind = 1;
    m.ReferenceInternetKind = 1;
    // The whole NMEA output group hangs on the row's mask. With 0x1FF the receiver gets
    // NmeaVersions 1, ports 2 + 4 + 16 = 22, three baud bits and rates 0x1C. With 0, as in row
    // 0x80080001, all five fields are 0, so no port or rate is listed without a message to send.
    m.NmeaMessages = s.nmeaOutputMask;
    m.NmeaVersions = s.nmeaOutputMask ? 1 : 0;
    m.NmeaPorts = s.nmeaOutputMask ? (2 | 4 | 16) : 0;
    m.NmeaBauds = s.nmeaOutputMask ? (0x800 | 0x4000 | 0x20000) : 0;
    m.NmeaRates = s.nmeaOutputMask ? (0x4 | 0x8 | 0x10) : 0;
    m.LogFormats = 1 | 2;
    m.NativeLogFormat = QStringLiteral("Native");
    m.MaxFileNameLength = 8;
    m.LogIntervals = 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200;
    m.LogFileList = 1;
    m.LogDeleteOne = 1;
    m.LogReportsState = 1;
    m.ReceiverLoggingKind = 8;
    m.PostProcessing = 1;
    // The set of the NMEA receivers with 4 and 16 added; a solution type meant for both kinds has
    // to be entered in both places.
    m.SolutionTypes = 2 | 4 | 8 | 16 | 32 | 2048 | 0x8000;
    m.ElevationMask = 1;
    m.BaseIdFilter = 1;
    m.ReferenceId = 1;
    // Either bit of 0x220 is enough: 0x606 & 0x220 is 0x200, so services 2 and 4 are set, while
    // 0x406 & 0x220 is 0 and LBandServices keeps its initial value. Because of the early return
    // above, the flags of an NMEA row are not tested here.
    if (s.features & 0x220)
        m.LBandServices = 2 | 4;
    // Takes back what the shared part has just set for a reference, so this block has to stay
    // after those lines. Rover fields and link types are left alone: a kRover model differs from a
    // kRtk one in these four fields and in what its row states.
    if (s.kind == kRover) {
        m.ReferenceDataPortOptions = 0;
        m.ReferenceModemBits = 0;
        m.ReferenceInternetBits = 0;
        m.ReferenceInternetKind = 0;
    }
    return m;
}

// Shared by the setter and the getter below; G2BuildModelCatalogue does not read it but takes its
// own argument. Being atomic, it can be written and read from different threads without a lock. It
// starts as false, which stands for the full catalogue.
std::atomic<bool> g_onboard{false};

// Linear search for an exact id; the array is taken by reference, so its length comes from its
// type. The result points into a constant table and needs no release, and null means no entry.
// Masking an id down to its make is left to the caller.
template <std::size_t N>
const ServedId* findServed(const ServedId (&rows)[N], std::uint32_t id)
{
    const auto* it = std::find_if(std::begin(rows), std::end(rows), [id](const ServedId& r) { return r.id == id; });
    return it == std::end(rows) ? nullptr : it;
}

} // namespace

// Rows come in the order of kRows, with the exceptions already worked in. The table is const and
// shared, so whoever wants to alter a row has to copy it first, which is what
// G2BuildModelCatalogue does.
const std::vector<G2ReceiverModel>& G2ReceiverModelTable()
{
    // A local static is initialised on the first call and once only, even when several threads
    // make that call together, so the rows are not expanded again.
    static const std::vector<G2ReceiverModel> table = [] {
        std::vector<G2ReceiverModel> rows;
        rows.reserve(std::size(kRows));
        for (const RowSpec& s : kRows)
            rows.push_back(FromSpec(s));
        return rows;
    }();
    return table;
}

// These ids stay in kRows and are taken out only when an onboard catalogue is built. Each must
// equal a row's id exactly; a make id or an unknown id would match nothing and remove nothing. The
// first one, 0x00100200, heads the rows of its make, so without it 0x00101000 becomes the first
// row of make 0x00100000.
const std::vector<std::uint32_t>& G2OnboardAbsentModels()
{
    static const std::vector<std::uint32_t> ids = {0x00100200u, 0x80080008u, 0x80080010u};
    return ids;
}

// Returns a vector the caller owns, so a store can widen or replace rows without touching the
// shared table or another store. With onboard false it holds all rows, with true three fewer.
std::vector<G2ReceiverModel> G2BuildModelCatalogue(bool onboard)
{
    // Copying here keeps the shared table whole: the erase below works on the copy.
    std::vector<G2ReceiverModel> rows = G2ReceiverModelTable();
    if (onboard) {
        const auto& absent = G2OnboardAbsentModels();
        // erase_if keeps the order of what remains, which matters because a bare make id selects
        // the first row of its make.
        std::erase_if(rows, [&](const G2ReceiverModel& m) {
            return std::find(absent.begin(), absent.end(), m.ModelId) != absent.end();
        });
    }
    return rows;
}

// Records the choice and nothing more. Catalogues already built keep their rows, and a later one
// follows the flag only if its caller passes the value of G2IsOnboardCatalogue on.
void G2SetOnboardCatalogue(bool onboard)
{
    g_onboard.store(onboard);
}

bool G2IsOnboardCatalogue()
{
    return g_onboard.load();
}

// A make id is a model id with its low 16 bits cleared, the value CGPSConfig::GetMakeOfModel
// yields, so 0x80480002 belongs to make 0x80480000. The order matches the grouping of kRows. A
// make need not have a row: 0x80810000 has none, and its one listed model is in kServedWithoutRow.
// Nothing derives this list from the rows, so a model of a new make needs an entry here as well.
const std::vector<G2Make>& G2MakeTable()
{
    static const std::vector<G2Make> makes = {
        {"Javad", 0x80000u},         {"Pirella", 0x10000u},          {"Halvarin", 0x80200000u},
        {"Marvane", 0x4000000u},     {"Detrel", 0x1000000u},         {"Tolvane", 0x100000u},
        {"Hemisphere", 0x40000u},    {"Ashtech", 0x200000u},         {"Novatel", 0x800000u},
        {"NMEA", 0x400000u},         {"Morvell", 0x2000000u},        {"QARN", 0x20000u},
        {"Vexmoor", 0x10000000u},    {"Brondel", 0x40000000u},       {"Zorvent", 0x80000000u},
        {"Satlab", 0x80480000u},     {"Nethra", 0x30000u},           {"Pellago", 0x80010000u},
        {"Quintaro", 0x80020000u},   {"Pyrlo", 0x20000000u},         {"Tesmor", 0x80030000u},
        {"Ruide", 0x80040000u},      {"CHC", 0x80080000u},           {"ComNav", 0x80120000u},
        {"geo-FENNEL", 0x80140000u}, {"Horizon", 0x80100000u},       {"Acnovo", 0x80110000u},
        {"GINTEC", 0x80420000u},     {"KQ GEO", 0x80180000u},        {"Spectra Precision", 0x80210000u},
        {"DT Research", 0x80220000u}, {"WELTRO", 0x80240000u},       {"TEXCEL", 0x80280000u},
        {"DRAVO", 0x80400000u},      {"Linertec", 0x80410000u},      {"ZSurvey", 0x80440000u},
        {"SLAGEN ", 0x80800000u},    {"Benchmark", 0x80810000u},     {"Emlid", 0x80820000u},
        {"Tersus", 0x80840000u},
    };
    return makes;
}

// Goes from the exact to the general: a row of kRows, then a listed id without a row, then the
// default of the make, and the first hit wins. It searches kRows itself and not a catalogue, so
// models left out of an onboard catalogue still find their driver. The second value returned is
// the option the port opens with.
G2ModelDriver G2DriverForModel(std::uint32_t modelId)
{
    // For 0x00200002 this yields G2NMEA with option 1, as that is the one row with kInternalPort;
    // the other rows give option 0.
    for (const RowSpec& r : kRows) {
        if (r.id == modelId)
            return {r.driver, (r.exceptions & kInternalPort) ? 1 : 0};
    }
    // Has to come before the make: 0x01000020 is served by G2Marvane, while its make 0x01000000
    // would give G2Novatel5. These entries carry no exception bits, so the option is 0.
    if (const ServedId* served = findServed(kServedWithoutRow, modelId))
        return {served->driver, 0};
    // Clearing the low 16 bits leaves the make, so an unlisted id such as 0x00010040 becomes
    // 0x00010000 and gets G2Pirella. A bare make id takes this path too. Eight makes have such a
    // default; ids of the others must be listed one by one.
    if (const ServedId* make = findServed(kMakeDrivers, modelId & 0xFFFF0000u))
        return {make->driver, 0};
    // Reached when not even the make has an entry, for example with 0x80810002. Callers must be
    // ready for this result without a driver.
    return {};
}

// Builds a new list on each call, in the order of kServedWithoutRow. The ids complement the
// catalogue, as none of them is in kRows; the makes of kMakeDrivers are not included.
std::vector<std::uint32_t> G2ServedModelsWithoutRow()
{
    std::vector<std::uint32_t> ids;
    for (const ServedId& r : kServedWithoutRow)
        ids.push_back(r.id);
    return ids;
}
