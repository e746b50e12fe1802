#include "tools/controls/Btn.h"

#include <algorithm>

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include "platform/mfc/DC.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/MenuOD.h"
#include "tools/controls/ResImage.h"

namespace {

// Caption sizes of a large-font button at the base screen, in pixels: as
// such, and under the program's large-font setting.
constexpr int kLargeFontPixels = 13;
constexpr int kLargerFontPixels = 16;

int ScaledSize(int size, int scaled)
{
    CQVBaseApp* app = QVGetBaseApp();
    if (scaled && app && app->GetHiDpi())
        return app->GetHiDpi()->ScaleX(size);
    return size;
}

QPixmap ImagePixmap(int id, int size)
{
    const QImage img = LoadToolsImage(id);
    if (img.isNull())
        return QPixmap();
    return QPixmap::fromImage(img).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A tool button that can show a small arrow at its right edge, the mark of
// a button that opens a further menu.
class ArrowToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    bool m_arrow = false;

    // The arrow's half height, which is also how far it reaches in.
    int arrowSide() const { return qMax(4, height() / 5); }

    // The picture's own size; drawn smaller only where the button is too
    // low for the picture and the caption under it.
    void setFullIconSize(QSize size)
    {
        m_fullIcon = size;
        fitIcon();
    }
    // Picture and caption fitted to the button, so that the caption shows
    // whole rather than cut off or cut short ("Ins...ent"): a caption wider
    // than the button takes a smaller type; a picture over its caption in a
    // button too low for both shrinks, goes beside the caption where it
    // would shrink below a legible size, and as a last resort stays over a
    // caption in the smallest type.
    void fitIcon()
    {
        m_fitted = true;
        m_beside = false;
        m_caption = font();
        m_lines = text();
        QSize want = m_fullIcon;
        const Qt::ToolButtonStyle style = toolButtonStyle();
        const bool captioned = !text().isEmpty() && !want.isEmpty() && width() > 0 && height() > 0;
        if (captioned && style == Qt::ToolButtonTextUnderIcon) {
            if (iconSize() != m_fullIcon)
                setIconSize(m_fullIcon);
            // What the style keeps round the picture and its caption line.
            const int frame = sizeHint().height() - m_fullIcon.height() - fontMetrics().height();
            const int legible = std::min(kLegible, m_fullIcon.height());
            // One line under the picture, in the largest type that leaves
            // the picture legible.
            bool placed = inLargestType([&](const QFont& f) {
                const QFontMetrics fm(f);
                const int room = height() - frame - fm.height();
                if (room < legible || fm.horizontalAdvance(text()) > width() - kMargin)
                    return false;
                m_caption = f;
                want = shrunk(room);
                return true;
            });
            // Too wide on one line in any type: a caption of words goes
            // onto a line each ("Old" over "corr.").
            const QString broken = QString(text()).replace(u' ', u'\n');
            const QStringList words = broken.split(u'\n');
            if (!placed && broken != text())
                placed = inLargestType([&](const QFont& f) {
                    const QFontMetrics fm(f);
                    int widest = 0;
                    for (const QString& w : words)
                        widest = std::max(widest, fm.horizontalAdvance(w));
                    const int room = height() - frame - fm.height() * int(words.size());
                    if (room < legible || widest > width() - kMargin)
                        return false;
                    m_caption = f;
                    m_lines = broken;
                    want = shrunk(room);
                    return true;
                });
            if (!placed)
                placed = inLargestType([&](const QFont& f) {
                    const QFontMetrics fm(f);
                    const int side = std::min(height() - kMargin, width() - kMargin - 4 - fm.horizontalAdvance(text()));
                    if (side < legible)
                        return false;
                    m_caption = f;
                    m_beside = true;
                    want = shrunk(side);
                    return true;
                });
            if (!placed) {
                m_caption = sized(kSmallest);
                want = shrunk(std::max(8, height() - frame - QFontMetrics(m_caption).height()));
            }
        } else if (captioned && style == Qt::ToolButtonTextBesideIcon) {
            // The caption ends before the further-menu arrow, never under it.
            const int arrow = m_arrow ? arrowSide() + 6 : 0;
            inLargestType([&](const QFont& f) {
                m_caption = f;
                return QFontMetrics(f).horizontalAdvance(text()) + iconSize().width() + 4 + arrow <= width() - kMargin;
            });
        }
        if (iconSize() != want && !want.isEmpty())
            setIconSize(want);
        update();
    }
    // Whether the picture is drawn beside its caption for want of height.
    bool drawnBeside() const { return m_beside; }
    // The type the caption is drawn in.
    QFont captionFont() const { return m_fitted ? m_caption : font(); }
    // The caption as drawn, its lines apart.
    QString captionLines() const { return m_fitted ? m_lines : text(); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QToolButton::resizeEvent(e);
        fitIcon();
    }
    void changeEvent(QEvent* e) override
    {
        QToolButton::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            fitIcon();
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (!paintLongText() && !paintSmallerCaption())
            QToolButton::paintEvent(e);
        if (!m_arrow)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = arrowSide();
        const int x = width() - h - 4;
        const int y = height() / 2;
        QPolygon tri;
        tri << QPoint(x, y - h) << QPoint(x + h, y) << QPoint(x, y + h);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawPolygon(tri);
    }

private:
    static constexpr int kLegible = 16;
    static constexpr int kSmallest = 8;
    // Room the style keeps round a button's contents.
    static constexpr int kMargin = 8;
    QSize m_fullIcon;
    bool m_beside = false;
    bool m_fitted = false;
    QFont m_caption;
    QString m_lines;

    QFont sized(int px) const
    {
        QFont f = font();
        f.setPixelSize(px);
        return f;
    }
    // Tries the types from the button's own size down to the smallest; true
    // at the first that fits.
    template <class Fits>
    bool inLargestType(Fits&& fits) const
    {
        for (int px = QFontInfo(font()).pixelSize(); px >= kSmallest; --px)
            if (fits(sized(px)))
                return true;
        return false;
    }
    QSize shrunk(int side) const
    {
        return side >= m_fullIcon.height() ? m_fullIcon : m_fullIcon.scaled(QSize(side, side), Qt::KeepAspectRatio);
    }

    bool paintSmallerCaption()
    {
        const QFont f = captionFont();
        if (f == font() && !m_beside && captionLines() == text())
            return false;
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        if (m_beside)
            opt.toolButtonStyle = Qt::ToolButtonTextBesideIcon;
        opt.font = f;
        opt.fontMetrics = QFontMetrics(f);
        opt.text = captionLines();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        return true;
    }

    // A caption wider than a text-only button goes onto more lines, in a
    // smaller type when it must, instead of losing both its ends (the
    // instrument bar's narrow mode button).
    bool paintLongText()
    {
        const QRect room = rect().adjusted(3, 2, -3, -2);
        if (toolButtonStyle() != Qt::ToolButtonTextOnly || text().isEmpty() || room.isEmpty()
            || fontMetrics().horizontalAdvance(text()) <= room.width())
            return false;
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        QFont f = font();
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        for (int px = QFontInfo(f).pixelSize(); px > 7; --px) {
            f.setPixelSize(px);
            // Measured in a column as high as it needs, so no line is lost.
            const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 100000),
                                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
            if (need.width() <= room.width() && need.height() <= room.height())
                break;
        }
        p.setFont(f);
        p.setPen(opt.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(room, flags, text());
        return true;
    }
};

} // namespace

