#include "job/CsvFields.h"

QString CsvMarkEmptyFields(const QString& line)
{
    return CsvMarkEmptyFields(line, u',');
}

QString CsvMarkEmptyFields(const QString& line, QChar delimiter)
{
    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i) {
        out.append(line.at(i));
        if (i >= 1 && line.at(i) == delimiter && i + 1 < line.size() && line.at(i + 1) == delimiter)
            out.append(u' ');
    }
    return out;
}
