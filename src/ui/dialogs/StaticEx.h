#pragma once

#include <QFont>
#include <memory>

#include "platform/mfc/Controls.h"

// Static text with its own text colour, the dialogs' background colour and a
// font of its own that can be made bigger or bold.
class CStaticEx : public CStatic
{
public:
    CStaticEx();

    // 1 on success, 0 when the control has no font to start from.
    int SetFontHeight(int height);
    int SetBold(int bold);
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_text; }
    COLORREF GetBackColor() const { return m_back; }
    // Absolute pixel height of the current font; 0 when there is no window.
    int GetFontHeight() const;
    // Size of the text (empty: the control's own text) in the control's font.
    CSize GetTextExtent(const QString& text = QString()) const;

    BOOL Create(CWnd* pParent, const CRect& rect, UINT nID = 0, const QString& text = QString()) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    int ApplyFont(const QFont& font);
    void ApplyColours();

    std::unique_ptr<QFont> m_ownFont;
    COLORREF m_text;
    COLORREF m_back;
};
