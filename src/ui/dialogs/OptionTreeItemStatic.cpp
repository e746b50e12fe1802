/*
 * Paints a row's fixed text straight into its value area, either left-aligned or centred on a
 * push-button frame; with no window to make, CreateStaticItem merely tells whether the item is in
 * a tree.
 */
#include "ui/dialogs/OptionTreeItemStatic.h"

#include <QPainter>

#include "platform/mfc/SysDraw.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"

COptionTreeItemStatic::COptionTreeItemStatic()
{
    m_nKind = KindStatic;
}

bool COptionTreeItemStatic::CreateStaticItem() const
{
    return GetTree() != nullptr;
}

void COptionTreeItemStatic::DrawValue(CDC* pDC, const CRect& rcValue)
{
    if (!GetTree() || !pDC)
        return;
    QPainter* p = pDC->GetPainter();
    p->save();
    pDC->SelectFont(COptionTree::GetNormalFont());
    const COLORREF oldColour = pDC->SetTextColor(EffectiveValueTextColor());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    if (m_bButtonLook) {
        CRect r = rcValue;
        // The frame keeps clear of the value area's edges, and the text is centred in the shrunken
        // rectangle.
        r.right -= DlgScaleX(5);
        r.left += 1;
        r.bottom -= 1;
        DrawFrameControl(*pDC, r, DFC_BUTTON, DFCS_BUTTONPUSH);
        pDC->DrawText(m_strStaticText, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        pDC->DrawText(m_strStaticText, rcValue, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColour);
    p->restore();
}
