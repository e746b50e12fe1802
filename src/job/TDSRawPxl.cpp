// The fixed-width data-recorder export: every raw record of a mode-7 pass
// becomes at most one record of 16-character fields.
#include <QDateTime>
#include <QLocale>

#include <cmath>

#include "job/RawFormat.h"
#include "job/RawOutputFile.h"
#include "job/TDSRaw.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kWidth = 16;
const char kVersion[] = "PXL77  V04-04.00";

// One output record built field by field. A field that cannot keep its
// columns spoils the record (it is left out); a description is cut instead.
class FixedRecord
{
public:
    explicit FixedRecord(const char* head) : m_text(QString::fromLatin1(head)) {}

    void Name(const QString& name)
    {
        if (name.size() > kWidth)
            m_fits = false;
        m_text += name.rightJustified(kWidth, u' ');
    }
    void Desc(const QString& desc)
    {
        if (desc.size() > kWidth)
            m_cut = true;
        m_text += desc.left(kWidth).leftJustified(kWidth, u' ');
    }
    // A number by a printf format that should give 16 characters.
    void Number(const char* format, double value)
    {
        const std::string s = rawfmt::format(format, value);
        if (s.size() > size_t(kWidth) || !std::isfinite(value))
            m_fits = false;
        m_text += QString::fromStdString(s);
    }
    void Raw(const QString& text) { m_text += text; }

    bool Fits() const { return m_fits; }
    bool Cut() const { return m_cut; }
    const QString& Text() const { return m_text; }

private:
    QString m_text;
    bool m_fits = true;
    bool m_cut = false;
};

bool field(const QString& line, int index, const char* tag, QString& out)
{
    return CTDSRaw::GetRecordField(line, index, QString::fromLatin1(tag), out, 1) == 1;
}

bool number(const QString& line, int index, const char* tag, double& out)
{
    out = 0.0;
    return CTDSRaw::GetRecordDouble(line, index, QString::fromLatin1(tag), out, 1) == 1;
}

bool integer(const QString& line, int index, const char* tag, int& out)
{
    out = 0;
    return CTDSRaw::GetRecordInt(line, index, QString::fromLatin1(tag), out, 1) == 1;
}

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
    const int distanceDigit = lengthBase == UL_IntlFoot || lengthBase == UL_UsFoot ? 2 : 1;

    // Scripted runs leave the date out, so their files compare byte for byte.
    QString when;
    CQVBaseApp* app = QVGetBaseApp();
    if (!app || !app->IsUnattended())
        when = QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yy HH:mm"));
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
    m_pxl.headerWritten = 1;
    return WritePxl(first) && WritePxl(second);
}

