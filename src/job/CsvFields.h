#pragma once

#include <QChar>
#include <QString>

// One blank between every two adjacent commas of a line, from its second
// character on, so that an empty field survives a split that drops empty
// pieces and every field keeps its place.
QString CsvMarkEmptyFields(const QString& line);
// The same for another delimiter.
QString CsvMarkEmptyFields(const QString& line, QChar delimiter);
