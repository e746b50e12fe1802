/*
 * Runs the toolbar that shows one parcel. Activate takes the parcel, creates the buttons and
 * captions the first time it finds the bar's window in place, then rebuilds the text, redraws the
 * outline in the scene and lays the bar out. The commands mapped in CreateBar work on whatever
 * m_parcel holds when they fire, so Activate must be called again, with null if need be, before
 * that parcel goes away. Layout is driven by m_relayout, which stays set until the bar has a
 * usable size.
 */
#include "cogo/ParcelTool.h"

#include <algorithm>

#include "frame/BarScale.h"
#include "cogo/CogoHost.h"
#include "cogo/ParcelsDlg.h"
#include "design/CoordGeomQV.h"
#include "design/ParcelsQV.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/CmdUI.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextListTip = 23686, TextStakeTip = 23687, TextStoreTip = 23688, TextStoreCaption = 23689, TextCloseTip = 23690,
    TextParcel = 23691, TextOwner = 23692, TextStoreTitle = 23693, TextStoreQuestion = 23694,
};

constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 48;

using baraccess::Scaled;
using baraccess::ScaledY;

} // namespace

CParcelTool::CParcelTool(DockEdge edge) : CXGToolbar(FrameBar::ParcelTool, edge) {}

CParcelTool::~CParcelTool() = default;

BOOL CParcelTool::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    // Captures nothing, so it can be copied into the handlers below without tying them to this
    // bar.
    auto leave = [] { cogoHost().ShowParcelTool(0, nullptr); };
    MapCommand(IdStake, leave);
    MapCommand(IdClose, leave);
    MapCommand(IdList, [leave] {
        cogoHost().PostParcelsCommand();
        leave();
    });
    MapCommand(IdStore, [this] { CParcelsDlg::StoreParcel(m_parcel, TextStoreTitle, TextStoreQuestion, this); });
    // The buttons stay enabled even with no parcel: StoreParcel returns 0 for null before it asks
    // anything.
    for (const UINT id : {IdList, IdStake, IdStore, IdClose})
        MapUpdateCommand(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CParcelTool::Thickness() const
{
    return ScaledY(kBaseHeight);
}

CBtn& CParcelTool::Button(UINT id)
{
    switch (id) {
    case IdList: return m_list;
    case IdStake: return m_stake;
    case IdStore: return m_store;
    default: return m_close;
    }
}

void CParcelTool::Activate(ParcelQV* parcel)
{
    m_parcel = parcel;
    // The controls are made once. If Activate comes before the window exists, only m_parcel and
    // m_text are kept, and a later call creates the controls and shows the text.
    if (!m_setUp && IsCreated()) {
        struct Spec
        {
            // A reference, so the loop below sets up the member buttons themselves and not copies.
            CBtn& button;
            UINT id;
            int image;
            int tip;
            int caption;
        };
        const Spec specs[] = {{m_list, IdList, 394, TextListTip, 0},
                              {m_stake, IdStake, 637, TextStakeTip, 0},
                              {m_store, IdStore, 605, TextStoreTip, TextStoreCaption},
                              {m_close, IdClose, 595, TextCloseTip, 0}};
        for (const Spec& s : specs) {
            s.button.AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.tip), 0, 32, 1);
            s.button.SetTooltipText(CLoadStr(s.tip));
            if (s.caption)
                s.button.SetWindowText(CLoadStr(s.caption));
            AddControl(s.id, &s.button);
            s.button.ShowWindow(SW_SHOW);
        }
        m_caption.Create(this, CRect(), IdText);
        m_caption2.Create(this, CRect(), IdText2);
        AddControl(IdText, &m_caption);
        AddControl(IdText2, &m_caption2);
        RegisterCancelCommand(IdClose);
        ApplyBarFont({&m_caption, &m_caption2});
        m_setUp = true;
    }
    m_text.clear();
    if (m_parcel) {
        m_text = CLoadStr(TextParcel) + m_parcel->getDesc();
        if (m_parcel->hasValue_Owner())
            m_text += CLoadStr(TextOwner) + m_parcel->getOwner();
    }
    if (m_setUp)
        m_caption.SetWindowText(m_text);
    DrawParcel();
    m_relayout = true;
    layOut();
    RunCommandUpdates();
}

void CParcelTool::DrawParcel()
{
    NDCModel* model = cogoHost().Model();
    if (!model || !hk::IsValidKey(model->GetSceneKey()))
        return;
    // Three nested opens, matched by the three closes below; a return between them would leave the
    // segment stack unbalanced.
    hk::OpenSegmentByKey(model->GetSceneKey());
    hk::OpenSegment(QStringLiteral("workarea"));
    hk::OpenSegment(QStringLiteral("stakeline"));
    // Flushing comes first, so the previous parcel's outline goes even when m_parcel is null or
    // has no boundary.
    hk::FlushContents(QStringLiteral("."), QStringLiteral("everything"));
    hk::SetColorByIndex(QStringLiteral("geometry"), 5);
    if (CoordGeomQV* boundary = m_parcel ? m_parcel->GetCoordGeom() : nullptr)
        boundary->DrawAll();
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
}

void CParcelTool::OnPaint(CDC& dc)
{
    (void)dc;
    // Catches a layout that was put off because the client area was still empty.
    if (m_relayout)
        layOut();
}

void CParcelTool::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

void CParcelTool::layOut()
{
    if (!m_setUp || !m_relayout)
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int half = client.Height() / 2;
    // The texts above, the four buttons in quarters of the lower half.
    m_caption.MoveWindow(Scaled(2), 0, w - Scaled(4), half);
    m_caption2.MoveWindow(0, 0, 0, 0);
    // Each button gives up one pixel as a gap. For w = 400, bw is 99: the first three start at 0,
    // 100 and 200, and the last at 301.
    const int bw = w / 4 - 1;
    const int bh = half - 1;
    m_stake.MoveWindow(0, half, bw, bh);
    m_store.MoveWindow(bw + 1, half, bw, bh);
    m_list.MoveWindow(2 * (bw + 1), half, bw, bh);
    // Placed from the right edge, so what the division by four drops ends up as gap before this
    // button.
    m_close.MoveWindow(w - bw, half, bw, bh);
    m_relayout = false;
}

void InstallParcelTool()
{
    RegisterToolbarMaker(FrameBar::ParcelTool,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CParcelTool(edge); });
}

void RemoveParcelTool()
{
    RegisterToolbarMaker(FrameBar::ParcelTool, nullptr);
}
