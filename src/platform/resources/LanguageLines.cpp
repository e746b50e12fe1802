/*
 * Picks the text encoding from the leading bytes, then walks the lines until both settings have
 * been seen, so a later duplicate of either is ignored.
 */
#include "platform/resources/LanguageLines.h"

#include <QStringDecoder>
#include <QStringList>

LanguageLines LanguageLines::Parse(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        text = dec(bytes.mid(2));
    } else {
        text = QString::fromLatin1(bytes);
    }
    LanguageLines out;
    bool haveLanguage = false, haveCheck = false;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (haveLanguage && haveCheck)
            break;
        // The cut comes before the carriage return is looked for: a line of exactly 1999
        // characters loses its return here, a shorter one loses it in the chop below.
        line = line.left(1999);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!haveLanguage && line.startsWith(QStringLiteral("Language="))) {
            out.language = line;
            out.language.remove(QStringLiteral("Language="));
            haveLanguage = true;
        } else if (!haveCheck && line.startsWith(QStringLiteral("CheckLanguageVersion="))) {
            out.versionCheckOff = line.contains(QStringLiteral("NO")) || line.contains(u'0');
            haveCheck = true;
        }
    }
    return out;
}
