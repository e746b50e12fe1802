#include "job/points/CSvPnts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/NameMap.h"
#include "design/StakingListQV.h"
#include "job/notes/Sound.h"
#include "job/points/PointStoreHost.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "job/points/db/PointMessages.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/ProjectFiles.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The answer to "use existing points?" holds for the rest of the run.
int g_computedAnswer = -1;

// A point's easting, northing and elevation as they stand (no-values
// included), to tell whether an update moved it.
std::array<double, 3> positionOf(const CgPoint* p)
{
    return {p->hasValue_Easting() ? p->getEasting() : NOVALUE, p->hasValue_Northing() ? p->getNorthing() : NOVALUE,
            p->hasValue_Elevation() ? p->getElevation() : NOVALUE};
}

bool isIntText(const QString& s)
{
    if (s.isEmpty()) {
        return false;
    }
    int i = (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) ? 1 : 0;
    if (i == s.size()) {
        return false;
    }
    for (; i < s.size(); ++i) {
        if (!s[i].isDigit() || s[i].unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

CSvPnts::CSvPnts() = default;

CSvPnts::~CSvPnts() { DetachGroup(); }

void CSvPnts::ResetComputedPointAnswer() { g_computedAnswer = -1; }

void CSvPnts::DetachGroup()
{
    m_lastStored = nullptr;
    if (!m_group) {
        return;
    }
    // The group's marks would stay on the map after it, keyed to freed points.
    m_group->EraseMapSegment();
    delete m_group;
    m_group = nullptr;
}

void CSvPnts::SetPointGroup(CgPointsQV* group)
{
    if (group == m_group) {
        return;
    }
    DetachGroup();
    m_group = group;
}

void CSvPnts::ClearRecentNames()
{
    for (QString& s : m_recent) {
        s.clear();
    }
}

void CSvPnts::PushRecentName(const QString& name)
{
    if (name.isEmpty()) {
        return;
    }
    // Moved, not copied: a bulk store remembers every point.
    for (int i = 9; i > 0; --i) {
        m_recent[i] = std::move(m_recent[i - 1]);
    }
    m_recent[0] = name;
}

// ---------------------------------------------------------------- names

int CSvPnts::ValidatePointName(const QString& name)
{
    if (name.isEmpty()) {
        return 0;
    }
    int code = 0;
    if (!designHost().alphaNumericIds() && !isIntText(name)) {
        code = NameNotDigits;
    } else if (name.size() >= 33) {
        code = NameTooLong;
    } else if (!CProjectFiles::IsAsciiOnly(name)) {
        code = NameNotAscii;
    } else if (!CgPointsQV::IsNameSafeForFiles(name)) {
        code = NameUnsafe;
    } else if (name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' ')) {
        code = NameBlanks;
    } else if (name.contains(QLatin1Char(','))) {
        code = NameComma;
    }
    if (code == 0) {
        return 1;
    }
    m_errorCode = code;
    m_errorName = name;
    return 0;
}

int CSvPnts::FormatNameError(QString& message, QString& name, QString& third, int* code)
{
    message.clear();
    name.clear();
    third.clear();
    if (code) {
        *code = m_errorCode;
    }
    if (m_errorCode == 0) {
        return 0;
    }
    static const struct
    {
        int code;
        int text;
    } rows[] = {{1, 15081},  {2, 15082},  {4, 15083},  {5, 15084},  {6, 15085},  {7, 15086},
                {8, 15087},  {10, 15088}, {11, 15089}, {12, 15090}, {13, 15091}, {14, 15092},
                {15, 15093}, {16, 15094}, {17, 15095}, {18, 16201}, {20, 16202}, {21, 16203}};
    int text = 15096;
    for (const auto& r : rows) {
        if (r.code == m_errorCode) {
            text = r.text;
        }
    }
    message = PointText(text);
    name = (m_errorCode >= 4 && m_errorCode <= 8) ? m_errorDetail : QStringLiteral("\"%1\"").arg(m_errorName);
    m_errorCode = 0;
    m_errorName.clear();
    m_errorDetail.clear();
    return 1;
}

// ---------------------------------------------------------------- look-ups

int CSvPnts::PointExists(const QString& name, int lookupMode) const
{
    if (!m_group || name.isEmpty()) {
        return 0;
    }
    return m_group->Lookup(name, lookupMode) ? 1 : 0;
}

CgPoint* CSvPnts::FindPoint(const QString& name)
{
    if (!m_group || name.isEmpty()) {
        return nullptr;
    }
    return FindInNameMapAs<CgPoint>(m_group->GetNameMap().map(), name, NameMapExact);
}

CgPoint* CSvPnts::GetPoint(const char* name)
{
    if (!name || !*name) {
        return nullptr;
    }
    return FindPoint(QString::fromUtf8(name));
}

CgPoint* CSvPnts::FindProjectPoint(const QString& name)
{
    CgPointsQV* g = designHost().jobPointGroup();
    if (!g || name.isEmpty()) {
        return nullptr;
    }
    return FindInNameMapAs<CgPoint>(g->GetNameMap().map(), name, NameMapExact);
}

int CSvPnts::LookupPnt(Pnt& out, const QString& name)
{
    auto* p = dynamic_cast<JobPoint*>(FindPoint(name));
    if (!p) {
        return 0;
    }
    out = p->getPnt();
    return 1;
}

CgPoint* CSvPnts::GetPointByRef(std::intptr_t ref) const
{
    if (ref <= 0 || !m_group) {
        return nullptr;
    }
    // A reference to a point that has been deleted since must not be used.
    auto* p = reinterpret_cast<CgPoint*>(ref);
    return m_group->ContainsPoint(p) ? p : nullptr;
}

int CSvPnts::GetPointCount() const { return m_group ? m_group->GetNameMap().count() : 0; }

// ---------------------------------------------------------------- storing

// Arguments: the Pnt; update-existing (1: a stored name is updated, else it is
// refused); surface flag (1: keep the point surface in step); survey role; DTM
// attribute; survey point type; point geometry; zone number (0 leaves it);
// line-coding mode; remember (1: into the recent names); look-up mode.
int CSvPnts::AddPoint(const Pnt* pnt, int updateExisting, int surfaceFlag, int role, int dtmAttribute,
                      int surveyPointType, int geometry, unsigned zone, int lineMode, int remember, int lookupMode)
{
    m_lastStored = nullptr;
    if (!pnt || !m_group) {
        return 0;
    }
    JobPoint* point = nullptr;
    bool isNew = false;
    bool codeChanged = false;
    // Where a stored point lay before its update, and whether on the surface.
    bool joinedBefore = false;
    std::array<double, 3> positionBefore{};
    Object* found = nullptr;
    NameMap::const_iterator place;
    found = m_group->Lookup(pnt->GetIdTxt(), lookupMode, place);
    if (!found) {
        point = new JobPoint(m_group);
        point->Init(*pnt, 1);
        isNew = true;
    } else if (updateExisting == 1) {
        point = dynamic_cast<JobPoint*>(found);
        if (!point) {
            return 0;
        }
        if (role == 0) {
            role = point->getRoleValue();
        }
        if (dtmAttribute == 0) {
            dtmAttribute = point->GetDtmAttribute();
        }
        codeChanged = point->getCode() != pnt->GetDesc();
        joinedBefore = CgPointsQV::JoinsSurface(point);
        positionBefore = positionOf(point);
        // The stored point keeps the spelling of its name, which is its key.
        const QString key = point->getName();
        point->Init(*pnt, 1);
        point->setName(key);
    } else {
        return 0;
    }

    // The current code's feature may keep its points out of the surface.
    const FeatureControl* feature = pointStoreHost().CurrentFeature();
    const bool excludedFromSurface = feature && feature->GetExcludeFromSurface() == 1;

    point->setRole(role);
    const bool dtmChanged = point->GetDtmAttribute() != dtmAttribute;
    point->SetDtmAttribute(dtmAttribute);
    if (surveyPointType > 0) {
        point->setPntSurv(surveyPointType);
    }
    // Linework modes that draw through the point make it a line point; else
    // the caller's geometry stands.
    point->SetGeometry((lineMode == 2333 || lineMode == 2334) ? 2 : (geometry > 0 ? geometry : 1));
    if (zone > 0) {
        point->setZoneNumber(qint64(zone));
    }

    // A failed write refuses only this point: the next store tries again.
    // Nothing between the look-up and the store changes the name map.
    const int stored = isNew ? m_group->AddNewPoint(point, place) : m_group->AddOrUpdatePoint(point, 0, lookupMode);
    if (stored != 1) {
        m_addsRefused = 1;
        if (isNew) {
            delete point;
        }
        return 0;
    }
    m_lastStored = point;
    if (remember == 1) {
        PushRecentName(point->getName());
    }
    if (role == 2 && m_stakingList) {
        m_stakingList->AddPoint(point, nullptr);
    }
    if (surfaceFlag == 1) {
        // A new point joins the surface by the rule a build from the job's
        // points follows, so the surface stays what a build would give.
        if (isNew) {
            if (!excludedFromSurface && CgPointsQV::JoinsSurface(point)) {
                pointStoreHost().SurfaceAddPoint(point->getEasting(), point->getNorthing(), point->getElevation());
            }
        } else if (dtmChanged || codeChanged
                   || ((joinedBefore || CgPointsQV::JoinsSurface(point)) && positionOf(point) != positionBefore)) {
            // A surface point that moved leaves stale triangles through its
            // old position.
            pointStoreHost().SurfaceRebuild();
        }
    }
    return 1;
}

int CSvPnts::DeletePoint(CgPoint* point, int ask)
{
    if (!point) {
        return 0;
    }
    if (point == m_lastStored) {
        m_lastStored = nullptr;
    }
    CSvPntsHost& host = pointStoreHost();
    const QString name = point->getName();
    const bool occupied = !name.isEmpty() && name == host.OccupiedPointName();
    const bool backsight = !name.isEmpty() && name == host.BacksightPointName();
    if (ask == 1 && (occupied || backsight)) {
        const QString code = point->getCode();
        QString q;
        if (backsight) {
            q = code.isEmpty() ? PointText(15303).arg(name) : PointText(15304).arg(name, code);
        } else {
            q = code.isEmpty() ? PointText(15301).arg(name) : PointText(15302).arg(name, code);
        }
        if (!PointAskYesNo(PointText(23839), q)) {
            return 0;
        }
    }
    host.FiguresDeletePoint(name);
    DeletePointMedia(name);
    if (!m_group) {
        return 0;
    }
    if (occupied || backsight) {
        host.ClearStationSetup();
    }
    m_group->DeletePoint(point);
    host.SurfaceRebuild();
    return 1;
}

QString CSvPnts::ProjectFolder() const
{
    if (!m_group || m_group->GetDatabasePath().isEmpty()) {
        return QString();
    }
    // The coordinate database lies in the project folder.
    return QFileInfo(m_group->GetDatabasePath()).absolutePath() + QLatin1Char('/');
}

void CSvPnts::DeletePointMedia(const QString& name)
{
    const QString folder = ProjectFolder();
    // A name that could reach outside the project folder names no media of
    // this job; nothing is deleted for it.
    if (folder.isEmpty() || name.isEmpty() || !CgPointsQV::IsNameSafeForFiles(name)) {
        return;
    }
    // The recorder names the voice note as the note screen made it.
    CSound voice;
    voice.SetFolder(folder);
    if (voice.SetFileForPoint(name))
        voice.Delete();
    QFile::remove(folder + name + QStringLiteral(".jpg"));
}

int CSvPnts::RenamePoint(const QString& oldName, const QString& newName)
{
    if (!m_group || PointExists(newName, NameMapExact) || !PointExists(oldName, NameMapExact)) {
        return 0;
    }
    auto* point = dynamic_cast<JobPoint*>(FindPoint(oldName));
    if (!point || !m_group->RenamePoint(point, newName)) {
        return 0;
    }
    pointStoreHost().FiguresRenamePoint(oldName, newName, point);
    NameMap& map = m_group->GetNameMap().map();
    RemoveFromNameMap(map, oldName);
    AddToNameMap(map, newName, point);
    return 1;
}

namespace {

// The value of a number written in plain digits without a leading zero
// ("0" itself included), as the increment of names writes numbers; -1 for
// any other name.
qint64 plainNumber(const QString& name)
{
    const qsizetype n = name.size();
    if (n == 0 || n > 15 || (n > 1 && name[0] == u'0'))
        return -1;
    qint64 v = 0;
    for (QChar c : name) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Only points carry the point kind, and nearly every entry is one: the kind
// answers without the cost of a cast for each of a large job's names.
bool isPoint(const Object* o)
{
    return o && (o->getKind() == LXK_CgPoint || dynamic_cast<const CgPoint*>(o));
}

} // namespace

QString CSvPnts::GetNextFreeName(const QString& start) const
{
    const int step = pointStoreHost().PointIdIncrement();
    if (!m_group)
        return FindNextFreeName(start, step);
    FreeNameAnswer asked;
    asked.group = m_group;
    asked.names = m_group->GetNameMap().map().stamp();
    asked.otherCase = m_group->MatchesOtherCase(NameMapPointRule);
    asked.step = step;
    asked.start = start;
    {
        const std::lock_guard lock(m_freeNameLock);
        const FreeNameAnswer& last = m_freeName;
        if (last.group == asked.group && last.names == asked.names && last.otherCase == asked.otherCase
            && last.step == asked.step && last.start == asked.start)
            return last.next;
    }
    asked.next = FindNextFreeName(start, step);
    const std::lock_guard lock(m_freeNameLock);
    m_freeName = asked;
    return asked.next;
}

QString CSvPnts::FindNextFreeName(const QString& start, int step) const
{
    // Names one after another, each looked up, until one is free. A job
    // numbered 1 to 100,000 would take 100,000 look-ups from 1: after a few,
    // plain numbers are taken from one pass over the names instead, and
    // only a number that pass finds free is looked up.
    constexpr int kProbes = 64;
    QString name = start;
    for (int probe = 0; PointExists(name, NameMapPointRule); ++probe) {
        const qint64 from = probe >= kProbes && step > 0 && m_group ? plainNumber(name) : -1;
        if (from < 0) {
            name = CPntNames::IncrementName(name, step);
            continue;
        }
        // Numbers from, from + step, ...: more of them than there are names,
        // so one of them is not a name.
        const NameMap& map = m_group->GetNameMap().map();
        const size_t room = size_t(map.size()) + 2;
        std::vector<bool> taken(room, false);
        taken[0] = true; // name itself, found above
        map.forEachInInsertOrder([&](const QString& key, const Object* o) {
            const qint64 v = plainNumber(key);
            if (v <= from || (v - from) % step != 0 || !isPoint(o))
                return;
            const qint64 k = (v - from) / step;
            if (k < qint64(room))
                taken[size_t(k)] = true;
        });
        // A number no name spells exactly may still be found under another
        // spelling: each is looked up as before.
        size_t k = 1;
        for (;; ++k) {
            while (k < room && taken[k])
                ++k;
            if (k >= room || !PointExists(QString::number(from + qint64(k) * step), NameMapPointRule))
                break;
        }
        if (k >= room) {
            // Every number of the pass is taken: on the long way from its last.
            name = QString::number(from + qint64(room - 1) * step);
            probe = std::numeric_limits<int>::min() / 2; // no second pass
            continue;
        }
        return QString::number(from + qint64(k) * step);
    }
    return name;
}

int CSvPnts::IsNameInRange(const QString& name, const QString& lower, const QString& upper) const
{
    return CPntNames::IsInList(name, lower, upper) ? 1 : 0;
}

CgPoint* CSvPnts::FindNearestPoint(double north, double east, const QString& excluded, int roleFilter, int skip) const
{
    if (!m_group) {
        return nullptr;
    }
    const CSvPntsHost& host = pointStoreHost();
    const QString occupied = host.InstrumentConnected() ? host.OccupiedPointName() : QString();
    return m_group->NearestWhere(north, east, 0.0, 0, -1.0, [&](const CgPoint* p) {
        const QString n = p->getName();
        if (n == excluded || (!occupied.isEmpty() && n == occupied)) {
            return false;
        }
        const int role = p->hasValue_Role() ? int(p->getRole()) : 0;
        if (roleFilter != 0 && role != roleFilter) {
            return false;
        }
        return !(skip && (role == 3 || role == 8));
    });
}

// ---------------------------------------------------------------- walking the database

CgPoint* CSvPnts::GetFirstPoint()
{
    if (!m_group || !m_group->GetDatabase() || !m_group->GetDatabase()->RecFirst()) {
        return nullptr;
    }
    return m_group->Lookup(m_group->GetDatabase()->RecName(), NameMapPointRule);
}

CgPoint* CSvPnts::GetLastPoint()
{
    if (!m_group || !m_group->GetDatabase() || !m_group->GetDatabase()->RecLast()) {
        return nullptr;
    }
    return FindInNameMapAs<CgPoint>(m_group->GetNameMap().map(), m_group->GetDatabase()->RecName(), NameMapExact);
}

int CSvPnts::StepDatabase(Pnt& pnt, bool forward)
{
    if (!m_group || !m_group->GetDatabase()) {
        return 0;
    }
    CCgPointDB* db = m_group->GetDatabase();
    auto fill = [&]() {
        auto* p = FindInNameMapAs<JobPoint>(m_group->GetNameMap().map(), db->RecName(), NameMapExact);
        if (!p) {
            return 0;
        }
        pnt = p->getPnt();
        pnt.SetDefined(1);
        return 1;
    };
    if (pnt.GetIdTxt().isEmpty()) {
        return db->RecFirst() ? fill() : 0;
    }
    if (!PointExists(pnt.GetIdTxt(), NameMapExact) || !db->RecFind(pnt.GetIdTxt())) {
        return 0;
    }
    // Records of other programs without a point (no name, or a name stored
    // twice) are passed over.
    while (forward ? db->RecNext() : db->RecPrev()) {
        if (fill()) {
            return 1;
        }
    }
    return 0;
}

int CSvPnts::GetNextPoint(Pnt& pnt) { return StepDatabase(pnt, true); }

int CSvPnts::GetPreviousPoint(Pnt& pnt) { return StepDatabase(pnt, false); }

// ---------------------------------------------------------------- undo, computed points, typed names

void CSvPnts::UndoLastPoint()
{
    CPrompt prompt(PointText(25088));
    prompt.SetHelpPage(QStringLiteral("Undo_Point.htm"));
    if (m_recent[0].isEmpty()) {
        prompt.ShowNotice(PointText(25089));
        return;
    }
    if (prompt.AskYesNo(PointText(25091).arg(m_recent[0])) != 1) {
        return;
    }
    if (CgPoint* p = FindPoint(m_recent[0])) {
        pointStoreHost().WriteDeletedPointRecord(m_recent[0]);
        DeletePoint(p, 0);
    }
    for (int i = 0; i < 9; ++i) {
        m_recent[i] = m_recent[i + 1];
    }
    m_recent[9].clear();
}

int CSvPnts::StoreComputedPoint(Pnt& pnt, const QString* note)
{
    if (m_group && m_group->FindPointAtCoordinates(pnt.GetX(), pnt.GetY(), pnt.GetZ(), pnt)) {
        if (g_computedAnswer < 0) {
            g_computedAnswer = PointAskYesNo(PointText(25119), PointText(25120)) ? 1 : 0;
        }
        if (g_computedAnswer == 1) {
            // The caller goes on with the job point: it needs its name too.
            if (const auto* found = reinterpret_cast<const CgPoint*>(pnt.GetRef())) {
                pnt.SetIdTxt(found->getName());
            }
            return 1;
        }
    }
    pnt.SetRef(0);
    QString id = pointStoreHost().NextPointId();
    if (id.isEmpty()) {
        id = GetNextFreeName(QStringLiteral("1"));
    }
    pnt.SetIdTxt(id);
    if (note) {
        pnt.SetNote(*note);
    }
    if (!AddPoint(&pnt, 1, 1, 0, 0, 0, 1, 0, 0, 1, NameMapPointRule)) {
        pointStoreHost().ShowRefusedPoint(this);
        return 0;
    }
    pointStoreHost().AdvanceNextPointId(pnt.GetIdTxt());
    return 1;
}

int CSvPnts::CheckNewPointName(QString& name, int* overwrite, int showMessages)
{
    const QString title = PointText(15672);
    auto show = [&](const QString& text) {
        if (showMessages == 1) {
            PointMessage(title, text);
        }
    };
    if (name.isEmpty()) {
        show(PointText(21266));
        return 0;
    }
    // Said in its own words before the general name check, which refuses it too.
    if (name.front() == QLatin1Char(' ') || name.back() == QLatin1Char(' ')) {
        show(PointText(21270));
        return 0;
    }
    if (!ValidatePointName(name)) {
        QString message, quoted, third;
        if (FormatNameError(message, quoted, third)) {
            show(message + QLatin1Char(' ') + quoted);
        } else {
            show(PointText(21267).arg(name));
        }
        return 0;
    }
    const CSvPntsHost& host = pointStoreHost();
    const QString lo = host.PointIdRangeMin();
    const QString hi = host.PointIdRangeMax();
    if (!IsNameInRange(name, lo, hi)) {
        show(PointText(21268).arg(name, lo, hi));
        return 0;
    }
    if (PointExists(name, NameMapPointRule)) {
        const QString next = GetNextFreeName(name);
        // Left replaces the stored point, middle stores under the next free
        // name, right (or closing the box) stores nothing.
        CPrompt prompt(title);
        prompt.SetLeftButton(PointText(21259), -1, -1);
        prompt.SetMiddleButton(PointText(21260), -1, -1);
        switch (prompt.PromptThreeButtons(PointText(21269).arg(name, next))) {
        case 1:
            if (overwrite) {
                *overwrite = 1;
            }
            return 1;
        case int(XGDlg::IdMiddle):
            name = next;
            return 1;
        default:
            return 0;
        }
    }
    return 1;
}
