/*
 * Keeps a fixed stack of numbers with unit tags and runs the calculator's arithmetic,
 * trigonometric, conversion and stack commands on it. Entry 0 is X and entry 1 is Y. A command
 * first checks that enough entries are filled and, where it matters, that the tag of X fits;
 * results that are tested are tested before anything is written. Arithmetic on two entries stores
 * into Y and then drops, which brings the result to X. Lengths convert through metres and angles
 * through degrees, and the whole stack can be packed to bytes and read back.
 */
#include "cogo/CalcStack.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const double Pi = 4.0 * std::atan(1.0);
const double DegPerRad = 180.0 / Pi;

// Relies on the three length tags being neighbours in the enum; a new length must go between them.
bool IsLength(int u) { return u >= CCalcStack::Metre && u <= CCalcStack::UsFoot; }

// A plain number counts as degrees.
double ToDegrees(double v, int u)
{
    if (u == CCalcStack::Radian)
        return v * DegPerRad;
    // 100 grad are 90 degrees, hence the factor 0.9.
    if (u == CCalcStack::Grad)
        return v * 0.9;
    return v;
}

double ToRadians(double v, int u)
{
    return u == CCalcStack::Radian ? v : ToDegrees(v, u) / DegPerRad;
}

// The common base is metres for a length and degrees for an angle. A metre value takes the default
// path and passes ToDegrees unchanged.
double ToBase(double v, int u)
{
    switch (u) {
    case CCalcStack::Foot: return v * 0.3048;
    case CCalcStack::UsFoot: return v * 0.3048006096012192;
    default: return ToDegrees(v, u);
    }
}

// Reverses ToBase. Metres and degrees are already the base and fall to the default.
double FromBase(double v, int u)
{
    switch (u) {
    case CCalcStack::Foot: return v * 3.280839895013123;
    case CCalcStack::UsFoot: return v * 3.2808333333333337;
    case CCalcStack::Radian: return v / DegPerRad;
    case CCalcStack::Grad: return v * 1.1111111111111112;
    default: return v;
    }
}

// Gives 0 for a usable number, otherwise the id of the message to show, so the result serves
// directly as a refusal code.
int Tested(double r)
{
    if (std::isinf(r))
        return CCalcStack::TextInfinite;
    if (std::isnan(r))
        return CCalcStack::TextNaN;
    return 0;
}

} // namespace

void CCalcStack::Push(double v, int unit)
{
    // Runs from the deepest entry upwards to X, so each entry is copied before it is overwritten.
    // With a full stack the deepest one is lost.
    for (int i = Size - 1; i > 0; --i) {
        m_values[i] = m_values[i - 1];
        m_units[i] = m_units[i - 1];
    }
    m_values[0] = v;
    m_units[0] = unit;
}

void CCalcStack::Drop()
{
    // Runs the opposite way to Push for the same reason: each place is read before its own new
    // value arrives.
    for (int i = 0; i < Size - 1; ++i) {
        m_values[i] = m_values[i + 1];
        m_units[i] = m_units[i + 1];
    }
    m_values[Size - 1] = 0.0;
    m_units[Size - 1] = Empty;
}

void CCalcStack::Clear()
{
    for (int i = 0; i < Size; ++i) {
        m_values[i] = 0.0;
        m_units[i] = Empty;
    }
}

// Looks at the first n entries, not at a count, since an empty entry can also lie between filled
// ones after reading a file.
int CCalcStack::Needs(int n) const
{
    for (int i = 0; i < n; ++i)
        if (m_units[i] == Empty)
            return TextTooFew;
    return 0;
}

int CCalcStack::ConvertUnit(int target)
{
    if (int r = Needs(1))
        return r;
    const int u = m_units[0];
    // A plain number has no unit to convert from, so it only receives the tag: 10 becomes 10
    // metres. A value already in feet is converted, 10 feet to 3.048 metres.
    if (u == Plain) {
        m_units[0] = target;
        return 0;
    }
    if (IsLength(u) != IsLength(target))
        return TextWrongUnit;
    m_values[0] = FromBase(ToBase(m_values[0], u), target);
    m_units[0] = target;
    return 0;
}