void CCeButtonST::SetSubMenuArrow(bool on)
{
    m_subMenuArrow = on;
    if (auto* b = dynamic_cast<ArrowToolButton*>(GetWidget())) {
        b->m_arrow = on;
        b->fitIcon();
    }
}

QWidget* CCeButtonST::CreateWidget(QWidget* parent)
{
    auto* b = new ArrowToolButton(parent);
    b->m_arrow = m_subMenuArrow;
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QObject::connect(b, &QToolButton::clicked, b, [this, b](bool checked) {
        if (m_checkStyle)
            m_checked = checked;
        else if (b->isCheckable())
            b->setChecked(m_checked);
        if (m_menu)
            OpenMenu();
        else
            Click();
    });
    return b;
}

CPoint CCeButtonST::MenuPosition(int menuHeight, int menuWidth) const
{
    const CRect r = GetWindowRect();
    QWidget* b = GetWidget();
    if (!b)
        return CPoint(r.left, r.bottom);
    const QWidget* top = b->window();
    const QPoint topLeft = top->mapToGlobal(QPoint(0, 0));
    int bottom = topLeft.y() + top->height();
    int right = topLeft.x() + top->width();
    if (const QScreen* screen = b->screen()) {
        bottom = std::min(bottom, screen->availableGeometry().bottom() + 1);
        right = std::min(right, screen->availableGeometry().right() + 1);
    }
    // A button at the window's right edge opens its menu leftwards: the
    // screen may reach past the program's window, the menu should not.
    int x = int(r.left);
    if (x + menuWidth > right)
        x = std::max(topLeft.x(), right - menuWidth);
    if (r.bottom + menuHeight > bottom && r.top - menuHeight >= 0)
        return CPoint(x, r.top - menuHeight);
    return CPoint(x, r.bottom);
}

