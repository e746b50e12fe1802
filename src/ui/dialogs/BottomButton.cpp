#include "ui/dialogs/BottomButton.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

QWidget* CBottomButton::CreateWidget(QWidget* parent)
{
    QWidget* w = CButton::CreateWidget(parent);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        // Enter on a focused bottom button presses it.
        b->setAutoDefault(true);
        b->setIconSize(QSize(32, 32));
    }
    return w;
}

bool CBottomButton::AddButton(CWnd* dialog, UINT id, const CRect& rect, int imageId, const QString& tooltip)
{
    if (!Create(dialog, rect, id, QString()))
        return false;
    m_image = imageId;
    ApplyIcon();
    SetTooltip(tooltip);
    ShowWindow(SW_SHOW);
    return true;
}

void CBottomButton::EnableLargeFont()
{
    CQVBaseApp* app = DlgBaseApp();
    if (app && GetWidget())
        GetWidget()->setFont(app->GetButtonFont());
}

void CBottomButton::SetFlat(bool flat)
{
    if (auto* b = qobject_cast<QPushButton*>(GetWidget()))
        b->setFlat(flat);
}

void CBottomButton::SetAlign(int align)
{
    m_align = align;
    if (auto* b = qobject_cast<QPushButton*>(GetWidget()))
        b->setStyleSheet(align == 1 ? QString() : QStringLiteral("text-align: left;"));
}

void CBottomButton::SetImage(int imageId)
{
    m_image = imageId;
    ApplyIcon();
}

void CBottomButton::SetDisabledImage(int imageId)
{
    m_disabledImage = imageId;
    ApplyIcon();
}

void CBottomButton::SetTooltip(const QString& tooltip)
{
    if (QWidget* w = GetWidget())
        w->setToolTip(tooltip);
}

void CBottomButton::ApplyIcon()
{
    auto* b = qobject_cast<QPushButton*>(GetWidget());
    if (!b)
        return;
    QIcon icon;
    const QImage normal = LoadDlgImage(m_image);
    if (!normal.isNull())
        icon.addPixmap(QPixmap::fromImage(normal).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation), QIcon::Normal);
    const QImage disabled = LoadDlgImage(m_disabledImage);
    if (!disabled.isNull())
        icon.addPixmap(QPixmap::fromImage(disabled).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation), QIcon::Disabled);
    b->setIcon(icon);
}
