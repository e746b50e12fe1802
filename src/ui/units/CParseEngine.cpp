/*
 * Evaluates a typed distance, station, direction or bearing, which may hold one arithmetic
 * operator and point pairs such as A..B, and gives it in the wanted unit. Plain numbers take the
 * short way through quickNumber. Other text starts as one unclassified word in one chain; Parse
 * classifies and splits words, and each further reading of a word adds a chain, until no word is
 * left unclassified. The first complete chain with a known pattern decides the outcome. The word
 * parsers read the units that EvaluateDistance and EvaluateDirection store, so these must be set
 * before Parse runs.
 */
#include "ui/units/CParseEngine.h"

#include <cmath>

#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/NumText.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointFinder.h"
#include "ui/units/PointGeometry.h"
#include "ui/units/UnitsText.h"

namespace {

// Entries longer than this, or with more separators than any pattern holds,
// are refused before the readings are built: every split position is tried,
// so the number of readings grows very fast with the separators.
constexpr int kMaxEntryLength = 128;
// Matches the two point pairs that the longest patterns hold.
constexpr int kMaxPointPairs = 2;
// Parse checks this before it works on each further word; an entry with more readings is refused
// instead of taking ever longer.
constexpr size_t kMaxChains = 256;

const QChar kDegree(0x00B0);

// Only ASCII digits count; QChar::isDigit would also take digits of other scripts, which
// tokenNumber refuses.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Pairs are counted at every start position and may overlap: "A..B" has one, "A...B" has two.
int countPointPairs(const QString& t)
{
    int n = 0;
    for (int i = 0; i + 1 < t.size(); ++i)
        if (t[i] == QLatin1Char('.') && t[i + 1] == QLatin1Char('.'))
            ++n;
    return n;
}

// Reads one blank-free token as a whole number.
bool tokenNumber(const QString& tok, double& out)
{
    // The number reader works on char, so characters beyond ASCII are refused before the narrowing
    // cast could turn them into others. The buffer is not terminated; its end is passed along
    // instead.
    char buf[96];
    if (tok.isEmpty() || tok.size() >= static_cast<int>(sizeof buf))
        return false;
    for (int i = 0; i < tok.size(); ++i) {
        const char16_t c = tok[i].unicode();
        if (c > 127)
            return false;
        buf[i] = static_cast<char>(c);
    }
    return ReadWholeNumber(buf, buf + tok.size(), out) && std::isfinite(out);
}

// Takes degrees. Quadrants count clockwise from north-east: 1 is NE, 2 SE, 3 SW, 4 NW. An angle of
// 30 becomes 30, 150, 210 or 330.
double quadrantToAzimuth(int quadrant, double v)
{
    switch (quadrant) {
    case 1: return v;
    case 2: return 180.0 - v;
    case 3: return 180.0 + v;
    default: return 360.0 - v;
    }
}

} // namespace

// Division by zero is not caught here; the infinity or NaN it gives is refused by the last check
// in CParseChain::Evaluate, and so is the NOVALUE of an unknown operator.
double CParseWord::ApplyOperator(double left, int op, double right)
{
    switch (op) {
    case Plus: return left + right;
    case Minus: return left - right;
    case Times: return left * right;
    case Divide: return left / right;
    default: return NOVALUE;
    }
}

// One word that fits nothing spoils its chain only; Parse passes over it and may still find
// another chain that works.
bool CParseChain::IsComplete() const
{
    for (const CParseWord& w : words)
        if (w.kind == CParseWord::Unclassified || w.kind == CParseWord::Unrecognized)
            return false;
    return true;
}

// Looks into words still to be split as well, so the answer is the same before and after the
// split. Parse uses it to decide whether words may be point names: without ".." the entry 12 is
// only ever a number.
bool CParseChain::HoldsPointPair() const
{
    for (const CParseWord& w : words) {
        if (w.kind == CParseWord::PointPair)
            return true;
        if (w.kind == CParseWord::Unclassified && w.text.contains(QLatin1String("..")))
            return true;
    }
    return false;
}

// Writes the chain as one letter per word: P for a point, V a value, O an operator, D a point
// pair. "5+A..B" becomes VOPDP. The text is empty when the words form nothing that Evaluate can
// compute, and a new pattern needs a branch there as well as an entry here.
QString CParseChain::Pattern() const
{
    QString s;
    for (const CParseWord& w : words) {
        if (w.kind == CParseWord::Point)
            s += QLatin1Char('P');
        else if (w.IsValue())
            s += QLatin1Char('V');
        else if (w.IsOperator())
            s += QLatin1Char('O');
        else if (w.kind == CParseWord::PointPair)
            s += QLatin1Char('D');
        else
            return QString();
    }
    static const char* const patterns[] = {"VOV", "PDP", "VOPDP", "PDPOV", "PDPDP",
                                           "PDPDPOV", "VOPDPDP", "PDPOPDP"};
    // A single letter of any kind passes; of these Evaluate accepts only V.
    if (s.size() == 1)
        return s;
    for (const char* p : patterns)
        if (s == QLatin1String(p))
            return s;
    return QString();
}

CParseEngine::CParseEngine(const CSurveyUtility& units)
    : m_units(units), m_points(units.GetPointFinder())
{
}

CParseEngine::~CParseEngine() = default;

