#pragma once

#include "tools/controls/Btn.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CScanParameters;

// Page 1 of the scan wizard for the measured areas: the user aims at the
// corners of a rectangle or polygon and adds each one; a full dome needs
// nothing. Every entry starts with an empty area. Back ends with 1, Next
// with 2 once the area and the resolution check out.
class CScanExtentsDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3336;
    static constexpr UINT IdAddPoint = 1151, IdClear = 3367, IdLaser = 2935;
    static constexpr UINT IdHint = 821, IdCount = 825;
    static constexpr int TextTitle = 15726, TextBoxTitle = 15732;
    static constexpr int TextHintRectangle = 15729, TextHintPolygon = 15730, TextHintFullDome = 15965;
    static constexpr int TextCount = 15731;
    static constexpr int TextRectangleTooMany = 15733, TextRectangleTooFew = 15734, TextPolygonTooFew = 15735;
    static constexpr int TextMakePolygonTitle = 15769, TextMakePolygon = 15768;
    static constexpr int ImageBack = 516, ImageNext = 2653;
    static constexpr int ResultBack = 1, ResultNext = 2;

    explicit CScanExtentsDlg(CWnd* pParent = nullptr);
    ~CScanExtentsDlg() override;

    // Empties the record's area.
    void SetParameters(CScanParameters* record);
    CScanParameters* GetParameters() const { return m_record; }

    BOOL OnInitDialog() override;
    // The right button.
    void OnCancel() override;
    void OnNext();
    void OnAddPoint();
    void OnClearPoints();
    void OnLaserPointer();
    void UpdateControls();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CBtn& AddButton() { return m_add; }
    CBtn& ClearButton() { return m_clear; }
    CBtn& LaserButton() { return m_laser; }
    CStaticEx& Hint() { return m_hint; }
    CStaticEx& Count() { return m_count; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void LayOut();
    void Tell(const QString& message);

    CScanParameters* m_record = nullptr;
    CBtn m_add, m_clear, m_laser;
    CStaticEx m_hint, m_count;
};
