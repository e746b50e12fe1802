#pragma once

#include <QList>

#include "tools/lx/LXCollections.h"

class AutomapObjectQV;

// The project's automap library in memory: one entry per code, found by the
// code, and the header and path of its file. Every record read is kept in
// file order, an earlier record of a repeated code included (the later one
// is the entry in use), so that a save writes back all that was read.
// Owns its entries. Never written to LandXML.
class AutomapCollectionQV : public LXMapCollection
{
public:
    static constexpr int TextSaveTitle = 27445;
    static constexpr int TextSaveFailed = 27446;
    static constexpr int CommandCodeAdded = 2268;

    explicit AutomapCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
    ~AutomapCollectionQV() override;
    void toXml(FStream&) const override {}

    // The entry of the code, made with a new feature of the feature-code
    // document when missing; created is set to 1 then. Null for an empty
    // code or one holding a comma, double quote or line break. Tells the
    // topo tool bar (command 2268) in both cases.
    AutomapObjectQV* GetOrAddEntry(const QString& code, int* created = nullptr);
    AutomapObjectQV* Find(const QString& code) const;
    // Takes the entry out of the collection and deletes it; its feature
    // stays in the feature-code document. 0 when it is not ours.
    int RemoveEntry(AutomapObjectQV* entry);
    // Adds an entry read from the file: kept in order and, with a non-empty
    // key, the entry in use for that key.
    void AddRecord(const QString& key, AutomapObjectQV* entry);
    // Every entry in file order, earlier records of repeated codes included.
    const QList<AutomapObjectQV*>& Records() const { return m_records; }

    QString GetHeader() const { return m_header; }
    void SetHeader(const QString& header) { m_header = header; }
    QString GetFileName() const { return m_fileName; }
    void SetFileName(const QString& path) { m_fileName = path; }

    // Writes the header and every record to the path (empty: the file
    // name) in the application's encoding, through a temporary file beside
    // it. 1 when written; else a message, 0 and the old file untouched.
    int SaveLibrary(const QString& path = QString());
    // The bytes SaveLibrary writes for an encoding setting.
    QByteArray LibraryBytes(int encoding) const;

    void Clear();
    int CacheUnload() override;

private:
    QList<AutomapObjectQV*> m_records;
    QString m_header;
    QString m_fileName;
};
