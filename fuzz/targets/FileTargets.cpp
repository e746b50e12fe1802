// Parsers of files: settings, raw file, tables, surfaces, metafiles and the
// coordinate-system dictionaries.
#include "FuzzTargets.h"

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include "tools/ProjectData.h"
#include "app/project/ProjectIni.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/DuzStat.h"
#include "job/TDSRaw.h"
#include "job/points/db/CgPointDB.h"
#include "platform/codebase/DbfTable.h"
#include "platform/csmap/CsMap.h"
#include "platform/graphics/Kit.h"
#include "platform/surface/TwbFile.h"
#include "tools/IniConfig.h"
#include "ui/KeyMapDlg.h"
#include "tools/ProjectFiles.h"
#include "ui/settings/InstrumentProfiles.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

namespace qvfuzz {

namespace {

// Makes a copy, so callers may change the bytes although the fuzzer's buffer is const. Zero bytes
// are kept, as the length is passed along.
QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Group and key names the input itself uses, so that typed reads reach its
// values.
QList<QPair<QString, QString>> iniNames(const QByteArray& bytes)
{
    // Pairs of group and key in file order. Keys ahead of the first bracketed line get an empty
    // group.
    QList<QPair<QString, QString>> out;
    QString group;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
        } else if (const int eq = int(line.indexOf(QLatin1Char('='))); eq > 0) {
            // A line that begins with the equals sign has no key and is passed over. For the lines
            // "[A]", "x=1" and "=2" the result is the single pair A and x.
            out.append({group, line.left(eq)});
        }
        // Sixteen pairs at most, to bound the typed reads that one input causes.
        if (out.size() >= 16) {
            break;
        }
    }
    return out;
}

} // namespace

// Loads the input as a settings file, reads each name found in it as every type, then writes the
// groups out again. The config functions share state between calls, so it is freed at both ends to
// keep one input from affecting the next.
int Ini(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const QString path = WriteScratch(QStringLiteral("fuzz.ini"), data, size);
    config_freeAll();
    config_setIniFileName(path);
    // Both steps must return 1 before any value is asked for; a refused file goes straight to the
    // clean-up.
    if (config_openIniFile() == 1 && config_loadAllGroups() == 1) {
        int found = 0;
        for (const auto& [group, key] : iniNames(bytes)) {
            config_loadGroupTest(group);
            config_getItemValue(group, key);
            config_getItemIntValue(group, key, &found);
            config_getItemLongValue(group, key);
            config_getItemBoolValue(group, key);
            config_getItemDblValue(group, key);
        }
        // What was read must write back.
        config_closeFile();
        // The output gets its own file name, so the input file is not written over.
        config_setIniFileName(Scratch(QStringLiteral("fuzz-out.ini")));
        if (config_openIniFileForWrite() == 1) {
            config_wrtAllGroupsToIniFile();
        }
    }
    config_closeFile();
    config_freeAll();
    return 0;
}

// The key map's group of Korvath.ini: whatever the file holds, every bound
// key stays a one-byte key code.
int Shortcuts(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("Korvath.ini"), data, size);
    config_freeAll();
    config_setIniFileName(path);
    CKeyMapDlg map;
    // If the file does not load, the map stays as it was constructed, and the check below still
    // applies to it.
    if (config_openIniFile() == 1 && config_loadAllGroups() == 1)
        map.ReadSettings();
    config_closeFile();
    config_freeAll();
    // Runs on the map's own entries after the groups are freed. A code of 255 passes, while 256 or
    // -1 aborts, which libFuzzer records as a crash with its input.
    for (const ShortcutEntry& e : map.GetActiveShortcuts())
        if (e.keyCode < 0 || e.keyCode > 0xFF)
            std::abort();
    // Writing starts with the loaded groups gone, and the call after it frees what the writing may
    // leave.
    map.WriteSettings();
    config_freeAll();
    return 0;
}

