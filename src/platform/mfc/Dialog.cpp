#include "platform/mfc/Dialog.h"

#include <QDialog>
#include <QEventLoop>

#include "platform/mfc/ModalScript.h"
#include "platform/mfc/WidgetHooks.h"

namespace {

class DialogWidget : public HookedWidget<QDialog>
{
public:
    DialogWidget(CWnd* owner, QWidget* parent) : HookedWidget<QDialog>(owner, parent), m_dlg(static_cast<CDialog*>(owner)) {}

protected:
    // Enter and Escape are the dialog's own business, not QDialog's.
    void reject() override { m_dlg->OnCancel(); }
    void accept() override { m_dlg->OnOK(); }

private:
    CDialog* m_dlg;
};

} // namespace

CDialog::CDialog(UINT templateId, CWnd* pParent) : m_templateId(templateId), m_pOwner(pParent) {}

CDialog::~CDialog()
{
    if (m_loop)
        m_loop->exit(IDCANCEL);
}

QWidget* CDialog::CreateWidget(QWidget* parent)
{
    return new DialogWidget(this, parent);
}

int CDialog::DoModal()
{
    if (m_loop)
        return -1;
    if (!IsCreated() && !Create(m_pOwner, CRect()))
        return -1;
    if (!OnInitDialog()) {
        DestroyWindow();
        return IDCANCEL;
    }
    int scripted = IDCANCEL;
    if (ModalScript::TakeAnswer(this, GetWindowText(), &scripted) ||
        (ModalScript::IsStrict() && (scripted = ModalScript::Unanswered("dialog " + QString::number(m_templateId) + " " + GetWindowText()), true))) {
        m_result = scripted;
        DestroyWindow();
        return m_result;
    }
    QEventLoop loop;
    m_loop = &loop;
    m_result = IDCANCEL;
    if (GetWidget()) {
        GetWidget()->setWindowModality(Qt::ApplicationModal);
        GetWidget()->show();
    }
    loop.exec();
    m_loop = nullptr;
    DestroyWindow();
    return m_result;
}

BOOL CDialog::CreateModeless(CWnd* pParent)
{
    if (!IsCreated() && !Create(pParent ? pParent : m_pOwner, CRect()))
        return FALSE;
    OnInitDialog();
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    if (m_loop)
        m_loop->exit(result);
    else
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(UINT id)
{
    if (CWnd::OnCommand(id))
        return TRUE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::OnClose()
{
    OnCancel();
}
