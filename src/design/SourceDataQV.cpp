/*
 * Gives visible source data its coloured segment when its element starts, marks it drawn after
 * loading, and on unload empties the chains and the segment together.
 */
#include "design/SourceDataQV.h"

#include "design/ChainCollectionQV.h"
#include "design/DesignHost.h"
#include "platform/graphics/Kit.h"
#include "tools/lx/LXStream.h"
#include "view/NDCView.h"

namespace {
constexpr int TextSegmentName = 28071;
constexpr int SourceColour = 64;
} // namespace

SourceDataQV::SourceDataQV(Object* parent) : SourceData(parent), m_chains(new ChainCollectionQV(this)) { ++s_count; }

SourceDataQV::~SourceDataQV() { delete m_chains; }

void SourceDataQV::toXml(FStream& s) const { s.write("<SourceData></SourceData>"); }

void SourceDataQV::OnStartElement(const LXAttrList&)
{
    // A key that is no longer valid does not count as a segment, so a new one is made.
    if (!isVisible() || (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey())))) {
        return;
    }
    if (CreateNDCSegment(designText(TextSegmentName).arg(s_count)) && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        // The colour is set on the segment itself, so geometry inserted into it later inherits it.
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        hk::SetColorByIndex(QStringLiteral("geometry"), SourceColour);
        hk::CloseSegment();
    }
}

void SourceDataQV::OnLoaded()
{
    if (isVisible()) {
        addFlags(FlagDrawn);
        setVisible();
    }
    if (loadCache()) {
        setCache();
    }
}

int SourceDataQV::CacheUnload()
{
    m_chains->clear();
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        // Only the contents go: the segment, its key and its colour stay.
        hk::FlushContentsByKey(hk::Key(getSegmentKey()), QStringLiteral("geometry,segments"));
        if (NDCView* view = NDCView::GetMainView()) {
            view->SafeUpdate(0);
        }
    }
    // Runs with or without a segment, so data that was never drawn is reset too.
    resetCache();
    return 1;
}
