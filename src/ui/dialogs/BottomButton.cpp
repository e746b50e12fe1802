#include "ui/dialogs/BottomButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// Lays the caption out again whenever the button's size or type changes.
// The button is looked up by its widget each time: the widget may outlive
// it by a turn of the event loop.
class CaptionFitter : public QObject
{
public:
    explicit CaptionFitter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
            if (auto* button = dynamic_cast<CBottomButton*>(CWnd::FromWidget(qobject_cast<QWidget*>(watched))))
                button->FitCaption();
        return false;
    }
};

// The room a push button's caption has beside its picture.
int CaptionRoom(const QPushButton* b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    const QStyle* style = b->style();
    int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, b).width()
               - style->pixelMetric(QStyle::PM_ButtonMargin, &option, b);
    if (!b->icon().isNull())
        room -= b->iconSize().width() + 4;
    return room;
}

} // namespace

QWidget* CBottomButton::CreateWidget(QWidget* parent)
{
    QWidget* w = CButton::CreateWidget(parent);
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        // Enter on a focused bottom button presses it.
        b->setAutoDefault(true);
        b->setIconSize(QSize(32, 32));
        b->installEventFilter(new CaptionFitter(b));
    }
    return w;
}

void CBottomButton::SetWindowText(const QString& text)
{
    m_caption = text;
    FitCaption();
}

void CBottomButton::FitCaption()
{
    auto* b = qobject_cast<QPushButton*>(GetWidget());
    if (!b || m_fitting)
        return;
    m_fitting = true;
    // Measured at the button's own type: a smaller one set here before
    // is taken back first.
    if (m_shrunk) {
        b->setFont(m_ownFontSet ? m_ownFont : QFont());
        m_shrunk = false;
    }
    const QFontMetrics fm(b->font());
    const int room = CaptionRoom(b);
    QString shown = m_caption;
    int wide = fm.horizontalAdvance(m_caption);
    if (wide > room && 2 * fm.lineSpacing() <= b->height()) {
        // The blank that leaves the wider line narrowest.
        int best = -1, bestWidth = 0;
        for (int i = 0; i < m_caption.size(); ++i) {
            if (m_caption[i] != u' ')
                continue;
            const int w = std::max(fm.horizontalAdvance(m_caption.left(i)), fm.horizontalAdvance(m_caption.mid(i + 1)));
            if (best < 0 || w < bestWidth) {
                best = i;
                bestWidth = w;
            }
        }
        if (best >= 0) {
            shown = m_caption.left(best) + u'\n' + m_caption.mid(best + 1);
            wide = bestWidth;
        }
    }
    if (wide > room && room > 0 && !shown.contains(u'\n')) {
        // No room for a second line: a smaller type, so the caption is
        // read whole rather than cut.
        m_ownFont = b->font();
        m_ownFontSet = b->testAttribute(Qt::WA_SetFont);
        QFont smaller = m_ownFont;
        // Type does not scale quite evenly: a few steps down to the size
        // that fits.
        for (int step = 0; step < 8 && wide > room; ++step) {
            const qreal scale = std::min(0.95, qreal(room) / wide);
            if (smaller.pointSizeF() > 0)
                smaller.setPointSizeF(smaller.pointSizeF() * scale);
            else
                smaller.setPixelSize(std::max(1, int(smaller.pixelSize() * scale)));
            wide = QFontMetrics(smaller).horizontalAdvance(m_caption);
        }
        b->setFont(smaller);
        m_shrunk = true;
    }
    if (b->text() != shown)
        b->setText(shown);
    m_fitting = false;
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
    if (app && GetWidget()) {
        m_shrunk = false;
        GetWidget()->setFont(app->GetButtonFont());
    }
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
    FitCaption();
}
