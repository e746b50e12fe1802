#pragma once

#include "measure/entry/EntryDialog.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

// A whole observation typed instead of measured: horizontal and zenith
// angle (decimal degrees) and, in mode 1, the slope distance (metres). The
// last accepted entry is proposed again for the rest of the program's run.
class CDlgManualShot : public CEntryDialog
{
public:
    static constexpr UINT Template = 73;
    static constexpr UINT IdEdit[3] = {832, 751, 770};
    static constexpr UINT IdLabel[3] = {833, 752, 771};
    static constexpr int TextTitle = 21483;
    static constexpr int TextLabel[3] = {94712, 94713, 94714};
    static constexpr int MaxText = 30;
    enum Mode
    {
        AnglesAndDistance = 1,
        AnglesOnly = 2,
    };

    explicit CDlgManualShot(CWnd* pParent = nullptr);
    ~CDlgManualShot() override;
    // For callers that make the dialog by class name (the demo driver):
    // registers "CDlgManualShot" with the framework.
    static CWnd* CreateObject();
    static void RegisterClass();

    // Makes the values the last observation when all three are set.
    static void RememberLastShot(double ha, double za, double sd);
    // The last observation; forget it (a new run of the program).
    static void GetLastShot(double* ha, double* za, double* sd);
    static void ForgetLastShot();

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    double GetHorizontalAngle() const { return m_value[0]; }
    double GetZenithAngle() const { return m_value[1]; }
    double GetDistance() const { return m_value[2]; }

    CEditEx& Edit(int index) { return m_edits[index]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void Layout();
    void ShowValues();
    void ReadEntry(int index);

    int m_mode = AnglesAndDistance;
    double m_value[3] = {0.0, 90.0, 0.0};
    QString m_shown[3];
    CEditEx m_edits[3];
    CStaticEx m_labels[3];
    bool m_relayout = true;
};