int CTDSRaw::ExportPxlRecord(const QString& line)
{
    if (!m_output)
        return 0;
    if (!m_pxl.headerWritten)
        PxlHeader();

    QString code;
    GetRecordField(line, 0, QString(), code, 0);

    auto put = [this](const FixedRecord& r) {
        if (!r.Fits()) {
            ++m_pxl.skipped;
            return 0;
        }
        if (r.Cut())
            ++m_pxl.cut;
        return WritePxl(r.Text());
    };

    if (code == QLatin1String("--")) {
        QString text;
        GetRecordField(line, 1, QString(), text, 1);
        return WritePxl(QStringLiteral("13NM") + text);
    }
    if (code == QLatin1String("AH")) {
        int dc = 0;
        double ra = 0.0;
        if (!integer(line, 1, "DC", dc) || !number(line, 4, "RA", ra))
            return 0;
        FixedRecord r("57RK");
        r.Number("%16.4f", ra);
        return put(r);
    }
    if (code == QLatin1String("BK")) {
        QString op, bp;
        double bs = 0.0, bc = 0.0;
        const bool okOp = field(line, 1, "OP", op);
        const bool okBp = field(line, 2, "BP", bp);
        const bool okBs = number(line, 3, "BS", bs);
        const bool okBc = number(line, 4, "BC", bc);
        if (okBs) {
            if (const auto& set = rawReplayServices().setBacksightAzimuth)
                set(ParseAngle(bs));
        }
        if (!okOp || !okBp || !okBs || !okBc)
            return 0;
        FixedRecord r("07NM");
        r.Name(op);
        r.Name(bp);
        r.Number("%16.7f", bs);
        r.Number("%16.7f", bc);
        return put(r);
    }
    if (code == QLatin1String("EP")) {
        QString t5, t6;
        GetRecordField(line, 5, QString(), t5, 0);
        GetRecordField(line, 6, QString(), t6, 0);
        double c[3] = {0.0, 0.0, 0.0};
        int gm = 0;
        if (t5.startsWith(QLatin1String("RH")) && t6.startsWith(QLatin1String("RV"))) {
            if (!number(line, 5, "RH", c[0]) || !number(line, 6, "RV", c[2]) || !integer(line, 9, "GM", gm))
                return 0;
        } else if (!number(line, 5, "RN", c[0]) || !number(line, 6, "RE", c[1]) || !number(line, 7, "RV", c[2])
                   || !integer(line, 10, "GM", gm)) {
            return 0;
        }
        const double q = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        const double metres = Utility()->ConvertDistance(q, UL_Job, UL_Metre);
        m_pxl.precision[0] = c[0];
        m_pxl.precision[1] = c[1];
        m_pxl.precision[2] = c[2];
        m_pxl.precisionClass = precisionClass(metres);
        m_pxl.solution = solutionCode(gm);
        return 1;
    }
    if (code == QLatin1String("LS")) {
        double hi = 0.0, hr = 0.0;
        if (number(line, 1, "HI", hi))
            m_pxl.instrumentHeight = hi;
        if (!number(line, 2, "HR", hr))
            return 0;
        QString hrText;
        GetRecordField(line, 2, QStringLiteral("HR"), hrText, 1);
        if (hrText.isEmpty())
            return 0;
        m_pxl.targetHeight = hr;
        FixedRecord r("03NM");
        r.Number("%16.4f", hr);
        return put(r);
    }
    if (code == QLatin1String("GS") || code == QLatin1String("GK") || code == QLatin1String("SP")
        || code == QLatin1String("AP")) {
        const bool gnss = code.startsWith(u'G');
        QString name, desc;
        double n = 0.0, e = 0.0, el = 0.0;
        if (!field(line, 1, "", name) || !number(line, 2, "N ", n) || !number(line, 3, "E ", e)
            || !number(line, 4, "EL", el) || !field(line, 5, "--", desc))
            return 0;
        FixedRecord r(gnss ? "18RK" : "08NM");
        r.Name(name);
        r.Number("%-16.4f", n);
        r.Number("%-16.4f", e);
        r.Number("%-16.4f", el);
        r.Desc(desc);
        bool cut = false;
        if (gnss) {
            // A solution code of two digits would shift the line; it becomes
            // 0 (unknown) and counts as cut.
            int solution = m_pxl.solution;
            if (solution < 0 || solution > 9) {
                solution = 0;
                cut = !r.Cut();
            }
            r.Raw(QString::fromStdString(rawfmt::format("%1d%1d", m_pxl.precisionClass, solution)));
        }
        const int written = put(r);
        if (written && cut)
            ++m_pxl.cut;
        return written;
    }
    if (code == QLatin1String("MO")) {
        double sf = 0.0;
        if (!number(line, 3, "SF", sf))
            return 0;
        FixedRecord r("06NM");
        r.Number("%16.10f", sf);
        return put(r);
    }
    if (code == QLatin1String("OC")) {
        QString op, desc;
        double n = 0.0, e = 0.0, el = 0.0;
        if (!field(line, 1, "OP", op) || !number(line, 2, "N ", n) || !number(line, 3, "E ", e)
            || !number(line, 4, "EL", el) || !field(line, 5, "--", desc))
            return 0;
        FixedRecord r("02NM");
        r.Name(op);
        r.Number("%-16.4f", n);
        r.Number("%-16.4f", e);
        r.Number("%-16.4f", el);
        r.Number("%16.4f", m_pxl.instrumentHeight);
        r.Desc(desc);
        return put(r);
    }
    const bool ob = code == QLatin1String("OB");
    const bool sk = code == QLatin1String("SK");
    const bool ss = code == QLatin1String("SS") || code == QLatin1String("TR");
    if (ob || sk || ss) {
        QString op, fp, desc;
        double angle = 0.0, ze = 0.0, sd = 0.0;
        if (!field(line, 1, "OP", op) || !field(line, 2, "FP", fp) || !number(line, 3, ob ? "AZ" : "AR", angle)
            || !number(line, 4, "ZE", ze) || !number(line, 5, "SD", sd) || !field(line, 6, "--", desc))
            return 0;
        const char* head = ob ? "09MC" : sk ? "09SO" : (ParseAngle(ze) < 180.0 - 1e-9 ? "09F1" : "09F2");
        FixedRecord r(head);
        r.Name(op);
        r.Name(fp);
        r.Number("%16.4f", sd);
        r.Number("%16.7f", ze);
        r.Number("%16.7f", angle);
        r.Desc(desc);
        return put(r);
    }
    return 0;
}
