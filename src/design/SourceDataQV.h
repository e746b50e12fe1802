#pragma once

#include "tools/lx/LXStream.h"
#include "tools/lx/SourceData.h"

class ChainCollectionQV;

// A surface's LandXML SourceData: an owned map of chains, written as an
// empty element.
class SourceDataQV : public SourceData
{
public:
    explicit SourceDataQV(Object* parent = nullptr);
    ~SourceDataQV() override;

    ChainCollectionQV* GetChains() { return m_chains; }
    const ChainCollectionQV* GetChains() const { return m_chains; }

    void toXml(FStream& s) const override;
    void OnStartElement(const LXAttrList& attrs) override;
    void OnLoaded();
    int CacheUnload() override;

    // Source-data objects made so far in this run; names their segments.
    static int Count() { return s_count; }

private:
    ChainCollectionQV* m_chains = nullptr;
    static inline int s_count = 0;
};
