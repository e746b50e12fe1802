/*
 * Answers the linework's questions to its surrounding program with neutral defaults, and keeps the
 * one pointer that decides which host is asked. Callers go through figuresHost() and get a
 * reference, while the pointers that its getters return can be null.
 */
#include "linework/figures/FiguresHost.h"

namespace {
FiguresHost g_default;
FiguresHost* g_host = nullptr;
} // namespace

CEdFcfDocBase* FiguresHost::featureDoc() const { return nullptr; }
CSvPnts* FiguresHost::pointStore() const { return nullptr; }
int FiguresHost::lastFigureNumber() const { return 0; }
bool FiguresHost::prefixCode() const { return false; }
void FiguresHost::checkLowMemory() {}
// Without a program there is no topo tool bar to tell.
void FiguresHost::newFigureStarted(FigInfo*) {}
void FiguresHost::activeFigureChanged(FigInfo*, SegmentPnt*, bool) {}
void FiguresHost::showLineCommandBar(SegmentPnt*) {}
void FiguresHost::setLineMode(int) {}
CFigures* FiguresHost::figures() const { return nullptr; }
CFeatureDB* FiguresHost::featureDb() const { return nullptr; }
// The number stays unwritten here, so it means something only after a true result.
bool FiguresHost::groupCodeFigure(int*) const { return false; }
void FiguresHost::dropLineBarSelection(FigInfo*) {}
void FiguresHost::leaveLineCommandBar() {}
int FiguresHost::topoBarKind() const { return 0; }
void FiguresHost::showOffsetToolbar(FigInfo*) {}
void FiguresHost::showDrawToolbar(FigInfo*) {}
void FiguresHost::showLinePartition(SegmentPnt*) {}
void FiguresHost::stakeFigure(SegmentPnt*) {}
void FiguresHost::storeDrawingFigure(FigInfo*) {}
void FiguresHost::continueFigure(SegmentPnt*) {}

FiguresHost& figuresHost() { return g_host ? *g_host : g_default; }
// Stores the bare pointer: the host must outlive its registration or be withdrawn with null.
void setFiguresHost(FiguresHost* host) { g_host = host; }
