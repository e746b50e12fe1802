#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

// The ini-file interface: one process-wide store of groups and items, filled
// from and written to one named settings file at a time. Every operation takes
// the store's lock, but a caller still owns the store from its
// config_setIniFileName to its config_closeFile, so two readers or writers must
// not interleave.
//
// File form: groups "[NAME]", items "key=value", one a line, each line at most
// 1999 characters. Files are read with no byte-order mark (Latin-1), a UTF-8
// mark or a UTF-16LE mark; they are always written as UTF-8 with its mark and
// LF line ends. Booleans are written YES and NO, doubles in the shortest form
// that reads back to the same value. Groups and items are written in the order
// in which they were created. Group and key names match without regard to
// letter case.

// Names the file for the following calls and forgets any file opened before.
// 1, or 0 for an empty name.
int config_setIniFileName(const QString& path);
QString config_getIniFileName();

// Reads the named file. 0 when it is missing, unreadable or damaged (binary
// data, a broken encoding); the file is never changed by reading.
int config_openIniFile();
// 1 when the opened file holds no group. Only a file just made is so; a saved
// settings file found so is what a refused write left, never a file of
// defaults.
int config_openedFileIsEmpty();

// Loads every group, or one group, of the opened file into the store (items
// already in the store with the same key take the file's value). 0 when no
// file is open; a group the file lacks loads nothing and still gives 1.
int config_loadAllGroups();
int config_loadGroup(const QString& group);

// 1 when the group is in the store or in the opened file.
int config_loadGroupTest(const QString& group);

// Typed reads from the store. A missing key, or a value that is not of the
// kind asked, reads as: empty text, 0 (found flag 0 only when the key is
// missing), -1 for a long, -1 for a boolean, NOVALUE for a double.
QString config_getItemValue(const QString& group, const QString& key);
int config_getItemIntValue(const QString& group, const QString& key, int* found = nullptr);
std::int32_t config_getItemLongValue(const QString& group, const QString& key);
int config_getItemBoolValue(const QString& group, const QString& key);
double config_getItemDblValue(const QString& group, const QString& key);

// 1 when the key is there and its value a whole number.
int config_itemIsInteger(const QString& group, const QString& key);
// The values the number reads above found there but could not read (an
// empty value aside), as "GROUP/Key=\"value\"", since the last call.
QStringList config_takeUnreadNumbers();

// Every item of a group in the store, in file order; empty when it is none.
QList<QPair<QString, QString>> config_getGroupItems(const QString& group);
// The groups of the store, in the order they were made.
QStringList config_getGroupNames();
// 1 when the store holds the key in the group, whatever its value.
int config_hasItem(const QString& group, const QString& key);

// Typed writes into the store: the group is made on first use, the item
// added or replaced. Line breaks and other control characters in a value
// become blanks so that a value can never add lines to the file. 0 for a name
// that the file form cannot hold (empty, "=" or line breaks in a key, "]" in a
// group) or an item line longer than 1999 characters; the store is then
// unchanged.
int config_setItemValue(const QString& group, const QString& key, const QString& value);
int config_setItemIntValue(const QString& group, const QString& key, int value);
int config_setItemLongValue(const QString& group, const QString& key, std::int32_t value);
int config_setItemBoolValue(const QString& group, const QString& key, int value);
int config_setItemDblValue(const QString& group, const QString& key, double value);

// Starts writing the named file. 0 when it cannot be written (no name, missing
// folder, a folder or read-only file in its place).
int config_openIniFileForWrite();

// Each call replaces the file, atomically, with every group written since
// config_openIniFileForWrite: all groups of the store, or the groups named one
// by one. 1 written; 0 when not open for writing, the group is unknown or the
// write failed, and the file on disk is then as it was.
int config_wrtAllGroupsToIniFile();
int config_wrtGroupToIniFile(const QString& group);
// Why the last read or write of the file failed (the system's text), or empty.
QString config_lastError();

// Empties the store.
void config_freeAll();
// Forgets the opened file and ends writing.
void config_closeFile();