bool CParseEngine::EvaluateDistance(const QString& text, int inUnit, int outUnit, double* result,
                                    QString* errorText, int allowPointToPoint, int allowOperators)
{
    // Fetched anew for each evaluation, so the engine follows a finder that changed since it was
    // constructed.
    m_points = m_units.GetPointFinder();
    m_inLen = inUnit != 0 ? inUnit : m_units.GetUnitLen(0);
    m_outLen = outUnit != 0 ? outUnit : m_units.GetUnitLen(0);
    m_operators = allowOperators == 1;
    // Without operators a plus sign belongs to station notation.
    const int type = allowOperators == 1 ? DistanceType : StationType;
    return Parse(text, type, result, errorText, allowPointToPoint, allowOperators);
}

bool CParseEngine::EvaluateDirection(const QString& text, int inUnit, int outUnit, double* result,
                                     QString* errorText, int allowPointToPoint,
                                     int allowOperators, int noQuadrantDigit)
{
    m_points = m_units.GetPointFinder();
    m_inAng = inUnit != 0 ? inUnit : m_units.GetUnitAng(0);
    // Without an output unit the result is in decimal degrees (6), whatever the input unit is.
    m_outAng = outUnit != 0 ? outUnit : 6;
    m_operators = allowOperators == 1;
    // In a bearing made of digits the first one names the quadrant (see ClassifyBearing). Entries
    // with point pairs, and callers that pass noQuadrantDigit as 1, get the plain direction
    // reading, where every digit belongs to the angle.
    const int type = m_units.GetDirection(0) == 2 && noQuadrantDigit != 1 &&
                             !text.contains(QLatin1String(".."))
                         ? BearingType
                         : DirectionType;
    return Parse(text, type, result, errorText, allowPointToPoint, allowOperators);
}

