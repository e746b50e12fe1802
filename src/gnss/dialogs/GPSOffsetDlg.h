#pragma once

#include <QString>
#include <functional>

#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "gnss/core/G2DateTime.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Stores points the antenna cannot occupy: a nearby point is occupied (the
// measure dialog in mode 35) and the offset point placed from it by a
// direction, a horizontal and a vertical distance. The direction may come
// from two more occupations, a start and an end point.
class CGPSOffsetDlg : public CXGDialog
{
public:
    static constexpr UINT Template = 3233, TemplateAlt = 3473;
    static constexpr UINT IdDirection = 3230, IdHorizontal = 3231, IdVertical = 3232, IdMeasure = 3475,
                          IdStartEnd = 3490, IdLabel0 = 3477, IdLabel1 = 3476, IdLabel2 = 3478, IdValue0 = 3481,
                          IdValue1 = 3482, IdValue2 = 3483, IdPrecH = 3484, IdPrecV = 3485;
    static constexpr int TextTitle = 26893, TextStore = 16319, TextClose = 16320, ImageMeasure = 3055;

    // occupy runs one occupation (the manager's offset measure command): 1
    // when the measure dialog handed one over.
    CGPSOffsetDlg(G2& manager, std::function<int()> occupy, CWnd* pParent = nullptr);
    ~CGPSOffsetDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;     // store the offset point
    void OnCancel() override; // close
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnMeasure();
    void OnChooseStartEnd();
    void OnKillFocusDirection();
    void OnKillFocusHorizontal();
    void OnKillFocusVertical();
    void RefreshResult();
    void UpdateStartEndLabel();

    // The offset record of the values: zenith angle (degrees) and slope
    // distance. Both distances 0 give 90 degrees and 0.
    static void OffsetRecord(double horizontal, double vertical, double* zenith, double* slope);

    // State, for the manager and tests.
    double Direction() const { return m_Direction; }
    double Horizontal() const { return m_Horizontal; }
    double Vertical() const { return m_Vertical; }
    int StartEndState() const { return m_StartEnd; }
    int IsRetry() const { return m_Retry; }
    int StoredCount() const { return m_Stored; }
    const Pnt& MeasuredPoint() const { return m_Measured; }
    const Pnt& WorkingPoint() const { return m_Working; }
    CEditEx& Edit(UINT id);
    CStaticEx& Value(UINT id);
    CBtn& StartEndButton() { return m_StartEndBtn; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout();
    // An edited distance: parsed into the member (kept when unreadable) and shown formatted.
    void ReadDistance(UINT id, double* member);
    void SetStartPoint(const Pnt& p) { m_StartPoint = p; }
    void SetEndPoint(const Pnt& p) { m_EndPoint = p; }

    G2& m_g2;
    std::function<int()> m_Occupy;
    double m_Direction = 0, m_Horizontal = 0, m_Vertical = 0;
    Pnt m_Measured, m_Working, m_StartPoint, m_EndPoint;
    int m_StartEnd = 2;
    int m_Retry = 0;
    int m_ResultReady = 0;
    int m_Stored = 0;
    // The occupation taken over from the measure dialog.
    G2DataStatistics m_Statistics;
    G2Data m_Data;
    G2DateTime m_Start = G2DateTime(0, G2DateTime::invalid), m_End = G2DateTime(0, G2DateTime::invalid);
    int m_RawOpen = 0, m_Override = 0, m_StoreFlags = 0;

    CEditEx m_Edits[3];
    CStaticEx m_Labels[3], m_Values[5], m_Captions[5];
    CBtn m_MeasureBtn, m_StartEndBtn;
};
