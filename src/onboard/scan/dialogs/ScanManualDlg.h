#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CScanParameters;

// Page 1 of the scan wizard for the partial dome: the area between two
// horizontal directions and two zenith angles, typed in the job's angle
// format. The record holds them as exactly two points. The full-circle
// option lives as long as the dialog object, across showings.
class CScanManualDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3433;
    static constexpr UINT IdFullCircle = 1401;
    static constexpr UINT IdHzStart = 744, IdHzEnd = 747, IdZenithStart = 772, IdZenithEnd = 746;
    static constexpr UINT IdHzStartLabel = 821, IdHzEndLabel = 823, IdZenithStartLabel = 825,
                          IdZenithEndLabel = 3263, IdIntro = 3276;
    static constexpr int TextTitle = 15726, TextBoxTitle = 15732, TextFullCircle = 93517;
    static constexpr int ImageBack = 516, ImageNext = 2653;
    static constexpr int ResultBack = 1, ResultNext = 2;
    static constexpr double FullCircleEnd = 359.983333;
    enum Field { FieldHzStart, FieldHzEnd, FieldZenithStart, FieldZenithEnd, FieldCount };

    explicit CScanManualDlg(CWnd* pParent = nullptr);
    ~CScanManualDlg() override;

    // Makes the area the default donut unless it holds two points.
    void SetParameters(CScanParameters* record);
    CScanParameters* GetParameters() const { return m_record; }
    int GetFullCircle() const { return m_fullCircle; }

    BOOL OnInitDialog() override;
    // Back: the angles are read (a refusal is shown) and the page ends.
    void OnOK() override;
    // The right button.
    void OnCancel() override;
    void OnNext();
    void OnFullCircleClicked();
    void ShowAngles();
    // 1 when the four texts made the two points; 0 after the refusal's box.
    int ReadAngles();
    void ApplyFullCircle();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& Edit(Field f) { return m_edit[f]; }
    CCheckBox& FullCircleBox() { return m_full; }
    CStaticEx& Label(Field f) { return m_label[f]; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void LayOut();
    void Tell(const QString& message);

    CScanParameters* m_record = nullptr;
    int m_fullCircle = 1;
    CCheckBox m_full;
    CEditEx m_edit[FieldCount];
    CStaticEx m_label[FieldCount];
    CStaticEx m_intro;
    QString m_text[FieldCount];
};
