/*
 * Formats one calendar date through the C library, with a locale object made for the call and
 * released before the result is used, so no state outlives it.
 */
#include "platform/win/DateFormat.h"

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

bool FormatShortDate(int year, int month, int day, QString* out)
{
    // A locale object of its own: the process-wide locale stays as it is.
    locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t(nullptr));
    if (loc == locale_t(nullptr))
        return false;
    std::tm tm{};
    // tm counts years from 1900 and months from 0: 2024-03-05 becomes 124, 2, 5.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    char buffer[128];
    const char* format = nl_langinfo_l(D_FMT, loc);
    const size_t n = format && *format ? strftime_l(buffer, sizeof buffer, format, &tm, loc) : 0;
    freelocale(loc);
    if (n == 0)
        return false;
    if (out)
        *out = QString::fromUtf8(buffer, qsizetype(n));
    return true;
}