// On success *result is set and *errorText is left alone; on failure it is the other way round.
// Both pointers may be null. The chains are dropped in either case, so nothing carries over into
// the next entry.
bool CParseEngine::Parse(const QString& text, int type, double* result, QString* errorText,
                         int allowPointToPoint, int allowOperators)
{
    const bool p2p = allowPointToPoint == 1;
    const bool ops = allowOperators == 1;
    m_operators = ops;
    Clear();

    auto fail = [&]() {
        Clear();
        if (errorText) {
            if (type == BearingType)
                *errorText = UnitsText(15591).replace(QLatin1String("%s"), text);
            else if (type == StationType)
                *errorText = UnitsText(15592) + text;
            else
                *errorText = UnitsText(15593) + text;
        }
        return false;
    };

    if (quickNumber(text, type, result))
        return true;

    if (text.trimmed().isEmpty() || text.size() > kMaxEntryLength ||
        countPointPairs(text) > kMaxPointPairs)
        return fail();

    auto first = std::make_unique<CParseChain>();
    first->words.emplace_back(text, CParseWord::Unclassified);
    m_chains.push_back(std::move(first));

    {
        // The whole text is tried as one word before anything is split, so that signs belonging to
        // a value survive: where dashes separate degrees and minutes, 12-30 is 12 degrees 30
        // minutes and not a subtraction. Only a text that fits nothing stays unclassified and
        // reaches the loop below.
        const bool pointsAllowed = m_chains[0]->HoldsPointPair();
        const std::vector<CParseWord> alts = ClassifyWord(m_chains[0]->words[0], type, pointsAllowed);
        if (!alts.empty()) {
            std::vector<std::vector<CParseWord>> as;
            for (const CParseWord& w : alts)
                as.push_back({w});
            replace(0, 0, as);
        }
    }

    // Each round handles the first unclassified word and then searches from the front again,
    // because replace changes both the chain list and the word positions. The loop ends because a
    // round either settles a word or cuts it into shorter ones.
    for (;;) {
        size_t ci = 0, wi = 0;
        bool found = false;
        for (ci = 0; ci < m_chains.size() && !found; ++ci) {
            for (wi = 0; wi < m_chains[ci]->words.size(); ++wi) {
                if (m_chains[ci]->words[wi].kind == CParseWord::Unclassified) {
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        if (!found)
            break;
        if (m_chains.size() > kMaxChains)
            return fail();

        // A copy is needed, since replace erases this very word from the chain.
        const CParseWord word = m_chains[ci]->words[wi];
        // Within the loop splitting goes before classifying: a word is read as a value or a point
        // only when it cannot be cut any further.
        const std::vector<std::vector<CParseWord>> parts = split(word, p2p, ops);
        if (!parts.empty()) {
            replace(ci, wi, parts);
            continue;
        }
        const std::vector<CParseWord> alts = ClassifyWord(word, type, m_chains[ci]->HoldsPointPair());
        if (alts.empty()) {
            // The mark keeps the search from finding the word again; the chain stays in the list
            // and is passed over at the end.
            m_chains[ci]->words[wi].kind = CParseWord::Unrecognized;
            continue;
        }
        std::vector<std::vector<CParseWord>> as;
        for (const CParseWord& w : alts)
            as.push_back({w});
        replace(ci, wi, as);
    }

    // Chains are tried in list order and the first usable one is final: when its evaluation fails,
    // for example on a division by zero, the entry fails and later chains are not tried.
    for (const auto& chain : m_chains) {
        if (!chain->IsComplete() || chain->Pattern().isEmpty())
            continue;
        double v = 0.0;
        if (!chain->Evaluate(*this, type, &v))
            return fail();
        if (result)
            *result = v;
        Clear();
        return true;
    }
    return fail();
}

// Reads digits with at most one point and a leading minus; v is in the input unit, with packed
// minutes and seconds already turned into decimal degrees. To quickNumber a false means "not for
// the short way", and the full parse then decides.
bool CParseEngine::ReadPlainAngle(const char* buf, int n, int unit, double& v)
{
    int dot = -1, digits = 0;
    for (int i = 0; i < n; ++i) {
        if (buf[i] >= '0' && buf[i] <= '9')
            ++digits;
        else if (buf[i] == '.' && dot < 0)
            dot = i;
        else if (!(buf[i] == '-' && i == 0))
            return false;
    }
    // The length limit also keeps the copied decimals within last[48] below.
    if (digits == 0 || n > 40)
        return false;
    if (CSurveyUtilityBase::GetUnitAngBase(unit) == 8 && dot >= 0 && (unit == 7 || unit == 8)) {
        // Packed minutes and seconds after the point.
        const bool negative = buf[0] == '-';
        const int degStart = negative ? 1 : 0;
        if (dot == degStart)
            return false; // no whole degrees: left to the full parse
        // Missing digits count as zeros, so 12.3 is 12 degrees 30 minutes.
        char frac[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
        const int fracLen = n - dot - 1;
        double D = 0.0, M = 0.0, S = 0.0;
        if (!ReadWholeNumber(buf, buf + dot, D))
            return false;
        for (int k = 0; k < fracLen && k < 4; ++k)
            frac[k] = buf[dot + 1 + k];
        // Digits beyond the packed ones are the decimals of the last part.
        char last[48];
        // Builds the last part as a number of its own. For 12.3045, unit 8 has 30 minutes and
        // "45.0" seconds, together 12.5125; unit 7 has "30.450" minutes, which is 12.5075.
        int ln = 0;
        last[ln++] = frac[unit == 7 ? 0 : 2];
        last[ln++] = frac[unit == 7 ? 1 : 3];
        last[ln++] = '.';
        for (int k = unit == 7 ? 2 : 4; k < fracLen; ++k)
            last[ln++] = buf[dot + 1 + k];
        // The closing zero makes sure that a digit follows the point even when no typed digits are
        // left over.
        last[ln++] = '0';
        if (unit == 7) {
            if (!ReadWholeNumber(last, last + ln, M))
                return false;
        } else {
            M = (frac[0] - '0') * 10 + (frac[1] - '0');
            if (!ReadWholeNumber(last, last + ln, S))
                return false;
        }
        // Whole degrees of zero cannot show a sign, so it is taken from the text: -0.30 has to
        // become -0.5, not 0.5.
        if (D < 0.0 || (D == 0.0 && negative))
            v = D - M * (1.0 / 60.0) - S * (1.0 / 3600.0);
        else
            v = D + M * (1.0 / 60.0) + S * (1.0 / 3600.0);
    } else {
        if (dot == 0)
            return false; // a leading point: left to the full parse
        if (!ReadWholeNumber(buf, buf + n, v))
            return false;
    }
    return true;
}

bool CParseEngine::quickNumber(const QString& text, int type, double* result) const
{
    // Gives exactly what the full parse gives for these texts: one word,
    // read as a value, no point look-up (there is no "..").
    if (type == BearingType || text.size() == 0 || text.size() > 40)
        return false;
    // Units 9 and 10 are latitude and longitude; ParseAngleText handles their letters and reads
    // the rest as unit 8, so they are left to it.
    if (type == DirectionType && (m_inAng == 9 || m_inAng == 10))
        return false;
    char buf[48];
    int n = 0, dot = -1, digits = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && dot < 0)
            dot = n;
        else if (!(c == u'-' && i == 0))
            return false;
        buf[n++] = static_cast<char>(c);
    }
    if (digits == 0)
        return false;
    double v = 0.0;
    if (type == DistanceType || type == StationType) {
        if (!ReadWholeNumber(buf, buf + n, v) || v == NOVALUE)
            return false;
        const double out = m_units.ConvertDistance(v, m_inLen, m_outLen);
        if (!std::isfinite(out))
            return false;
        if (result)
            *result = out;
        return true;
    }
    const int unit = m_inAng;
    if (!ReadPlainAngle(buf, n, unit, v))
        return false;
    if (v == NOVALUE || !std::isfinite(v))
        return false;
    const double out = m_units.ConvertAngle(v, unit, m_outAng);
    if (!std::isfinite(out))
        return false;
    if (result)
        *result = out;
    return true;
}

// Puts each alternative in the place of the word. The first one changes the chain itself, the
// others go into copies appended at the end, so the indices of existing chains stay valid.
// "A..B..C" has two cuts: "A" with "B..C" stays in place, "A..B" with "C" becomes a new chain.
// alts must not be empty.
void CParseEngine::replace(size_t chain, size_t word,
                           const std::vector<std::vector<CParseWord>>& alts)
{
    const std::vector<CParseWord> original = m_chains[chain]->words;
    for (size_t a = 1; a < alts.size(); ++a) {
        auto copy = std::make_unique<CParseChain>();
        copy->words = original;
        copy->words.erase(copy->words.begin() + static_cast<std::ptrdiff_t>(word));
        copy->words.insert(copy->words.begin() + static_cast<std::ptrdiff_t>(word),
                           alts[a].begin(), alts[a].end());
        m_chains.push_back(std::move(copy));
    }
    std::vector<CParseWord>& w = m_chains[chain]->words;
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(word));
    w.insert(w.begin() + static_cast<std::ptrdiff_t>(word), alts[0].begin(), alts[0].end());
}

// Returns the ways to cut a word into left part, separator and right part. Every ".." gives a way
// of its own; operators are looked at only when there is none, and give one way at most. "5+A..B"
// is thus cut into "5+A" and "B" first, and "5+A" in a later round.
std::vector<std::vector<CParseWord>> CParseEngine::split(const CParseWord& word, bool pointPairs,
                                                         bool operators) const
{
    std::vector<std::vector<CParseWord>> out;
    const QString& t = word.text;
    if (pointPairs) {
        // Every ".." that starts after the first character and ends before the last.
        for (int i = 1; i + 2 < t.size(); ++i) {
            if (t[i] == QLatin1Char('.') && t[i + 1] == QLatin1Char('.')) {
                out.push_back({CParseWord(t.left(i), CParseWord::Unclassified),
                               CParseWord(QStringLiteral(".."), CParseWord::PointPair),
                               CParseWord(t.mid(i + 2), CParseWord::Unclassified)});
            }
        }
        if (!out.empty())
            return out;
    }
    if (!operators)
        return out;
    // A minus sign after the first character followed by another one: the
    // dashes separate degrees, minutes and seconds.
    const int firstInnerMinus = t.indexOf(QLatin1Char('-'), 1);
    if (firstInnerMinus > 0 && t.indexOf(QLatin1Char('-'), firstInnerMinus + 1) > 0)
        return out;
    // The table order decides when a word holds several operators. 5-2+1 is cut at the plus, then
    // 5-2 at the minus; the resulting VOVOV is no known pattern, so the entry is refused.
    static const struct
    {
        char c;
        int kind;
    } ops[] = {{'+', CParseWord::Plus},
               {'-', CParseWord::Minus},
               {'*', CParseWord::Times},
               {'/', CParseWord::Divide}};
    for (const auto& op : ops) {
        const int pos = t.indexOf(QLatin1Char(op.c));
        if (pos < 0)
            continue;
        // The first occurrence decides: one at the start or the end means
        // this operator cannot split the word.
        if (pos < 1 || pos >= t.size() - 1)
            continue;
        const QString left = t.left(pos);
        const QString right = t.mid(pos + 1);
        if (left.trimmed().isEmpty() || right.trimmed().isEmpty())
            continue;
        out.push_back({CParseWord(left, CParseWord::Unclassified),
                       CParseWord(QString(QLatin1Char(op.c)), op.kind),
                       CParseWord(right, CParseWord::Unclassified)});
        return out;
    }
    return out;
}

// Gives at most one value reading and one point reading, the value first, so replace keeps the
// value in the existing chain and puts the point into a new one. In "100..101", with both names
// known as points, each side has two readings, but only the chain with a point on both sides forms
// the pattern PDP.
std::vector<CParseWord> CParseEngine::ClassifyWord(const CParseWord& word, int type,
                                               bool pointsAllowed) const
{
    std::vector<CParseWord> out;
    const QString& t = word.text;
    // A word with two decimal points cannot be a number but may still be the name of a point.
    const bool onePointAtMost = t.count(QLatin1Char('.')) <= 1;
    double v = 0.0;
    if (onePointAtMost) {
        switch (type) {
        case DirectionType:
            if (ParseAngleText(t, &v)) {
                CParseWord w(t, CParseWord::Angle);
                w.value = v;
                out.push_back(w);
            }
            break;
        case BearingType: {
            int kind = 0;
            if (ClassifyBearing(t, &kind, &v)) {
                CParseWord w(t, kind);
                w.value = v;
                out.push_back(w);
            }
            break;
        }
        case DistanceType: {
            // Only the one leading plus sign is dropped: "+5+3" is not 53.
            const QString d = t.trimmed().startsWith(QLatin1Char('+')) ? t.trimmed().mid(1) : t;
            if (ParseDistanceText(d, &v)) {
                CParseWord w(t, CParseWord::Distance);
                w.value = v;
                out.push_back(w);
            }
            break;
        }
        case StationType:
            if (ClassifyStation(t, &v)) {
                CParseWord w(t, CParseWord::Station);
                w.value = v;
                out.push_back(w);
            }
            break;
        default:
            break;
        }
    }
    if (pointsAllowed && m_points) {
        if (CgPoint* p = m_points->FindPoint(t)) {
            CParseWord w(t, CParseWord::Point);
            w.point = p;
            out.push_back(w);
        }
    }
    return out;
}

// ---------------------------------------------------------------- angles

bool CParseEngine::ParseAngleText(const QString& input, double* value) const
{
    // The steps build on each other: compass letter, hemisphere letter, quadrant letters, unit
    // mark, number. Each one removes its letters from t, so the next sees only the rest. The
    // number is read in m_inAng unless a mark names another unit, and is converted to m_outAng at
    // the end.
    if (input.isEmpty() || input.count(QLatin1Char('.')) >= 2)
        return false;
    QString t = input.toLower().trimmed();
    if (t.isEmpty())
        return false;

    // Single compass letters.
    if (t.size() == 1) {
        const char16_t c = t[0].unicode();
        // The letters stand for degrees whatever the input unit is; -1 marks any other character,
        // which goes on to the number parsing.
        const double deg = c == u'n' ? 0.0 : c == u'e' ? 90.0 : c == u's' ? 180.0 : c == u'w' ? 270.0 : -1.0;
        if (deg >= 0.0) {
            *value = m_units.ConvertAngle(deg, 6, m_outAng);
            return true;
        }
    }

    int unit = m_inAng;
    double sign = 1.0;
    if (unit == 9 || unit == 10) {
        // Latitude takes n or s, longitude e or w; the other pair is a mistake.
        const QChar neg = unit == 9 ? QLatin1Char('s') : QLatin1Char('w');
        const QChar pos = unit == 9 ? QLatin1Char('n') : QLatin1Char('e');
        const QChar bad1 = unit == 9 ? QLatin1Char('e') : QLatin1Char('n');
        const QChar bad2 = unit == 9 ? QLatin1Char('w') : QLatin1Char('s');
        if (t.contains(bad1) || t.contains(bad2) || (t.contains(neg) && t.contains(pos)))
            return false;
        if (t.contains(neg))
            sign = -1.0;
        t.remove(neg);
        t.remove(pos);
        t = t.trimmed();
        // Latitude and longitude go on as degrees, minutes and seconds, and the sign waits for the
        // finished value: in unit 9, 12.3045s is minus 12 degrees 30 minutes 45 seconds.
        unit = 8;
    }

    int quadrant = 0;
    {
        // Looks for a quadrant bearing such as n30e: an n or s with an e or w somewhere behind it.
        // Both letters are required, so the n of "50gon" is no quadrant and stays for the unit
        // marks.
        int i = -1;
        for (int k = 0; k < t.size(); ++k)
            if (t[k] == QLatin1Char('n') || t[k] == QLatin1Char('s')) {
                i = k;
                break;
            }
        if (i >= 0) {
            int j = -1;
            for (int k = i + 1; k < t.size(); ++k)
                if (t[k] == QLatin1Char('e') || t[k] == QLatin1Char('w')) {
                    j = k;
                    break;
                }
            if (j >= 0) {
                const bool north = t[i] == QLatin1Char('n');
                const bool east = t[j] == QLatin1Char('e');
                quadrant = north ? (east ? 1 : 4) : (east ? 2 : 3);
                // The later letter is removed first; otherwise index j would no longer fit.
                t.remove(j, 1);
                t.remove(i, 1);
                t = t.trimmed();
            }
        }
    }

    // Reads a number followed only by one of the given unit marks.
    auto numberWithMark = [&](std::initializer_list<QString> marks, double& out) {
        int k = 0;
        while (k < t.size() && (isDigit(t[k]) || t[k] == QLatin1Char('.') ||
                                (k == 0 && (t[k] == QLatin1Char('-') || t[k] == QLatin1Char('+')))))
            ++k;
        const QString rest = t.mid(k).trimmed();
        bool markOk = false;
        for (const QString& m : marks)
            if (rest == m)
                markOk = true;
        return markOk && tokenNumber(t.left(k), out);
    };

    double v = 0.0;
    // A mark in the entry wins over the input unit. The test for r must stay ahead of the one for
    // d, because "rad" contains a d and would otherwise be taken for degrees.
    if (t.contains(QLatin1Char('g'))) {
        unit = 12;
        if (!numberWithMark({QStringLiteral("g"), QStringLiteral("gon")}, v))
            return false;
    } else if (t.contains(QLatin1Char('r'))) {
        unit = 11;
        if (!numberWithMark({QStringLiteral("r"), QStringLiteral("rad")}, v))
            return false;
    } else if (t.contains(QStringLiteral("_\u00B0"))) {
        unit = 6;
        if (!numberWithMark({QStringLiteral("_\u00B0")}, v))
            return false;
    } else if (CSurveyUtilityBase::GetUnitAngBase(unit) == 8 || t.contains(QLatin1Char('d'))) {
        // The longest mark is looked for first, since "dms" contains "dm" and "dm" contains "d".
        // The mark also decides about packing: 12.3045dms is 12 30 45, while 12.3045d is decimal
        // degrees.
        if (t.contains(QLatin1String("dms"))) {
            unit = 8;
            t.remove(t.indexOf(QLatin1String("dms")), 3);
        } else if (t.contains(QLatin1String("dm"))) {
            unit = 7;
            t.remove(t.indexOf(QLatin1String("dm")), 2);
        } else if (t.contains(QLatin1Char('d'))) {
            unit = 6;
            t.remove(t.indexOf(QLatin1Char('d')), 1);
        }
        t = t.trimmed();
        if (t.isEmpty())
            return false;
        // "-5-3" could be minus five minus three as well as -5 degrees 3
        // minutes; where operators are allowed such an entry is refused.
        if (m_operators && ((t.startsWith(QLatin1Char('-')) && t.indexOf(QLatin1Char('-'), 1) > 0) ||
                            t.contains(QLatin1String("--"))))
            return false;
        // Remembered because the degrees of "-0 30" read as zero and lose the sign, yet the
        // minutes must be subtracted to give -0.5.
        const bool negativeText = t.startsWith(QLatin1Char('-'));
        // Separators become blanks, so 12-30-45 and 12^30'45" both end as the tokens 12, 30 and
        // 45. A minus survives only in first place, as the sign.
        for (int k = 0; k < t.size(); ++k) {
            const QChar c = t[k];
            if (k == 0 && c == QLatin1Char('+'))
                t[k] = QLatin1Char(' ');
            else if (c == kDegree || c == QLatin1Char('^') || c == QLatin1Char('\'') ||
                     c == QLatin1Char('"'))
                t[k] = QLatin1Char(' ');
            else if (c == QLatin1Char('-') && k > 0)
                t[k] = QLatin1Char(' ');
            else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.') &&
                     !isDigit(c))
                return false;
        }
        t = t.trimmed();
        // Without the added zero, the packed form of .30 would have an empty degree part, which
        // tokenNumber refuses.
        if (t.startsWith(QLatin1Char('.')))
            t.prepend(QLatin1Char('0'));
        QStringList tokens = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tokens.size() == 1 && tokens[0].contains(QLatin1Char('.')) && (unit == 7 || unit == 8)) {
            // Packed minutes and seconds after the point: 12.3045 is 12 30 45.
            const QString packed = tokens[0] + QStringLiteral("0000");
            // The appended zeros make sure that both two-digit groups exist: 12.3 has become
            // 12.30000, which gives 30 minutes and 00.0 seconds.
            const int dot = packed.indexOf(QLatin1Char('.'));
            const QString deg = packed.left(dot);
            const QString frac = packed.mid(dot + 1);
            tokens.clear();
            tokens << deg;
            if (unit == 7) {
                // Unit 7 has no seconds; digits after the second are decimals of the minutes, so
                // 12.3045 is 12 degrees 30.45 minutes.
                tokens << frac.left(2) + QLatin1Char('.') + frac.mid(2);
            } else {
                tokens << frac.left(2) << frac.mid(2, 2) + QLatin1Char('.') + frac.mid(4);
            }
        }
        if (tokens.isEmpty() || tokens.size() > 3)
            return false;
        double parts[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < tokens.size(); ++k)
            if (!tokenNumber(tokens[k], parts[k]))
                return false;
        const double D = parts[0], M = parts[1], S = parts[2];
        if (tokens.size() == 1)
            v = D;
        else if (D < 0.0 || (D == 0.0 && negativeText))
            v = D - M * (1.0 / 60.0) - S * (1.0 / 3600.0);
        else
            v = D + M * (1.0 / 60.0) + S * (1.0 / 3600.0);
    } else {
        // A plain number in the input unit, and nothing after it.
        if (!tokenNumber(t, v))
            return false;
    }

    // A typed number equal to NOVALUE would pass for a missing value later on, so it is refused
    // here.
    if (v == NOVALUE || !std::isfinite(v))
        return false;
    v *= sign;
    if (quadrant != 0) {
        // The quadrant formula works in degrees, so the value goes there and back again: n30w has
        // quadrant 4 and gives 360 - 30 = 330.
        const double deg = m_units.ConvertAngle(v, unit, 6);
        v = m_units.ConvertAngle(quadrantToAzimuth(quadrant, deg), 6, unit);
    }
    *value = m_units.ConvertAngle(v, unit, m_outAng);
    return std::isfinite(*value);
}

