/*
 * Moves a project's settings between the caller's objects and the project's ini file, by way of
 * one ini store that the config_ functions share. Load empties the store, fills it from the file,
 * hands the values to the parts for the given pass and empties it again. Save fills an emptied
 * store from the parts and writes it out in one go at the end. Because the store is shared, a load
 * and a save must not overlap, and each path that has opened the file closes it before returning.
 */
#include "app/project/ProjectIni.h"

#include <QFileInfo>

#include "tools/ProjectData.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/DuzStat.h"
#include "tools/AtomicFile.h"
#include "tools/IniConfig.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

namespace {

constexpr int TextTitle = 22111;
constexpr int TextNoProjectFolder = 16289;
constexpr int TextCannotReopen = 22112;
constexpr int TextFileNotRead = 22116;
constexpr int TextCannotOpen = 22118;
constexpr int TextWriteFailed = 22113;

// The LAYERS numbers 00 to 99 are read through even with gaps; from 100 on
// the writer numbers without gaps, so the first missing number ends them.
constexpr int kLayerNumbersWithGaps = 100;

void Fail(ProjectIniError* error, const QString& message)
{
    if (error) {
        error->title = CLoadStr(TextTitle);
        error->message = message;
    }
}

// Numbers are padded to two digits and grow beyond that: 7 gives "File07", 100 gives "File100".
// Load and Save both build their keys here, so they stay in step.
QString LayerKey(const char* kind, int n)
{
    return QString::asprintf("%s%02d", kind, n);
}

// A layer file named without a folder lies in the project folder.
QString InProjectFolder(const QString& name, const CProjectFiles& files)
{
    if (name.isEmpty() || name.contains(u'/'))
        return name;
    // Only a name without any slash is completed; a relative path such as "maps/a.dxf" is passed
    // on as it stands.
    return files.GetProjectFile(1) + name;
}

void ReadPass0(const ProjectIniParts& p, const QString& version)
{
    CProjectFiles& files = *p.files;
    // Without a version number in the file, the automap file already set in files is left alone.
    if (!version.isEmpty())
        files.SetAutomapFile(config_getItemValue("FILES", "FCF"));
    files.SetFeatureFile(config_getItemValue("FILES", "FEATURELIST"));
    files.SetRawFile(config_getItemValue("FILES", "RAW"));
    int encrypt = config_getItemIntValue("FILES", "RAWEncrypt");
    // This reads back the raw file set just above, so SetRawFile has to come first. A stored 0
    // beside a named raw file is taken as RawPlain; with no raw file the stored value is dropped
    // and RawNone is set.
    if (!files.GetRawFile(0).isEmpty()) {
        if (encrypt == 0)
            encrypt = CProjectFiles::RawPlain;
    } else {
        encrypt = CProjectFiles::RawNone;
    }
    files.SetRawEncrypt(encrypt);

    if (p.units) {
        // Older files kept the length unit here; SETTINGS below wins.
        const QString units = config_getItemValue("FILES", "Units");
        // Any other text, an empty one included, leaves the length unit as it was.
        if (units.compare("METERS", Qt::CaseInsensitive) == 0)
            p.units->SetUnitLen(1, 0);
        else if (units.compare("FEET", Qt::CaseInsensitive) == 0)
            p.units->SetUnitLen(2, 0);
        else if (units.compare("USFEET", Qt::CaseInsensitive) == 0)
            p.units->SetUnitLen(4, 0);
    }

    if (p.job) {
        DuzJobInfo& j = *p.job;
        j.CrewMembers = config_getItemValue("JOB", "CrewMembers");
        j.InstrumentName = config_getItemValue("JOB", "InstrumentName");
        j.InstrumentSN = config_getItemValue("JOB", "InstrumentSN");
        j.Temperature = config_getItemValue("JOB", "Temperature");
        j.Pressure = config_getItemValue("JOB", "Pressure");
        j.PPM = config_getItemValue("JOB", "PPM");
        j.Note1 = config_getItemValue("JOB", "Note1");
        j.Note2 = config_getItemValue("JOB", "Note2");
    }

    if (p.units) {
        // The text is tested before the number is read, so a missing key never reaches the setter.
        // That is what lets a length unit from the older FILES key stand when SETTINGS has none.
        auto unitKey = [&](const char* key, auto set) {
            if (!config_getItemValue("SETTINGS", key).isEmpty())
                set(config_getItemIntValue("SETTINGS", key));
        };
        unitKey("LengthUnit", [&](int v) { p.units->SetUnitLen(v, 0); });
        unitKey("LengthPrec", [&](int v) { p.units->SetPrecLen(v, 0); });
        unitKey("AngleUnit", [&](int v) { p.units->SetUnitAng(v, 0); });
        unitKey("AnglePrec", [&](int v) { p.units->SetPrecAng(v, 0); });
    }

    if (p.grid) {
        // A value of NOVALUE leaves the field as the caller had it, so a file that holds only some
        // grid keys changes only those fields.
        auto gridKey = [](const char* key, double& field) {
            const double v = config_getItemDblValue("SETTINGS", key);
            if (v != NOVALUE)
                field = v;
        };
        ProjectGrid& g = *p.grid;
        gridKey("GridHorzOriginX", g.OriginX);
        gridKey("GridHorzOriginY", g.OriginY);
        gridKey("GridHorzOriginZ", g.OriginZ);
        gridKey("GridHorzLengthX", g.LengthX);
        gridKey("GridHorzLengthY", g.LengthY);
        gridKey("GridHorzIntervalX", g.IntervalX);
        gridKey("GridHorzIntervalY", g.IntervalY);
    }
}

void ReadPass1(const ProjectIniParts& p)
{
    if (!p.layers)
        return;
    const CProjectFiles& files = *p.files;
    // LandXML is looked up only when LXML is empty, so at most one design file is added from these
    // two keys.
    QString design = config_getItemValue("FILES", "LXML");
    if (design.isEmpty())
        design = config_getItemValue("FILES", "LandXML");
    if (!design.isEmpty())
        p.layers->AddBackground(InProjectFolder(design, files), QString());
    const QString dxf = config_getItemValue("FILES", "DXF");
    if (!dxf.isEmpty())
        p.layers->AddBackground(InProjectFolder(dxf, files), QString());

    // With only File00 and File03 present, the empty numbers 01 and 02 are passed over and the
    // loop runs on to 100, where the first missing name ends it. With File00 to File104 it ends at
    // 105. Nothing clears the layers first, so those read are added after the ones already held.
    for (int n = 0;; ++n) {
        const QString file = config_getItemValue("LAYERS", LayerKey("File", n));
        if (file.isEmpty()) {
            if (n < kLayerNumbersWithGaps)
                continue;
            break;
        }
        const QString config = config_getItemValue("LAYERS", LayerKey("Conf", n));
        // Everything that is not a surface goes to AddBackground, which drops names of a kind it
        // does not take. These names are used as written, without adding the project folder.
        if (CProjectLayers::IsSurfaceName(file))
            p.layers->AddSurface(file, config);
        else
            p.layers->AddBackground(file, config);
    }
}

} // namespace

