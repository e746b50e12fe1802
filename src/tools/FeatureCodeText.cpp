#include "tools/FeatureCodeText.h"

int fcode_brkDesc(const QString& description, QString& code, QString& note)
{
    const qsizetype colon = description.indexOf(u':');
    if (colon < 0) {
        code = description;
        note.clear();
        return 0;
    }
    code = description.left(colon).trimmed();
    note = description.mid(colon + 1).trimmed();
    return 1;
}