// Puts the input where the project's settings file belongs and loads it into a fresh set of
// project objects, so nothing loaded into them carries over to the next input.
int ProjectIni(const std::uint8_t* data, std::size_t size)
{
    const QString folder = Scratch(QStringLiteral("Project"));
    QDir().mkpath(folder);
    CProjectFiles files;
    files.SetProjectFile(folder);
    CSurveyUtility units;
    DuzJobInfo job;
    ProjectGrid grid;
    CProjectLayers layers;
    CGroupCodeEngine codes;
    ProjectIniParts parts;
    // The parts hold plain pointers to the locals above, which must therefore outlive both Load
    // calls.
    parts.files = &files;
    parts.units = &units;
    parts.job = &job;
    parts.grid = &grid;
    parts.layers = &layers;
    parts.groupCodes = &codes;
    // Before the double colon the name finds the class and not this function, because that lookup
    // ignores functions. The path comes from the same files object that Load is given.
    const QString path = ProjectIni::FilePath(files);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
    }
    ProjectIniError error;
    // Pass 0 runs before pass 1 on the same objects, so the second works on what the first has
    // left there.
    for (int pass : {0, 1}) {
        ProjectIni::Load(pass, parts, &error);
    }
    return 0;
}

int SettingsXml(const std::uint8_t* data, std::size_t size)
{
    // A damaged file is kept beside itself; start from an empty folder.
    QDir dir(Scratch(QStringLiteral("settings")));
    // Removes what earlier inputs left, including the saved file and any damaged copies, before
    // the folder is made anew.
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    const QString path = dir.filePath(QStringLiteral("Settings.xml"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
    }
    CSettingsXML store;
    // Takes the reported problems and drops them, as damaged input is the normal case here.
    store.SetProblemReporter([](const CSettingsProblem&) {});
    CInstrumentProfiles profiles;
    // The profiles join the store before Load, so that they take part in both the loading and the
    // saving.
    profiles.Register(store);
    store.Load(path);
    // Whatever loaded must save again.
    store.SaveToFile(dir.filePath(QStringLiteral("Saved.xml")));
    // Done while both objects are alive; profiles is declared later and so is destroyed before the
    // store.
    profiles.Unregister(store);
    return 0;
}

namespace {

// Reads a raw file record by record and asks for the first four fields of each as text, as a
// double and as an integer, whatever they hold. The results are not compared; the reads only have
// to get through.
int readRaw(const QString& path, int enciphered)
{
    CSurveyUtility units;
    CTDSRaw reader;
    reader.SetUtility(&units);
    // Set before the file is opened, so that the first read already knows which form to expect.
    reader.SetEnciphered(enciphered);
    if (!reader.OpenForJob(path, 1) || !reader.Open(1)) {
        return 0;
    }
    reader.RewindRecords();
    QString line;
    QString field;
    double value = 0;
    int number = 0;
    // The cap bounds the time that one long input can take.
    for (int n = 0; n < 10000 && reader.ReadRecord(line); ++n) {
        // The record's first two characters serve as the tag in the field lookups below.
        const QString tag = line.left(2);
        for (int i = 0; i < 4; ++i) {
            CTDSRaw::GetRecordField(line, i, tag, field, 0);
            CTDSRaw::GetRecordDouble(line, i, tag, value, 0);
            CTDSRaw::GetRecordInt(line, i, tag, number, 0);
        }
    }
    reader.Close();
    return 0;
}

} // namespace

int RawPlain(const std::uint8_t* data, std::size_t size)
{
    return readRaw(WriteScratch(QStringLiteral("fuzz.raw"), data, size), 0);
}

int RawCipher(const std::uint8_t* data, std::size_t size)
{
    // Odd first byte: the bytes are the enciphered file as found. Even: they
    // are records, enciphered by the writer first, so that the reader also
    // meets blocks that decipher.
    const QString path = Scratch(QStringLiteral("fuzz.rae"));
    // The writer must not find the file of the previous input.
    QFile::remove(path);
    // The empty case is tested first because data[0] does not exist then. An odd first byte stays
    // part of the file: 0x31 is written along with the rest, while 0x30 only selects the other
    // branch and is dropped.
    if (size == 0 || (data[0] & 1)) {
        WriteScratch(QStringLiteral("fuzz.rae"), data, size);
    } else {
        CSurveyUtility units;
        CTDSRaw writer;
        writer.SetUtility(&units);
        writer.SetEnciphered(1);
        if (writer.OpenForJob(path, 0) && writer.Open(0)) {
            const QByteArray bytes = bytesOf(data + 1, size - 1);
            for (const QByteArray& line : bytes.split('\n')) {
                writer.WriteRecordText(QString::fromUtf8(line));
            }
        }
        // The writer has to be closed before readRaw opens the same path.
        writer.Close();
    }
    return readRaw(path, 1);
}

// Takes the same bytes through three uses in turn: reading a table, changing it, and opening it as
// a point database.
int Dbf(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz.dbf"), data, size);
    // A code page file left beside the table could change how its texts are read, so each input
    // starts without one.
    QFile::remove(Scratch(QStringLiteral("fuzz.cpg")));
    {
        CDbfTable t;
        if (t.Open(path, true)) {
            const int fields = t.FieldCount();
            // The header may claim far more records than are worth reading; 64 are enough to reach
            // each kind of read.
            const int records = qMin(t.RecordCount(), 64);
            for (int f = 0; f < fields; ++f) {
                t.FieldAt(f);
            }
            for (int r = 0; r < records; ++r) {
                t.IsDeleted(r);
                for (int f = 0; f < fields; ++f) {
                    t.ReadString(r, f);
                    t.ReadDouble(r, f);
                    t.IsNull(r, f);
                }
            }
        }
    }
    {
        // Deleting and packing rewrites every record of an accepted table.
        CDbfTable t;
        if (t.Open(path) && t.RecordCount() > 0 && t.RecordCount() <= 4096) {
            t.Delete(0);
            t.Pack();
        }
    }
    // Delete and Pack may have changed the file, so the input is written again for the database.
    WriteScratch(QStringLiteral("fuzz.dbf"), data, size);
    CCgPointDB db;
    int status = 0;
    QString error;
    if (db.DBOpen(path, status, error)) {
        if (db.RecFirst()) {
            db.RecDel();
        }
        db.DBClose();
    } else if (status == 1) {
        db.DBUpgrade(path);
    }
    return 0;
}

int Twb(const std::uint8_t* data, std::size_t size)
{
    // First byte odd: the rest is the file as found. Even: its check sum is
    // made to match, so that the content is read too.
    if (size == 0) {
        return 0;
    }
    QByteArray bytes = bytesOf(data + 1, size - 1);
    // The last four bytes hold the check sum of all bytes before them. The size test keeps the
    // length passed to crc32 from going below zero.
    if (!(data[0] & 1) && bytes.size() >= 4) {
        const std::uint32_t crc = tw::crc32(bytes.constData(), std::size_t(bytes.size() - 4));
        for (int i = 0; i < 4; ++i) {
            // Stores the lowest byte first: 0x12345678 becomes 78 56 34 12.
            bytes[bytes.size() - 4 + i] = char((crc >> (8 * i)) & 0xFF);
        }
    }
    std::vector<tw::TwbSurface> surfaces;
    std::string error;
    if (tw::decodeTwb(bytes, surfaces, error)) {
        // A decoded file must encode again.
        tw::encodeTwb(surfaces);
    }
    return 0;
}

int Metafile(const std::uint8_t* data, std::size_t size)
{
    // First byte odd: the rest is the file as found. Even: its checksum is
    // made to match, so that the content is read too.
    if (size == 0) {
        return 0;
    }
    QByteArray bytes = bytesOf(data + 1, size - 1);
    QStringList libraries;
    QJsonParseError pe;
    QJsonDocument d = QJsonDocument::fromJson(bytes, &pe);
    // Input that is not a JSON object skips this step and goes to the reader unchanged.
    if (d.isObject()) {
        QJsonObject o = d.object();
        const QJsonObject content = o.value(QStringLiteral("content")).toObject();
        // Notes the paths that the input refers to, since reading may create segments there,
        // outside the one deleted below.
        for (const QJsonValue& r : content.value(QStringLiteral("references")).toArray()) {
            libraries << r.toObject().value(QStringLiteral("path")).toString();
        }
        if (!(data[0] & 1)) {
            // The checksum is taken over the compact text of the content alone. It is stored as a
            // double, the number type of JSON, which holds such a 16-bit value exactly.
            const QByteArray c = QJsonDocument(content).toJson(QJsonDocument::Compact);
            o.insert(QStringLiteral("checksum"), double(qChecksum(QByteArrayView(c))));
            bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
        }
    }
    const QString path = WriteScratch(QStringLiteral("fuzz.hmf"), reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      std::size_t(bytes.size()));
    QString error;
    hk::ReadMetafile(path, QStringLiteral("/fuzz/read"), &error);
    // The scene outlives the input; keep it from growing.
    hk::DeleteSegment(QStringLiteral("/fuzz"));
    for (const QString& l : libraries) {
        // Only absolute paths are deleted, and never "/" by itself, which would be the root of the
        // scene.
        if (l.startsWith(QLatin1Char('/')) && l.size() > 1) {
            hk::DeleteSegment(l);
        }
    }
    return 0;
}

// Makes the input one of the user's dictionary files, then looks up coordinate systems, datums and
// ellipsoids through the library.
int CsDictionary(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the user file the rest becomes.
    static const char* const files[] = {"Map3_Systems", "Map3_Datums", "Map3_Ellipsoids"};
    const QString folder = Scratch(QStringLiteral("csmap/"));
    const QString main = Scratch(QStringLiteral("csmap-main/"));
    // Leaves the chosen file as the only one in the user folder. The main folder is created but
    // gets no file here.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QDir().mkpath(main);
    if (size > 0) {
        // The remainder picks the name: a first byte of 7 gives 1, Map3_Datums.
        const QString name = QString::fromLatin1(files[data[0] % 3]);
        QFile f(folder + name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
        }
    }
    CS_altdr(QFile::encodeName(folder).constData());
    // Forces the dictionaries to be read again.
    CS_setMainDictionary(QFile::encodeName(main).constData());
    // Tries up to eight systems of the group and stops as soon as the enumeration returns zero or
    // less.
    for (int i = 0; i < 8; ++i) {
        CsCsgrplst entry{};
        if (CS_csEnumByGroup(i, "UDS", &entry) <= 0) {
            break;
        }
        // Definitions returned by the library belong to the caller, so each one is released with
        // CS_free once it has been used.
        if (CsCsdef* def = CS_csdef(entry.key_nm)) {
            int errors[16];
            CS_cschk(def, 0, errors, 16);
            CS_free(def);
        }
        if (CsCsprm* prm = CS_csloc(entry.key_nm)) {
            double ll[3] = {1.0, 1.0, 0.0};
            double xy[3] = {0, 0, 0};
            // Converts a point to the system's coordinates and back into the same array; the round
            // trip is not compared.
            CS_ll2cs(prm, xy, ll);
            CS_cs2ll(prm, ll, xy);
            CS_free(prm);
        }
    }
    // Datums and ellipsoids are found by the keys the file names.
    static const QRegularExpression keyLine(QStringLiteral("^key_nm=(.*)$"), QRegularExpression::MultilineOption);
    auto it = keyLine.globalMatch(QString::fromLatin1(bytesOf(data, size)));
    // Up to eight keys, each tried as a datum definition, an ellipsoid definition and a complete
    // datum, whichever file was picked above.
    for (int n = 0; n < 8 && it.hasNext(); ++n) {
        const QByteArray key = it.next().captured(1).trimmed().toLatin1();
        if (CsDtdef* dt = CS_dtdef(key.constData())) {
            CS_free(dt);
        }
        if (CsEldef* el = CS_eldef(key.constData())) {
            CS_free(el);
        }
        if (CsDatum* datum = CS_dtloc(key.constData())) {
            CS_free(datum);
        }
    }
    return 0;
}

} // namespace qvfuzz