// X is held by reference and Y by copy, so a case may overwrite the Y entry and still compute with
// the old Y.
int CCalcStack::Run(int command)
{
    double& x = m_values[0];
    const double y = m_values[1];
    const int ux = m_units[0];
    // One-entry result, tested or not, with its tag.
    auto one = [&](double r, bool tested, int tag = Plain) {
        if (int refused = tested ? Tested(r) : 0)
            return refused;
        x = r;
        m_units[0] = tag;
        return 0;
    };
    // Two-entry result in Y, then a drop.
    auto two = [&](double r, bool tested) {
        // The test stands before the first write; a refused division keeps both operands. For 8 in
        // Y and 2 in X the 4 goes to Y, and the drop makes it X.
        if (int refused = tested ? Tested(r) : 0)
            return refused;
        m_values[1] = r;
        m_units[1] = Plain;
        Drop();
        return 0;
    };
    // Commands that read Y need two entries, pi and Clear need none, the rest need X. A new
    // two-entry command must be listed here, or it would work on an empty Y.
    const int needed = [command] {
        switch (command) {
        case 262: case 291: case 264: case 293: case 269: case 274: case 279: case 282: case 287: case 289: return 2;
        case 286: case 275: return 0;
        default: return 1;
        }
    }();
    if (int r = Needs(needed))
        return r;
    switch (command) {
    case 256: return ConvertUnit(Metre);
    case 257: return ConvertUnit(Foot);
    case 258: return ConvertUnit(UsFoot);
    case 259: return ConvertUnit(Degree);
    case 260: return ConvertUnit(Radian);
    case 261: return ConvertUnit(Grad);
    case 262: { // P->R: Y the distance, X the azimuth from north
        if (IsLength(ux))
            return TextWrongUnit;
        // Distance 100 with azimuth 30 leaves the north part 86.6 in Y and the east part 50 in X.
        const double a = ToRadians(x, ux);
        m_values[1] = y * std::cos(a);
        x = y * std::sin(a);
        m_units[0] = m_units[1] = Plain;
        return 0;
    }
    case 291: { // R->P
        const double d = std::sqrt(x * x + y * y);
        // The arguments are east then north, so the angle counts from north. East 50 and north
        // 86.6 give back 30 degrees; a point to the west gives a negative angle.
        const double a = std::atan2(x, y) * DegPerRad;
        m_values[1] = d;
        m_units[1] = Plain;
        x = a;
        m_units[0] = Degree;
        return 0;
    }
    case 292:
        if (ux != Plain)
            return TextWrongUnit;
        return one(DmsToDeg(x), false, Degree);
    case 263:
        if (IsLength(ux))
            return TextWrongUnit;
        return one(DegToDms(ToDegrees(x, ux)), false);
    case 264:
    case 293:
        if (ux != Plain)
            return TextWrongUnit;
        // Both operands are unpacked to degrees, since packed minutes and seconds do not carry in
        // decimal sums: 10.3045 plus 0.4530 gives 11.1615.
        return two(DegToDms(command == 264 ? DmsToDeg(y) + DmsToDeg(x) : DmsToDeg(y) - DmsToDeg(x)), false);
    case 266:
    case 267:
    case 268: {
        if (IsLength(ux))
            return TextWrongUnit;
        const double a = ToRadians(x, ux);
        double r = command == 266 ? std::sin(a) : command == 267 ? std::cos(a) : std::tan(a);
        // Rounding leaves about 1e-16 for the sine of 180 degrees; that is shown as a true 0.
        if (command != 268 && std::fabs(r) < 1e-15)
            r = 0.0;
        // The tangent of 90 degrees comes out as a huge finite number. Made infinite here, it is
        // refused by the test in the helper.
        if (command == 268 && std::fabs(r) > 1e15)
            r = HUGE_VAL;
        return one(r, true);
    }
    case 283: return one(std::asin(x) * DegPerRad, true, Degree);
    case 284: return one(std::acos(x) * DegPerRad, true, Degree);
    case 285: return one(std::atan(x) * DegPerRad, false, Degree);
    case 269: return two(y / x, true);
    case 274: return two(y * x, false);
    case 279: return two(y - x, false);
    case 282: return two(y + x, false);
    case 271: return one(1.0 / x, true);
    case 286: Push(Pi, Plain); return 0;
    case 272: return one(std::sqrt(x), true);
    // The X-th root of Y: 8 in Y and 3 in X give 2. A zero X divides to infinity inside the power.
    case 287: return two(std::pow(y, 1.0 / x), true);
    case 273: return one(std::log10(x), true);
    case 288: return one(std::pow(10.0, x), true);
    case 278: return one(std::log(x), true);
    case 290: return one(std::exp(x), true);
    case 277: return one(x * x, true);
    case 289: return two(std::pow(y, x), true);
    case 275: Clear(); return 0;
    case 276: x = -x; return 0; // the tag stays
    case 280: Drop(); return 0;
    default: return 0;
    }
}