// In an entry of digits only, the first is the quadrant and the rest the angle within it: with
// input in degrees, 245 is quadrant 2 and 45, azimuth 135. Text with other characters, such as
// n45e, goes to ParseAngleText as it stands.
bool CParseEngine::ClassifyBearing(const QString& input, int* kind, double* value) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t.count(QLatin1Char('.')) >= 2 ||
        (t.size() == 2 && t.contains(QLatin1Char('.'))) || t.startsWith(QLatin1Char('-')))
        return false;
    bool digitsOnly = true;
    for (QChar c : t)
        if (!isDigit(c) && c != QLatin1Char('.'))
            digitsOnly = false;
    if (digitsOnly) {
        // A leading point gives -2 here and fails the range test too. A quadrant digit alone
        // leaves an empty angle, which ParseAngleText refuses.
        const int q = t[0].unicode() - '0';
        if (q < 1 || q > 4)
            return false;
        double v = 0.0;
        if (!ParseAngleText(t.mid(1), &v))
            return false;
        // The quadrant turns degrees; other output units go through degrees.
        const double deg = m_units.ConvertAngle(v, m_outAng, 6);
        *value = m_units.ConvertAngle(quadrantToAzimuth(q, deg), 6, m_outAng);
        *kind = CParseWord::QuadrantBearing;
        return true;
    }
    if (!ParseAngleText(t, value))
        return false;
    *kind = CParseWord::Angle;
    return true;
}

