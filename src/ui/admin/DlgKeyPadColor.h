#pragma once

#include "tools/controls/IconList.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

// Picks the keypad's label (text) or key (background) colour from the
// drawing palette, one swatch per palette entry.
class CDlgKeyPadColor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3562;
    static constexpr UINT IdList = 2718;
    static constexpr int SwatchCount = 255;
    static constexpr int TextCancel = 24735;
    static constexpr int TextRangeTitle = 16234;
    static constexpr int TextTextOutOfRange = 16232;
    static constexpr int TextBackOutOfRange = 16233;
    static constexpr int NoChoice = -1;

    // A non-zero chooseText picks the text colour, zero the background. The
    // list starts on the palette entry of the colour now in use; when none
    // matches, nothing is chosen and OK alone changes nothing.
    CDlgKeyPadColor(CWnd* pParent, int chooseText);
    ~CDlgKeyPadColor() override;

    int GetTextColorIndex() const { return m_nTextIndex; }
    int GetBackColorIndex() const { return m_nBackIndex; }
    int GetMode() const { return m_nMode; }
    // The palette entry showing this colour, NoChoice when there is none.
    static int PaletteIndexOf(COLORREF colour);

    // Controls into the members (1 on success) and back.
    virtual int Retrieve();
    virtual void Fill();

    BOOL OnInitDialog() override;
    void OnOK() override;

    CIconListCtrl& List() { return m_list; }
    const CImageList& Swatches() const { return m_swatches; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnListClick();
    void FillList();
    void LayoutList();
    int& ChosenIndex() { return m_nMode == 0 ? m_nTextIndex : m_nBackIndex; }

    CIconListCtrl m_list;
    CImageList m_swatches;
    int m_nMode = 0;
    int m_nTextIndex = 1;
    int m_nBackIndex = 0;
    bool m_relayout = true;
};
