// The layout results dialog.

#include "stakeout/AutoLocResultsDlg.h"

#include <algorithm>

#include "job/points/CSvPnts.h"
#include "stakeout/AutoLocPipeData.h"
#include "stakeout/AutoLocTexts.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StakeHost.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr UINT kKindPointId = 312, kKindText = 256;
constexpr int kCancelImage = 594;

} // namespace

CAutoLocResultsDlg::CAutoLocResultsDlg(CWnd* parent) : CLayoutDialog(Template, parent) {}

CAutoLocResultsDlg::~CAutoLocResultsDlg() = default;

void CAutoLocResultsDlg::SetData(CAutoLocator* engine, int layoutType)
{
    m_type = layoutType;
    m_pipe = engine ? engine->GetPipeData() : nullptr;
    m_descriptionText = engine ? engine->GetDescriptionFor(layoutType) : QString();
}

void CAutoLocResultsDlg::GetResult(QString* id, QString* description, int* overwrite) const
{
    if (id)
        *id = m_idText;
    if (description)
        *description = m_descriptionText;
    if (overwrite)
        *overwrite = m_overwrite;
}

BOOL CAutoLocResultsDlg::OnInitDialog()
{
    // Another type keeps the base's title.
    switch (m_type) {
    case 2: SetTitle(CLoadStr(AutoLocText::StoreFloorTitle)); break;
    case 3: SetTitle(CLoadStr(AutoLocText::StoreCeilingTitle)); break;
    case 4: SetTitle(CLoadStr(AutoLocText::StoreWallTitle)); break;
    case 5: SetTitle(CLoadStr(AutoLocText::StorePipeTitle)); break;
    default: break;
    }
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(AutoLocText::Store), -1, -1);
    SetRightButton(CLoadStr(AutoLocText::Cancel), kCancelImage, -1);
    CXGDialog::OnInitDialog();
    m_idCaption.Create(this, CRect(), IdIdCaption);
    m_idCaption.SetWindowText(CLoadStr(AutoLocText::PointId));
    m_descriptionCaption.Create(this, CRect(), IdDescriptionCaption);
    m_descriptionCaption.SetWindowText(CLoadStr(AutoLocText::DescriptionCaption));
    m_header.Create(this, CRect(), IdHeader);
    const int header = m_type == 3   ? AutoLocText::CeilingLayout
                       : m_type == 4 ? AutoLocText::WallLayout
                       : m_type == 5 ? AutoLocText::PipeLayout
                                     : AutoLocText::FloorLayout;
    m_header.SetWindowText(CLoadStr(header));
    m_info1.Create(this, CRect(), IdInfo1);
    m_info2.Create(this, CRect(), IdInfo2);
    m_idText = stakeHost().NextPointId();
    m_id.Create(this, CRect(), IdPointId);
    m_id.Init(kKindPointId, this);
    m_id.SetWindowText(m_idText);
    m_description.Create(this, CRect(), IdDescription);
    m_description.Init(kKindText, this);
    m_description.SetWindowText(m_descriptionText);
    if (m_pipe) {
        if (m_type == 5) {
            m_info1.SetWindowText(CLoadStr(AutoLocText::PipeStartLine) + m_pipe->GetFirstSource());
            m_info2.SetWindowText(CLoadStr(AutoLocText::PipeEndLine) + m_pipe->GetSecondSource());
        } else {
            Pnt target;
            if (stakeHost().StakeBarTarget(&target)) {
                m_info1.SetWindowText(CLoadStr(AutoLocText::TargetLine) + target.GetIdTxt());
                m_info2.SetWindowText(CLoadStr(AutoLocText::DescriptionLine) + QLatin1Char(' ') + target.GetDesc());
            }
        }
    }
    requestLayout();
    return TRUE;
}

void CAutoLocResultsDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int x = client.left + gap;
    const int width = std::max(1, client.Width() - 2 * gap);
    const int caption = std::min(DlgScaleX(90), std::max(1, width / 3));
    const int field = std::max(1, std::min(DlgScaleX(200), width - caption - gap));
    int y = client.top + GetHeaderHeight() + gap;
    m_idCaption.MoveWindow(x, y, caption, row);
    m_id.MoveWindow(x + caption + gap, y, field, row);
    y += row + gap;
    m_descriptionCaption.MoveWindow(x, y, caption, row);
    m_description.MoveWindow(x + caption + gap, y, field, row);
    y += row + 2 * gap;
    m_header.MoveWindow(x, y, width, row);
    y += row;
    m_info1.MoveWindow(x, y, width, row);
    y += row;
    m_info2.MoveWindow(x, y, width, row);
}

void CAutoLocResultsDlg::OnOK()
{
    m_idText = m_id.GetWindowText().trimmed();
    m_descriptionText = m_description.GetWindowText();
    CSvPnts* points = stakeHost().JobPoints();
    int overwrite = 0;
    // Replace sets the flag, next free rewrites the ID, back keeps the dialog.
    if (!points || points->CheckNewPointName(m_idText, &overwrite, 1) != 1) {
        m_id.SetWindowText(m_idText);
        return;
    }
    m_overwrite = overwrite;
    m_id.SetWindowText(m_idText);
    CXGDialog::OnOK();
}
