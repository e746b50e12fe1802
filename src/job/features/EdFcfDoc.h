#pragma once

#include <QString>

#include "tools/EdFcfDocBase.h"

class AutomapCollectionQV;
class QIODevice;

// The project's feature-code document: reads the project's automap library
// file into features (one per record, after the default feature) and into
// the entries of the project's automap collection.
class CEdFcfDoc : public CEdFcfDocBase
{
public:
    static constexpr int TextOpenTitle = 21814;
    static constexpr int TextOpenFailed = 21815;
    static constexpr int TextNoCode = 22087;
    // The header of a library without one; what a later save writes.
    static const char* const StandardHeader;
    static const char* const NoCodeStyle;

    CEdFcfDoc() = default;
    ~CEdFcfDoc() override;

    // 0 when the path names no ".csv" file (any case); -1 after a message
    // when it cannot be opened (the contents stay); 1 when read.
    int OpenLibrary(const QString& path);
    // Reads the header and every record from the open file in the encoding
    // (2 UTF-8, 3 UTF-16LE, else 8-bit text; a mark at the start is
    // skipped), closes it and returns the number of records.
    int ReadRecords(QIODevice& file, int encoding);

    // Where the entries go; the design host's collection unless set.
    void SetAutomapCollection(AutomapCollectionQV* automap) { m_automap = automap; }
    AutomapCollectionQV* GetAutomapCollection() const;

private:
    FeatureControl* MakeDefaultFeature() const;
    AutomapCollectionQV* m_automap = nullptr;
};
