/*
 * Frees a figure's node chain and forms its texts; each next pointer is read before its node is
 * deleted, and a stored code wins over the feature's.
 */
#include "tools/figures/FigInfo.h"

#include "tools/FeatureControl.h"

FigInfo::~FigInfo() { FreeNodes(); }

void FigInfo::FreeNodes()
{
    SegmentPnt* n = first;
    while (n) {
        SegmentPnt* next = n->next;
        delete n;
        n = next;
    }
    first = last = nullptr;
    nodeCount = 0;
}

QString FigInfo::FeatureCode() const
{
    if (!code.isEmpty() || !feature) {
        return code;
    }
    return feature->GetCode();
}

QString FigInfo::GetDisplayName() const
{
    return QStringLiteral("%1 (%2)").arg(name).arg(number);
}
