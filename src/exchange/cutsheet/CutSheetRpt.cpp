#include "exchange/cutsheet/CutSheetRpt.h"

#include <algorithm>

#include "exchange/cutsheet/CSVViewerDlg.h"
#include "exchange/cutsheet/CutSheetHost.h"
#include "job/RawReplay.h"
#include "job/TDSRaw.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"

CCutSheetRpt::CCutSheetRpt(CCutSheetHost& host, CWnd* parent) : CLayoutDialog(TemplateId, parent), m_host(host) {}

CCutSheetRpt::~CCutSheetRpt() = default;

BOOL CCutSheetRpt::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextCreate), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(CLoadStr(TextView), -1, -1);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("cut_sheet_reports.htm"));
    for (int i = 0; i < OptionCount; ++i) {
        m_options[i].Create(this, CRect(), Options[i].id);
        m_options[i].SetWindowText(CLoadStr(Options[i].text));
    }
    CXGDialog::OnInitDialog();
    for (int i = 0; i < OptionCount; ++i)
        if (Options[i].id == IdHiddenOption)
            m_options[i].ShowWindow(SW_HIDE);
    m_type = 1;
    DoDataExchange(false);
    return TRUE;
}

void CCutSheetRpt::DoDataExchange(bool save)
{
    if (save)
        return; // each option stores its type when pressed
    for (int i = 0; i < OptionCount; ++i)
        m_options[i].SetCheck(Options[i].type == m_type ? 1 : 0);
}

BOOL CCutSheetRpt::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle) {
        OnViewReport();
        return TRUE;
    }
    for (const ReportOption& o : Options) {
        if (o.id == id) {
            OnReportType(id);
            return TRUE;
        }
    }
    return CXGDialog::OnCommand(id);
}

void CCutSheetRpt::OnReportType(UINT id)
{
    for (const ReportOption& o : Options)
        if (o.id == id)
            m_type = o.type;
    DoDataExchange(false);
}

void CCutSheetRpt::OnOK()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(TextSaveChooser));
    chooser.SetFlags(SaveChooserFlags);
    chooser.SetFolder(m_host.ProjectFolder());
    chooser.SetFilter(QStringLiteral("*.csv"), QStringLiteral("Cut Sheet (*.csv)|*.csv||"));
    if (chooser.DoModal() != 1)
        return;
    const QString path = chooser.GetPathName();
    CTDSRaw* raw = m_host.RawFile();
    // The pass writes the file whole or leaves it as it was.
    if (raw && raw->ProcessRawFile(RawReplayStakeReport, path, m_type) == 1) {
        ShowFile(path);
        return;
    }
    CPrompt prompt(GetTitle(), this);
    prompt.ShowNotice(CLoadStr(TextNotWritten), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
}

void CCutSheetRpt::OnViewReport()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(TextViewChooser));
    chooser.SetFlags(ViewChooserFlags);
    chooser.SetFolder(m_host.ProjectFolder());
    if (chooser.DoModal() != 1)
        return;
    ShowFile(chooser.GetPathName());
}

void CCutSheetRpt::ShowFile(const QString& path)
{
    CCSVViewerDlg viewer(this);
    viewer.SetFile(path, u',', 1, -1);
    viewer.DoModal();
}

void CCutSheetRpt::layout()
{
    // Two columns of options below the header.
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int top = client.top + GetHeaderHeight() + DlgScaleY(4);
    const int bottom = client.bottom - GetButtonBarHeight() - DlgScaleY(2);
    std::vector<int> shown;
    for (int i = 0; i < OptionCount; ++i)
        if (Options[i].id != IdHiddenOption)
            shown.push_back(i);
    const int rows = int(shown.size() + 1) / 2;
    const int row = std::max(1, std::min(DlgScaleY(24), (bottom - top) / std::max(1, rows)));
    const int width = (client.Width() - 3 * gap) / 2;
    for (size_t k = 0; k < shown.size(); ++k) {
        const int column = int(k) / rows;
        const int line = int(k) % rows;
        m_options[shown[k]].MoveWindow(client.left + gap + column * (width + gap), top + line * row, width,
                                       row - DlgScaleY(2));
    }
}
