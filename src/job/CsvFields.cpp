#include "job/CsvFields.h"

QString CsvMarkEmptyFields(const QString& line)
{
    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i) {
        out.append(line.at(i));
        if (i >= 1 && line.at(i) == u',' && i + 1 < line.size() && line.at(i + 1) == u',')
            out.append(u' ');
    }
    return out;
}
