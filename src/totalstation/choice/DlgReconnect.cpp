/*
 * Asks how to go on with the instrument type currently set: connect it, choose another or continue
 * without one. The dialog makes no connection itself; its three choices go through Finish, which
 * stores the auto-reconnect tick and the result for GetResult. Settings and drivers come through
 * the host's hooks, each tested before it is called.
 */
#include "totalstation/choice/DlgReconnect.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/choice/InstrumentChoiceHost.h"
#include "ui/dialogs/DialogHost.h"

namespace {

InstrumentChoiceHost& host()
{
    return instrumentChoiceHost();
}

} // namespace

CDlgReconnect::CDlgReconnect()
    : CXGDialog(host().isHighResolution && host().isHighResolution() ? TemplateIdHD : TemplateId, nullptr),
      m_pReconnect(std::make_unique<CBtn>()), m_pChooseOther(std::make_unique<CBtn>())
{
}

CDlgReconnect::~CDlgReconnect() = default;

QString CDlgReconnect::BuildInstrumentLabel(int type)
{
    const InstrumentKind* kind = FindInstrumentKind(type);
    const QString name = QString::fromLatin1(kind ? kind->name : "???");
    const QString head = CLoadStr(TextConnect) + QStringLiteral(" <") + name;
    QString profile;
    bool withProfile = false;
    if (type == 2 || type == 256) {
        withProfile = true;
        T2* t2 = host().driver ? host().driver() : (QVGetBaseApp() ? QVGetBaseApp()->GetT2() : nullptr);
        if (t2)
            profile = t2->GetProfileDescription();
    } else if (type == 4 || type == 16) {
        withProfile = true;
        if (G2* g2 = host().gnss ? host().gnss() : nullptr)
            g2->GetConfig().GetCurrentProfileName(profile);
    }
    return withProfile ? head + QStringLiteral("> ") + profile : head + QStringLiteral(">");
}

BOOL CDlgReconnect::OnInitDialog()
{
    SetTitle(CLoadStr(TextConnect));
    m_bAutoReconnect = host().autoReconnect ? host().autoReconnect() : 0;
    SetButtonLayout(5);
    SetLeftButton(CLoadStr(TextContinue), ImageContinue, -1);
    m_autoBox.Create(this, CRect(), IdAutoReconnect);
    m_autoBox.SetWindowText(CLoadStr(TextAutoReconnect));
    CXGDialog::OnInitDialog();
    m_pReconnect->Initialize(this, IdReconnect, ImageReconnect, CLoadStr(TextConnect), 0, 32);
    m_pChooseOther->Initialize(this, IdChooseOther, ImageChooseOther, CLoadStr(TextChooseOther), 0, 32);
    m_pChooseOther->SetWindowText(CLoadStr(TextChooseOther));
    // Without a hook or an application object the type falls back to 64, which has no profile
    // part.
    const int type = host().instrumentType ? host().instrumentType()
                                           : (QVGetBaseApp() ? QVGetBaseApp()->GetInstrumentType() : 64);
    m_pReconnect->SetWindowText(BuildInstrumentLabel(type));
    m_autoBox.SetCheck(m_bAutoReconnect);
    return TRUE;
}

// Each choice closes with IDOK, so m_nResult is what tells them apart and is set before EndDialog.
// The tick reaches the host only here; closing another way leaves the stored setting alone.
void CDlgReconnect::Finish(int result)
{
    m_bAutoReconnect = m_autoBox.GetCheck();
    if (host().setAutoReconnect)
        host().setAutoReconnect(m_bAutoReconnect);
    m_nResult = result;
    EndDialog(IDOK);
}

void CDlgReconnect::OnOK()
{
    // Resuming is requested only when a station setup is under way, which a non-zero state shows.
    if (host().setupState && host().setupState() != 0 && host().setSetupResumeOnContinue)
        host().setSetupResumeOnContinue();
    Finish(IdContinue);
}

BOOL CDlgReconnect::OnCommand(UINT id)
{
    switch (id) {
    case IdReconnect:
    case IdChooseOther: Finish(int(id)); return TRUE;
    case IdAutoReconnect: m_bAutoReconnect = m_autoBox.GetCheck(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CDlgReconnect::OnPaint(CDC& dc)
{
    // Taken before the base class paints, so the answer is the one that held on entry.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!layout)
        return;
    CRect free = GetClientRect();
    LayoutControls(free);
    const int gap = DlgScaleX(4);
    const int h = DlgScaleY(40);
    // Stacks the two buttons and the box downwards, each y built from the height and gap above it.
    int y = free.top + DlgScaleY(10);
    m_pReconnect->MoveWindow(free.left + gap, y, free.Width() - 2 * gap, h);
    y += h + DlgScaleY(8);
    m_pChooseOther->MoveWindow(free.left + gap, y, free.Width() - 2 * gap, h);
    y += h + DlgScaleY(10);
    m_autoBox.MoveWindow(free.left + gap, y, free.Width() - 2 * gap, DlgScaleY(20));
}
