#pragma once

#include <QByteArray>
#include <QString>

// The two lines of the program's settings file that choose the language
// module, read before any module is loaded. The file is UTF-8 after its
// mark, UTF-16LE after its mark, or Latin-1 without one. Each setting is
// taken from its first line; lines are cut at 1999 characters.
struct LanguageLines
{
    // The text of the first "Language=" line with every "Language=" removed;
    // empty without such a line.
    QString language;
    // The first "CheckLanguageVersion=" line holds "NO" or a 0 anywhere.
    bool versionCheckOff = false;

    static LanguageLines Parse(const QByteArray& bytes);
};
