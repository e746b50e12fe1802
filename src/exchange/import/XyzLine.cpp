#include "exchange/import/XyzLine.h"

#include <QList>
#include <cmath>

#include "job/CsvFields.h"
#include "tools/FeatureCodeText.h"
#include "tools/units/StrUtil.h"

namespace {

// The longest description a line may give (the point store's limit).
constexpr int kDescriptionChars = 65;

struct Field
{
    QString text;
    qsizetype start; // position in the line as read
};

// Pieces between delimiters; runs of delimiters count as one, and leading
// or trailing ones give no field.
QList<Field> SplitFields(const QString& line, QChar delimiter, int max)
{
    QList<Field> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && out.size() < max) {
        while (i < n && line.at(i) == delimiter)
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && line.at(i) != delimiter)
            ++i;
        out.append({line.mid(start, i - start), start});
    }
    return out;
}

bool IsBlank(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

bool HasCharAbove127(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 127)
            return true;
    return false;
}

} // namespace

bool XyzFieldNumber(const QString& field, double* value)
{
    if (IsBlank(field))
        return false;
    for (QChar c : field)
        if (!QStringView(u"+-1234567890. ").contains(c))
            return false;
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

XyzLine ReadXyzLine(const QString& line, int layout, QChar delimiter, int coordinateOrder)
{
    XyzLine out;
    const bool extended = XyzLayout::IsExtended(layout);
    // Extended comma files keep their empty fields in place; the text the
    // description is cut from is the line as read.
    const QString& copy = line;
    const QString marked = extended && delimiter == u',' ? CsvMarkEmptyFields(line) : line;
    const QList<Field> fields = SplitFields(marked, delimiter, XyzLayout::MaxFields(layout));
    out.fields = int(fields.size());
    const bool northFirst = coordinateOrder == 1 || coordinateOrder == 4;

    auto description = [&](const Field& f) {
        if (extended) {
            out.description = f.text.trimmed();
            return;
        }
        // The rest of the line, from this field on, split into code and note.
        QString rest = str_whitespaceChop(copy.mid(f.start)).left(kDescriptionChars);
        QString code, note;
        fcode_brkDesc(rest, code, note);
        if (!code.isEmpty()) {
            out.description = code;
            out.note = note;
        } else {
            out.description = note;
        }
    };

    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = fields.at(i);
        double v = 0.0;
        const bool number = XyzFieldNumber(f.text, &v);
        switch (i + 1) {
        case 1:
            if (IsBlank(f.text))
                out.idKind = XyzLine::IdBlank;
            else if (HasCharAbove127(f.text))
                out.idKind = XyzLine::IdNotAscii;
            else
                out.id = f.text.trimmed();
            break;
        case 2:
        case 3:
            if (number)
                ((i == 1) == northFirst ? out.northing : out.easting) = v;
            else if (!extended)
                out.bad = true;
            break;
        case 4:
            if (f.text.trimmed() == QLatin1String("."))
                out.elevation = NOVALUE;
            else if (number)
                out.elevation = v;
            else if (!IsBlank(f.text)) {
                description(f);
                // The description took the rest of the line.
                if (!extended)
                    return out;
            }
            break;
        case 5: description(f); break;
        case 6: out.note = f.text.trimmed(); break;
        case 7:
            if (number)
                out.latitude = v;
            break;
        case 8:
            if (number)
                out.longitude = v;
            break;
        case 9:
            if (number)
                out.height = v;
            break;
        case 10:
            if (number)
                out.precisionNorth = v;
            break;
        case 11:
            if (number)
                out.precisionEast = v;
            break;
        case 12:
            if (number)
                out.precisionVertical = v;
            break;
        default: break;
        }
    }
    return out;
}