// ---------------------------------------------------------------- distances

bool CParseEngine::ParseDistanceText(const QString& input, double* value) const
{
    // Blanks around a word (as left by an operator split) are not feet-and-inch marks.
    QString t = input.trimmed();
    if (t.isEmpty())
        return false;
    // Decimals and fractions do not mix: 5.5 1/2 is refused.
    if (t.contains(QLatin1Char('.')) && t.contains(QLatin1Char('/')))
        return false;
    // The sign is taken off first and applied to the finished value, so -5 6 in feet and inches is
    // -(5 + 6/12) = -5.5.
    double sign = 1.0;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = -1.0;
        t.remove(0, 1);
    }
    // Any other minus sign makes the entry ambiguous ("-5-3" is not -53).
    if (t.contains(QLatin1Char('-')))
        return false;

    int unit = 0;
    // The first match wins, so the order matters: mm and cm stand before m, and usft before ft, or
    // the shorter suffix would match and leave letters in the number.
    static const struct
    {
        const char* suffix;
        int unit;
    } suffixes[] = {{"mm", 23}, {"cm", 24}, {"m", 1}, {"ftus", 4}, {"usft", 4}, {"ft", 2}, {"in", 25}};
    for (const auto& s : suffixes) {
        if (t.endsWith(QLatin1String(s.suffix))) {
            unit = s.unit;
            t.chop(static_cast<int>(std::strlen(s.suffix)));
            t = t.trimmed();
            break;
        }
    }
    if (unit == 0) {
        const bool quote = t.contains(QLatin1Char('"'));
        const bool apostrophe = t.contains(QLatin1Char('\''));
        if (quote && !apostrophe) {
            unit = 25;
            t.remove(QLatin1Char('"'));
        } else if (apostrophe || t.contains(QLatin1Char(' '))) {
            // An apostrophe or an inner blank means feet and inches even when the input unit is
            // metric: 5 6 is then 5.5 in unit 2. Input units 3, 4 and 5 are kept.
            unit = (m_inLen == 3 || m_inLen == 4 || m_inLen == 5) ? m_inLen : 2;
        } else {
            unit = m_inLen;
        }
    }

    // Numbers and what separates them; a slash may only stand between the
    // last two numbers (the fraction).
    QStringList tokens;
    int slashGap = -1; // index of the number after the slash
    int slashes = 0;
    QString cur;
    for (int k = 0; k < t.size(); ++k) {
        const QChar c = t[k];
        if (isDigit(c) || c == QLatin1Char('.')) {
            cur += c;
            continue;
        }
        // The empty branches accept a character without storing it: a leading plus here, blanks
        // and the foot and inch marks further down.
        if (k == 0 && c == QLatin1Char('+')) {
        } else if (c == QLatin1Char('/')) {
            ++slashes;
            if (cur.isEmpty() && tokens.isEmpty())
                return false;
            if (!cur.isEmpty()) {
                tokens << cur;
                cur.clear();
            }
            // The number before the slash has been stored by now, so this is the index of the
            // denominator: in 5 1/2 it is 2.
            slashGap = static_cast<int>(tokens.size());
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        } else {
            return false;
        }
        if (!cur.isEmpty()) {
            tokens << cur;
            cur.clear();
        }
    }
    if (!cur.isEmpty())
        tokens << cur;
    const int n = static_cast<int>(tokens.size());
    if (n == 0 || slashes > 1)
        return false;
    const bool fraction = slashes == 1;
    // The denominator must be the last number. For "1/2 5" slashGap is 1 while n - 1 is 2, so the
    // entry is refused.
    if (fraction && slashGap != n - 1)
        return false;

    double num[4] = {0, 0, 0, 0};
    if (n > 4)
        return false;
    for (int k = 0; k < n; ++k)
        if (!tokenNumber(tokens[k], num[k]))
            return false;

    double v = 0.0;
    // In feet, 5' 6" is 5 + 6/12 = 5.5, 5' 1/2" is 5 + 0.5/12, and 5' 6 1/2" is 5 + 6.5/12. A bare
    // 1/2 is no value here, which leaves its slash to be read as a division where operators are
    // allowed.
    if (unit >= 2 && unit <= 5) {
        if (n == 1 && !fraction)
            v = num[0];
        else if (n == 2 && !fraction)
            v = num[0] + num[1] * (1.0 / 12.0);
        else if (n == 3 && fraction)
            v = num[0] + (num[1] / num[2]) * (1.0 / 12.0);
        else if (n == 4 && fraction)
            v = num[0] + (num[1] + num[2] / num[3]) * (1.0 / 12.0);
        else
            return false;
    } else if (unit == 25) {
        // In inches a bare fraction is a value: 1/2" is 0.5 and 6 1/2" is 6.5.
        if (n == 1 && !fraction)
            v = num[0];
        else if (n == 2 && fraction)
            v = num[0] / num[1];
        else if (n == 3 && fraction)
            v = num[0] + num[1] / num[2];
        else
            return false;
    } else {
        // The remaining units take one plain number, without fraction or second part.
        if (n != 1 || fraction)
            return false;
        v = num[0];
    }
    // A fraction with a zero denominator arrives here as infinity or NaN and is refused.
    if (v == NOVALUE || !std::isfinite(v))
        return false;
    v *= sign;
    *value = m_units.ConvertDistance(v, unit, m_outLen);
    return std::isfinite(*value);
}

