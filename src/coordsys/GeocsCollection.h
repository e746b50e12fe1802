#pragma once
// A short-lived, ordered list of coordinate systems by key name, and the user
// systems file (*.csmap) that carries whole user-defined definitions between
// controllers: a 32-bit version, the marker byte 0xFF, then one definition
// block per system.

#include "coordsys/GeoCoordSys.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CGeocsCollection
{
public:
    // Block sizes of the two file layouts.
    static constexpr int kBlockSize = CGeoCoordSys::kSystemRecordSize + CGeoCoordSys::kDatumRecordSize +
                                      CGeoCoordSys::kEllipsoidRecordSize; // 1468
    static constexpr int kOldBlockSize = CGeoCoordSys::kSystemRecordSize + 388 + 12 +
                                         CGeoCoordSys::kEllipsoidRecordSize; // 1456
    static constexpr unsigned char kMarker = 0xFF;

    CGeocsCollection();
    ~CGeocsCollection();
    CGeocsCollection(const CGeocsCollection &) = delete;
    CGeocsCollection &operator=(const CGeocsCollection &) = delete;

    int GetCount() const { return static_cast<int>(m_systems.size()); }
    CGeoCoordSys *GetAt(int index) const;
    int Find(const QString &keyName) const;
    // Takes ownership of system; 0 and nothing changes when no object is at index.
    int SetAt(int index, CGeoCoordSys *system);
    void RemoveAll();

    int AddByName(const QString &keyName);
    // Duplicates (letter case aside) leave the caller's list; names the library
    // cannot locate go to failed.
    int AddSystems(QStringList &names, QStringList *failed = nullptr);
    int RemoveAt(int index, int remember);
    void AppendRemovedNames(QStringList &names) const;
    const QStringList &GetRemovedNames() const { return m_removed; }

    static int GetUserSystemNames(QStringList &names);

    // Number of systems written; -1 when the file could not be written (the
    // previous file is then left as it was).
    int ExportFile(const QString &path);
    // Number of systems defined; -1 when the file cannot be opened or has no
    // version.
    int ImportFile(const QString &path, int replaceWithoutAsking);

private:
    std::unique_ptr<CGeoCoordSys> makeSystem() const;
    int removedIndex(const QString &keyName) const;

    std::vector<std::unique_ptr<CGeoCoordSys>> m_systems;
    QString m_folder;
    QStringList m_removed;
};
