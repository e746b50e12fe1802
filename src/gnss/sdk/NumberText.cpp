#include "gnss/sdk/NumberText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace sdknumber {

namespace {

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

std::string ExponentText(double value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 22);
    std::string out(text, r.ptr);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

double ScanDouble(const std::string& text)
{
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, cLocale());
    return end == text.c_str() ? 0.0 : v;
}

float ScanFloat(const std::string& text)
{
    char* end = nullptr;
    const float v = strtof_l(text.c_str(), &end, cLocale());
    return end == text.c_str() ? 0.0f : v;
}

} // namespace sdknumber