// Station notation is a distance with a plus sign set into its digits: 12+34.5 is read as 1234.5.
// Text without a plus goes to ParseDistanceText directly.
bool CParseEngine::ClassifyStation(const QString& input, double* value) const
{
    // ParseDistanceText knows its suffixes in lower case only; lowering the text first lets a
    // station such as 12+34M end in metres.
    QString t = input.toLower().trimmed();
    const int plus = t.indexOf(QLatin1Char('+'));
    if (plus >= 0) {
        if (t.indexOf(QLatin1Char('+'), plus + 1) >= 0 || plus == t.size() - 1)
            return false;
        // The plus sign stands among whole digits, so a decimal point in front of it, as in
        // 1.2+34, is refused.
        const int dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 0 && dot < plus)
            return false;
        // Dropping the plus sign is right only when two or three whole
        // digits follow it (12+34.5, 1+234.5); 1+2 is refused, not read as 12.
        int digits = 0;
        for (int k = plus + 1; k < t.size() && isDigit(t[k]); ++k)
            ++digits;
        if (digits != 2 && digits != 3)
            return false;
        if (plus == 0)
            return false;
        t.remove(plus, 1);
    }
    return ParseDistanceText(t, value);
}

// ---------------------------------------------------------------- evaluation

bool CParseEngine::pointTerm(const CgPoint* a, const CgPoint* b, bool distance, double* out) const
{
    // Gives the value of A..B in the output unit: the distance between the points, or the
    // direction from the first to the second. When the geometry has no value, the false returned
    // here makes the whole entry fail.
    if (!a || !b)
        return false;
    if (distance) {
        const double d = PointDistance(*a, *b, 0);
        if (d == NOVALUE)
            return false;
        // Points are held in the job's length unit.
        *out = m_units.ConvertDistance(d, 0, m_outLen);
        return true;
    }
    // The order of the points counts, as B..A points the opposite way. The direction is in degrees
    // and is turned into the job's convention before the unit conversion.
    const double dir = PointDirection(*a, *b);
    if (dir == NOVALUE)
        return false;
    *out = m_units.ConvertAngle(m_units.ApplyAzimuthOrigin(dir), 6, m_outAng);
    return true;
}

