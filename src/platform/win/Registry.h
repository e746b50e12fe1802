#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/win/WinBase.h"

// Stand-in for the system registry: keys and typed values kept in one file,
// "Registry.json" in the program folder (or a file the caller names). Every
// change is written at once through a temporary file and a rename, so a crash
// mid-write leaves the previous file whole. Key paths and value names compare
// without regard to case, as on the device; both keep the case first written.

enum RegRoot
{
    HKEY_CLASSES_ROOT = 0,
    HKEY_CURRENT_USER = 1,
    HKEY_LOCAL_MACHINE = 2,
    HKEY_USERS = 3,
};

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

class CRegistryKey
{
public:
    CRegistryKey() = default;
    ~CRegistryKey() = default;

    // The store file used by keys that name none; empty restores the default.
    static void SetStoreFile(const QString& path);
    static QString StoreFile();

    // Opens the key, making it (and its parents) when missing. false when the
    // path is empty or the store cannot be written.
    bool Create(RegRoot root, const QString& path);
    // Opens an existing key; false when it does not exist.
    bool Open(RegRoot root, const QString& path);
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    // Typed access. Strings are kept as the device kept them: UTF-16LE with
    // the terminating zero counted in their length.
    bool SetString(const QString& name, const QString& value);
    std::optional<QString> GetString(const QString& name) const;
    bool SetDword(const QString& name, DWORD value);
    std::optional<DWORD> GetDword(const QString& name) const;
    bool SetBinary(const QString& name, const QByteArray& bytes);
    std::optional<QByteArray> GetBinary(const QString& name) const;

    // Raw access with the value's type; a read gives at most maxBytes bytes
    // and fails when the value is longer, like a read into a short buffer.
    bool SetValue(const QString& name, DWORD type, const QByteArray& data);
    bool GetValue(const QString& name, DWORD* type, QByteArray* data, int maxBytes = -1) const;

    bool DeleteValue(const QString& name);
    // Removes the key with its values and sub-keys; the key object closes.
    bool DeleteKey();
    bool HasValue(const QString& name) const;
    QStringList ValueNames() const;

private:
    QString m_file;
    QString m_fullPath;
    bool m_open = false;
};

// Removes a key and everything under it; false when it did not exist.
bool RegDeleteKeyTree(RegRoot root, const QString& path);
