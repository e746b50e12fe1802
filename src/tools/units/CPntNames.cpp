#include "tools/units/CPntNames.h"
#include "tools/units/PntRange.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Adds a non-negative amount to a digit string.
QString addDigits(const QString& digits, std::uint64_t amount)
{
    QString out = digits;
    int i = out.size() - 1;
    std::uint64_t carry = amount;
    while (carry > 0) {
        if (i < 0) {
            out.prepend(QLatin1Char('0'));
            i = 0;
        }
        const std::uint64_t d = static_cast<std::uint64_t>(out[i].unicode() - '0') + carry;
        out[i] = QChar(static_cast<char16_t>('0' + d % 10));
        carry = d / 10;
        --i;
    }
    return out;
}

// Compares two digit strings by value.
int compareDigitValues(QStringView a, QStringView b)
{
    int ia = 0, ib = 0;
    while (ia < a.size() - 1 && a[ia] == QLatin1Char('0'))
        ++ia;
    while (ib < b.size() - 1 && b[ib] == QLatin1Char('0'))
        ++ib;
    const int la = a.size() - ia, lb = b.size() - ib;
    if (la != lb)
        return la < lb ? -1 : 1;
    for (int k = 0; k < la; ++k)
        if (a[ia + k] != b[ib + k])
            return a[ia + k] < b[ib + k] ? -1 : 1;
    return 0;
}

// Subtracts amount from digits when the result stays >= 0.
bool subtractDigits(const QString& digits, std::uint64_t amount, QString& out)
{
    const QString am = QString::number(amount);
    if (compareDigitValues(digits, am) < 0)
        return false;
    out = digits;
    std::int64_t borrow = 0;
    int j = am.size() - 1;
    for (int i = out.size() - 1; i >= 0; --i, --j) {
        std::int64_t d = out[i].unicode() - '0' - borrow - (j >= 0 ? am[j].unicode() - '0' : 0);
        borrow = 0;
        if (d < 0) {
            d += 10;
            borrow = 1;
        }
        out[i] = QChar(static_cast<char16_t>('0' + d));
    }
    return true;
}

QString trimLeadingZeros(const QString& s, int width)
{
    int i = 0;
    while (i < s.size() - 1 && s[i] == QLatin1Char('0') && s.size() - i > width)
        ++i;
    QString r = s.mid(i);
    while (r.size() < width)
        r.prepend(QLatin1Char('0'));
    return r;
}

// One run of digits or of other characters.
struct Run
{
    QStringView text;
    bool digits = false;
};

// The run that starts at pos, moving pos past it; false at the end. Names
// are compared in place: a sort of many names makes very many comparisons.
bool nextRun(QStringView s, qsizetype& pos, Run& run)
{
    if (pos >= s.size())
        return false;
    const bool d = isDigit(s[pos]);
    qsizetype end = pos + 1;
    while (end < s.size() && isDigit(s[end]) == d)
        ++end;
    run = Run{s.mid(pos, end - pos), d};
    pos = end;
    return true;
}

} // namespace

QString CPntNames::IncrementName(const QString& name, int step)
{
    int k = name.size();
    while (k > 0 && isDigit(name[k - 1]))
        --k;
    const QString prefix = name.left(k);
    const QString digits = name.mid(k);
    const std::int64_t s = step == 0 ? 1 : step;
    const std::uint64_t mag = static_cast<std::uint64_t>(s < 0 ? -s : s);

    if (digits.isEmpty())
        return prefix + QString::number(mag);

    // Keep the written width only when the number was written with leading zeros.
    const int width = digits.size() > 1 && digits[0] == QLatin1Char('0') ? digits.size() : 1;
    QString result;
    if (s > 0 || !subtractDigits(digits, mag, result))
        result = addDigits(digits, mag);
    return prefix + trimLeadingZeros(result, width);
}

namespace {
// Order by numbers and letters only; 0 for names that differ only in case or
// leading zeros.
int compareLoose(QStringView a, QStringView b)
{
    qsizetype pa = 0, pb = 0;
    Run x, y;
    for (;;) {
        const bool moreA = nextRun(a, pa, x);
        const bool moreB = nextRun(b, pb, y);
        if (!moreA || !moreB)
            return moreA == moreB ? 0 : (moreA ? 1 : -1); // the name with fewer runs first
        if (x.digits != y.digits)
            return x.digits ? -1 : 1; // numbers before letters
        const int c = x.digits ? compareDigitValues(x.text, y.text) : x.text.compare(y.text, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
}
} // namespace

bool CPntNames::IsRangeValid(const QString& minimum, const QString& maximum)
{
    return maximum.isEmpty() || CompareNames(minimum, maximum) < 0;
}

int CPntNames::CompareNames(const QString& a, const QString& b)
{
    return CompareNames(QStringView(a), QStringView(b));
}

int CPntNames::CompareNames(QStringView a, QStringView b)
{
    if (const int c = compareLoose(a, b))
        return c;
    // Same by value and letters: order by the written form so that the order
    // stays total (01 before 1, A before a).
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool CPntNames::IsInList(const QString& name, const QString& lower, const QString& upper)
{
    if (!lower.isEmpty() && compareLoose(name, lower) < 0)
        return false;
    if (!upper.isEmpty() && compareLoose(name, upper) > 0)
        return false;
    return true;
}

bool CPntNames::IsInRange(const QString& name, const QString& rangeText)
{
    return CPntRange(rangeText).Contains(name);
}
