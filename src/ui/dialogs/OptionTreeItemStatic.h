#pragma once

#include "ui/dialogs/OptionTreeItem.h"

// A row whose value is a text the user reads but does not edit, optionally
// drawn as a push button. It has no editing window.
class COptionTreeItemStatic : public COptionTreeItem
{
public:
    COptionTreeItemStatic();
    ~COptionTreeItemStatic() override = default;

    void SetStaticText(const QString& text) { m_strStaticText = text; }
    const QString& GetStaticText() const { return m_strStaticText; }
    void SetButtonLook(BOOL on) { m_bButtonLook = on; }
    BOOL GetButtonLook() const { return m_bButtonLook; }
    // True when the item belongs to a tree (there is nothing else to make).
    bool CreateStaticItem() const;
    void SetBackColor(COLORREF colour) { SetValueBackColor(colour); }

    void DrawValue(CDC* pDC, const CRect& rcValue) override;

private:
    QString m_strStaticText;
    BOOL m_bButtonLook = FALSE;
};
