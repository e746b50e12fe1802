/*
 * Runs the scan settings as one dialog: a tab strip and four child pages that edit the same
 * CScanParameters record. SetParameters has to come before the dialog is shown, because
 * OnInitDialog passes the record to the pages through CreatePages. A tab change goes through
 * SelectPage, which writes the page that is left before it fills the new one, while Next checks
 * the pages in tab order and ends the dialog only when none refuses. The page objects live as long
 * as the tab control, but their windows last for one showing.
 */
#include "onboard/scan/dialogs/ScanSettingsDlg.h"

#include <QFont>
#include <QWidget>
#include <algorithm>

#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanSetPage.h"
#include "platform/mfc/ModalScript.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {
// The point size of the pages' templates, before scaling.
constexpr int kTemplatePointTenths = 80;
} // namespace

// ---------------------------------------------------------------------------

CScanSetTabCtrl::CScanSetTabCtrl(CScanSettingsDlg* owner) : m_owner(owner)
{
    m_pages[PageType] = std::make_unique<CScanSetPage_Type>(owner);
    m_pages[PageRes] = std::make_unique<CScanSetPage_Res>(owner);
    m_pages[PageDist] = std::make_unique<CScanSetPage_Dist>(owner);
    m_pages[PageVideo] = std::make_unique<CScanSetPage_Video>(owner);
}

CScanSetTabCtrl::~CScanSetTabCtrl()
{
    DestroyPages();
}

CScanSetPage* CScanSetTabCtrl::GetPage(int index) const
{
    return index >= 0 && index < PageCount ? m_pages[index].get() : nullptr;
}

void CScanSetTabCtrl::CreatePages(CScanParameters* record)
{
    CWnd* host = GetParent();
    if (!host)
        return;
    for (int i = 0; i < PageCount; ++i) {
        CScanSetPage& page = *m_pages[i];
        // Set before the created test, so that a page whose window already stands also gets the
        // new record.
        page.SetRecord(record);
        if (page.IsCreated())
            continue;
        // The pages sit beside the strip in the dialog, where the strip
        // does not clip them.
        page.CreateChild(host);
        if (DlgIsHD()) {
            if (QWidget* w = page.GetWidget()) {
                QFont f(QStringLiteral("Tahoma"));
                // The size is scaled in tenths of a point and divided afterwards, which keeps
                // fractions: if DlgScaleY2 turned 80 into 125, the font would be 12.5 points.
                f.setPointSizeF(DlgScaleY2(kTemplatePointTenths) / 10.0);
                w->setFont(f);
            }
        }
        SetItemWindow(i, &page);
    }
    m_currentPage = PageType;
}

void CScanSetTabCtrl::DestroyPages()
{
    for (auto& page : m_pages)
        if (page && page->IsCreated())
            page->DestroyWindow();
}

void CScanSetTabCtrl::LayOutPages()
{
    CWnd* host = GetParent();
    if (!host || !GetWidget())
        return;
    const QRect strip = GetWidget()->geometry();
    // QRect::bottom() would give top + height - 1, so the edge is summed by hand: a strip at top
    // 26 with height 32 ends at 58.
    const int stripBottom = strip.top() + strip.height();
    const CRect client = host->GetClientRect();
    // With 1:1 scaling, a client bottom of 400 and a strip ending at 58, this is 400 - 32 - 20 -
    // 58 - 15 = 275. A low client can bring it below zero, so the pages get at least 40 scaled
    // units.
    const int height = client.bottom - DlgScaleY(32) - DlgScaleY(20) - stripBottom - 15;
    for (auto& page : m_pages)
        if (page->IsCreated())
            page->MoveWindow(strip.left() - 1, stripBottom + 1, strip.width(), std::max(height, DlgScaleY(40)));
    ShowItemWindow(m_currentPage);
}

void CScanSetTabCtrl::FollowMove()
{
    CWnd* host = GetParent();
    CScanSetPage* page = GetPage(m_currentPage);
    if (!host || !GetWidget() || !page || !page->IsCreated())
        return;
    // The pages are children of the dialog, so its move carries them; the
    // current one takes the height it has while the dialog stands.
    const QRect strip = GetWidget()->geometry();
    const CRect client = host->GetClientRect();
    page->MoveWindow(strip.left() - 1, strip.top() + strip.height() + 1, strip.width(),
                     std::max(client.Height() - DlgScaleY(100), DlgScaleY(40)));
}

void CScanSetTabCtrl::SelectPage(int index)
{
    if (index < 0 || index >= PageCount)
        return;
    // The page that is left keeps what was typed; a failed read is not
    // looked at here, Next checks every page.
    if (CScanSetPage* old = GetPage(m_currentPage); old && old->IsCreated() && old != GetPage(index))
        old->LeavePage();
    // Changed only after the old page was written, since m_currentPage is what names that page.
    // Selecting the page that is already current writes nothing and only lays out and fills it
    // again.
    m_currentPage = index;
    SetCurSel(index);
    LayOutPages();
    if (CScanSetPage* page = GetPage(index); page && page->IsCreated())
        page->EnterPage();
}

void CScanSetTabCtrl::OnSelChange()
{
    SelectPage(GetCurSel());
}

// ---------------------------------------------------------------------------

