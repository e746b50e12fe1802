/*
 * Extends a plain static control with colours, font changes and text measuring. Each font setter
 * copies the control's current font, alters one property and hands it to ApplyFont, so height and
 * weight changes add up. Colours are kept in members, and Create applies them once the window
 * exists. The font methods return 0 while there is no window.
 */
#include "ui/dialogs/StaticEx.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <cstdlib>

#include "platform/mfc/DC.h"
#include "ui/dialogs/DialogHost.h"

namespace {
// The system's button-text colour.
constexpr COLORREF kButtonText = RGB(0, 0, 0);
} // namespace

CStaticEx::CStaticEx() : m_text(kButtonText), m_back(DlgBackColour()) {}

QWidget* CStaticEx::CreateWidget(QWidget* parent)
{
    QWidget* w = CStatic::CreateWidget(parent);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Static text wraps at word boundaries and starts at the top left.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Plain text keeps a message holding something like "<b>" from being read as markup.
        label->setTextFormat(Qt::PlainText);
    }
    return w;
}

BOOL CStaticEx::Create(CWnd* pParent, const CRect& rect, UINT nID, const QString& text)
{
    if (!CStatic::Create(pParent, rect, nID, QString()))
        return FALSE;
    CStatic::SetWindowText(text);
    ApplyColours();
    return TRUE;
}

void CStaticEx::ApplyColours()
{
    SetTextColour(m_text, m_back);
}

int CStaticEx::ApplyFont(const QFont& font)
{
    QWidget* w = GetWidget();
    if (!w)
        return 0;
    m_ownFont = std::make_unique<QFont>(font);
    w->setFont(*m_ownFont);
    w->update();
    return 1;
}

int CStaticEx::SetFontHeight(int height)
{
    QWidget* w = GetWidget();
    if (!w)
        return 0;
    QFont f = w->font();
    if (height != 0) // 0 keeps the font's own height
        f.setPixelSize(std::abs(height));
    return ApplyFont(f);
}

int CStaticEx::SetBold(int bold)
{
    QWidget* w = GetWidget();
    if (!w)
        return 0;
    QFont f = w->font();
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return ApplyFont(f);
}

void CStaticEx::SetTextColor(COLORREF colour)
{
    m_text = colour;
    ApplyColours();
    if (QWidget* w = GetWidget())
        w->update();
}

int CStaticEx::GetFontHeight() const
{
    QWidget* w = GetWidget();
    return w ? QFontInfo(w->font()).pixelSize() : 0;
}

CSize CStaticEx::GetTextExtent(const QString& text) const
{
    // Lines break only at '\n'; word wrapping is not counted. The widest line gives the width.
    // With a height of 15 and a line spacing of 17, three lines measure 15 + 2 * 17 = 49.
    const QString measured = text.isEmpty() ? GetWindowText() : text;
    QWidget* w = GetWidget();
    if (measured.isEmpty() || !w)
        return CSize(0, 0);
    // The advance of each line, as the system's text extent measures it.
    const QFontMetrics fm(w->font());
    const QStringList lines = measured.split('\n');
    int width = 0;
    for (const QString& line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    return CSize(width, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing());
}
