#include "setup/lines/LineAngOffsetDlg.h"

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/COrientate.h"

using namespace setupcommon;

namespace {
const CLineModeDlg::Texts kAngOffsetTexts = {16670, 22664, 22665, 22667, {22673, 22674, 16664, 0}, 22676,
                                             {22677, 22678, 16665, 0}, 22680, 22681,
                                             "Line_-_Angle_Offset.htm"};
constexpr int kNoStation = 22682;
} // namespace

CLineAngOffsetDlg::CLineAngOffsetDlg(CWnd* parent) : CLineModeDlg(Template, 3, kAngOffsetTexts, parent) {}

bool CLineAngOffsetDlg::IsSlotComplete(int index) const
{
    const Shot& s = m_slot[size_t(index)].shot;
    return index == 2 ? s.GetHA() != NOVALUE : s.HasDistance();
}

void CLineAngOffsetDlg::SetShot(const Shot* shot, int clear)
{
    CLineModeDlg::SetShot(shot, clear);
    // The sight holds angles only: it gets no point.
    if (shot && m_current == 2)
        m_slot[2].point.InitPnt();
}

void CLineAngOffsetDlg::RefreshGrid()
{
    CLineModeDlg::RefreshGrid();
    // The sight row shows its distance only when it has one.
    if (m_grid.IsCreated() && IsSlotComplete(2) && !m_slot[2].shot.HasDistance())
        m_grid.SetItemText(3, 3, QString());
}

void CLineAngOffsetDlg::BeforeMeasure()
{
    TraverseCtrlHost& h = traverseHost();
    if (h.setLineMeasureContent)
        h.setLineMeasureContent(m_current == 2 ? 16 : 23);
}

bool CLineAngOffsetDlg::ComputePoint(Pnt& out)
{
    const Pnt* station = StationPoint();
    COrientate* o = Orientation();
    if (!station || !o) {
        CPrompt(GetTitle(), this, 4).ShowNotice(CLoadStr(kNoStation));
        return false;
    }
    const Pnt& p1 = m_slot[0].point;
    const Pnt& p2 = m_slot[1].point;
    const double aL = azm(p1, p2);
    const double aS = normang(o->BacksightAzimuth - o->BacksightShot.GetHA() + m_slot[2].shot.GetHA());
    Pnt second;
    if (aL == NOVALUE || aS == NOVALUE || intersect(p1, *station, 1, out, second, aL, aS) != 1) {
        ShowFailure();
        return false;
    }
    out.SetZ(LineElevationAt(p1, p2, out));
    return true;
}

void CLineAngOffsetDlg::WriteSlotNotes(CTDSRaw& raw)
{
    for (int i = 0; i < 3; ++i)
        raw.WriteNote(ShotNote(i, m_slot[size_t(i)].shot.HasDistance() ? QStringLiteral("Pnt %1 of Line").arg(i + 1)
                                                                         : QStringLiteral("Angle Offset")));
}
