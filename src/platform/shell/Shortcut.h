#pragma once

#include <QString>

// A shell shortcut is a freedesktop Desktop Entry (a ".desktop" file) that
// starts a program file. The entry is named `name`; its Exec line quotes the
// program path by the Desktop Entry rules, so no character of the path (a
// space, a quote, a '$', a '%') can add an argument or be taken as a field
// code. An existing entry at that path is replaced as a whole (written beside
// it, then renamed over it). false when the folder does not exist or cannot
// be written, or the program path is not absolute.
bool SHCreateShortcut(const QString& shortcutFile, const QString& programFile, const QString& name);

// The Exec value for one program path without arguments, before the value's
// own escapes (see DesktopEntryValue).
QString DesktopEntryExecQuoted(const QString& programFile);
// A text as a Desktop Entry string value: backslash, newline, tab and
// carriage return escaped.
QString DesktopEntryValue(const QString& text);
