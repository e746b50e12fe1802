#include "exchange/replay/GnssReplay.h"

#include <cmath>

#include "coordsys/Transform.h"
#include "exchange/replay/RecordFields.h"
#include "job/TDSRaw.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// The note's prefix "--GNSS Statistics RT: ", after which its pairs follow.
constexpr qsizetype kStatisticsPrefix = 22;

// Decimals after the point of the latitude's value; -1 without a point.
int decimals(RecordFields& f)
{
    QString holder;
    const QStringView value = f.view(2, u"LA", holder);
    qsizetype point = 0;
    while (point < value.size() && value[point] != u'.')
        ++point;
    if (point == value.size())
        return -1;
    qsizetype n = 0;
    for (qsizetype i = point + 1; i < value.size() && value[i].isDigit(); ++i)
        ++n;
    return int(n);
}

bool isGs(const QString& line)
{
    return line.size() >= 3 && line[0] == u'G' && line[1] == u'S' && line[2] == u',';
}

// Older epochs and every GO angle hold the job's angle format. A job in
// decimal degrees has nothing to convert (the raw angle reading knows only
// the other formats and would give 0).
double rawAngleToDegrees(const CTDSRaw& raw, double value)
{
    const int base = CSurveyUtilityBase::GetUnitAngBase(raw.Utility()->GetUnitAng(0));
    return base == UA_Dms || base == UA_Radian || base == UA_Gon ? raw.ParseAngle(value) : value;
}

// "GNSS point %1 could not be re-adjusted ..."
constexpr int kTextNotReadjusted = 25752;

} // namespace

bool CGnssReplayHooks::HearsCode(char16_t first, char16_t second) const
{
    const bool mine = (first == u'E' && second == u'P') || (first == u'B' && second == u'P')
                      || (first == u'G' && (second == u'S' || second == u'K' || second == u'O'));
    return mine || (m_next && m_next->HearsCode(first, second));
}

int CGnssReplayHooks::next(RawHandler handler, RawReplayContext& context, const QString& line)
{
    return m_next ? m_next->Handle(handler, context, line) : 1;
}

int CGnssReplayHooks::Handle(RawHandler handler, RawReplayContext& context, const QString& line)
{
    switch (handler) {
    case RawHandler::GnssEpoch: return Epoch(context, line);
    case RawHandler::PointStore: return GnssPoint(context, line);
    case RawHandler::StatisticsNote: return StatisticsNote(context, line);
    case RawHandler::StatisticsRecord: return StatisticsRecord(context, line);
    case RawHandler::GnssOffset: return Offset(context, line);
    case RawHandler::GnssReadjust: return Readjust(context, line);
    case RawHandler::GnssPointEnd:
        // An epoch belongs to the one point recorded after it.
        context.state.gnss = RawReplayState::GnssPosition();
        if (!context.readOnly && m_epochOpen) {
            m_offsets.resize(size_t(m_epochFirstOffset));
            m_epochOpen = false;
        }
        return next(handler, context, line);
    case RawHandler::PassEnd:
        // An epoch left at the end serves no point of the next pass.
        m_epochOpen = false;
        Finish(context);
        return next(handler, context, line);
    default: return next(handler, context, line);
    }
}

