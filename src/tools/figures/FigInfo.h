#pragma once

#include <QString>

#include "tools/SegmentPnt.h"

class FeatureControl;

// One figure: a chain of nodes through job points. The record owns its
// nodes.
struct FigInfo
{
    FigInfo() = default;
    ~FigInfo();
    FigInfo(const FigInfo&) = delete;
    FigInfo& operator=(const FigInfo&) = delete;

    FigInfo* next = nullptr;
    // Unique in the job, 1..32767; 0 means no figure.
    short number = 0;
    // Running number among the figures of the same feature.
    short featureSequence = 0;
    // 0 job figure, 6 taken from a drawing (never stored), 7 another drawing kind.
    short kind = 0;
    FeatureControl* feature = nullptr;
    QString name;
    // The code as stored, kept whole even when the feature-code document
    // does not define it, so that saving never loses it.
    QString code;
    int ended = 0;
    // Computed: the last node is the first point again.
    int closed = 0;
    int nodeCount = 0;
    SegmentPnt* first = nullptr;
    // Tail of the chain, kept by the store's link operations so that
    // appending does not walk long figures.
    SegmentPnt* last = nullptr;

    // The stored code, else the feature's code text.
    QString FeatureCode() const;
    // Names the figure in prompts and buttons: "<name> (<number>)".
    QString GetDisplayName() const;
    // Frees the nodes; the figure is empty afterwards.
    void FreeNodes();
};