namespace ProjectIni {

QString FilePath(const CProjectFiles& files)
{
    return files.GetPathName(QStringLiteral(".ini"));
}

bool Load(int pass, const ProjectIniParts& parts, ProjectIniError* error)
{
    if (!parts.files)
        return false;
    const QString folder = parts.files->GetProjectFile(1);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Fail(error, CLoadStr(TextCannotOpen) + folder);
        return false;
    }
    const QString path = FilePath(*parts.files);
    // The store may still hold values from an earlier use, and a key missing from this file must
    // not be answered with one of those.
    config_freeAll();
    if (!config_setIniFileName(path) || !config_openIniFile()) {
        config_closeFile();
        Fail(error, CLoadStr(TextCannotOpen) + CLoadStr(TextFileNotRead));
        return false;
    }
    if (config_openedFileIsEmpty()) {
        // What a refused save leaves; kept aside before any later save
        // replaces it.
        config_closeFile();
        // The file is closed before the copy is made. An empty result means there is no copy to
        // name, and the message then leaves that part out.
        const QString kept = qvfile::KeepBackup(path);
        Fail(error, QStringLiteral("The project settings file %1 is empty and was not read%2.")
                        .arg(path, kept.isEmpty() ? QString() : QStringLiteral("; it was kept as ") + kept));
        return false;
    }
    config_loadAllGroups();
    const QString version = config_getItemValue("VERSION", "VersionNumber");
    // Any pass other than 0 is treated as pass 1.
    if (pass == 0)
        ReadPass0(parts, version);
    else
        ReadPass1(parts);
    // ReadIni is handed no path or values, so it has to run while the store is still loaded,
    // before config_freeAll.
    if (parts.groupCodes)
        parts.groupCodes->ReadIni();
    config_freeAll();
    config_closeFile();
    return true;
}

