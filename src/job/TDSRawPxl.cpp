// The fixed-width data-recorder export: every raw record of a mode-7 pass
// becomes at most one record of 16-character fields.
#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>

#include "job/RawFormat.h"
#include "job/RawOutputFile.h"
#include "job/TDSRaw.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kWidth = 16;
// Exactly 16 characters long. PxlHeader inserts it without padding, so a text of another length
// would shift the rest of the first header line.
const char kVersion[] = "PXL77  V04-04.00";

enum class Align { Right, Left };

// One output record built field by field. A field that cannot keep its
// columns spoils the record (it is left out); a description is cut instead.
// Every record of a pass is built in the same memory.
class FixedRecord
{
public:
    // Resizing to zero drops the previous record's text but keeps the memory. Because the buffer
    // is shared within a thread, only one FixedRecord may be in use at a time: building a second
    // would wipe the first.
    explicit FixedRecord(const char* head) : m_text(buffer())
    {
        m_text.resize(0);
        m_text += QLatin1StringView(head);
    }

    // Names are right-aligned, so a three-character name gets 13 spaces in front. A name over 16
    // characters is never shortened, since a shortened one could match another point.
    void Name(QStringView name)
    {
        if (name.size() > kWidth)
            m_fits = false;
        else
            m_text.resize(m_text.size() + kWidth - name.size(), u' ');
        m_text += name;
    }
    void Desc(QStringView desc)
    {
        if (desc.size() > kWidth) {
            m_cut = true;
            desc = desc.first(kWidth);
        }
        m_text += desc;
        // The text has at most 16 characters by now, so the padding count cannot be negative.
        m_text.resize(m_text.size() + kWidth - desc.size(), u' ');
    }
    // A number of so many decimals in its 16 columns, as printf's %16.Nf
    // (or %-16.Nf, left) writes it; to_chars gives the same digits without
    // printf's parsing and arbitrary-precision path, most of the export's time.
    void Number(double value, int decimals, Align align = Align::Right)
    {
        // A huge value needs more than 64 characters in fixed notation; to_chars then reports an
        // error, which spoils the record like any other number that is too wide.
        char buf[64];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        const qsizetype n = ec == std::errc() ? end - buf : 0;
        // Infinity and NaN convert without an error into short texts that would fit the columns,
        // hence the separate isfinite test. As for width, 1234.5 at 4 decimals takes 9 characters
        // and gets 7 spaces.
        if (ec != std::errc() || n > kWidth || !std::isfinite(value)) {
            m_fits = false;
            return;
        }
        if (align == Align::Right)
            m_text.resize(m_text.size() + kWidth - n, u' ');
        m_text.append(QLatin1StringView(buf, n));
        if (align == Align::Left)
            m_text.resize(m_text.size() + kWidth - n, u' ');
    }
    // Nothing is padded or checked here, so the caller must pass text of a fixed width.
    void Raw(const QString& text) { m_text += text; }

    // The record's line end, so that it goes out without another copy.
    void End() { m_text += u'\n'; }

    bool Fits() const { return m_fits; }
    bool Cut() const { return m_cut; }
    // The reference is to the shared buffer, so it has to be used before the next record is built
    // on this thread.
    const QString& Text() const { return m_text; }

private:
    static QString& buffer()
    {
        thread_local QString text;
        // The longest records have a four-character head and six fields, 100 characters plus the
        // line end, so the reserve spares them any growth.
        if (text.capacity() < 256)
            text.reserve(256);
        return text;
    }

    QString& m_text;
    bool m_fits = true;
    bool m_cut = false;
};

// A field seen in place; holder keeps a copy only when the line's ends had to
// come out of it.
struct Field
{
    // This can point into the parsed line, so the line must outlive the Field.
    QStringView text;
    QString holder;
};

bool field(const QString& line, int index, QStringView tag, Field& out)
{
    return CTDSRaw::GetFieldView(line, index, tag, out.text, out.holder, 1) == 1;
}