int CGnssReplayHooks::Epoch(RawReplayContext& c, const QString& line)
{
    // Split once; a re-adjustment reads the position alone, the head of the
    // record.
    const bool readjusting = c.state.transformationPass && !c.readOnly;
    RecordFields f = readjusting ? RecordFields(line, 5) : RecordFields(line);
    RawReplayState::GnssPosition& g = c.state.gnss;
    double lat = NOVALUE, lon = NOVALUE, height = NOVALUE;
    const bool haveLat = f.read(2, u"LA", lat);
    const bool haveLon = f.read(3, u"LN", lon);
    const bool haveHeight = f.read(4, u"HT", height);
    int result = haveLat && haveLon && haveHeight ? 1 : 0;
    // The current writer gives decimal degrees with 11 decimals; older files
    // hold the job's angle format.
    if (result && decimals(f) != 11) {
        lat = rawAngleToDegrees(c.raw, lat);
        lon = rawAngleToDegrees(c.raw, lon);
    }
    if (haveLat)
        g.latitude = lat;
    if (haveLon)
        g.longitude = lon;
    if (haveHeight)
        g.height = height;
    if (readjusting) {
        // The grid position is worked out with the point's, in its batch;
        // offsets after the epoch wait for it.
        if (m_epochOpen)
            m_offsets.resize(size_t(m_epochFirstOffset));
        m_epochOpen = result != 0;
        m_epochLatitude = lat;
        m_epochLongitude = lon;
        m_epochHeight = height;
        m_epochFirstOffset = qsizetype(m_offsets.size());
    }
    if (line.size() >= 2 && line[0] == u'B' && line[1] == u'P')
        return result;
    // A re-adjustment uses no precision; only a check asks after them.
    if (readjusting)
        return result;

    // The precisions: one horizontal value, or north and east apart.
    QString holder;
    const QStringView tag = f.whole(5, holder);
    // A precision that is not there, or no number, fails the record and
    // leaves the value read before.
    double v = NOVALUE;
    const auto take = [&f, &result, &v](int index, const char16_t(&name)[3], double& first, double* second = nullptr) {
        if (!f.read(index, name, v)) {
            result = 0;
            return;
        }
        first = v;
        if (second)
            *second = v;
    };
    if (tag.startsWith(u"RH")) {
        take(5, u"RH", g.devNorth, &g.devEast);
        take(6, u"RV", g.devVertical);
    } else if (tag.startsWith(u"RN")) {
        take(5, u"RN", g.devNorth);
        take(6, u"RE", g.devEast);
        take(7, u"RV", g.devVertical);
    } else {
        return 0;
    }
    return result;
}

int CGnssReplayHooks::Offset(RawReplayContext& c, const QString& line)
{
    double azimuth = 0.0, zenith = 0.0, slope = 0.0, hi = 0.0, hr = 0.0;
    RecordFields f(line);
    const bool read = f.read(2, u"AZ", azimuth) & f.read(3, u"ZE", zenith) & f.read(4, u"SD", slope)
                      & f.read(5, u"HI", hi) & f.read(6, u"HR", hr);
    // Only an epoch of a re-adjustment is moved, and only once its grid
    // position is known.
    if (c.state.transformationPass && !c.readOnly && m_epochOpen)
        m_offsets.push_back({rawAngleToDegrees(c.raw, azimuth), rawAngleToDegrees(c.raw, zenith), slope, hi, hr});
    return read ? 1 : 0;
}