bool Save(const ProjectIniParts& parts, ProjectIniError* error)
{
    if (!parts.files || parts.files->GetProjectFile(1).isEmpty()) {
        Fail(error, CLoadStr(TextNoProjectFolder));
        return false;
    }
    const CProjectFiles& files = *parts.files;
    const QString path = FilePath(files);

    // The file is always written whole from a fresh store, so keys of older
    // files (Units, LXML, DXF) and layers that went do not come back.
    config_freeAll();
    config_setIniFileName(path);
    // The first attempt can fail because the project has no folder or file yet. Both are then
    // created and the opening is tried once more; a second failure ends the save.
    if (!config_openIniFileForWrite()) {
        QString why;
        if (!files.CreateProjectDirectory(&why) || !files.CreateProjectFile(QStringLiteral(".ini"), &why)) {
            config_closeFile();
            Fail(error, why);
            return false;
        }
        config_setIniFileName(path);
        if (!config_openIniFileForWrite()) {
            config_closeFile();
            Fail(error, CLoadStr(TextCannotReopen));
            return false;
        }
    }

    bool ok = true;
    // The store call stands to the left of && so that it runs even after an earlier failure. One
    // refused value leaves ok false for good, whatever the later ones return.
    auto text = [&](const QString& g, const QString& k, const QString& v) { ok = config_setItemValue(g, k, v) && ok; };
    auto number = [&](const QString& g, const QString& k, int v) { ok = config_setItemIntValue(g, k, v) && ok; };
    auto real = [&](const QString& g, const QString& k, double v) { ok = config_setItemDblValue(g, k, v) && ok; };

    // Pass 0 takes the automap file only when a version number is present, so with an empty
    // versionText the FCF value written below is ignored on the next load.
    text("VERSION", "VersionNumber", parts.versionText);
    text("FILES", "ProjectType", "QV2004");
    text("FILES", "FCF", files.GetAutomapFile(0));
    text("FILES", "FEATURELIST", files.GetFeatureFile(1));
    text("FILES", "RAW", files.GetRawFile(0));
    number("FILES", "RAWEncrypt", files.GetRawEncrypt());
    if (const DuzJobInfo* j = parts.job) {
        text("JOB", "CrewMembers", j->CrewMembers);
        text("JOB", "InstrumentName", j->InstrumentName);
        text("JOB", "InstrumentSN", j->InstrumentSN);
        text("JOB", "Temperature", j->Temperature);
        text("JOB", "Pressure", j->Pressure);
        text("JOB", "PPM", j->PPM);
        text("JOB", "Note1", j->Note1);
        text("JOB", "Note2", j->Note2);
    }
    if (const CSurveyUtilityBase* u = parts.units) {
        // Level 0 is the level ReadPass0 sets, so the same units come back.
        number("SETTINGS", "LengthUnit", u->GetUnitLen(0));
        number("SETTINGS", "LengthPrec", u->GetPrecLen(0));
        number("SETTINGS", "AngleUnit", u->GetUnitAng(0));
        number("SETTINGS", "AnglePrec", u->GetPrecAng(0));
    }
    // OriginX alone decides: when it is NOVALUE none of the seven grid keys is written, otherwise
    // all of them are.
    if (const ProjectGrid* g = parts.grid; g && g->OriginX != NOVALUE) {
        real("SETTINGS", "GridHorzOriginX", g->OriginX);
        real("SETTINGS", "GridHorzOriginY", g->OriginY);
        real("SETTINGS", "GridHorzOriginZ", g->OriginZ);
        real("SETTINGS", "GridHorzLengthX", g->LengthX);
        real("SETTINGS", "GridHorzLengthY", g->LengthY);
        real("SETTINGS", "GridHorzIntervalX", g->IntervalX);
        real("SETTINGS", "GridHorzIntervalY", g->IntervalY);
    }
    if (const CProjectLayers* layers = parts.layers) {
        // Background n, then surface n, numbered without gaps; every layer
        // is written, however many there are.
        int next = 0;
        // Backgrounds A and B with surface S are written as A in File00, S in File01 and B in
        // File02. The order within each kind is kept, which is what a load needs to rebuild both
        // lists. The loop goes on until both lists have run out.
        for (int n = 0;; ++n) {
            const CProjectLayers::Layer* bg = layers->Background(n);
            const CProjectLayers::Layer* sf = layers->Surface(n);
            if (!bg && !sf)
                break;
            for (const CProjectLayers::Layer* l : {bg, sf}) {
                if (!l)
                    continue;
                text("LAYERS", LayerKey("File", next), l->file);
                text("LAYERS", LayerKey("Conf", next), l->config);
                ++next;
            }
        }
    }
    if (const CGroupCodeEngine* codes = parts.groupCodes)
        ok = codes->WriteIni() && ok;

    // A value the file cannot hold would be lost: nothing is written then.
    const bool written = ok && config_wrtAllGroupsToIniFile();
    // The store is emptied and the file closed on success and failure alike, before the result is
    // looked at.
    config_freeAll();
    config_closeFile();
    if (!written) {
        Fail(error, CLoadStr(TextWriteFailed) + path);
        return false;
    }
    return true;
}

} // namespace ProjectIni
