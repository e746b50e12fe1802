#pragma once

class CFigures;
struct FigInfo;
struct SegmentPnt;

// Parallel copies of a figure: every straight and arc segment moved sideways
// by one offset (positive to the right of travel, in the job's unit), and
// consecutive offset segments joined at their corners. Arcs keep their
// centres. Nothing here changes the source figure or the figure list.

// Places node n of an offset figure, which stands for the corner where the
// source segment a (given by its start) ends and segment b starts; b null is
// the end of the figure and changes nothing. Only n's easting and northing
// move; when b is an arc through a point its middle node (the node after n)
// moves as well. Two straight segments meet at the crossing of their offset
// lines (the segment end when they are parallel), an arc and a line where
// the line meets the offset circle, two arcs at the start of the second.
// 1 when the offset ends of both segments could be computed.
int OffsetCorner(const CFigures& figures, double offset, const SegmentPnt* a, const SegmentPnt* b, SegmentPnt* n);

// The parallel figure of the source at the offset: a record outside the
// figure list (free it with CFigures::DeleteFigure(figure, 0)) whose point
// nodes have no stored point, name or description yet, while centre nodes
// keep theirs. A closed figure closes on its new first node, which is the
// corner of its last and first segments. Null for a figure without a whole
// segment. corners receives the success of the last inner corner (1 when
// there is none).
FigInfo* BuildOffsetFigure(CFigures& figures, const FigInfo* source, double offset, int* corners);