CScanSettingsDlg::CScanSettingsDlg(CWnd* pParent)
    : CXGDialog(TemplateId, pParent), m_tabs(std::make_unique<CScanSetTabCtrl>(this))
{
}

CScanSettingsDlg::~CScanSettingsDlg()
{
    // The pages' windows go before the dialog's.
    if (m_tabs)
        m_tabs->DestroyPages();
}

void CScanSettingsDlg::SetParameters(CScanParameters* record, int startOnVideo)
{
    m_record = record;
    // Any other value keeps the tab from before, such as the one OnNext noted when the dialog was
    // last left.
    if (startOnVideo == 1)
        m_currentTab = CScanSetTabCtrl::PageVideo;
}

BOOL CScanSettingsDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("screen-scan-settings.htm"));
    SetLeftButton(GetDefaultRightButtonText(), ImageLeft, XGDlg::ImageCancelDisabled);
    SetRightButton(QStringLiteral("Next"), ImageNext, 0);
    CXGDialog::OnInitDialog();

    if (!m_tabs->IsCreated())
        m_tabs->Create(this, CRect(), IdTabs);
    if (m_tabs->GetItemCount() == 0) {
        // The order has to match the Page enum, because CreatePages ties page i to item i.
        m_tabs->InsertItem(0, CLoadStr(TextTabType));
        m_tabs->InsertItem(1, CLoadStr(TextTabRes));
        m_tabs->InsertItem(2, CLoadStr(TextTabDist));
        m_tabs->InsertItem(3, QStringLiteral("Video"));
    }
    m_tabs->CreatePages(m_record);
    LayOut();
    // The pages were made without a current one: the dialog's tab is
    // entered, not left.
    m_tabs->SelectPage(m_currentTab);
    UpdateData(FALSE);
    return TRUE;
}

BOOL CScanSettingsDlg::DestroyWindow()
{
    // The pages are children of this dialog, so their windows go while the parent's still exists.
    // The page objects stay and can get new windows in the next showing.
    if (m_tabs)
        m_tabs->DestroyPages();
    return CXGDialog::DestroyWindow();
}

CRect CScanSettingsDlg::StripRect() const
{
    const CRect client = GetClientRect();
    // At 1:1 scaling a client 480 wide gives min(480, 400) - 1 = 399; from a left edge of 1 the
    // strip ends at 400.
    const int width = std::min(client.Width(), DlgScaleX(400)) - DlgScaleX(1);
    // Under the header, whatever its height.
    const int top = std::max(client.top + DlgScaleY(25), client.top + GetHeaderHeight());
    const int left = client.left + DlgScaleX(1);
    return CRect(left, top, left + width, top + DlgScaleY(32));
}

void CScanSettingsDlg::LayOut()
{
    if (!m_tabs->IsCreated())
        return;
    const CRect strip = StripRect();
    m_tabs->MoveWindow(strip);
    m_tabs->SetItemSize(CSize(DlgScaleX(50), DlgScaleY(25)));
    m_tabs->SetMinTabWidth(strip.Width() / 4 - DlgScaleX(3));
    m_tabs->LayOutPages();
}

void CScanSettingsDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    LayOut();
}

void CScanSettingsDlg::OnWindowMoved(int x, int y)
{
    CXGDialog::OnWindowMoved(x, y);
    if (m_tabs && m_tabs->IsCreated())
        m_tabs->FollowMove();
}

BOOL CScanSettingsDlg::PreTranslateMessage(MSG* pMsg)
{
    // The page under the focus sees its keys first, as a child window does.
    if (CScanSetPage* page = m_tabs->GetPage(m_tabs->GetCurrentPage()); page && page->GetWidget()) {
        CWnd* focus = CWnd::GetFocus();
        QWidget* fw = focus ? focus->GetWidget() : nullptr;
        if (fw && (fw == page->GetWidget() || page->GetWidget()->isAncestorOf(fw)) && page->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CScanSettingsDlg::OnCancel()
{
    // The right button arrives as OnCancel, and in this dialog it is Next, so it runs the checks
    // instead of dropping the dialog.
    OnNext();
}

void CScanSettingsDlg::OnNext()
{
    // Controls that do not read keep the dialog as it is.
    if (!IsCreated() || !UpdateData(TRUE))
        return;
    m_currentTab = m_tabs->GetCurrentPage();
    for (int i = 0; i < CScanSetTabCtrl::PageCount; ++i) {
        CScanSetPage* page = m_tabs->GetPage(i);
        UINT control = 0;
        QString title, message;
        // Check also writes the page into the record, so the pages before a refused one are
        // already stored. The first refusal ends the pass: if page 2 refuses, page 3 is not
        // checked.
        if (page->Check(control, title, message))
            continue;
        CPrompt(title, this).ShowMessage(message);
        // The page is shown before the focus is set, as the control to correct may sit on a hidden
        // tab.
        m_tabs->SelectPage(i);
        m_currentTab = i;
        if (CWnd* c = control ? page->GetDlgItem(control) : nullptr) {
            c->SetFocus();
            if (auto* edit = dynamic_cast<CEdit*>(c))
                edit->SetSel(0, -1);
        }
        return;
    }
    EndDialog(ResultNext);
}
