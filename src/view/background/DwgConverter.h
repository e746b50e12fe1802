#pragma once

#include <QString>

// Turns DWG and DGN drawings into DXF, and DXF into DWG, through the outside
// converter program "DwgConvert.exe" in the program folder, which this
// program does not ship. The converter is given the input and output as
// "-InputFile=<path>" and "-OutputFile=<path>", and the name of a private
// shared-memory block in the variable KVDCFMO; it writes its result code
// (int32 at offset 0: 0 success, 1 cancelled, 3 and 4 known failures) and
// its progress in percent (int32 at offset 8, 100 when done) there.
class CDwgConverter
{
public:
    enum Text {
        TextNotDrawing = 16329,
        TextMissing = 16330,
        TextNoName = 16331,
        TextNotConverted = 16332,
        TextCheckConverter = 16333,
        TextNoChannel = 16335,
        TextNoConverter = 16336,
        TextConverting = 16337,
        TextCannotRead = 16338,
        TextCannotWrite = 16339,
        TextFailed = 16340,
        TextNotStarted = 92041,
    };
    static constexpr int BlockSize = 518;
    static constexpr int ResultOffset = 0;
    static constexpr int ProgressOffset = 8;
    static constexpr const char* ProgramName = "DwgConvert.exe";
    static constexpr const char* ChannelVariable = "KVDCFMO";

    virtual ~CDwgConverter() = default;

    // 1 converted (the DXF's path in *out), 0 failed (the reason in *message,
    // empty when the user cancelled).
    int ConvertToDxf(const QString& input, QString* out, QString* message);
    // The output gets ".dwg" when it has another extension; an existing
    // output is replaced.
    int ConvertDxfToDwg(const QString& input, QString* output, QString* message);
    // Runs the converter with a progress window the user may cancel; true
    // when it reported success.
    bool Run(const QString& input, const QString& output, QString* message);
    // A free DXF name for the drawing: in the folder (the drawing's own when
    // empty) its file name in lower case with ".dxf", numbered "-01",
    // "-02"... when taken. The caller's path keeps its letters. False when
    // the path does not name one drawing extension exactly once.
    static bool MakeDxfName(const QString& input, QString* folder, QString* out);
    static void FormatError(int code, QString* message);
    static bool FileExists(const QString& path);
    static int HasExtension(const QString& path, const QString& extension);
};