// The tag as a view: a string made for it at every field was a good part of
// the export's allocations.
bool number(const QString& line, int index, QStringView tag, double& out)
{
    out = 0.0;
    return CTDSRaw::GetFieldDouble(line, index, tag, out, 1) == 1;
}

bool integer(const QString& line, int index, QStringView tag, int& out)
{
    out = 0;
    return CTDSRaw::GetFieldInt(line, index, tag, out, 1) == 1;
}

// Limits are in metres and belong to the lower class: 0.025 gives 1, 0.03 gives 2. A NaN fails
// every comparison and ends up in 5.
int precisionClass(double metres)
{
    if (metres <= 0.025)
        return 1;
    if (metres <= 0.05)
        return 2;
    if (metres <= 0.1)
        return 3;
    if (metres <= 0.1328125)
        return 4;
    return 5;
}

int solutionCode(int gm)
{
    switch (gm) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 4: return 6;
    case 6:
    case 7: return 4;
    // Modes without an entry pass through unchanged, so the result may have two digits or be
    // negative; the GS branch of ExportPxlRecord deals with that.
    default: return gm;
    }
}

} // namespace

int CTDSRaw::WritePxl(const QString& text)
{
    if (!m_output)
        return 0;
    return m_output->WriteText(text + u'\n');
}

int CTDSRaw::PxlHeader()
{
    CSurveyUtility* u = Utility();
    int angleDigit = 1;
    switch (CSurveyUtilityBase::GetUnitAngBase(u->GetUnitAng(0))) {
    case UA_Gon: angleDigit = 2; break;
    case UA_Radian: angleDigit = 4; break;
    default: break; // degrees-minutes-seconds; the raw file holds no other
    }
    const int lengthBase = CSurveyUtilityBase::GetUnitLenBase(u->GetUnitLen(0));
    // Both kinds of foot share digit 2, and every other length unit is written as 1.
    const int distanceDigit = lengthBase == UL_IntlFoot || lengthBase == UL_UsFoot ? 2 : 1;

    // Scripted runs leave the date out, so their files compare byte for byte.
    QString when;
    CQVBaseApp* app = QVGetBaseApp();
    if (!app || !app->IsUnattended())
        when = QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yy HH:mm"));
    // With a three-letter month the date takes 15 characters, but a locale's abbreviation may be
    // longer. It is then cut to the column and counted.
    if (when.size() > kWidth) {
        when.truncate(kWidth);
        ++m_pxl.cut;
    }
    QString first = QStringLiteral("00NM") + QString::fromLatin1(kVersion) + QString(4, u' ')
        + when.leftJustified(kWidth, u' ') + QString::number(angleDigit) + QString::number(distanceDigit)
        + QStringLiteral("1111");

    // The project's path keeps its column: a longer one keeps its end, which
    // names the project.
    QString project = m_projectPath;
    if (project.size() > kWidth) {
        project = project.right(kWidth);
        ++m_pxl.cut;
    }
    const QString second = QStringLiteral("10NM") + project.leftJustified(kWidth, u' ') + QStringLiteral("021111");
    // Set before the lines are written, so a header that fails is not tried again at the next
    // record. If the first line fails, the second is not attempted.
    m_pxl.headerWritten = 1;
    return WritePxl(first) && WritePxl(second);
}