UINT CCeButtonST::OpenMenu(QString* error)
{
    CWnd* parent = GetParent();
    if (!m_menu || !parent)
        return 0;
    parent->SendMessage(WM_INITMENUPOPUP, m_menu, LPARAM(GetSafeHwnd()));
    CMenuOD menu;
    QString why;
    if (!menu.LoadMenu(m_menu, parent, &why)) {
        qWarning("%s", qPrintable(why));
        if (error)
            *error = why;
        return 0;
    }
    const QSize size = menu.GetMenu()->sizeHint();
    const CPoint at = MenuPosition(size.height(), size.width());
    const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, parent);
    if (chosen)
        parent->SendMessage(WM_COMMAND, chosen, 0);
    return chosen;
}

void CCeButtonST::SetWindowText(const QString& text)
{
    m_caption = text;
    ApplyLook();
}

QString CCeButtonST::GetWindowText() const
{
    return m_caption;
}

bool CCeButtonST::IsPictureBesideCaption() const
{
    if (auto* b = dynamic_cast<const ArrowToolButton*>(GetWidget()))
        return b->drawnBeside() || b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    return false;
}

QString CCeButtonST::GetCaptionLines() const
{
    if (auto* b = dynamic_cast<const ArrowToolButton*>(GetWidget()))
        return b->captionLines();
    return m_caption;
}

QFont CCeButtonST::GetCaptionFont() const
{
    if (auto* b = dynamic_cast<const ArrowToolButton*>(GetWidget()))
        return b->captionFont();
    return GetWidget() ? GetWidget()->font() : QFont();
}

void CCeButtonST::SetIcon(int imageId, int size)
{
    m_image = imageId;
    if (size > 0)
        m_size = size;
    ApplyImages();
}

void CCeButtonST::SetDisabledIcon(int imageId, int size)
{
    m_disabledImage = imageId;
    if (size > 0)
        m_size = size;
    ApplyImages();
}

void CCeButtonST::SetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    ApplyImages();
}

bool CCeButtonST::HasImage() const
{
    auto* b = qobject_cast<QToolButton*>(GetWidget());
    return b && !b->icon().isNull();
}

void CCeButtonST::ApplyImages()
{
    auto* b = qobject_cast<QToolButton*>(GetWidget());
    if (!b)
        return;
    QIcon icon;
    const QPixmap normal = m_pixmap.isNull() ? ImagePixmap(m_image, m_size) : m_pixmap;
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    // A disabled image alone would stand in for the missing normal one (a
    // caption-only button would show it while enabled).
    const QPixmap disabled = normal.isNull() ? QPixmap() : ImagePixmap(m_disabledImage, m_size);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    else if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Disabled); // Qt greys it out
    b->setIcon(icon);
    const QSize size = m_pixmap.isNull() ? QSize(m_size, m_size) : m_pixmap.size();
    if (auto* a = dynamic_cast<ArrowToolButton*>(b))
        a->setFullIconSize(size);
    else
        b->setIconSize(size);
    ApplyLook();
}

void CCeButtonST::SetAlign(int align, BOOL)
{
    m_align = align;
    ApplyLook();
}

void CCeButtonST::SetFlat(BOOL flat, BOOL)
{
    m_flat = flat != FALSE;
    ApplyLook();
}