void CGnssReplayHooks::Finish(RawReplayContext& c)
{
    if (m_pending.empty()) {
        if (!m_epochOpen) {
            m_offsets.clear();
            m_epochFirstOffset = 0;
        }
        return;
    }
    CTDSRaw& raw = m_pendingRaw ? *m_pendingRaw : c.raw;
    const CSurveyUtility* units = raw.Utility();
    struct Grid
    {
        double n, e, z;
        bool ok;
    };
    // The conversions first, together: the points with an epoch in one
    // array call, or one by one where only the one-position service is set.
    std::vector<Grid> grids(m_pending.size(), Grid{NOVALUE, NOVALUE, NOVALUE, false});
    m_llh.clear();
    m_withEpoch.clear();
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const Pending& p = m_pending[i];
        if (!p.epoch)
            continue;
        m_withEpoch.push_back(i);
        m_llh.push_back({p.latitude, p.longitude, units->ConvertDistance(p.height, UL_Job, UL_Metre)});
    }
    m_neh.assign(m_llh.size(), {NOVALUE, NOVALUE, NOVALUE});
    m_answers.assign(m_llh.size(), 4);
    if (m_services.wgsToGridMany && !m_llh.empty()) {
        m_services.wgsToGridMany(int(m_llh.size()), reinterpret_cast<const double(*)[3]>(m_llh.data()),
                                 reinterpret_cast<double(*)[3]>(m_neh.data()), m_answers.data());
    } else if (m_services.wgsToGrid) {
        for (size_t k = 0; k < m_llh.size(); ++k)
            m_answers[k] = m_services.wgsToGrid(m_llh[k][0], m_llh[k][1], m_llh[k][2], &m_neh[k][0], &m_neh[k][1],
                                                &m_neh[k][2]);
    }
    for (size_t k = 0; k < m_llh.size(); ++k) {
        // A position outside the system's range is answered without values:
        // none is taken, rather than a point moved to 0,0.
        Grid& grid = grids[m_withEpoch[k]];
        grid = {m_neh[k][0], m_neh[k][1], m_neh[k][2], false};
        grid.ok = m_answers[k] != 4 && grid.n != NOVALUE && grid.e != NOVALUE && grid.z != NOVALUE;
    }
    CTransform* t = m_services.transform ? m_services.transform() : nullptr;
    // The records of the batch go out together; a point that gets a note,
    // or a record that is not plain text, sends those before it first, so
    // the file keeps the order of the points.
    m_recordsSize = 0;
    std::vector<const Pending*> inRecords;
    const auto notReadjusted = [this, &raw, &c](const Pending& p) {
        raw.WriteNote(CLoadStr(kTextNotReadjusted).arg(QStringView(m_texts).mid(p.nameAt, p.nameSize)));
        c.state.showNotice = 1;
    };
    const auto refused = [&raw, &c] {
        if (c.state.noticeReason.isEmpty())
            c.state.noticeReason = raw.GetLastWriteError();
    };
    // The record is the point's last word in the file (a pass before that
    // failed part-way wrote it): appending it again changes
    // nothing the recompute stores. Once a point's record differs, each
    // later one of it is appended, so that the file keeps their order.
    QHash<QString, QString>& tail = c.state.readjustedTail;
    const auto endsTheFile = [&tail](QByteArrayView record) {
        if (tail.isEmpty())
            return false;
        const QString text = QString::fromUtf8(record);
        const auto it = tail.find(RawReplayState::ApRecordKey(text).toString());
        if (it == tail.end())
            return false;
        if (*it == text)
            return true;
        tail.erase(it);
        return false;
    };
    const auto sendRecords = [&] {
        if (!m_recordsSize)
            return;
        if (raw.WriteRecordsUtf8(QByteArrayView(m_records.data(), m_recordsSize)) != 1) {
            refused();
            for (const Pending* p : inRecords)
                notReadjusted(*p);
        }
        m_recordsSize = 0;
        inRecords.clear();
    };
    Pnt stored;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const Pending& p = m_pending[i];
        Grid g = grids[i];
        if (!g.ok) {
            sendRecords();
            notReadjusted(p);
            continue;
        }
        double e = units->ConvertDistance(g.e, UL_Metre, UL_Job);
        double n = units->ConvertDistance(g.n, UL_Metre, UL_Job);
        double z = units->ConvertDistance(g.z, UL_Metre, UL_Job);
        if (t)
            t->TransformPoint(e, n, z);
        for (qsizetype k = p.firstOffset; k < p.firstOffset + p.offsets; ++k) {
            const PendingOffset& o = m_offsets[size_t(k)];
            const double zenith = o.zenith * 0.017453292519943334;
            const double horizontal = o.slope * std::sin(zenith);
            const double vertical = o.slope * std::cos(zenith);
            const Pnt from(QString(), e, n, z);
            Pnt moved = from;
            if (dcalc_trav(from, o.azimuth, horizontal, moved, 1)) {
                e = moved.GetX();
                n = moved.GetY();
            }
            z += (o.hi - o.hr) + vertical;
        }
        // Appended at the end of the file, which the recompute after the
        // pass reads; a job point keeps its own name and description.
        const QString name = QString::fromRawData(m_texts.constData() + p.nameAt, p.nameSize);
        QStringView id = name;
        QStringView description = QStringView(m_texts).mid(p.descriptionAt, p.descriptionSize);
        if (raw.FindReplayedPoint(name, stored)) {
            id = stored.GetIdTxt();
            description = stored.GetDesc();
        }
        if (qsizetype(m_records.size()) < m_recordsSize + CTDSRaw::APRecordRoom)
            m_records.resize(size_t(m_recordsSize + CTDSRaw::APRecordRoom) * 2);
        if (const qsizetype size = raw.APRecordText(m_records.data() + m_recordsSize, id, n, e, z, description)) {
            if (endsTheFile(QByteArrayView(m_records.data() + m_recordsSize, size - 1)))
                continue;
            m_recordsSize += size;
            inRecords.push_back(&p);
            continue;
        }
        sendRecords();
        const QByteArray record = raw.APRecordBytes(id, n, e, z, description);
        if (endsTheFile(record))
            continue;
        if (raw.WriteRecordUtf8(record) != 1) {
            refused();
            notReadjusted(p);
        }
    }
    sendRecords();
    m_pending.clear();
    m_texts.resize(0);
    // The open epoch's offsets stay; the others are done.
    if (m_epochOpen && m_epochFirstOffset > 0) {
        m_offsets.erase(m_offsets.begin(), m_offsets.begin() + m_epochFirstOffset);
        m_epochFirstOffset = 0;
    } else if (!m_epochOpen) {
        m_offsets.clear();
        m_epochFirstOffset = 0;
    }
    m_pendingRaw = nullptr;
}