// Handles one raw line and returns 0 when nothing came of it. Lines must arrive in file order,
// because some only leave values in m_pxl for later ones: EP sets the quality digits for the GS
// and GK lines after it, and LS sets the instrument height for OC.
int CTDSRaw::ExportPxlRecord(const QString& line)
{
    if (!m_output)
        return 0;
    // The header goes out with the first line seen, even if that line itself produces no record.
    if (!m_pxl.headerWritten)
        PxlHeader();

    Field code;
    GetFieldView(line, 0, QStringView(), code.text, code.holder, 0);

    // Finishes a record: one that does not fit is counted as skipped and not written, one with a
    // shortened description is counted as cut and written. Lines that return earlier because a
    // field is missing are in neither count.
    auto put = [this](FixedRecord& r) {
        if (!r.Fits()) {
            ++m_pxl.skipped;
            return 0;
        }
        if (r.Cut())
            ++m_pxl.cut;
        r.End();
        return m_output->WriteText(r.Text());
    };

    if (code.text == QLatin1String("--")) {
        QString text;
        GetRecordField(line, 1, QString(), text, 1);
        return WritePxl(QStringLiteral("13NM") + text);
    }
    if (code.text == QLatin1String("AH")) {
        int dc = 0;
        double ra = 0.0;
        if (!integer(line, 1, u"DC", dc) || !number(line, 4, u"RA", ra))
            return 0;
        FixedRecord r("57RK");
        r.Number(ra, 4);
        return put(r);
    }
    if (code.text == QLatin1String("BK")) {
        Field op, bp;
        double bs = 0.0, bc = 0.0;
        // All four fields are read before any is judged, because the azimuth is of use even when
        // the others are missing.
        const bool okOp = field(line, 1, u"OP", op);
        const bool okBp = field(line, 2, u"BP", bp);
        const bool okBs = number(line, 3, u"BS", bs);
        const bool okBc = number(line, 4, u"BC", bc);
        // The backsight azimuth is passed on before the completeness test below, so later steps of
        // the replay get it even if this BK line yields no record.
        if (okBs) {
            if (const auto& set = rawReplayServices().setBacksightAzimuth)
                set(ParseAngle(bs));
        }
        if (!okOp || !okBp || !okBs || !okBc)
            return 0;
        FixedRecord r("07NM");
        r.Name(op.text);
        r.Name(bp.text);
        r.Number(bs, 7);
        r.Number(bc, 7);
        return put(r);
    }
    if (code.text == QLatin1String("EP")) {
        QString t5, t6;
        // Fields 5 and 6 are fetched without a tag, to see from their first letters which EP form
        // WriteEPRecord used.
        GetRecordField(line, 5, QString(), t5, 0);
        GetRecordField(line, 6, QString(), t6, 0);
        double c[3] = {0.0, 0.0, 0.0};
        int gm = 0;
        // In the short form RH already holds the whole horizontal part, so c[1] stays 0 and the
        // root below comes out the same for both forms.
        if (t5.startsWith(QLatin1String("RH")) && t6.startsWith(QLatin1String("RV"))) {
            if (!number(line, 5, u"RH", c[0]) || !number(line, 6, u"RV", c[2]) || !integer(line, 9, u"GM", gm))
                return 0;
        } else if (!number(line, 5, u"RN", c[0]) || !number(line, 6, u"RE", c[1]) || !number(line, 7, u"RV", c[2])
                   || !integer(line, 10, u"GM", gm)) {
            return 0;
        }
        const double q = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // The class limits are metric, so the job's unit is converted first. Deviations of 0.02,
        // 0.02 and 0.01 metres give 0.03 and thus class 2.
        const double metres = Utility()->ConvertDistance(q, UL_Job, UL_Metre);
        m_pxl.precision[0] = c[0];
        m_pxl.precision[1] = c[1];
        m_pxl.precision[2] = c[2];
        m_pxl.precisionClass = precisionClass(metres);
        m_pxl.solution = solutionCode(gm);
        // No record is written for EP; the 1 says that its values were taken over. They hold until
        // the next complete EP line.
        return 1;
    }
    if (code.text == QLatin1String("LS")) {
        double hi = 0.0, hr = 0.0;
        // The instrument height is kept even if the target height proves missing and the line
        // gives no record.
        if (number(line, 1, u"HI", hi))
            m_pxl.instrumentHeight = hi;
        if (!number(line, 2, u"HR", hr))
            return 0;
        QString hrText;
        GetRecordField(line, 2, QStringLiteral("HR"), hrText, 1);
        // An HR tag with nothing behind it must not pass as a height of zero, so the line ends
        // here and the former target height stays.
        if (hrText.isEmpty())
            return 0;
        m_pxl.targetHeight = hr;
        FixedRecord r("03NM");
        r.Number(hr, 4);
        return put(r);
    }
    if (code.text == QLatin1String("GS") || code.text == QLatin1String("GK") || code.text == QLatin1String("SP")
        || code.text == QLatin1String("AP")) {
        // GS and GK lines get head 18RK and two quality digits at the end; SP and AP lines get
        // 08NM without them.
        const bool gnss = code.text.startsWith(u'G');
        Field name, desc;
        double n = 0.0, e = 0.0, el = 0.0;
        if (!field(line, 1, u"", name) || !number(line, 2, u"N ", n) || !number(line, 3, u"E ", e)
            || !number(line, 4, u"EL", el) || !field(line, 5, u"--", desc))
            return 0;
        FixedRecord r(gnss ? "18RK" : "08NM");
        r.Name(name.text);
        r.Number(n, 4, Align::Left);
        r.Number(e, 4, Align::Left);
        r.Number(el, 4, Align::Left);
        r.Desc(desc.text);
        bool cut = false;
        if (gnss) {
            // A solution code of two digits would shift the line; it becomes
            // 0 (unknown) and counts as cut.
            int solution = m_pxl.solution;
            if (solution < 0 || solution > 9) {
                solution = 0;
                // put() already counts a record whose description was cut, so the replaced
                // solution code is counted only if that did not happen. A record cut in both
                // places counts once.
                cut = !r.Cut();
            }
            r.Raw(QString::fromStdString(rawfmt::format("%1d%1d", m_pxl.precisionClass, solution)));
        }
        const int written = put(r);
        if (written && cut)
            ++m_pxl.cut;
        return written;
    }
    if (code.text == QLatin1String("MO")) {
        double sf = 0.0;
        if (!number(line, 3, u"SF", sf))
            return 0;
        FixedRecord r("06NM");
        r.Number(sf, 10);
        return put(r);
    }
    if (code.text == QLatin1String("OC")) {
        Field op, desc;
        double n = 0.0, e = 0.0, el = 0.0;
        if (!field(line, 1, u"OP", op) || !number(line, 2, u"N ", n) || !number(line, 3, u"E ", e)
            || !number(line, 4, u"EL", el) || !field(line, 5, u"--", desc))
            return 0;
        FixedRecord r("02NM");
        r.Name(op.text);
        r.Number(n, 4, Align::Left);
        r.Number(e, 4, Align::Left);
        r.Number(el, 4, Align::Left);
        // OC lines carry no instrument height of their own, so the one from the latest LS line is
        // used.
        r.Number(m_pxl.instrumentHeight, 4);
        r.Desc(desc.text);
        return put(r);
    }
    const bool ob = code.text == QLatin1String("OB");
    const bool sk = code.text == QLatin1String("SK");
    const bool ss = code.text == QLatin1String("SS") || code.text == QLatin1String("TR");
    if (ob || sk || ss) {
        Field op, fp, desc;
        double angle = 0.0, ze = 0.0, sd = 0.0;
        // OB lines hold an azimuth under AZ, the others an angle under AR, both at index 3. The
        // output puts the distance first and the angle last.
        if (!field(line, 1, u"OP", op) || !field(line, 2, u"FP", fp) || !number(line, 3, ob ? u"AZ" : u"AR", angle)
            || !number(line, 4, u"ZE", ze) || !number(line, 5, u"SD", sd) || !field(line, 6, u"--", desc))
            return 0;
        // For SS and TR the zenith angle decides the face: 92 degrees gives 09F1, 268 gives 09F2.
        // The small tolerance sends an angle that rounding left just under 180 to face two. Only
        // the comparison uses the parsed angle; the record gets the raw value.
        const char* head = ob ? "09MC" : sk ? "09SO" : (ParseAngle(ze) < 180.0 - 1e-9 ? "09F1" : "09F2");
        FixedRecord r(head);
        r.Name(op.text);
        r.Name(fp.text);
        r.Number(sd, 4);
        r.Number(ze, 7);
        r.Number(angle, 7);
        r.Desc(desc.text);
        return put(r);
    }
    // Any other record code has no counterpart in the export and is passed over without being
    // counted.
    return 0;
}