void CCeButtonST::SetColor(int slot, COLORREF colour, BOOL)
{
    if (slot < 1 || slot > 4)
        return;
    m_colours[slot] = colour;
    m_colourSet[slot] = true;
    ApplyLook();
}

void CCeButtonST::EnableLargeFont(BOOL large)
{
    m_largeFont = large != FALSE;
    ApplyLook();
}

void CCeButtonST::SetTooltipText(const QString& text)
{
    m_tooltip = text;
    if (QWidget* w = GetWidget())
        w->setToolTip(text);
}

void CCeButtonST::SetCheckStyle(bool on)
{
    m_checkStyle = on;
    if (auto* b = qobject_cast<QToolButton*>(GetWidget())) {
        b->setCheckable(on);
        b->setChecked(on && m_checked);
    }
}

void CCeButtonST::SetCheck(int check, BOOL)
{
    m_checked = check != 0;
    if (auto* b = qobject_cast<QToolButton*>(GetWidget())) {
        if (!b->isCheckable() && m_checked)
            b->setCheckable(true);
        b->setChecked(m_checked);
    }
}

int CCeButtonST::GetCheck() const
{
    return m_checked ? 1 : 0;
}

void CCeButtonST::ApplyLook()
{
    auto* b = qobject_cast<QToolButton*>(GetWidget());
    if (!b)
        return;
    const bool image = !b->icon().isNull();
    Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon;
    if (!image)
        style = Qt::ToolButtonTextOnly;
    else if (m_caption.isEmpty())
        style = Qt::ToolButtonIconOnly;
    else if (m_align == AlignVertical || m_align == AlignOverlap)
        style = Qt::ToolButtonTextUnderIcon;
    b->setToolButtonStyle(style);
    b->setLayoutDirection(m_align == AlignHorizontalRight ? Qt::RightToLeft : Qt::LeftToRight);
    b->setText(m_caption);
    b->setAutoRaise(m_flat);
    QFont f = b->font();
    f.setBold(m_largeFont);
    if (m_largeFont) {
        // The program's large-font setting makes these captions larger still.
        CQVBaseApp* app = QVGetBaseApp();
        const int pixels = app && app->IsLargeFont() ? kLargerFontPixels : kLargeFontPixels;
        f.setPixelSize(app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(pixels) : pixels);
    }
    b->setFont(f);
    QString sheet;
    if (m_colourSet[ColorBkOut] || m_colourSet[ColorBkIn]) {
        const COLORREF bk = m_colourSet[ColorBkOut] ? m_colours[ColorBkOut] : m_colours[ColorBkIn];
        sheet += QStringLiteral("QToolButton { background-color: %1; }").arg(ColorFromRef(bk).name());
    }
    if (m_colourSet[ColorFgOut] || m_colourSet[ColorFgIn]) {
        const COLORREF fg = m_colourSet[ColorFgOut] ? m_colours[ColorFgOut] : m_colours[ColorFgIn];
        sheet += QStringLiteral("QToolButton { color: %1; }").arg(ColorFromRef(fg).name());
    }
    b->setStyleSheet(sheet);
    if (auto* a = dynamic_cast<ArrowToolButton*>(b))
        a->fitIcon();
}

BOOL CBtn::Initialize(CWnd* parent, UINT id, int imageId, const QString& text, int toggle, int size, int scaled)
{
    if (!IsCreated() && !Create(parent, CRect(), id))
        return FALSE;
    m_size = ScaledSize(size > 0 ? size : 32, scaled);
    SetCheckStyle(toggle != 0);
    SetTooltipText(text);
    SetIcon(imageId, m_size);
    if (!HasImage() && m_caption.isEmpty() && !text.isEmpty())
        SetWindowText(text);
    return TRUE;
}

BOOL CBtn::AddButton(CWnd* parent, UINT id, int, const CRect& rect, int imageId, const QString& text, int toggle,
                     int size, int scaled)
{
    if (IsCreated() || !Create(parent, rect, id))
        return FALSE;
    return Initialize(parent, id, imageId, text, toggle, size, scaled);
}

void CBtn::Clear()
{
    m_image = 0;
    m_disabledImage = 0;
    ApplyImages();
}
