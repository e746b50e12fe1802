/*
 * Supplies the fallback behaviour for the store/edit point code's access to the rest of the
 * program, and decides which host answers. The virtual methods here return null, zero or an empty
 * string, or do nothing, so a derived host overrides what it can really provide. Callers go
 * through editPointsHost(), which picks the installed host or the shared default.
 */
#include "job/editpoints/EditPointsHost.h"

namespace {
CEditPointsHost g_default;
CEditPointsHost* g_host = nullptr;
} // namespace

CEditPointsHost::~CEditPointsHost() = default;

// Without the program there is no job, no unit service and no instrument.
CSvPnts* CEditPointsHost::Points() { return nullptr; }
CTDSRaw* CEditPointsHost::RawFile() { return nullptr; }
CSurveyUtility* CEditPointsHost::Utility() { return nullptr; }
CFigures* CEditPointsHost::Figures() { return nullptr; }
CGroupCodeEngine* CEditPointsHost::GroupCodes() { return nullptr; }
CEdFcfDocBase* CEditPointsHost::FeatureDoc() { return nullptr; }
AutomapCollectionQV* CEditPointsHost::Automap() { return nullptr; }
DuzStat* CEditPointsHost::StationState() { return nullptr; }

int CEditPointsHost::GetLineMode() { return 0; }
void CEditPointsHost::SetLineMode(int) {}
int CEditPointsHost::GetRepeatNoteFlag() { return 0; }
QString CEditPointsHost::GetRepeatedNote() { return QString(); }
void CEditPointsHost::SetRepeatedNote(int, const QString&) {}
QString CEditPointsHost::GetCurrentCode() { return QString(); }
FeatureControl* CEditPointsHost::GetCurrentFeature() { return nullptr; }
void CEditPointsHost::SetCurrentCode(const QString&) {}
int CEditPointsHost::GetTopoBarKind() { return 0; }
// The text is left as typed, and 0 tells the caller that no library entry replaced it.
int CEditPointsHost::TranslateAutomapCode(QString&) { return 0; }
void CEditPointsHost::AllowAlphaNumericIds() {}

int CEditPointsHost::IsGisAttributesOn() { return 0; }
void CEditPointsHost::ResetPendingAttributes() {}
void CEditPointsHost::SavePendingAttributes(const QString&) {}
int CEditPointsHost::EditGisAttributes(int, const QString&, const QString&) { return 0; }

int CEditPointsHost::IsLaserLayoutMode() { return 0; }
// The point is not written, so its coordinates mean nothing unless the result is 1.
int CEditPointsHost::ComputePointFromShot(const Shot&, Pnt&) { return 0; }
CGPSConfig* CEditPointsHost::GnssConfig() { return nullptr; }
int CEditPointsHost::IsReceiverOnline() { return 0; }
int CEditPointsHost::HasAverager(const CgPoint*) { return 0; }

void CEditPointsHost::RedrawMap() {}

// The choice is made at each call, so a reference kept from before a host change still names the
// earlier host.
CEditPointsHost& editPointsHost() { return g_host ? *g_host : g_default; }

// Only the pointer is kept, so the host must stay alive until another host or null is set.
void setEditPointsHost(CEditPointsHost* host) { g_host = host; }
