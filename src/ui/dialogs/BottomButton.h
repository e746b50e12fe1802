#pragma once

#include <QFont>

#include <QString>

#include "platform/mfc/Controls.h"

// The image buttons along a dialog's bottom edge: a 32 x 32 image beside
// the text (or centred when there is no text) and its own disabled image.
class CBottomButton : public CButton
{
public:
    // Makes the button as a child of the dialog; false when it cannot.
    bool AddButton(CWnd* dialog, UINT id, const CRect& rect, int imageId, const QString& tooltip);
    void EnableLargeFont();
    void SetFlat(bool flat);
    // 1 centres the image (no text), 0 puts it beside the text.
    void SetAlign(int align);
    int GetAlign() const { return m_align; }
    void SetImage(int imageId);
    void SetDisabledImage(int imageId);
    void SetTooltip(const QString& tooltip);
    int GetImageId() const { return m_image; }
    int GetDisabledImageId() const { return m_disabledImage; }
    // The caption as given; a caption too wide for one line beside the
    // picture is shown on two, broken at a blank.
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override { return m_caption; }
    // Shows the caption on as many lines as the button's width needs.
    void FitCaption();

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void ApplyIcon();
    int m_image = 0;
    int m_disabledImage = 0;
    int m_align = 0;
    QString m_caption;
    QFont m_ownFont;
    bool m_ownFontSet = false;
    bool m_shrunk = false;
    bool m_fitting = false;
};