// A..B..C is, as a distance, the length of the path from A over B to C; as a direction, it is the
// angle at B, clockwise from A to C.
bool CParseEngine::threePointTerm(const CgPoint* a, const CgPoint* b, const CgPoint* c,
                                  bool distance, double* out) const
{
    if (!a || !b || !c)
        return false;
    if (distance) {
        double d1 = 0, d2 = 0;
        if (!pointTerm(a, b, true, &d1) || !pointTerm(b, c, true, &d2))
            return false;
        *out = d1 + d2;
        return true;
    }
    const double da = PointDirection(*b, *a);
    const double db = PointDirection(*b, *c);
    if (da == NOVALUE || db == NOVALUE)
        return false;
    double x = m_units.ApplyAzimuthOrigin(da);
    const double y = m_units.ApplyAzimuthOrigin(db);
    // Keeps the angle from becoming negative: with A at 350 and C at 20, x becomes -10 and the
    // angle is 30. Equal directions give 0.
    if (x > y)
        x -= 360.0;
    *out = m_units.ConvertAngle(y - x, 6, m_outAng);
    return true;
}

// Operands stand at the even positions of every pattern, operators and pair marks at the odd ones.
// Values and point terms are already in the output unit, so 5m+2ft adds two converted lengths.
// *result is written only on success.
bool CParseChain::Evaluate(const CParseEngine& engine, int type, double* result) const
{
    const bool distance = type == CParseEngine::DistanceType || type == CParseEngine::StationType;
    const QString pattern = Pattern();
    const std::vector<CParseWord>& w = words;
    double v = 0.0, term = 0.0;
    if (pattern == QLatin1String("V")) {
        v = w[0].value;
    } else if (pattern.size() == 1) {
        return false;
    } else if (pattern == QLatin1String("VOV")) {
        v = CParseWord::ApplyOperator(w[0].value, w[1].kind, w[2].value);
    } else if (pattern == QLatin1String("PDP")) {
        if (!engine.pointTerm(w[0].point, w[2].point, distance, &v))
            return false;
    } else if (pattern == QLatin1String("VOPDP")) {
        if (!engine.pointTerm(w[2].point, w[4].point, distance, &term))
            return false;
        v = CParseWord::ApplyOperator(w[0].value, w[1].kind, term);
    } else if (pattern == QLatin1String("PDPOV")) {
        if (!engine.pointTerm(w[0].point, w[2].point, distance, &term))
            return false;
        v = CParseWord::ApplyOperator(term, w[3].kind, w[4].value);
    } else if (pattern == QLatin1String("PDPDP")) {
        if (!engine.threePointTerm(w[0].point, w[2].point, w[4].point, distance, &v))
            return false;
    } else if (pattern == QLatin1String("PDPDPOV")) {
        if (!engine.threePointTerm(w[0].point, w[2].point, w[4].point, distance, &term))
            return false;
        v = CParseWord::ApplyOperator(term, w[5].kind, w[6].value);
    } else if (pattern == QLatin1String("VOPDPDP")) {
        if (!engine.threePointTerm(w[2].point, w[4].point, w[6].point, distance, &term))
            return false;
        v = CParseWord::ApplyOperator(w[0].value, w[1].kind, term);
    } else if (pattern == QLatin1String("PDPOPDP")) {
        double t2 = 0.0;
        if (!engine.pointTerm(w[0].point, w[2].point, distance, &term) ||
            !engine.pointTerm(w[4].point, w[6].point, distance, &t2))
            return false;
        v = CParseWord::ApplyOperator(term, w[3].kind, t2);
    } else {
        return false;
    }
    // A division by zero is an error, not an infinite distance.
    if (!std::isfinite(v) || v == NOVALUE)
        return false;
    *result = v;
    return true;
}
