#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// A shared-memory block that only this user can open, made afresh for one
// exchange with a program we start: a name no one else holds (the make
// fails rather than open a block someone placed), mode 0600, unlinked when
// the object goes. The other program is told the name.
class SharedBlock
{
public:
    SharedBlock() = default;
    ~SharedBlock();
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // false, with the reason in *error, when no block could be made or mapped.
    bool Create(const QString& prefix, std::size_t size, QString* error = nullptr);
    QString Name() const { return m_name; }
    void* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // The int32 at a byte offset, read as one value.
    int ReadInt(std::size_t offset) const;
    void Close();

private:
    QString m_name;
    void* m_data = nullptr;
    std::size_t m_size = 0;
};