int CGnssReplayHooks::Readjust(RawReplayContext& c, const QString& line)
{
    // Read as the point reader reads a coordinate record (name, N, E, EL,
    // description), without building the point: every GNSS point of the
    // log passes here.
    RecordFields f(line);
    QString nameHolder, descriptionHolder;
    const QStringView name = f.view(1, u"", nameHolder).trimmed();
    // The logged coordinates give way to the new ones: only a check, which
    // changes no file, reads them.
    if (c.readOnly) {
        f.number(2, u"N ", NOVALUE);
        f.number(3, u"E ", NOVALUE);
        f.number(4, u"EL", NOVALUE);
        f.view(5, u"--", descriptionHolder);
        return f.result();
    }
    const QStringView description = f.view(5, u"--", descriptionHolder);
    const int result = f.result();
    if (m_pendingRaw && m_pendingRaw != &c.raw)
        Finish(c);
    m_pendingRaw = &c.raw;
    // Without an epoch since the point before, the point gets its note in
    // its turn.
    const qsizetype offsets = m_epochOpen ? qsizetype(m_offsets.size()) - m_epochFirstOffset : 0;
    m_pending.push_back({m_epochOpen, m_epochLatitude, m_epochLongitude, m_epochHeight, m_epochFirstOffset, offsets,
                         m_texts.size(), name.size(), m_texts.size() + name.size(), description.size()});
    m_texts.append(name);
    m_texts.append(description);
    // The epoch is used up: the next one's offsets follow this point's.
    m_epochOpen = false;
    m_epochFirstOffset = qsizetype(m_offsets.size());
    if (qsizetype(m_pending.size()) >= kBatch)
        Finish(c);
    return result;
}

int CGnssReplayHooks::GnssPoint(RawReplayContext& c, const QString& line)
{
    // The point itself is the point store's; the GNSS part is the position.
    const int result = next(RawHandler::PointStore, c, line);
    if (!isGs(line) || c.readOnly)
        return result;
    RawReplayState::GnssPosition& g = c.state.gnss;
    if (c.hasStation && g.latitude != NOVALUE && g.longitude != NOVALUE) {
        Pnt point;
        CRawRecordReplay::ReadRecordPoint(line, point);
        point.SetIdTxt(point.GetIdTxt().trimmed());
        c.raw.SetReplayedGeodetic(point);
    }
    return result;
}

int CGnssReplayHooks::StatisticsNote(RawReplayContext& c, const QString& line)
{
    RawReplayState::PointQuery& q = c.state.query;
    const CSurveyUtility* units = c.raw.Utility();
    const QStringView text = QStringView(line).mid(kStatisticsPrefix);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u',' && text[end] != u'\n')
            ++end;
        const QStringView piece = text.mid(start, end - start);
        start = end + 1;
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView key = piece.left(eq);
        const QString value = piece.mid(eq + 1).toString();
        if (key == u"Solution")
            q.lastSolution = value;
        else if (key == u"PDOPMax")
            q.lastPdop = units->ParseNumber(value);
        else if (key == u"SVMin")
            q.lastSatellites = int(units->ParseNumber(value));
    }
    return 1;
}

int CGnssReplayHooks::StatisticsRecord(RawReplayContext& c, const QString& line)
{
    Pnt point;
    const int result = CRawRecordReplay::ReadRecordPoint(line, point);
    RawReplayState::PointQuery& q = c.state.query;
    if (!q.name.isEmpty() && point.GetIdTxt() == q.name) {
        q.found = 1;
        q.solution = q.lastSolution;
        q.satellites = q.lastSatellites;
        q.pdop = q.lastPdop;
    }
    return result;
}
