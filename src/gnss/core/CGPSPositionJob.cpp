/*
 * Converts positions between geodetic coordinates and the job's grid, and between two systems
 * named by key, through the CS-Map library. OpenDictionaries points the library at its folder,
 * then SetJobSystem installs key, parameter block and geoid model as one set, which the
 * conversions read under m_ConvertMutex. A single position passes through the Helmert step, the
 * conversion, the geoid height and the range check. The many-position calls run the same steps
 * over chunks of positions, and go back to the single call where a step must see each position
 * alone. A failure comes back as a Result, with its text kept under a separate lock.
 */
#include "gnss/core/CGPSPosition.h"

#include "gnss/core/PositionTexts.h"
#include "platform/csmap/CsMap.h"
#include "platform/win/WinBase.h"
#include "ui/dialogs/Prompt.h"

#include <QFileInfo>

#include <array>
#include <chrono>
#include <utility>

namespace {

// Conversions wait this long for m_ConvertMutex and then answer ConversionFailed. Set-ups and the
// getters wait without a limit, because they cannot report a missed lock.
constexpr std::chrono::milliseconds kConvertWait(200);
constexpr int kImageOk = 594;
constexpr int kImageOkDisabled = 628;

using Lock = std::unique_lock<RecursiveTimedMutex>;

// The result is a temporary at most call sites, so constData() is used inside the same expression
// or the array is kept in a named variable. Characters outside Latin-1 do not survive the
// conversion.
QByteArray Narrow(const QString& text)
{
    // Keys and paths pass one byte per character.
    return text.toLatin1();
}

// The program's own message hook wins when it is set; the prompt is the fallback when no hook was
// installed.
void ShowMessage(const QString& title, const QString& message)
{
    PositionServices& services = positionServices();
    if (services.showMessage) {
        services.showMessage(title, message);
        return;
    }
    CPrompt prompt(title, nullptr, 4, 0);
    prompt.ShowMessage(message, QString(), QString(), kImageOk, kImageOkDisabled);
}

// Only the start of the group name counts, and case matters. Groups that match are left out of the
// range checks.
bool IsUdsGroup(const char* group)
{
    return QByteArray(group).startsWith("UDS");
}

// A geoid file name from a job or a setting names a file of Mapping/ and
// nothing else.
bool IsBareFileName(const QString& name)
{
    // With this test "model.bin" passes, while "../model.bin" and "sub\model.bin" are refused for
    // their separators and "." and ".." by name.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

// A geoid model of Mapping/; null with the message set.
CsGeoidHeight* LoadGeoid(const QString& name, QString* message)
{
    // Plain joining is enough here because MappingFolder ends with a slash.
    const QString path = CGPSPosition::MappingFolder() + name;
    const QFileInfo info(path);
    // The name is tested first, so a name that carries a path is refused before the file system is
    // asked about it. A folder of that name is refused as well.
    if (!IsBareFileName(name) || !info.exists() || info.isDir()) {
        if (message)
            *message = PositionText(21199).arg(name);
        return nullptr;
    }
    // The caller owns the model that comes back and releases it with CSdeleteGeoidHeight.
    CsGeoidHeight* model = CSnewGeoidHeight(Narrow(path).constData());
    if (!model && message)
        *message = PositionText(21198).arg(name);
    return model;
}

} // namespace

PositionServices& positionServices()
{
    // One shared set of hooks, created on the first call. Each hook may be unset, so callers test
    // it before they call it.
    static PositionServices services;
    return services;
}

// Gives the folder with a closing slash whether or not the program folder has one: "C:/App" and
// "C:/App/" both lead to "C:/App/Mapping/".
QString CGPSPosition::MappingFolder()
{
    QString folder = GetProgramFolder();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + QStringLiteral("Mapping/");
}

// The text has a lock of its own, so storing or reading it never waits for a running conversion. A
// later failure replaces the text, and a successful conversion leaves it as it was.
void CGPSPosition::SetError(const QString& text)
{
    std::lock_guard guard(m_ErrorLock);
    m_ErrorText = text;
}

// Returns a copy taken under the lock, so the caller's text does not change when another thread
// reports a failure.
QString CGPSPosition::GetErrorMessage() const
{
    std::lock_guard guard(m_ErrorLock);
    return m_ErrorText;
}

// Reads the library's current error, so it has to be called straight after the call that failed,
// before another library call can replace it.
QString CGPSPosition::LibraryMessage()
{
    char buffer[800];
    CS_errmsg(buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

// SetJobSystem replaces the key under the same mutex, so the copy made here is a whole key, old or
// new. The cast is there because locking changes the mutex while the method is const.
QString CGPSPosition::GetJobSystemKey() const
{
    Lock lock(const_cast<RecursiveTimedMutex&>(m_ConvertMutex));
    return m_JobKey;
}

int CGPSPosition::GetGeoidChoice() const
{
    Lock lock(const_cast<RecursiveTimedMutex&>(m_ConvertMutex));
    return m_GeoidChoice;
}

QString CGPSPosition::GetGeoidFileName() const
{
    Lock lock(const_cast<RecursiveTimedMutex&>(m_ConvertMutex));
    return m_GeoidFile;
}

int CGPSPosition::OpenDictionaries(const QString& title)
{
    // The folder is tested before the library sees it. A missing folder and a refused one end in
    // the same message, which names the three dictionaries and the folder.
    const QString folder = MappingFolder();
    QString message;
    bool opened = false;
    if (QFileInfo(folder).isDir()) {
        // A new folder empties the library's caches under running conversions.
        Lock lock(m_ConvertMutex);
        opened = CS_altdr(Narrow(folder).constData()) == 0;
    }
    if (!opened) {
        message = PositionText(27065)
                      .arg(QStringLiteral("Map3_Systems"), QStringLiteral("Map3_Datums"),
                           QStringLiteral("Map3_Ellipsoids"), folder);
    } else {
        // Opening the folder does not prove that the files can be read, so one known entry is
        // looked up in each dictionary. Each lookup runs only if the one before it succeeded,
        // which leaves the error number of the first that failed.
        CsCsdef* cs = CS_csdef("LL84");
        CsDtdef* dt = cs ? CS_dtdef("WGS84") : nullptr;
        CsEldef* el = dt ? CS_eldef("WGS84") : nullptr;
        const bool found = cs && dt && el;
        CS_free(cs);
        CS_free(dt);
        CS_free(el);
        if (found)
            return 1;
        message = CS_errnum() == cs_ERR_DICTIONARY_VERSION
            ? QStringLiteral("Invalid version of coordinate system files.")
            : LibraryMessage();
    }
    if (!message.isEmpty())
        ShowMessage(title, message);
    return 0;
}

// Chooses the geographic side of the job's conversions from the group of the job system: a system
// of group CANADA_GNSS is paired with LLCSRS, any other with LL84. An empty or unknown key also
// gives LL84.
QString CGPSPosition::GetWgs84SystemKey(const QString& jobKey)
{
    CsCsdef* def = jobKey.isEmpty() ? nullptr : CS_csdef(Narrow(jobKey).constData());
    const bool canada = def && QByteArray(def->group) == "CANADA_GNSS";
    CS_free(def);
    return canada ? QStringLiteral("LLCSRS") : QStringLiteral("LL84");
}

// Returns 1 once the new system is in force and 0 when nothing was changed. An empty key or a
// geoid choice other than 0, 1 or 3 returns 0 with an empty message, so the caller has to supply
// its own words for those.
int CGPSPosition::SetJobSystem(const QString& key, int geoidChoice, const QString& geoidFile, QString& message)
{
    message.clear();
    if (key.isEmpty())
        return 0;
    const QByteArray narrowKey = Narrow(key);
    if (CS_csIsValid(narrowKey.constData()) != 1) {
        message = PositionText(21200).arg(key);
        return 0;
    }
    if (geoidChoice != 0 && geoidChoice != 1 && geoidChoice != 3)
        return 0;
    // Everything is made first and swapped in at once: a geoid file that
    // fails leaves the previous system, choice and model in force.
    CsCsprm* parameters = CS_csloc(narrowKey.constData());
    if (!parameters) {
        message = PositionText(21200).arg(key);
        return 0;
    }
    CsGeoidHeight* model = nullptr;
    // Choice 3 takes heights from a geoid file. Choice 1 takes them from the system's own
    // conversion, and 0 uses no undulation, so neither loads a model.
    if (geoidChoice == 3) {
        model = LoadGeoid(geoidFile, &message);
        if (!model) {
            // The parameter block is not yet owned by the object at this point and has to be
            // released on this way out.
            CS_free(parameters);
            return 0;
        }
    }
    const QString geographic = GetWgs84SystemKey(key);
    {
        Lock lock(m_ConvertMutex);
        // After the two swaps the locals hold the previous block and model. With a choice other
        // than 3 the model swapped in is null, so an old geoid file does not stay in use.
        std::swap(m_JobParameters, parameters);
        std::swap(m_GeoidModel, model);
        m_JobKey = key;
        m_JobKeyNarrow = narrowKey;
        m_GeographicKey = geographic;
        m_GeographicKeyNarrow = Narrow(geographic);
        // Read from the new parameter block, so this line has to follow the swap. The answer is
        // kept so that the range test need not compare the group name for each position.
        m_JobIsUds = IsUdsGroup(m_JobParameters->csdef.group);
        m_GeoidChoice = geoidChoice;
        m_GeoidFile = geoidChoice == 3 ? geoidFile : QString();
    }
    // The old block and model are released after the lock is given back. No conversion can still
    // be using them, since conversions read the members only while they hold the lock.
    CS_free(parameters);
    CSdeleteGeoidHeight(model);
    return 1;
}

// Returns 1 when the stored system was set, and also when the user was handed to the selection
// dialog; in that second case 1 does not say that a system is now in force.
int CGPSPosition::LoadJobSystem(int report, int offerLocalization)
{
    PositionServices& services = positionServices();
    // A hook that is not set counts as an empty name or mode 0, so without hooks the call ends in
    // the message for a missing system.
    const QString key = services.jobCoordSysName ? services.jobCoordSysName() : QString();
    const int mode = services.verticalMode ? services.verticalMode() : 0;
    const QString model = services.verticalModelName ? services.verticalModelName() : QString();
    QString message;
    if (!key.isEmpty()) {
        if (SetJobSystem(key, mode, model, message) == 1)
            return 1;
    } else {
        message = PositionText(26557);
    }
    // A quiet caller reads the reason from the error text.
    SetError(message);
    // An empty message means that SetJobSystem refused without a reason, and then no dialog
    // appears even if reporting was asked for.
    if (report != 1 || message.isEmpty())
        return 0;
    if (offerLocalization == 1) {
        ShowMessage(QStringLiteral("Localization"), message + PositionText(35599));
        return 0;
    }
    if (!services.selectCoordSys) {
        // Without the program's selection (tools, tests) the user is told
        // why and nothing is set.
        ShowMessage(QString(), message);
        return 0;
    }
    // The selection receives the key still in force, not the one that failed, because a failed
    // SetJobSystem leaves the former system in place.
    services.selectCoordSys(message, GetJobSystemKey(), mode, model);
    return 1;
}

// Loads the two models that ConvertBetweenSystems uses, one for each system. They are separate
// from the job's model. A file that cannot be loaded gives a null model without a message, and
// that side then counts as having undulation 0.
void CGPSPosition::LoadGeoidModels(const QString& firstFile, const QString& secondFile)
{
    CsGeoidHeight* first = LoadGeoid(firstFile, nullptr);
    CsGeoidHeight* second = LoadGeoid(secondFile, nullptr);
    // The files are read before the lock is taken, so conversions are held up only while the
    // pointers change.
    Lock lock(m_ConvertMutex);
    FreeGeoidModels();
    m_FirstPairModel = first;
    m_SecondPairModel = second;
}

// Takes the lock again although LoadGeoidModels already holds it, which works because the mutex is
// recursive. Clearing the pointers keeps a second call from deleting the same models twice.
void CGPSPosition::FreeGeoidModels()
{
    Lock lock(m_ConvertMutex);
    CSdeleteGeoidHeight(m_FirstPairModel);
    CSdeleteGeoidHeight(m_SecondPairModel);
    m_FirstPairModel = nullptr;
    m_SecondPairModel = nullptr;
}

// Has to be asked before OutsideRange, which passes the parameter block on without testing it for
// null.
bool CGPSPosition::RangeCheckApplies() const
{
    return m_JobParameters && !m_JobIsUds;
}

bool CGPSPosition::OutsideRange(double easting, double northing) const
{
    const double point[1][3] = {{easting, northing, 0.0}};
    return CS_xychk(m_JobParameters, 1, point) != 0;
}

// Returns Converted with the outputs written, or another result with none of them written. Each
// output pointer may be null, in which case that value is dropped.
CGPSPosition::Result CGPSPosition::WgsToGrid(double latitude, double longitude, double height, double* northing,
                                             double* easting, double* elevation)
{
    // Held for the whole conversion, so key, parameters and geoid model come from the same set-up.
    // If the wait runs out, the error text is left untouched.
    Lock lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    PositionServices& services = positionServices();
    double lat = latitude, lon = longitude, h = height;
    // Changes latitude, longitude and height in place. The last argument is 0 on the way to the
    // grid and 1 in GridToWgs on the way back.
    if (services.applyHelmert)
        services.applyHelmert(lat, lon, h, 0);
    // Taken after the Helmert step but before the RTCM steps below, so the geoid file is read at
    // the position that those steps have not moved. Longitude comes first, as the library expects.
    const double geoidLl[3] = {lon, lat, h};

    const RtcmTransformationUse use = services.rtcmUse ? services.rtcmUse() : RtcmTransformationUse();
    // Null when the RTCM parameters are not in use or no source is set; every RTCM step below is
    // then skipped and the job system does the work.
    RtcmTransformationSource* rtcm = use.used && services.rtcmSource ? services.rtcmSource() : nullptr;
    static const QString kShiftText =
        QStringLiteral("Failed to apply the RTCM transformation parameters to calculate the horizontal shift.");

    // The datum step comes first and the geographic shift is applied to its result. The matching
    // plane shift can follow only after the projection, when northing and easting exist.
    if (rtcm && use.useTransformation) {
        if (!rtcm->ApplyDatum(lat, lon, h)) {
            SetError(QStringLiteral("Failed to apply the RTCM transformation parameters to calculate the "
                                    "coordinate transformation."));
            return ConversionFailed;
        }
        if (!rtcm->ApplyGeographicShift(lat, lon)) {
            SetError(kShiftText);
            return ConversionFailed;
        }
    }
    double n = 0.0, e = 0.0;
    if (rtcm && use.useProjection) {
        if (!rtcm->Project(lat, lon, n, e)) {
            SetError(QStringLiteral(
                "Failed to apply the RTCM transformation parameters to calculate the map projection."));
            return ConversionFailed;
        }
    } else {
        // The library takes x before y: longitude or easting first, then latitude or northing. The
        // methods here take them the other way round, so each call swaps them going in and coming
        // out.
        double c[3] = {lon, lat, h};
        if (CS_cnvrt(m_GeographicKeyNarrow.constData(), m_JobKeyNarrow.constData(), c) != 0) {
            SetError(PositionText(27039).arg(LibraryMessage()));
            return ConversionFailed;
        }
        e = c[0];
        n = c[1];
        // Only a system with its own height model returns a usable elevation in c[2]. Otherwise h
        // stays the ellipsoidal height and the undulation is taken off below.
        if (m_GeoidChoice == 1)
            h = c[2];
    }
    if (rtcm && use.useTransformation && !rtcm->ApplyPlaneShift(n, e)) {
        SetError(kShiftText);
        return ConversionFailed;
    }

    double undulation = 0.0;
    if (rtcm && use.useGeoid) {
        double geographic = 0.0, plane = 0.0;
        const int fromGeographic = rtcm->GeographicUndulation(lat, lon, geographic);
        const int fromPlane = rtcm->PlaneUndulation(n, e, plane);
        // The geographic grid comes first and the plane grid is the second choice. The step fails
        // only if both answers are negative: -1 and -1 fail, -1 and 1 use the plane value, and 0
        // and -1 go on with undulation 0.
        if (fromGeographic == 1) {
            undulation = geographic;
        } else if (fromGeographic < 0 && fromPlane < 0) {
            SetError(QStringLiteral(
                "Failed to apply the RTCM transformation parameters to calculate the geoidal undulation."));
            return ConversionFailed;
        } else if (fromPlane == 1) {
            undulation = plane;
        }
    } else if (m_GeoidChoice == 3 && m_GeoidModel) {
        if (CScalcGeoidHeight(m_GeoidModel, &undulation, geoidLl) != 0) {
            SetError(PositionText(27037));
            return ConversionFailed;
        }
    }
    // Ellipsoidal height less undulation: a height of 150 with an undulation of 46 gives an
    // elevation of 104. With choice 1 and no RTCM geoid the undulation is 0 and the library's
    // height passes through.
    const double elev = h - undulation;

    // The job system's limits are not applied while RTCM parameters are in use, even if no source
    // was found. Outside the range the outputs keep their former values, unlike in GridToWgs.
    if (RangeCheckApplies() && !use.used && OutsideRange(e, n))
        return ConvertedOutOfRange;
    if (northing)
        *northing = n;
    if (easting)
        *easting = e;
    if (elevation)
        *elevation = elev;
    return Converted;
}

// The way back from WgsToGrid for a position on the job's grid. It has no RTCM steps and reads the
// job system only.
CGPSPosition::Result CGPSPosition::GridToWgs(double northing, double easting, double elevation, double* latitude,
                                             double* longitude, double* height)
{
    Lock lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    // Without all three outputs there is nothing to give back.
    if (!latitude || !longitude || !height)
        return ConversionFailed;
    double c[3] = {easting, northing, elevation};
    if (CS_cnvrt(m_JobKeyNarrow.constData(), m_GeographicKeyNarrow.constData(), c) != 0) {
        SetError(PositionText(27039).arg(LibraryMessage()));
        return ConversionFailed;
    }
    double undulation = 0.0;
    // c now holds the geodetic position, before the Helmert step is undone. WgsToGrid also reads
    // the model on that side of the step, so both directions use the same undulation.
    if (m_GeoidChoice == 3 && m_GeoidModel && CScalcGeoidHeight(m_GeoidModel, &undulation, c) != 0) {
        SetError(PositionText(27037));
        return ConversionFailed;
    }
    double lat = c[1], lon = c[0];
    // A system with its own model gives the ellipsoidal height itself; with
    // no model it hands the elevation back unchanged.
    double h = m_GeoidChoice == 1 ? c[2] : elevation + undulation;
    if (PositionServices& services = positionServices(); services.applyHelmert)
        services.applyHelmert(lat, lon, h, 1);
    *latitude = lat;
    *longitude = lon;
    *height = h;
    // The outputs are already written here, so a caller gets the position along with the warning
    // that it lies out of range.
    if (RangeCheckApplies() && OutsideRange(easting, northing))
        return ConvertedOutOfRange;
    return Converted;
}

// Converts first to second when direction is 1, and second to first for any other value. The
// source pointers must all be given; target pointers may be null. If a geoid height fails, the
// target's northing and easting are already written and its height is not.
CGPSPosition::Result CGPSPosition::ConvertBetweenSystems(const QString& firstKey, double* firstNorthing,
                                                         double* firstEasting, double* firstHeight,
                                                         const QString& secondKey, double* secondNorthing,
                                                         double* secondEasting, double* secondHeight, int direction)
{
    Lock lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    const bool forward = direction == 1;
    const QByteArray first = Narrow(firstKey), second = Narrow(secondKey);
    const QByteArray& sourceKey = forward ? first : second;
    const QByteArray& targetKey = forward ? second : first;
    double* sn = forward ? firstNorthing : secondNorthing;
    double* se = forward ? firstEasting : secondEasting;
    double* sh = forward ? firstHeight : secondHeight;
    double* tn = forward ? secondNorthing : firstNorthing;
    double* te = forward ? secondEasting : firstEasting;
    double* th = forward ? secondHeight : firstHeight;
    if (!sn || !se || !sh)
        return ConversionFailed;
    double c[3] = {*se, *sn, *sh};
    if (CS_cnvrt3D(sourceKey.constData(), targetKey.constData(), c) != 0) {
        SetError(PositionText(27039).arg(LibraryMessage()));
        return ConversionFailed;
    }
    if (tn)
        *tn = c[1];
    if (te)
        *te = c[0];

    // Each system's geoid height at its own position.
    const double firstE = forward ? *se : c[0], firstN = forward ? *sn : c[1];
    // The pairs are named by system, not by direction, because each geoid model belongs to a fixed
    // system. Going backward, the second system holds the given position and the first the
    // converted one.
    const double secondE = forward ? c[0] : *se, secondN = forward ? c[1] : *sn;
    // Puts the undulation of one system into out. A system without a model succeeds with 0. The
    // model is read by longitude and latitude, so the grid position is first converted to LL84.
    auto geoidHeight = [this](CsGeoidHeight* model, const QByteArray& key, double e, double n, double& out) {
        out = 0.0;
        if (!model)
            return true;
        double ll[3] = {e, n, 0.0};
        if (CS_cnvrt(key.constData(), "LL84", ll) != 0 || CScalcGeoidHeight(model, &out, ll) != 0) {
            SetError(PositionText(27037));
            return false;
        }
        return true;
    };
    double n1 = 0.0, n2 = 0.0;
    if (!geoidHeight(m_FirstPairModel, first, firstE, firstN, n1) ||
        !geoidHeight(m_SecondPairModel, second, secondE, secondN, n2))
        return ConversionFailed;
    // The source undulation is added to reach the ellipsoidal height and the target's is taken
    // off. With n1 = 40 and n2 = 38, a first height of 100 gives 102 going forward, and 102 going
    // backward gives 100 again.
    if (th)
        *th = forward ? *sh + n1 - n2 : *sh + n2 - n1;

    Result result = Converted;
    // If the target's parameters cannot be loaded, the range is not judged and the result stays
    // Converted.
    if (CsCsprm* target = CS_csloc(targetKey.constData())) {
        const double point[1][3] = {{c[0], c[1], 0.0}};
        if (!IsUdsGroup(target->csdef.group) && CS_xychk(target, 1, point) != 0)
            result = ConvertedOutOfRange;
        CS_free(target);
    }
    return result;
}

namespace {

// Convergence or scale of a system at one of its grid points; -360 from
// the library is its failure value.
CGPSPosition::Result GridFactor(const QString& key, double northing, double easting, bool convergence, double* out)
{
    if (!out || key.isEmpty())
        return CGPSPosition::ConversionFailed;
    const QByteArray narrowKey = Narrow(key);
    CsCsprm* prm = CS_csloc(narrowKey.constData());
    if (!prm)
        return CGPSPosition::ConversionFailed;
    // The factors belong at the point's position on the system's own datum.
    const double xy[3] = {easting, northing, 0.0};
    double ll[3] = {0, 0, 0};
    // Starting from the failure value lets the one test below cover both a failed inverse
    // conversion and a factor the library could not give.
    double value = -360.0;
    if (CS_cs2ll(prm, ll, xy) == 0)
        value = convergence ? CS_cnvrg(prm, ll) : CS_scale(prm, ll);
    CS_free(prm);
    if (value == -360.0)
        return CGPSPosition::ConversionFailed;
    *out = value;
    return CGPSPosition::Converted;
}

} // namespace

// Works for a system named by key and does not read the job system. The lock is still needed,
// since OpenDictionaries can empty the library's caches under it.
CGPSPosition::Result CGPSPosition::GetConvergence(const QString& key, double northing, double easting,
                                                  double* convergence)
{
    Lock lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    return GridFactor(key, northing, easting, true, convergence);
}

CGPSPosition::Result CGPSPosition::GetGridScale(const QString& key, double northing, double easting, double* scale)
{
    Lock lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    return GridFactor(key, northing, easting, false, scale);
}

// These two wait for the lock without a limit: a set-up frees the parameter
// block they read.
double CGPSPosition::GetConvergenceAt(double latitude, double longitude)
{
    Lock lock(m_ConvertMutex);
    // Longitude goes first, the reverse of the parameter order.
    const double ll[2] = {longitude, latitude};
    return CS_cnvrg(m_JobParameters, ll);
}

double CGPSPosition::GetInverseScaleAt(double latitude, double longitude)
{
    Lock lock(m_ConvertMutex);
    const double ll[2] = {longitude, latitude};
    // The reciprocal of the grid scale: a scale of 0.9996 gives about 1.0004.
    return 1.0 / CS_scale(m_JobParameters, ll);
}

// --- many positions -----------------------------------------------------

namespace {

using Triple = std::array<double, 3>;

// Lets the library see the vector as rows of three doubles, which relies on a Triple holding three
// doubles and nothing else. The pointer is good only until the vector is resized.
double (*Rows(std::vector<Triple>& v))[3]
{
    return reinterpret_cast<double (*)[3]>(v.data());
}

// Positions a many-position call takes at a time: each step's arrays stay
// in the cache, and no array as long as the call's is made.
constexpr std::size_t kChunk = 512;

// The positions of a step that go on to it, by their index in the chunk.
struct Subset
{
    // Entry k of the other arrays belongs to position index[k] of the chunk. If position 2 of five
    // failed, index holds 0, 1, 3, 4 and entry 2 belongs to position 3.
    std::vector<int> index;
    std::vector<Triple> values;
    std::vector<int> status;
    std::vector<double> heights;

    // Leaves status and heights alone, because the steps that use them size and fill them anew.
    void Clear()
    {
        index.clear();
        values.clear();
    }
    void Add(int i, double a, double b, double c)
    {
        index.push_back(i);
        values.push_back({a, b, c});
    }
    int Size() const { return static_cast<int>(index.size()); }
};

// Geoid heights of a subset; failed[i] marked for those that fail.
void GeoidHeights(CsGeoidHeight* model, Subset& s, std::vector<double>& heights, std::vector<char>& failed)
{
    s.heights.assign(s.index.size(), 0.0);
    s.status.assign(s.index.size(), 0);
    CScalcGeoidHeightArray(model, s.Size(), Rows(s.values), s.heights.data(), s.status.data());
    for (int k = 0; k < s.Size(); ++k) {
        // Marks are only added, so an earlier failure in the chunk stays marked. The height of a
        // failed position is not written.
        if (s.status[k] != 0)
            failed[s.index[k]] = 1;
        else
            heights[s.index[k]] = s.heights[k];
    }
}

// The conversion lock for a many-position call, the texts emptied first;
// not held when the lengths differ. Held, every position's result is
// written as it is converted (failures too); not had, all fail.
Lock LockForMany(RecursiveTimedMutex& mutex, std::size_t count, std::size_t outputs,
                 std::span<CGPSPosition::Result> results, std::vector<QString>* errors)
{
    // Done before any early return, so the caller finds one text for each position even when
    // nothing could be converted.
    if (errors)
        errors->assign(count, QString());
    // Lengths that differ return a lock that holds nothing and leave the results as they were,
    // since they cannot be matched to positions.
    if (outputs != count || results.size() != count)
        return Lock();
    Lock lock(mutex, kConvertWait);
    if (!lock.owns_lock())
        std::fill(results.begin(), results.end(), CGPSPosition::ConversionFailed);
    return lock;
}

// A Helmert step that changes positions needs each position's own call.
bool HelmertStepInForce(const PositionServices& services)
{
    // Without a helmertInForce hook the step is taken to be in force, which costs speed but cannot
    // skip a change of position.
    return services.applyHelmert && (!services.helmertInForce || services.helmertInForce());
}

// Each position through the one-position call; the number converted.
template <class Convert>
int OneByOne(CGPSPosition& position, std::span<CGPSPosition::Result> results, std::vector<QString>* errors,
             Convert&& convert)
{
    int converted = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i] = convert(i);
        // A position out of range counts as converted. ForChunks counts the same way, so both
        // routes return the same number.
        converted += results[i] != CGPSPosition::ConversionFailed;
        // The shared text is read right after the position's own call, before the next failure can
        // replace it.
        if (errors && results[i] == CGPSPosition::ConversionFailed)
            (*errors)[i] = position.GetErrorMessage();
    }
    return converted;
}

// The library's text for a position that failed in an array, from the same
// conversion alone: a failure sets its own text whatever came before.
QString LibraryMessageOf(const QByteArray& src, const QByteArray& dst, bool threeD, const Triple& input)
{
    // The conversion overwrites its array, so it runs on a copy. This second run is made only for
    // positions that failed.
    Triple again = input;
    if (threeD)
        CS_cnvrt3D(src.constData(), dst.constData(), again.data());
    else
        CS_cnvrt(src.constData(), dst.constData(), again.data());
    char buffer[800];
    CS_errmsg(buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

// The library's steps of a job conversion for a chunk of positions, each
// over the whole chunk: c converted in place; the geoid heights (model
// given) and the range check (prm given) at the rows of c before the
// conversion or after it (what the one-position call takes: the position
// given or the one it converted to). A step's answer for a position that
// failed an earlier step is not read. The arrays are kept for the next
// chunk.
struct JobSteps
{
    // AfterFromGeodetic: after the conversion, of grid points converted
    // from the geodetic positions given, which spare most inverse runs.
    enum When { Before, After, AfterFromGeodetic };

    // Kept between chunks so that a long call allocates for the first chunk and, after that, at
    // most clears. Values from the last chunk are therefore still present unless a step overwrites
    // them.
    std::vector<Triple> c, given;
    std::vector<int> status, geoidStatus, outside;
    std::vector<double> undulation;
    QByteArray src, dst;

    template <class InputAt>
    void Run(const QByteArray& from, const QByteArray& to, std::size_t count, InputAt&& inputAt,
             CsGeoidHeight* model, When geoidAt, const CsCsprm* prm, When rangeAt)
    {
        src = from;
        dst = to;
        c.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            c[i] = inputAt(i);
        const int n = static_cast<int>(count);
        // Each step writes its answer for every position; a step not taken
        // answers 0 for all (the arrays are cleared only when they grow or
        // a step that was taken is not).
        status.resize(count);
        // With a model the geoid step fills the whole array, so old values need not be cleared.
        // Without one nothing writes here, and zeros have to be put in for Failed to read.
        if (!model || geoidStatus.size() != count)
            geoidStatus.assign(count, 0);
        if (!prm || outside.size() != count)
            outside.assign(count, 0);
        if (!model || undulation.size() != count)
            undulation.assign(count, 0.0);
        auto geoid = [&] {
            if (model)
                CScalcGeoidHeightArray(model, n, Rows(c), undulation.data(), geoidStatus.data());
        };
        auto range = [&] {
            if (prm && rangeAt == AfterFromGeodetic)
                CS_xychkArrayFrom(prm, n, Rows(c), Rows(given), outside.data());
            else if (prm)
                CS_xychkArray(prm, n, Rows(c), outside.data());
        };
        if (geoidAt == Before)
            geoid();
        if (rangeAt == Before)
            range();
        // The conversion below works in place, so the geodetic rows must be copied now; the range
        // check needs both them and the grid points.
        if (prm && rangeAt == AfterFromGeodetic)
            given = c;
        CS_cnvrtArray(src.constData(), dst.constData(), n, Rows(c), status.data());
        if (geoidAt == After)
            geoid();
        if (rangeAt != Before)
            range();
    }

    // Position i's failure text as the one-position call gives it; empty
    // when it converted. A position that failed is left as it was given.
    QString FailureText(std::size_t i) const
    {
        // The conversion is asked about first, even where the geoid ran before it, because the
        // one-position call reports a conversion failure ahead of a geoid one. Running it again
        // works because a failed row still holds its input.
        if (status[i] != 0)
            return PositionText(27039).arg(LibraryMessageOf(src, dst, false, c[i]));
        return geoidStatus[i] != 0 ? PositionText(27037) : QString();
    }
    bool Failed(std::size_t i) const { return status[i] != 0 || geoidStatus[i] != 0; }

    // Geodetic positions in the caller's layout to the grid with no geoid
    // model, the range (prm given) judged from the positions given: the
    // library reads them where they lie.
    void RunFrom(const QByteArray& from, const QByteArray& to, std::size_t count, const CsRowsIn& rows,
                 const CsCsprm* prm)
    {
        src = from;
        dst = to;
        c.resize(count);
        status.resize(count);
        // No step here writes these: zeros once for every chunk.
        if (geoidStatus.size() != count)
            geoidStatus.assign(count, 0);
        if (undulation.size() != count)
            undulation.assign(count, 0.0);
        if (!prm || outside.size() != count)
            outside.assign(count, 0);
        // Conversion and range check are a single library call here, so no copy of the geodetic
        // rows is made. The caller's records have to stay in place until it returns.
        CS_cnvrtArrayFrom(src.constData(), dst.constData(), static_cast<int>(count), rows, Rows(c), status.data(), prm,
                          prm ? outside.data() : nullptr);
    }

    // All count positions by chunks, run(first, m) converting each:
    // report(i, text) for each that failed, take(i, k) for each converted
    // (k its row in the chunk); the number converted.
    template <class RunChunk, class Report, class Take>
    int ForChunks(std::size_t count, RunChunk&& run, Report&& report, Take&& take)
    {
        int converted = 0;
        for (std::size_t first = 0; first < count; first += kChunk) {
            // The last chunk takes what is left: 1200 positions are run as 512, 512 and 176.
            const std::size_t m = std::min(kChunk, count - first);
            run(first, m);
            for (std::size_t k = 0; k < m; ++k) {
                if (Failed(k)) {
                    report(first + k, FailureText(k));
                    continue;
                }
                // Counted before take decides about the range, so positions out of range are
                // included.
                ++converted;
                take(first + k, k);
            }
        }
        return converted;
    }

    template <class InputAt, class Report, class Take>
    int ConvertAll(const QByteArray& from, const QByteArray& to, std::size_t count, InputAt&& inputAt,
                   CsGeoidHeight* model, When geoidAt, const CsCsprm* prm, When rangeAt, Report&& report,
                   Take&& take)
    {
        auto run = [&](std::size_t first, std::size_t m) {
            // Run numbers its positions from 0 within the chunk, while inputAt expects the index
            // in the whole call; adding first joins the two.
            Run(from, to, m, [&](std::size_t k) { return inputAt(first + k); }, model, geoidAt, prm, rangeAt);
        };
        return ForChunks(count, run, report, take);
    }
};

} // namespace

void CGPSPosition::ReportFailure(std::size_t i, const QString& text, std::vector<QString>* errors)
{
    // The shared text ends up as that of the last position that failed, while errors keeps one for
    // each.
    SetError(text);
    if (errors)
        (*errors)[i] = text;
}

// Gives each position what WgsToGrid would give it and returns how many were converted, those out
// of range included. The array route is taken when neither a Helmert step nor an RTCM source has
// to act.
int CGPSPosition::WgsToGridMany(std::span<const PositionLlh> in, std::span<PositionNeh> out,
                                std::span<Result> results, std::vector<QString>* errors)
{
    const std::size_t count = in.size();
    Lock lock = LockForMany(m_ConvertMutex, count, out.size(), results, errors);
    if (!lock.owns_lock())
        return 0;
    PositionServices& services = positionServices();
    const RtcmTransformationUse use = services.rtcmUse ? services.rtcmUse() : RtcmTransformationUse();
    RtcmTransformationSource* rtcm = use.used && services.rtcmSource ? services.rtcmSource() : nullptr;
    // OneByOne calls WgsToGrid while the lock is already held; the recursive mutex lets the same
    // thread take it again.
    if (HelmertStepInForce(services) || rtcm) {
        // Steps of their own for each position: one at a time, as before.
        return OneByOne(*this, results, errors, [&](std::size_t i) {
            return WgsToGrid(in[i].latitude, in[i].longitude, in[i].height, &out[i].northing, &out[i].easting,
                             &out[i].elevation);
        });
    }
    JobSteps steps;
    // A reference to the vector itself, so it stays good when a later chunk resizes it.
    const std::vector<Triple>& c = steps.c;
    CsGeoidHeight* model = m_GeoidChoice == 3 ? m_GeoidModel : nullptr;
    const CsCsprm* rangePrm = RangeCheckApplies() && !use.used ? m_JobParameters : nullptr;
    const bool heightsOfTheSystem = m_GeoidChoice == 1;
    auto report = [&](std::size_t i, const QString& text) {
        results[i] = ConversionFailed;
        ReportFailure(i, text, errors);
    };
    auto take = [&](std::size_t i, std::size_t k) {
        // As in WgsToGrid, a position out of range gets its result but its output is not written.
        if (steps.outside[k]) {
            results[i] = ConvertedOutOfRange;
            return;
        }
        const double h = heightsOfTheSystem ? c[k][2] : in[i].height;
        out[i].northing = c[k][1];
        out[i].easting = c[k][0];
        // Without a model the undulations are the zeros that RunFrom put there, so the height
        // passes through unchanged.
        out[i].elevation = h - steps.undulation[k];
        results[i] = Converted;
    };
    // With no geoid step to feed, the library can read the caller's records directly. With a model
    // the rows are copied first, because the geoid step needs them as an array.
    if (!model) {
        auto run = [&](std::size_t first, std::size_t m) {
            const PositionLlh* p = in.data() + first;
            steps.RunFrom(m_GeographicKeyNarrow, m_JobKeyNarrow, m,
                          CsRowsIn{&p->longitude, &p->latitude, &p->height, sizeof(PositionLlh)}, rangePrm);
        };
        return steps.ForChunks(count, run, report, take);
    }
    // The geoid at the position given, the range at the grid position.
    return steps.ConvertAll(
        m_GeographicKeyNarrow, m_JobKeyNarrow, count,
        [&in](std::size_t i) { return Triple{in[i].longitude, in[i].latitude, in[i].height}; }, model,
        JobSteps::Before, rangePrm, JobSteps::AfterFromGeodetic, report, take);
}

// The same conversion for callers with plain arrays. It gives no count, so the caller has to look
// at results for each row.
void CGPSPosition::WgsToGridRows(int count, const double (*llh)[3], double (*neh)[3], int* results)
{
    if (count <= 0)
        return;
    std::vector<PositionLlh> in(static_cast<std::size_t>(count));
    std::vector<PositionNeh> out(in.size());
    std::vector<Result> answers(in.size());
    for (int i = 0; i < count; ++i) {
        in[i] = {llh[i][0], llh[i][1], llh[i][2]};
        // The output starts from the caller's own values, because WgsToGridMany leaves a row alone
        // when it fails or is out of range. Without this, such rows would come back as zeros.
        out[i] = {neh[i][0], neh[i][1], neh[i][2]};
    }
    WgsToGridMany(in, out, answers);
    for (int i = 0; i < count; ++i) {
        neh[i][0] = out[i].northing;
        neh[i][1] = out[i].easting;
        neh[i][2] = out[i].elevation;
        results[i] = answers[i];
    }
}

// The array form of GridToWgs. RTCM parameters play no part in this direction, so only a Helmert
// step sends it to the one-position call.
int CGPSPosition::GridToWgsMany(std::span<const PositionNeh> in, std::span<PositionLlh> out,
                                std::span<Result> results, std::vector<QString>* errors)
{
    const std::size_t count = in.size();
    Lock lock = LockForMany(m_ConvertMutex, count, out.size(), results, errors);
    if (!lock.owns_lock())
        return 0;
    if (HelmertStepInForce(positionServices())) {
        return OneByOne(*this, results, errors, [&](std::size_t i) {
            return GridToWgs(in[i].northing, in[i].easting, in[i].elevation, &out[i].latitude, &out[i].longitude,
                             &out[i].height);
        });
    }
    JobSteps steps;
    const std::vector<Triple>& c = steps.c;
    // The range at the grid position given, the geoid at the geodetic one.
    return steps.ConvertAll(
        m_JobKeyNarrow, m_GeographicKeyNarrow, count,
        [&in](std::size_t i) { return Triple{in[i].easting, in[i].northing, in[i].elevation}; },
        m_GeoidChoice == 3 ? m_GeoidModel : nullptr, JobSteps::After,
        RangeCheckApplies() ? m_JobParameters : nullptr, JobSteps::Before,
        [&](std::size_t i, const QString& text) {
            results[i] = ConversionFailed;
            ReportFailure(i, text, errors);
        },
        [&](std::size_t i, std::size_t k) {
            out[i].latitude = c[k][1];
            out[i].longitude = c[k][0];
            // The same rule as in GridToWgs: the library's own height for choice 1, otherwise the
            // elevation plus the undulation, which is 0 without a model.
            out[i].height = m_GeoidChoice == 1 ? c[k][2] : in[i].elevation + steps.undulation[k];
            // The position has been written by now, so one that is out of range still carries
            // usable coordinates, as in GridToWgs.
            results[i] = steps.outside[k] ? ConvertedOutOfRange : Converted;
        });
}

// Takes the lock, then describes the records as rows with a stride and leaves the work to
// ConvertBetweenRowsLocked. The local Target writes the answers into the two spans.
int CGPSPosition::ConvertBetweenSystemsMany(const QString& firstKey, const QString& secondKey, int direction,
                                            std::span<const PositionNeh> source, std::span<PositionNeh> target,
                                            std::span<Result> results, std::vector<QString>* errors)
{
    const std::size_t count = source.size();
    Lock lock = LockForMany(m_ConvertMutex, count, target.size(), results, errors);
    if (!lock.owns_lock())
        return 0;
    struct Target
    {
        std::span<PositionNeh> out;
        std::span<Result> results;
        void converted(std::size_t i, double northing, double easting, double elevation, Result result)
        {
            out[i] = {northing, easting, elevation};
            results[i] = result;
        }
        // Used when the plane conversion worked but a geoid height failed; the elevation is left
        // as it was.
        void placed(std::size_t i, double northing, double easting)
        {
            out[i].northing = northing;
            out[i].easting = easting;
        }
        void failed(std::size_t i) { results[i] = ConversionFailed; }
    } to{target, results};
    const PositionNeh* p = source.data();
    const PositionRows rows{&p->northing, &p->easting, &p->elevation, sizeof(PositionNeh)};
    return ConvertBetweenRowsLocked(firstKey, secondKey, direction, count, rows, to, errors);
}

// For callers whose fields lie in records of their own layout. The target's fields, its result
// included, share one stride, and the result is stored as an int.
int CGPSPosition::ConvertBetweenSystemsRows(const QString& firstKey, const QString& secondKey, int direction,
                                            std::size_t count, const PositionRows& source,
                                            const PositionRowsOut& target, std::vector<QString>* errors)
{
    if (errors)
        errors->assign(count, QString());
    struct Target
    {
        const PositionRowsOut& out;
        double& at(double* field, std::size_t i) const
        {
            // The stride counts bytes, so the step is made on a char pointer: with a stride of 40,
            // row 3 lies 120 bytes after the first field.
            return *reinterpret_cast<double*>(reinterpret_cast<char*>(field) + i * out.stride);
        }
        int& at(int* field, std::size_t i) const
        {
            return *reinterpret_cast<int*>(reinterpret_cast<char*>(field) + i * out.stride);
        }
        void converted(std::size_t i, double northing, double easting, double elevation, Result result)
        {
            at(out.northing, i) = northing;
            at(out.easting, i) = easting;
            at(out.elevation, i) = elevation;
            at(out.result, i) = result;
        }
        void placed(std::size_t i, double northing, double easting)
        {
            at(out.northing, i) = northing;
            at(out.easting, i) = easting;
        }
        void failed(std::size_t i) { at(out.result, i) = ConversionFailed; }
    } to{target};
    if (count == 0)
        return 0;
    Lock lock(m_ConvertMutex, kConvertWait);
    // A missed lock marks each row as failed and leaves coordinates and texts alone, the texts
    // having been emptied above.
    if (!lock.owns_lock()) {
        for (std::size_t i = 0; i < count; ++i)
            to.failed(i);
        return 0;
    }
    return ConvertBetweenRowsLocked(firstKey, secondKey, direction, count, source, to, errors);
}

template <class Target>
int CGPSPosition::ConvertBetweenRowsLocked(const QString& firstKey, const QString& secondKey, int direction,
                                           std::size_t count, const PositionRows& source, Target& target,
                                           std::vector<QString>* errors)
{
    // The caller must hold m_ConvertMutex, because the pair models are read here without taking
    // it. Source and target are chosen by direction, but the keys also stay known as first and
    // second for the models.
    const bool forward = direction == 1;
    const QByteArray firstKeyNarrow = Narrow(firstKey), second = Narrow(secondKey);
    const QByteArray& sourceKey = forward ? firstKeyNarrow : second;
    const QByteArray& targetKey = forward ? second : firstKeyNarrow;
    // The target's range once for all: the one-position call looks it up
    // for each position.
    CsCsprm* targetPrm = CS_csloc(targetKey.constData());
    // An unknown target or one of a UDS group gets no range check, and its positions count as
    // Converted.
    const bool rangeChecked = targetPrm && !IsUdsGroup(targetPrm->csdef.group);
    std::vector<Triple> c;
    std::vector<int> status;
    std::vector<double> n1, n2;
    std::vector<char> geoidFailed;
    std::vector<int> outside;
    Subset onWgs, onGrid;
    const bool pairModels = m_FirstPairModel || m_SecondPairModel;
    int converted = 0;
    for (std::size_t first = 0; first < count; first += kChunk) {
        const std::size_t m = std::min(kChunk, count - first);
        const int n = static_cast<int>(m);
        // The chunk's positions, read straight from the caller's records.
        const auto advanced = [&](const double* field) {
            // Moves a field pointer to the chunk's first record. The stride is in bytes, so chunk
            // two of 24-byte records starts 512 * 24 = 12288 bytes further on.
            return reinterpret_cast<const double*>(reinterpret_cast<const char*>(field) + first * source.stride);
        };
        const CsRowsIn src{advanced(source.easting), advanced(source.northing), advanced(source.elevation),
                           source.stride};
        const auto easting = [&src](int k) { return src.at(src.x, k); };
        const auto northing = [&src](int k) { return src.at(src.y, k); };
        const auto elevation = [&src](int k) { return src.at(src.z, k); };
        c.resize(m);
        status.assign(m, 0);
        CS_cnvrt3DArrayFrom(sourceKey.constData(), targetKey.constData(), n, src, Rows(c), status.data());

        // Each system's geoid height at its own position, through its
        // geodetic position on WGS84.
        // Without models these stay zero from one chunk to the next.
        if (pairModels || n1.size() != m) {
            // With models this runs for each chunk, so that heights and failure marks do not carry
            // over. Without them it runs only when the size changes: for 1200 positions at the
            // first chunk and at the last, shorter one.
            n1.assign(m, 0.0);
            n2.assign(m, 0.0);
            geoidFailed.assign(m, 0);
        }
        // Fills h with the undulation of one system at the chunk's positions. sourceSide says
        // whether that system holds the given positions or the converted ones in c.
        auto geoidHeights = [&](CsGeoidHeight* model, const QByteArray& key, bool sourceSide,
                                std::vector<double>& h) {
            if (!model)
                return;
            onWgs.Clear();
            // Positions whose conversion failed are left out, since their rows in c hold no target
            // position.
            for (int k = 0; k < n; ++k)
                if (status[k] == 0)
                    onWgs.Add(k, sourceSide ? easting(k) : c[k][0], sourceSide ? northing(k) : c[k][1], 0.0);
            onWgs.status.assign(onWgs.index.size(), 0);
            CS_cnvrtArray(key.constData(), "LL84", onWgs.Size(), Rows(onWgs.values), onWgs.status.data());
            onGrid.Clear();
            for (int k = 0; k < onWgs.Size(); ++k) {
                // A position that does not reach LL84 is marked here and kept from the model. The
                // rest carry their chunk index along, so the heights still land on the right rows.
                if (onWgs.status[k] != 0)
                    geoidFailed[onWgs.index[k]] = 1;
                else
                    onGrid.Add(onWgs.index[k], onWgs.values[k][0], onWgs.values[k][1], onWgs.values[k][2]);
            }
            GeoidHeights(model, onGrid, h, geoidFailed);
        };
        // Going forward the first system is the source; going backward the second is. The order of
        // the two calls does not matter, as each fills its own array and both only add failure
        // marks.
        geoidHeights(m_FirstPairModel, firstKeyNarrow, forward, n1);
        geoidHeights(m_SecondPairModel, second, !forward, n2);

        // Every row is checked in place: the answer for a position that
        // failed is not read, and the check leaves no error behind.
        if (rangeChecked) {
            outside.resize(m);
            CS_xychkArray(targetPrm, n, Rows(c), outside.data());
        } else {
            outside.assign(m, 0);
        }
        for (int k = 0; k < n; ++k) {
            const std::size_t i = first + std::size_t(k);
            // Either failure ends the position. The conversion status decides the text, as a
            // position that failed there had no geoid lookup.
            if (status[k] != 0 || geoidFailed[k]) {
                // Without its geoid a position keeps the plane it converted to.
                if (status[k] == 0)
                    target.placed(i, c[k][1], c[k][0]);
                target.failed(i);
                ReportFailure(i,
                              status[k] != 0 ? PositionText(27039).arg(LibraryMessageOf(
                                                   sourceKey, targetKey, true, {easting(k), northing(k), elevation(k)}))
                                             : PositionText(27037),
                              errors);
                continue;
            }
            ++converted;
            // Read before the target row is written, so the height is still right when a target
            // row lies on its own source row.
            const double sh = elevation(k);
            // The undulation of the source is added and that of the target taken off, as in
            // ConvertBetweenSystems. A position out of range is written in full and only its
            // result differs.
            target.converted(i, c[k][1], c[k][0], forward ? sh + n1[k] - n2[k] : sh + n2[k] - n1[k],
                             outside[k] ? ConvertedOutOfRange : Converted);
        }
    }
    // The loop has no early return, so this single release covers the parameter block on each way
    // through.
    CS_free(targetPrm);
    return converted;
}
