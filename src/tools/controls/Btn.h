#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

#include "platform/mfc/Controls.h"

// An image button with a caption: image beside, above or under the text,
// its own disabled image, colours, a large font, and a check (push-on,
// push-off) style. A click sends WM_COMMAND with the id to the parent.
class CCeButtonST : public CButton
{
public:
    // Image placement for SetAlign.
    enum : int
    {
        AlignHorizontal = 0, // image left of the text
        AlignVertical = 1,   // image above the text (centred without text)
        AlignHorizontalRight = 2,
        AlignOverlap = 3,    // text over the image
    };
    // Colour slots for SetColor: odd slots are text, even ones background.
    enum : int
    {
        ColorFgIn = 1,
        ColorBkIn = 2,
        ColorFgOut = 3,
        ColorBkOut = 4,
    };

    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;
    // The type the caption is drawn in: smaller than the button's where a
    // caption beside or under the picture is wider than the button.
    QFont GetCaptionFont() const;
    // The caption as it is drawn: under a picture, a caption too wide for
    // one line has its words on lines of their own.
    QString GetCaptionLines() const;
    // Whether the picture is drawn beside the caption: asked for, or a
    // picture over its caption in a button too low for both.
    bool IsPictureBesideCaption() const;

    // Images by number from the language module, drawn size x size pixels;
    // a number the module lacks shows no image.
    void SetIcon(int imageId, int size = 0);
    void SetDisabledIcon(int imageId, int size = 0);
    int GetImageId() const { return m_image; }
    int GetDisabledImageId() const { return m_disabledImage; }
    bool HasImage() const;
    // Shows an image the program made (a symbol, a colour swatch) in place
    // of an image by number; a null pixmap goes back to the number.
    void SetPixmap(const QPixmap& pixmap);
    QPixmap GetPixmap() const { return m_pixmap; }
    int GetImageSize() const { return m_size; }

    void SetAlign(int align, BOOL repaint = TRUE);
    int GetAlign() const { return m_align; }
    void SetFlat(BOOL flat = TRUE, BOOL repaint = TRUE);
    void SetColor(int slot, COLORREF colour, BOOL repaint = TRUE);
    void EnableLargeFont(BOOL large = TRUE);
    bool IsLargeFont() const { return m_largeFont; }
    void SetTooltipText(const QString& text);
    QString GetTooltipText() const { return m_tooltip; }

    // Check style: a click toggles the state (push-on, push-off).
    void SetCheckStyle(bool on);
    bool IsCheckStyle() const { return m_checkStyle; }
    void SetCheck(int check, BOOL repaint = TRUE);
    int GetCheck() const;
    int GetCheckState() const override { return GetCheck(); }
    void SetCheckState(int check) override { SetCheck(check); }

    // The arrow that marks a button leading to a further menu.
    void SetSubMenuArrow(bool on);
    bool HasSubMenuArrow() const { return m_subMenuArrow; }

    // A button that opens the language module's menu of that number instead
    // of sending its command; 0 for none.
    void SetMenu(UINT menuId, BOOL repaint = TRUE) { (void)repaint; m_menu = menuId; }
    UINT GetMenu() const { return m_menu; }
    // Opens the menu under the button: the parent is first sent
    // WM_INITMENUPOPUP (the menu number, this button's handle), entries its
    // update handlers disable are greyed, and the chosen entry's command is
    // sent to the parent. Returns that command, 0 when nothing was chosen or
    // the module lacks the menu (the reason in *error).
    UINT OpenMenu(QString* error = nullptr);
    // Where a menu of that height opens, in screen pixels: under the button,
    // or over it when it would run past the bottom of the button's window.
    CPoint MenuPosition(int menuHeight, int menuWidth = 0) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void ApplyImages();
    void ApplyLook();

    int m_image = 0;
    QPixmap m_pixmap;
    int m_disabledImage = 0;
    int m_size = 32;
    int m_align = AlignHorizontal;
    bool m_flat = false;
    bool m_largeFont = false;
    bool m_checkStyle = false;
    bool m_checked = false;
    QString m_tooltip;
    QString m_caption;
    UINT m_menu = 0;
    bool m_subMenuArrow = false;
    COLORREF m_colours[5] = {0, 0, 0, 0, 0};
    bool m_colourSet[5] = {false, false, false, false, false};
};

// The program's bitmap button: CCeButtonST set up in one call.
class CBtn : public CCeButtonST
{
public:
    // Takes over (makes) control id of the parent with an image by number
    // (0 none), a tooltip text (also the caption of a button that has no
    // image and no caption), the check style, the image size and whether
    // the size is scaled for the screen.
    BOOL Initialize(CWnd* parent, UINT id, int imageId, const QString& text, int toggle = 0, int size = 32, int scaled = 1);
    // Makes a new button at the rectangle; style is kept for the caller.
    BOOL AddButton(CWnd* parent, UINT id, int style, const CRect& rect, int imageId, const QString& text,
                   int toggle = 0, int size = 32, int scaled = 1);
    // Replaces the image (same size).
    void SetImage(int imageId) { SetIcon(imageId, m_size); }
    void SetDisabledImage(int imageId) { SetDisabledIcon(imageId, m_size); }
    // Releases the images; the button stays and shows its caption.
    void Clear();
};