int CCalcStack::Swap(int selectedEntry)
{
    if (selectedEntry >= 0 && selectedEntry < Size) {
        if (m_units[selectedEntry] == Empty)
            return 0;
        const double v = m_values[selectedEntry];
        const int u = m_units[selectedEntry];
        // Only the entries above the chosen one move. With entry 3 selected, entries 0 to 2 become
        // 1 to 3, and deeper ones stay.
        for (int i = selectedEntry; i > 0; --i) {
            m_values[i] = m_values[i - 1];
            m_units[i] = m_units[i - 1];
        }
        m_values[0] = v;
        m_units[0] = u;
        return 0;
    }
    if (int r = Needs(2))
        return r;
    std::swap(m_values[0], m_values[1]);
    std::swap(m_units[0], m_units[1]);
    return 0;
}

QString CCalcStack::FormatValue(double v)
{
    QString s = QString::asprintf("%.*G", 10, v);
    // Zeros are cut only when there is no exponent, as the 0 in 1.5E+20 belongs to the number.
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('E'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString CCalcStack::Suffix(int unit)
{
    switch (unit) {
    case Metre: return QStringLiteral("_m");
    case Foot: return QStringLiteral("_ft");
    case UsFoot: return QStringLiteral("_ftUS");
    case Radian: return QStringLiteral("_r");
    case Degree: return QStringLiteral("_") + QChar(0xB0);
    case Grad: return QStringLiteral("_grad");
    default: return QString();
    }
}

QString CCalcStack::RowText(int entry) const
{
    const QString number = QString::number(entry + 1) + QLatin1Char(':');
    const QString value = IsEmpty(entry) ? QString() : FormatValue(m_values[entry]) + Suffix(m_units[entry]);
    // For 12.5 metres in entry 0, number and value take 2 + 6 characters, so 14 spaces follow the
    // colon. Longer text gets no padding.
    const int pad = std::max(0, 22 - int(number.size() + value.size()));
    return number + QString(pad, QChar(0xA0)) + value;
}

double CCalcStack::RoundSnap(double v)
{
    // A fraction just short of 1 counts as rounding noise: 29.99999999995 gives 30 instead of 29.
    return v - std::floor(v) > 0.9999999999 ? std::ceil(v) : std::floor(v);
}

// Works on the magnitude and restores the sign at the end. 12.3045 splits into 12, 30 and 45,
// which makes 12.5125 degrees.
double CCalcStack::DmsToDeg(double x)
{
    const double m = std::fabs(x);
    const double d = RoundSnap(m);
    const double mm = RoundSnap((m - d) * 100.0);
    const double ss = ((m - d) - mm * 0.01) * 10000.0;
    const double r = ss / 3600.0 + mm / 60.0 + d;
    return x < 0 ? -r : r;
}

double CCalcStack::DegToDms(double x)
{
    const double a = std::fabs(x);
    double d = RoundSnap(a);
    double m = RoundSnap((a - d) * 60.0);
    double s = ((a - d) - m / 60.0) * 3600.0;
    // Seconds that would display as 60 carry into minutes, and full minutes into degrees.
    // 29.99999999 first splits into 29, 59 and 59.99996 and comes out as 30, not 29.5960.
    if (s > 59.999)
        s = 60.0;
    if (s >= 60.0) {
        s -= 60.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    const double r = m * 0.01 + s * 0.0001 + d;
    return x < 0 ? -r : r;
}

QByteArray CCalcStack::ToBytes() const
{
    QByteArray out(FileSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    for (int i = 0; i < Size; ++i, p += RecordSize) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &m_values[i], sizeof bits);
        // Shifting the bits out byte by byte fixes the file's byte order whatever the processor
        // uses.
        for (int b = 0; b < 8; ++b)
            p[b] = static_cast<unsigned char>(bits >> (8 * b));
        const auto tag = static_cast<std::uint32_t>(m_units[i]);
        for (int b = 0; b < 4; ++b)
            p[8 + b] = static_cast<unsigned char>(tag >> (8 * b));
    }
    return out;
}

void CCalcStack::FromBytes(const QByteArray& bytes)
{
    Clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int have = int(std::min<qsizetype>(bytes.size(), FileSize));
    for (int i = 0; i < Size && i * RecordSize < have; ++i) {
        unsigned char rec[RecordSize] = {};
        // Copies no more than the bytes present. With 30 bytes, entry 2 gets six of them; its tag
        // stays zero, so it reads as empty.
        std::memcpy(rec, p + i * RecordSize, std::size_t(std::min(RecordSize, have - i * RecordSize)));
        std::uint64_t bits = 0;
        for (int b = 7; b >= 0; --b)
            bits = (bits << 8) | rec[b];
        std::uint32_t tag = 0;
        for (int b = 3; b >= 0; --b)
            tag = (tag << 8) | rec[8 + b];
        // The tag is unsigned, so a stored negative number is also above the last known tag.
        if (tag > Grad)
            continue; // an unknown tag is an empty entry
        std::memcpy(&m_values[i], &bits, sizeof bits);
        m_units[i] = int(tag);
    }
}
