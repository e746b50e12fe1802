/*
 * Gives every parser harness one shape, a byte pointer and a length, so that a table can hold them
 * as plain function pointers and a caller can pick one by name. Init comes before the first run,
 * since targets write their input to the scratch folder that Scratch and WriteScratch point into.
 * Scratch names are fixed, and targets such as Sima and XyzImportFile swap process-wide hooks for
 * the length of a run, so runs inside one process must follow one another, not overlap.
 */
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// Entry points of the fuzz harnesses: each feeds one input to one parser of
// outside bytes the way the program does. The libFuzzer programs in
// fuzz/harness call them; the normal tests replay fuzz/regressions through
// the same functions.
namespace qvfuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

// One row of the table, tying the name that Find looks for to the function to run.
struct Entry
{
    // Not owned here: the text must outlive the entry, as a string literal does.
    const char* name;
    // A bare function pointer carries no state, so whatever a target keeps between runs sits in
    // statics or in scratch files.
    Target run;
};

const std::vector<Entry>& Targets();
// Null for an unknown name.
Target Find(const char* name);

// Set-up every entry point needs once per process (a Qt widget application
// on the offscreen platform when the caller has none, a scratch folder).
void Init();
// A file of that name in the scratch folder.
QString Scratch(const QString& name);
// Writes the input to a scratch file and gives its path.
QString WriteScratch(const QString& name, const std::uint8_t* data, std::size_t size);

int Ini(const std::uint8_t* data, std::size_t size);
int Shortcuts(const std::uint8_t* data, std::size_t size);
int ProjectIni(const std::uint8_t* data, std::size_t size);
int SettingsXml(const std::uint8_t* data, std::size_t size);
int RawPlain(const std::uint8_t* data, std::size_t size);
int RawCipher(const std::uint8_t* data, std::size_t size);
int Dbf(const std::uint8_t* data, std::size_t size);
int LandXml(const std::uint8_t* data, std::size_t size);
int Twb(const std::uint8_t* data, std::size_t size);
int Metafile(const std::uint8_t* data, std::size_t size);
int Sentence(const std::uint8_t* data, std::size_t size);
int BinaryRecord(const std::uint8_t* data, std::size_t size);
int Sourcetable(const std::uint8_t* data, std::size_t size);
int Frames(const std::uint8_t* data, std::size_t size);
int TypedEntry(const std::uint8_t* data, std::size_t size);
int CsDictionary(const std::uint8_t* data, std::size_t size);
int RtcmFrames(const std::uint8_t* data, std::size_t size);
int Sima(const std::uint8_t* data, std::size_t size);
int PxlExport(const std::uint8_t* data, std::size_t size);
int Dxf(const std::uint8_t* data, std::size_t size);
// Nine corners, from columns and rows 0, 1 and 65535, must come out finite once a file is
// accepted; otherwise the process aborts.
int WorldFileTarget(const std::uint8_t* data, std::size_t size);
// The pixel limit is checked on the header's size before the picture is loaded: 2000 x 2000 still
// passes, 2001 x 2000 is skipped.
int ImageTarget(const std::uint8_t* data, std::size_t size);
int CalcStackTarget(const std::uint8_t* data, std::size_t size);
int PatternFileTarget(const std::uint8_t* data, std::size_t size);
int TemplateFileTarget(const std::uint8_t* data, std::size_t size);
int ModuleReplies(const std::uint8_t* data, std::size_t size);
int RadioReplies(const std::uint8_t* data, std::size_t size);
int ComNavReplies(const std::uint8_t* data, std::size_t size);
int ChcReplies(const std::uint8_t* data, std::size_t size);
int QarnStream(const std::uint8_t* data, std::size_t size);
int ZorventStream(const std::uint8_t* data, std::size_t size);
int GsofPages(const std::uint8_t* data, std::size_t size);
int NovatelReplies(const std::uint8_t* data, std::size_t size);
int Novatel3Replies(const std::uint8_t* data, std::size_t size);
int NmeaSentences(const std::uint8_t* data, std::size_t size);
int UbloxFrames(const std::uint8_t* data, std::size_t size);
int SdkBinary(const std::uint8_t* data, std::size_t size);
int SdkBencode(const std::uint8_t* data, std::size_t size);
int SdkFrames(const std::uint8_t* data, std::size_t size);
int SdkSatelliteView(const std::uint8_t* data, std::size_t size);
int SdkMountpoints(const std::uint8_t* data, std::size_t size);
int TotalStationReplies(const std::uint8_t* data, std::size_t size);
int TolvaneReplies(const std::uint8_t* data, std::size_t size);
int TolvaneLines(const std::uint8_t* data, std::size_t size);
// The chunk is (first byte >> 1) * 67 + 1 bytes, so 0x05 gives 135 and the range is 1 to 8510.
// Fewer than two bytes do nothing.
int KQGEOStream(const std::uint8_t* data, std::size_t size);
int TBD900Packets(const std::uint8_t* data, std::size_t size);
int PirellaReplies(const std::uint8_t* data, std::size_t size);
int NethraReplies(const std::uint8_t* data, std::size_t size);
int PellagoReplies(const std::uint8_t* data, std::size_t size);
int Pellago2Stream(const std::uint8_t* data, std::size_t size);
// Bit 5 of the first byte also picks the correction mode, 32 or 4. A "$BIN" block spans its 16-bit
// length plus 12, so a length of 52 takes 64 bytes.
int HemisphereReplies(const std::uint8_t* data, std::size_t size);
int GrilReplies(const std::uint8_t* data, std::size_t size);
int PyrloReplies(const std::uint8_t* data, std::size_t size);
int ThalesReplies(const std::uint8_t* data, std::size_t size);
int SdkDecoders(const std::uint8_t* data, std::size_t size);
int SdkDispatch(const std::uint8_t* data, std::size_t size);
int XyzLines(const std::uint8_t* data, std::size_t size);
int ShapeMainFile(const std::uint8_t* data, std::size_t size);
int ShapeTable(const std::uint8_t* data, std::size_t size);
// First byte 0x0E means layout 2, space delimiter, coordinate order 2 and no overwriting.
int XyzImportFile(const std::uint8_t* data, std::size_t size);
int WaveHeaderTarget(const std::uint8_t* data, std::size_t size);
int TerminalScript(const std::uint8_t* data, std::size_t size);
int CogoResults(const std::uint8_t* data, std::size_t size);
int LanguageFile(const std::uint8_t* data, std::size_t size);
int SdkSendAndWait(const std::uint8_t* data, std::size_t size);
int TotalStationSendAndWait(const std::uint8_t* data, std::size_t size);
int SdkGetters(const std::uint8_t* data, std::size_t size);
// South and west are little-endian 32-bit arc seconds at offsets 0 and 8: 162000 becomes 45
// degrees.
int GeoidByn(const std::uint8_t* data, std::size_t size);
int GeoidBin(const std::uint8_t* data, std::size_t size);
int GeoidGeo(const std::uint8_t* data, std::size_t size);
int VerticalCsd(const std::uint8_t* data, std::size_t size);
int LandXmlReader(const std::uint8_t* data, std::size_t size);
int ResourceTables(const std::uint8_t* data, std::size_t size);

} // namespace qvfuzz
