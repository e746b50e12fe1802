#include "setup/lines/LineIntersectDlg.h"

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/COrientate.h"

using namespace setupcommon;

namespace {
const CLineModeDlg::Texts kIntersectTexts = {22887, 22888, 22889, 22891, {22897, 22898, 22899, 22900}, 22901,
                                             {22902, 22903, 22904, 22905}, 22906, 22907,
                                             "Two_Line_Intersection.htm"};
} // namespace

CLineIntersectDlg::CLineIntersectDlg(CWnd* parent) : CLineModeDlg(Template, 4, kIntersectTexts, parent) {}

bool CLineIntersectDlg::ComputePoint(Pnt& out)
{
    const Pnt& p1 = m_slot[0].point;
    const Pnt& p2 = m_slot[1].point;
    const Pnt& p3 = m_slot[2].point;
    const Pnt& p4 = m_slot[3].point;
    const double a1 = azm(p1, p2);
    const double a2 = azm(p4, p3);
    Pnt second;
    if (a1 == NOVALUE || a2 == NOVALUE || intersect(p1, p4, 1, out, second, a1, a2) != 1) {
        ShowFailure();
        return false;
    }
    const double e1 = LineElevationAt(p1, p2, out);
    const double e2 = LineElevationAt(p3, p4, out);
    out.SetZ(e1 == NOVALUE || e2 == NOVALUE ? NOVALUE : (e1 + e2) * 0.5);
    return true;
}

void CLineIntersectDlg::WriteSlotNotes(CTDSRaw& raw)
{
    for (int i = 0; i < 4; ++i)
        raw.WriteNote(ShotNote(i, QStringLiteral("Pnt %1 of Line %2").arg(i % 2 + 1).arg(i / 2 + 1)));
}
