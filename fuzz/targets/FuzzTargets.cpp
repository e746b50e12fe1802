/*
 * Maps target names to their functions and prepares the process in which they run. Init is called
 * once before the first input: it creates an offscreen Qt application, silences Qt's messages and
 * moves the key folder into scratch space. Find then gives the harness its target. Targets write
 * their input through WriteScratch into one temporary folder per process, where a fixed file name
 * is reused and overwritten from input to input.
 */
#include "FuzzTargets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qvfuzz {

// Filled at the first call. The text of an entry is the name that a fuzz program is built with, so
// renaming one here means changing it there too.
const std::vector<Entry>& Targets()
{
    static const std::vector<Entry> all = {
        {"ini", Ini},
        {"shortcuts", Shortcuts},
        {"project_ini", ProjectIni},
        {"settings_xml", SettingsXml},
        {"raw_plain", RawPlain},
        {"raw_cipher", RawCipher},
        {"dbf", Dbf},
        {"landxml", LandXml},
        {"twb", Twb},
        {"metafile", Metafile},
        {"sentence", Sentence},
        {"binary_record", BinaryRecord},
        {"sourcetable", Sourcetable},
        {"frames", Frames},
        {"typed_entry", TypedEntry},
        {"cs_dictionary", CsDictionary},
        {"rtcm_frames", RtcmFrames},
        {"sima", Sima},
        {"pxl_export", PxlExport},
        {"dxf", Dxf},
        {"module_replies", ModuleReplies},
        {"radio_replies", RadioReplies},
        {"novatel_replies", NovatelReplies},
        {"comnav_replies", ComNavReplies},
        {"chc_replies", ChcReplies},
        {"qarn_stream", QarnStream},
        {"zorvent_stream", ZorventStream},
        {"gsof_pages", GsofPages},
        {"novatel3_replies", Novatel3Replies},
        {"nmea_sentences", NmeaSentences},
        {"ublox_frames", UbloxFrames},
        {"sdk_binary", SdkBinary},
        {"sdk_bencode", SdkBencode},
        {"sdk_frames", SdkFrames},
        {"sdk_satellite_view", SdkSatelliteView},
        {"sdk_mountpoints", SdkMountpoints},
        {"ts_replies", TotalStationReplies},
        {"tolvane_replies", TolvaneReplies},
        {"tolvane_lines", TolvaneLines},
        {"kqgeo_stream", KQGEOStream},
        {"tbd900_packets", TBD900Packets},
        {"pirella_replies", PirellaReplies},
        {"nethra_replies", NethraReplies},
        {"pellago_replies", PellagoReplies},
        {"pellago2_stream", Pellago2Stream},
        {"hemisphere_replies", HemisphereReplies},
        {"gril_replies", GrilReplies},
        {"pyrlo_replies", PyrloReplies},
        {"thales_replies", ThalesReplies},
        {"sdk_decoders", SdkDecoders},
        {"sdk_dispatch", SdkDispatch},
        {"world_file", WorldFileTarget},
        {"image", ImageTarget},
        {"calc_stack", CalcStackTarget},
        {"pattern_file", PatternFileTarget},
        {"template_file", TemplateFileTarget},
        {"xyz_lines", XyzLines},
        {"shp_file", ShapeMainFile},
        {"shp_table", ShapeTable},
        {"xyz_import", XyzImportFile},
        {"wave_header", WaveHeaderTarget},
        {"terminal_script", TerminalScript},
        {"cogo_results", CogoResults},
        {"language_file", LanguageFile},
        {"sdk_send_wait", SdkSendAndWait},
        {"ts_send_wait", TotalStationSendAndWait},
        {"sdk_getters", SdkGetters},
        {"geoid_byn", GeoidByn},
        {"geoid_bin", GeoidBin},
        {"geoid_geo", GeoidGeo},
        {"vertical_csd", VerticalCsd},
        {"landxml_reader", LandXmlReader},
        {"resource_tables", ResourceTables},
    };
    return all;
}

// The comparison is exact, including case, and name must not be null. The first match wins if a
// name appears twice, and an unknown name gives null.
Target Find(const char* name)
{
    for (const Entry& e : Targets()) {
        if (std::strcmp(e.name, name) == 0) {
            return e.run;
        }
    }
    return nullptr;
}

namespace {

// Prefers /dev/shm, which Linux keeps in memory, as a file is written for nearly every input of
// many targets; otherwise the system's temporary folder is used. Qt replaces the X letters with
// random characters, so programs running side by side get separate folders.
QTemporaryDir* scratchDir()
{
    // Removed at exit with the other statics.
    static QTemporaryDir dir(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/qvfuzz-XXXXXX"));
    return &dir;
}

} // namespace

// A second call builds no second application and installs no second handler.
void Init()
{
    if (!QCoreApplication::instance()) {
        // Must be set before the application is constructed, since that is when Qt loads its
        // platform plugin; offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps referring to argc and argv for as long as it lives, so they are
        // static. The application itself is never deleted and lasts until the process ends.
        static int argc = 1;
        static char name[] = "qvfuzz";
        static char* argv[] = {name, nullptr};
        // Widgets, not only a GUI: the drawing code and the dialogs that
        // parsers ask their questions through take the application as one.
        new QApplication(argc, argv);
    }
    // Parsers report damaged input through Qt's message handler; a fuzz run
    // would drown in them.
    static bool quiet = [] {
        // Setting the variable to any value, even an empty one, keeps the messages.
        if (!qEnvironmentVariableIsSet("QV_FUZZ_VERBOSE")) {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        }
        return true;
    }();
    (void)quiet;
    // Sealed settings need a key; never the user's own.
    QDir().mkpath(Scratch(QStringLiteral("keys")));
    // Set here, before the first input, so that it already holds when a target starts to read
    // settings.
    qputenv("QV_SECRET_FOLDER", Scratch(QStringLiteral("keys")).toLocal8Bit());
}

// Only joins the name to the folder; nothing is created.
QString Scratch(const QString& name) { return scratchDir()->filePath(name); }

// Replaces any earlier file of that name, and a size of zero leaves it empty. The file is flushed
// and closed when f goes out of scope, before the caller uses the path. The path is returned even
// if the file could not be opened.
QString WriteScratch(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = Scratch(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    return path;
}

} // namespace qvfuzz
