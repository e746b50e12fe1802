/*
 * Holds the stakeout settings and owns the dialogs that work on them. The settings start from
 * SetDefaults, are read from and written to the STAKING and SETTINGS groups of the configuration,
 * and can also be read or set one at a time as text. Values with a rule attached go through a
 * setter, so loading, text editing and direct calls end in the same state. Dialogs are built on
 * first request and kept until DeleteOwnedObjects. Instrument state is not cached here but asked
 * of stakeHost() on each call. Managers also sit in a shared list, through which a destroyed
 * alignment is dropped from each of them.
 */
#include "stakeout/RoadDialogsOwned.h"
#include "stakeout/StkManager.h"

#include <algorithm>
#include "stakeout/StkPntDlg.h"
#include "stakeout/StkLineDlg.h"

#include "platform/mfc/App.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "design/AlignmentGone.h"
#include "design/AlignmentQV.h"
#include "ui/dialogs/Prompt.h"

#include "tools/IniConfig.h"
#include "tools/QvConst.h"

namespace {

const QString kStaking = QStringLiteral("STAKING");
const QString kSettings = QStringLiteral("SETTINGS");

// The booleans kept as plain members, in file order.
struct BoolKey
{
    const char* key;
    // A pointer to member lets one table drive loading, saving, SettingText and SetSettingText. A
    // flag belongs here only if storing it needs no further rule; the two sort flags are absent
    // because setting one may clear the other.
    int StkManager::*member;
};
const BoolKey kPlainBools[] = {
    {"FadeStakedOut", &StkManager::FadeStakedOut},
    {"ShowPointResultsDlg", &StkManager::ShowPointResultsDlg},
    {"ShowPointLayoutDlg", &StkManager::ShowPointLayoutDlg},
    {"StoreStakePoint", &StkManager::StoreStakePoint},
    {"ShowStakedStoredPoints", &StkManager::ShowStakedStoredPoints},
    {"UseStakeList", &StkManager::UseStakeList},
};

// Every key the manager holds, per group, in file order.
const char* const kStakingKeys[] = {
    "RefModeTS", "RefModeGS", "AddToId", "Tolerance", "CompassThreshold", "AutoFarlo", "CutSlope", "FillSlope",
    "RefPnt", "RefLine1", "RefLine2", "Turn3D", "RoboticMode", "LineMode", "FadeStakedOut", "ShowPointResultsDlg",
    "ShowPointLayoutDlg", "StoreStakePoint", "ShowStakedStoredPoints", "UseStakeList", "SortStakeListById",
    "SortStakeListByPath", "FindNextNearest", "StakeSystem"};
const char* const kSettingsKeys[] = {"StationInterval", "OffsetInterval", "ForceTangential", "DynamicHorizontal"};

// Reads a yes/no key of the STAKING group. A result of -1 means no value: the target is left
// alone, so a default set earlier survives.
bool readBool(const QString& key, int* target)
{
    const int v = config_getItemBoolValue(kStaking, key);
    if (v == -1)
        return false;
    *target = v;
    return true;
}

// The written form of a flag; parseBool reads both words back.
QString boolText(int v) { return v ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Accepts YES, TRUE, ON and 1 in any case and with blanks around them. Everything else gives 0,
// including empty text and numbers such as "2".
int parseBool(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    return t == u"YES" || t == u"TRUE" || t == u"ON" || t == u"1" ? 1 : 0;
}


// The managers alive, told of each alignment destroyed.
std::vector<StkManager*>& liveManagers()
{
    // Built on first use, so it exists even for a manager constructed during static
    // initialisation, and it is destroyed after that manager.
    static std::vector<StkManager*> managers;
    return managers;
}

// Passes the pointer to every live manager. The loop walks the list itself, so no manager may be
// created or destroyed from within ForgetAlignment.
void alignmentGone(AlignmentQV* alignment)
{
    for (StkManager* m : liveManagers())
        m->ForgetAlignment(alignment);
}

} // namespace

StkManager::StkManager() : m_refLineLogic(std::make_unique<CAlignStakeRefLogic>())
{
    SetDefaults();
    // From here on alignmentGone reaches this manager, so it must come after the members that
    // ForgetAlignment looks at have been set up.
    liveManagers().push_back(this);
    // One hook serves all managers, because alignmentGone walks the list. Each further manager
    // just installs the same function again.
    SetAlignmentGoneHook(&alignmentGone);
}

StkManager::~StkManager()
{
    auto& live = liveManagers();
    // Leaves the list before the dialogs go. The line dialog owns an alignment that dies with it,
    // and the notice of that must not come back to a manager that is being torn down.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    DeleteOwnedObjects();
}

void StkManager::SetDefaults()
{
    // Written straight to the member, in the stored unit 1. SetTolerance would ask stakeHost() for
    // a conversion, and this also runs from the constructor.
    m_tolerance = kDefaultStakeTolerance;
    m_compassThreshold = 4.0;
    AutoFarlo = 1;
    m_cutSlope = m_fillSlope = 1.0;
    RefModeTS = 1;
    RefModeGS = 0;
    m_refPnt.clear();
    m_refLine1.clear();
    m_refLine2.clear();
    Turn3D = RoboticMode = 1;
    LineMode = 0;
    FadeStakedOut = ShowPointResultsDlg = ShowPointLayoutDlg = StoreStakePoint = 1;
    ShowStakedStoredPoints = 0;
    UseStakeList = 1;
    // The two sort orders exclude each other, so at most one of them may be 1 here; direct
    // assignment bypasses the setters that keep this rule.
    SortStakeListById = 1;
    SortStakeListByPath = 0;
    FindNextNearest = 1;
    m_stakeSystem = 2;
    StationInterval = 10.0;
    OffsetInterval = 1.0;
    ForceTangential = 0;
    DynamicHorizontal = 1;
    m_pointStakeMode = ModeNone;
    m_keepCurrentTarget = 0;
    StakeToSurface = 0;
}

// Destroys windows first and the objects behind them second, so that a dialog's own DestroyWindow
// override still runs on a complete object. The pointers are null afterwards: a second call does
// nothing, and the getters build new dialogs if asked again.
void StkManager::DeleteOwnedObjects()
{
    if (m_pointDlg && m_pointDlg->IsCreated())
        m_pointDlg->DestroyWindow();
    m_pointDlg.reset();
    if (m_lineDlg && m_lineDlg->IsCreated())
        m_lineDlg->DestroyWindow();
    m_lineDlg.reset();
    m_alignStakeDlg.reset();
    m_stakeRefDlg.reset();
    m_roadDialogs.reset();
}

// Creates the dialog object on first request and returns the same one after that. The manager
// keeps ownership, so callers must not delete it or hold the pointer past DeleteOwnedObjects.
CStkLineDlg* StkManager::GetLineDlg()
{
    if (!m_lineDlg)
        m_lineDlg = std::make_unique<CStkLineDlg>(this, AfxGetMainWnd());
    return m_lineDlg.get();
}

CStkPntDlg* StkManager::GetPointDlg()
{
    // Over the main window: a dialog of its own would fall behind the map
    // as soon as the window that started the staking closes.
    if (!m_pointDlg)
        m_pointDlg = std::make_unique<CStkPntDlg>(this, AfxGetMainWnd());
    return m_pointDlg.get();
}

// --- settings file ---

void StkManager::ReadSettingsBlock()
{
    // The first pair fixes the element type, a key with a pointer to the member, and the second
    // pair is converted to it. NOVALUE marks a key without a number and leaves the member as it
    // was.
    for (auto [key, target] : {std::pair{"StationInterval", &StationInterval}, {"OffsetInterval", &OffsetInterval}}) {
        const double v = config_getItemDblValue(kSettings, key);
        if (v != NOVALUE)
            *target = v;
    }
    for (auto [key, target] : {std::pair{"ForceTangential", &ForceTangential}, {"DynamicHorizontal", &DynamicHorizontal}}) {
        const int v = config_getItemBoolValue(kSettings, key);
        if (v != -1)
            *target = v;
    }
}

// Loads the STAKING group over the current values. Keys differ in what a missing value does: most
// numbers and flags keep the present setting, while the reference modes, the texts, LineMode,
// AutoFarlo, Turn3D and RoboticMode are assigned whatever comes back. Call SetDefaults beforehand
// if a full reset is wanted.
void StkManager::ReadStakingBlock()
{
    const QString& S = kStaking;
    RefModeTS = config_getItemIntValue(S, "RefModeTS");
    RefModeGS = config_getItemIntValue(S, "RefModeGS");
    SetStakeID(config_getItemValue(S, "AddToId"));
    double v = config_getItemDblValue(S, "Tolerance");
    // Tolerance and compass threshold are filed in unit 1, the unit they are stored in, whatever
    // unit the user works with. WriteStakingBlock passes the same 1, and the two must stay alike.
    if (v != NOVALUE)
        SetTolerance(v, 1);
    v = config_getItemDblValue(S, "CompassThreshold");
    if (v != NOVALUE)
        SetCompassThreshold(v, 1);
    // Only a clear yes turns this on; the -1 for no value gives 0. Turn3D and RoboticMode below
    // work the other way round: only a clear no turns them off, and -1 gives 1.
    AutoFarlo = config_getItemBoolValue(S, "AutoFarlo") == 1 ? 1 : 0;
    v = config_getItemDblValue(S, "CutSlope");
    if (v != NOVALUE)
        SetCutSlope(v);
    v = config_getItemDblValue(S, "FillSlope");
    if (v != NOVALUE)
        SetFillSlope(v);
    m_refPnt = config_getItemValue(S, "RefPnt");
    m_refLine1 = config_getItemValue(S, "RefLine1");
    m_refLine2 = config_getItemValue(S, "RefLine2");
    Turn3D = config_getItemBoolValue(S, "Turn3D") == 0 ? 0 : 1;
    RoboticMode = config_getItemBoolValue(S, "RoboticMode") == 0 ? 0 : 1;
    LineMode = config_getItemIntValue(S, "LineMode");
    for (const BoolKey& b : kPlainBools)
        readBool(b.key, &(this->*b.member));
    // The next three flags are read into a temporary, because they have to pass through their
    // setters. If the file says YES for both sort orders, the first call sets ById and the second
    // sets ByPath and clears ById, so the path order wins.
    int flag = 0;
    if (readBool("SortStakeListById", &flag))
        SetSortStakeListById(flag);
    if (readBool("SortStakeListByPath", &flag))
        SetSortStakeListByPath(flag);
    if (readBool("FindNextNearest", &flag))
        SetFindNextNearest(flag);
    int found = 0;
    const int system = config_getItemIntValue(S, "StakeSystem", &found);
    // Needs both the found flag and a value other than -1. SetStakeSystem would turn -1 into 2, so
    // without this test a key with no value would overwrite the present choice.
    if (found && system != -1)
        SetStakeSystem(system);
}

void StkManager::WriteSettingsBlock() const
{
    config_setItemDblValue(kSettings, "StationInterval", StationInterval);
    config_setItemDblValue(kSettings, "OffsetInterval", OffsetInterval);
    config_setItemBoolValue(kSettings, "ForceTangential", ForceTangential);
    config_setItemBoolValue(kSettings, "DynamicHorizontal", DynamicHorizontal);
}

// Writes the keys in the order of kStakingKeys and in the forms ReadStakingBlock expects. A new
// setting needs an entry in that list, in both block methods and in both text methods.
void StkManager::WriteStakingBlock() const
{
    const QString& S = kStaking;
    config_setItemIntValue(S, "RefModeTS", RefModeTS);
    config_setItemIntValue(S, "RefModeGS", RefModeGS);
    config_setItemValue(S, "AddToId", GetStakeID());
    config_setItemDblValue(S, "Tolerance", GetTolerance(1));
    config_setItemDblValue(S, "CompassThreshold", GetCompassThreshold(1));
    config_setItemBoolValue(S, "AutoFarlo", AutoFarlo);
    config_setItemDblValue(S, "CutSlope", m_cutSlope);
    config_setItemDblValue(S, "FillSlope", m_fillSlope);
    config_setItemValue(S, "RefPnt", m_refPnt);
    config_setItemValue(S, "RefLine1", m_refLine1);
    config_setItemValue(S, "RefLine2", m_refLine2);
    config_setItemBoolValue(S, "Turn3D", Turn3D);
    config_setItemBoolValue(S, "RoboticMode", RoboticMode);
    config_setItemIntValue(S, "LineMode", LineMode);
    for (const BoolKey& b : kPlainBools)
        config_setItemBoolValue(S, b.key, this->*b.member);
    config_setItemBoolValue(S, "SortStakeListById", SortStakeListById);
    config_setItemBoolValue(S, "SortStakeListByPath", SortStakeListByPath);
    config_setItemBoolValue(S, "FindNextNearest", FindNextNearest);
    config_setItemIntValue(S, "StakeSystem", GetStakeSystem());
}

// Tells whether a key belongs to the given group, ignoring case in both names. A key counts only
// in its own group: "Tolerance" is held under STAKING but not under SETTINGS.
bool StkManager::HoldsKey(const QString& group, const QString& key)
{
    if (group.compare(kStaking, Qt::CaseInsensitive) == 0) {
        for (const char* k : kStakingKeys)
            if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
    } else if (group.compare(kSettings, Qt::CaseInsensitive) == 0) {
        for (const char* k : kSettingsKeys)
            if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The dialogs edit the manager's values as texts; the same forms as the file.
QString StkManager::SettingText(const QString& group, const QString& key) const
{
    // An unknown key gives a null string. This test also carries the end of the method: since the
    // key is known to be in a list, the one left over after all comparisons must be StakeSystem. A
    // key added to a list but not compared below would return the stake system's number.
    if (!HoldsKey(group, key))
        return QString();
    // The byte array must stay alive as long as n, which points into it and is used by the lambda
    // below.
    const QByteArray k = key.toLatin1();
    const char* n = k.constData();
    auto is = [n](const char* name) { return qstricmp(n, name) == 0; };
    // Seventeen significant digits are enough to bring any double back unchanged when the text is
    // parsed again.
    if (is("StationInterval"))
        return QString::number(StationInterval, 'g', 17);
    if (is("OffsetInterval"))
        return QString::number(OffsetInterval, 'g', 17);
    if (is("ForceTangential"))
        return boolText(ForceTangential);
    if (is("DynamicHorizontal"))
        return boolText(DynamicHorizontal);
    if (is("RefModeTS"))
        return QString::number(RefModeTS);
    if (is("RefModeGS"))
        return QString::number(RefModeGS);
    if (is("AddToId"))
        return GetStakeID();
    if (is("Tolerance"))
        return QString::number(GetTolerance(1), 'g', 17);
    if (is("CompassThreshold"))
        return QString::number(GetCompassThreshold(1), 'g', 17);
    if (is("AutoFarlo"))
        return boolText(AutoFarlo);
    if (is("CutSlope"))
        return QString::number(m_cutSlope, 'g', 17);
    if (is("FillSlope"))
        return QString::number(m_fillSlope, 'g', 17);
    if (is("RefPnt"))
        return m_refPnt;
    if (is("RefLine1"))
        return m_refLine1;
    if (is("RefLine2"))
        return m_refLine2;
    if (is("Turn3D"))
        return boolText(Turn3D);
    if (is("RoboticMode"))
        return boolText(RoboticMode);
    if (is("LineMode"))
        return QString::number(LineMode);
    for (const BoolKey& b : kPlainBools)
        if (is(b.key))
            return boolText(this->*b.member);
    if (is("SortStakeListById"))
        return boolText(SortStakeListById);
    if (is("SortStakeListByPath"))
        return boolText(SortStakeListByPath);
    if (is("FindNextNearest"))
        return boolText(FindNextNearest);
    return QString::number(GetStakeSystem()); // StakeSystem, the last key
}

// Stores one value given as text, using the setters where a rule applies. The result says only
// whether the key is held here: a number that cannot be parsed leaves the old value in place and
// still returns true.
bool StkManager::SetSettingText(const QString& group, const QString& key, const QString& text)
{
    if (!HoldsKey(group, key))
        return false;
    const QByteArray k = key.toLatin1();
    const char* n = k.constData();
    auto is = [n](const char* name) { return qstricmp(n, name) == 0; };
    bool ok = false;
    // Parsing follows the C locale whatever the user's language, so "1.5" is taken, while "1,5"
    // clears ok and changes nothing.
    const double d = text.trimmed().toDouble(&ok);
    // Text that is not a whole number gives 0 here, and the integer settings take that 0 without
    // looking at ok.
    const int i = text.trimmed().toInt();
    if (is("StationInterval")) {
        if (ok)
            StationInterval = d;
    } else if (is("OffsetInterval")) {
        if (ok)
            OffsetInterval = d;
    } else if (is("ForceTangential")) {
        ForceTangential = parseBool(text);
    } else if (is("DynamicHorizontal")) {
        DynamicHorizontal = parseBool(text);
    } else if (is("RefModeTS")) {
        RefModeTS = i;
    } else if (is("RefModeGS")) {
        RefModeGS = i;
    } else if (is("AddToId")) {
        SetStakeID(text);
    } else if (is("Tolerance")) {
        if (ok)
            SetTolerance(d, 1);
    } else if (is("CompassThreshold")) {
        if (ok)
            SetCompassThreshold(d, 1);
    } else if (is("AutoFarlo")) {
        AutoFarlo = parseBool(text);
    } else if (is("CutSlope")) {
        if (ok)
            SetCutSlope(d);
    } else if (is("FillSlope")) {
        if (ok)
            SetFillSlope(d);
    } else if (is("RefPnt")) {
        m_refPnt = text;
    } else if (is("RefLine1")) {
        m_refLine1 = text;
    } else if (is("RefLine2")) {
        m_refLine2 = text;
    } else if (is("Turn3D")) {
        Turn3D = parseBool(text);
    } else if (is("RoboticMode")) {
        RoboticMode = parseBool(text);
    } else if (is("LineMode")) {
        LineMode = i;
    } else if (is("SortStakeListById")) {
        SetSortStakeListById(parseBool(text));
    } else if (is("SortStakeListByPath")) {
        SetSortStakeListByPath(parseBool(text));
    } else if (is("FindNextNearest")) {
        SetFindNextNearest(parseBool(text));
    } else if (is("StakeSystem")) {
        SetStakeSystem(i);
    } else {
        // The remaining held keys are the plain flags, so exactly one row of the table matches.
        for (const BoolKey& b : kPlainBools)
            if (is(b.key))
                this->*b.member = parseBool(text);
    }
    return true;
}

// --- setters ---

double StkManager::GetTolerance(int unit) const { return stakeHost().ConvertDistance(m_tolerance, 1, unit); }
// Converts from the caller's unit to unit 1 before storing; GetTolerance converts back from 1. The
// compass threshold below follows the same scheme, so the members must not be mixed with values in
// display units.
void StkManager::SetTolerance(double value, int unit) { m_tolerance = stakeHost().ConvertDistance(value, unit, 1); }
double StkManager::GetCompassThreshold(int unit) const
{
    return stakeHost().ConvertDistance(m_compassThreshold, 1, unit);
}
void StkManager::SetCompassThreshold(double value, int unit)
{
    m_compassThreshold = stakeHost().ConvertDistance(value, unit, 1);
}

// A slope of exactly 0 is replaced by 1.0, and the result tells the caller that this happened.
// Other values, negative ones included, are stored as given. SetFillSlope does the same for its
// member.
bool StkManager::SetCutSlope(double value)
{
    const bool replaced = value == 0.0;
    m_cutSlope = replaced ? 1.0 : value;
    return replaced;
}

bool StkManager::SetFillSlope(double value)
{
    const bool replaced = value == 0.0;
    m_fillSlope = replaced ? 1.0 : value;
    return replaced;
}

// Total stations and GNSS receivers each keep their own reference mode, and the connected kind
// decides which one is returned. Any other kind gives 0.
int StkManager::GetRefMode() const
{
    const int kind = stakeHost().GetInstrumentType();
    if (StakeKind::IsTotalStation(kind))
        return RefModeTS;
    if (StakeKind::IsGnss(kind))
        return RefModeGS;
    return 0;
}

// Writes only the mode of the current instrument kind; the other stays as it was. With a kind that
// is neither, the call changes nothing.
void StkManager::SetRefMode(int value)
{
    const int kind = stakeHost().GetInstrumentType();
    if (StakeKind::IsTotalStation(kind))
        RefModeTS = value;
    else if (StakeKind::IsGnss(kind))
        RefModeGS = value;
}

namespace {
struct RefModeRow
{
    int value, text, bitmap;
    // Tell in which of the two lists the row appears. Rows 1 and 2 are for total stations only, so
    // that list has six entries and the GNSS list four: 0, 8, 4 and 6.
    bool ts, gs;
};
const RefModeRow kRefModes[] = {
    {0, 27931, 3439, true, true}, {8, 27932, 3440, true, true}, {1, 28933, 3441, true, false},
    {2, 28934, 3342, true, false}, {4, 28935, 633, true, true}, {6, 28936, 0, true, true},
};
// Fills three parallel lists in table order: the same index gives the text, the value and the
// bitmap of one mode. The values are not consecutive, so a list position must be translated
// through values and not used as the mode.
void fillRefModes(bool gnss, QStringList& texts, std::vector<int>& values, std::vector<int>& bitmaps)
{
    texts.clear();
    values.clear();
    bitmaps.clear();
    for (const RefModeRow& r : kRefModes) {
        if (gnss ? !r.gs : !r.ts)
            continue;
        texts << CLoadStr(r.text);
        values.push_back(r.value);
        bitmaps.push_back(r.bitmap);
    }
}
} // namespace

void StkManager::GetRefModeListTS(QStringList& texts, std::vector<int>& values, std::vector<int>& bitmaps)
{
    fillRefModes(false, texts, values, bitmaps);
}

void StkManager::GetRefModeListGS(QStringList& texts, std::vector<int>& values, std::vector<int>& bitmaps)
{
    fillRefModes(true, texts, values, bitmaps);
}

// Switching this order on switches the path order off. Switching it off leaves the other alone, so
// both may be 0, but these setters never leave both at 1.
void StkManager::SetSortStakeListById(int flag)
{
    SortStakeListById = flag ? 1 : 0;
    if (SortStakeListById)
        SortStakeListByPath = 0;
}

void StkManager::SetSortStakeListByPath(int flag)
{
    SortStakeListByPath = flag ? 1 : 0;
    if (SortStakeListByPath)
        SortStakeListById = 0;
}

// The cast turns negative numbers into very large ones, so a single comparison catches both sides:
// 0, 1 and 2 are kept, while -1 and 3 both become 2.
void StkManager::SetStakeSystem(int value) { m_stakeSystem = unsigned(value) <= 2u ? value : 2; }

// --- point-stake mode ---

void StkManager::SetPointStakeMode(int mode)
{
    m_pointStakeMode = mode;
    CStakeHost& host = stakeHost();
    // Stays -1 when the instrument needs no change. Going to ModePoint with laser layout on asks
    // for 0; going to a mode from ModeFloor to ModePipe with it off asks for 1. The range test
    // relies on the layout modes lying next to each other in the enum.
    int switchTo = -1;
    if (mode == ModePoint && host.IsLaserLayoutMode())
        switchTo = 0;
    else if (mode >= ModeFloor && mode <= ModePipe && !host.IsLaserLayoutMode())
        switchTo = 1;
    if (switchTo < 0)
        return;
    // Without the automatic layout the instrument's laser pointer, targets
    // and layout flag stay as the user set them; the bar is refreshed alike.
    if (host.HasAutoLayout())
        host.SetLaserLayoutMode(switchTo);
    host.RefreshInstrumentBar();
}

// Ends in the same state as SetPointStakeMode(ModePoint): laser layout is switched off only if it
// is on, and the bar is refreshed only in that case.
void StkManager::ResetPointStakeMode()
{
    m_pointStakeMode = ModePoint;
    CStakeHost& host = stakeHost();
    if (host.IsLaserLayoutMode()) {
        if (host.HasAutoLayout())
            host.SetLaserLayoutMode(0);
        host.RefreshInstrumentBar();
    }
}

bool StkManager::IsPointStakeMode(int test) const
{
    // AnyLayout is a question about the whole range of layout modes, not a mode to compare with.
    // Other values are tested for equality.
    if (test == AnyLayout)
        return m_pointStakeMode >= ModeFloor && m_pointStakeMode <= ModePipe;
    return m_pointStakeMode == test;
}

bool StkManager::IsStationSetupPoint(const Pnt* point) const
{
    return point && stakeHost().IsStationPoint(point->GetIdTxt()) != 0;
}

bool StkManager::GetCurrentPosition(Pnt* point) const
{
    if (!point)
        return false;
    CStakeHost& host = stakeHost();
    if (host.IsConnected()) {
        // Tracking is switched on for the reading if needed and switched off again only if it was
        // off before, so a user's running tracking is not interrupted.
        const int tracking = host.GetTrackingActive();
        if (!tracking)
            host.SetTrackingActive(1);
        // The stake bar is asked first; the instrument bar fills the point only when the stake bar
        // has no position to give.
        if (!host.StakeBarPosition(point))
            host.InstrumentBarPosition(point);
        if (!tracking)
            host.SetTrackingActive(0);
    } else if (host.IsReceiverOnline() == 1) {
        host.GnssPosition(point);
    }
    // The answer comes from the point itself. Pass in an undefined point: with no instrument
    // connected and no receiver online nothing is written, and a point already defined would
    // report true with its old coordinates.
    return point->IsDefined() != 0;
}

// --- owned dialogs ---

namespace {

RoadDialogsMaker& roadDialogsMaker()
{
    // A local static, so the maker can be registered from another unit's static initialisation
    // whatever the order.
    static RoadDialogsMaker make;
    return make;
}

} // namespace

void StkManager::SetRoadDialogsMaker(RoadDialogsMaker maker) { roadDialogsMaker() = std::move(maker); }

CRoadDialogsOwned* StkManager::GetRoadDialogs()
{
    // Without a registered maker the result is null and the next call tries again. Once the
    // dialogs exist, registering another maker has no effect on them until DeleteOwnedObjects. The
    // second pair of parentheses calls the stored maker.
    if (!m_roadDialogs && roadDialogsMaker())
        m_roadDialogs = roadDialogsMaker()();
    return m_roadDialogs.get();
}

int StkManager::ShowAlignmentDlg()
{
    CRoadDialogsOwned* roads = GetRoadDialogs();
    return roads ? roads->ShowAlignmentList() : 0;
}

int StkManager::ShowAlignSettings(void* object, int flag)
{
    // The pointer must have been converted to Object* before it became void*, because the cast
    // back assumes that address. The dynamic cast then sorts out null and objects of other types,
    // for which the method returns 0 without building the road dialogs.
    auto* alignment = dynamic_cast<AlignmentQV*>(static_cast<Object*>(object));
    CRoadDialogsOwned* roads = alignment ? GetRoadDialogs() : nullptr;
    return roads ? roads->ShowSettings(alignment, flag) : 0;
}

// Returns 1 for an alignment longer than zero. For null or zero length it shows a message itself,
// so callers need only stop on 0.
int StkManager::CheckAlignmentLength(AlignmentQV* alignment)
{
    if (alignment && alignment->GetLength() > 0.0)
        return 1;
    CPrompt prompt(CLoadStr(20366), nullptr, 4);
    prompt.ShowMessage(CLoadStr(32138));
    return 0;
}

// Clears the places where this manager refers to the alignment: the working alignment, the
// reference line logic and the road dialogs. It runs while the alignment is being destroyed, so
// the pointer is only compared or handed on here, not followed.
void StkManager::ForgetAlignment(AlignmentQV* road)
{
    if (!road)
        return;
    if (GetWorkingAlignment() == road)
        SetWorkingAlignment(nullptr);
    if (m_refLineLogic && m_refLineLogic->GetAlignment() == road)
        m_refLineLogic->SetAlignment(nullptr, nullptr, nullptr);
    // Tests the member instead of calling GetRoadDialogs, which would build the dialogs just to
    // tell them to forget something.
    if (m_roadDialogs)
        m_roadDialogs->ForgetAlignment(road);
}

namespace {

std::function<void()>& curveEditorShower()
{
    static std::function<void()> show;
    return show;
}

} // namespace

void StkManager::SetCurveEditorShower(std::function<void()> show) { curveEditorShower() = std::move(show); }

void StkManager::ShowCurveEditor()
{
    // Does nothing until a function has been registered through SetCurveEditorShower; calling an
    // empty std::function would throw.
    if (curveEditorShower())
        curveEditorShower()();
}

bool StkManager::HasStakeOffsets() const
{
    // Uses the member directly, so that asking does not create the dialog. No dialog yet means no
    // offsets.
    return m_pointDlg && m_pointDlg->HasOffsets();
}
