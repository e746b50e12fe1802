#pragma once

#include <QString>
#include <functional>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class T2;

// Point scanning: a motorised instrument turns to every direction of a
// window of horizontal directions and zenith angles at an angular step,
// measures there and stores each measurement as a new point, column by
// column, alternately upwards and downwards. The window is typed or taken
// from two aimed corners. The dialog stays open after a scan.
class CT2ScanDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 2802;
    static constexpr UINT TemplateLandscape = 2810;
    static constexpr UINT IdHzStart = 2826, IdHzEnd = 752, IdVStart = 745, IdVEnd = 753, IdStep = 772;
    static constexpr UINT IdInfo = 1182, IdNoQuestions = 1402, IdFromTwoPoints = XGDlg::IdMiddle;
    static constexpr UINT IdLabels = 3811; // the five captions, in field order
    static constexpr int TextTitle = 15249;

    // The fields in their order: horizontal start and end, vertical start
    // and end, the step.
    enum Value
    {
        HzStart,
        HzEnd,
        VStart,
        VEnd,
        Step,
        ValueCount
    };

    explicit CT2ScanDlg(CWnd* pParent = nullptr);
    ~CT2ScanDlg() override;

    BOOL OnInitDialog() override;
    // The scan.
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateCount();
    void OnFromTwoPoints();
    void OnEditKillFocus(int value);

    // The points of a window (decimal degrees), 0 when it has none: the step
    // is not positive or the vertical start lies above the vertical end.
    static int CountPoints(double hzStart, double hzEnd, double vStart, double vEnd, double step);

    double GetValue(int value) const { return m_values[value]; }
    void SetValue(int value, double degrees) { m_values[value] = degrees; }
    int GetPointCount() const { return m_count; }
    CEditEx& Field(int value) { return m_fields[value]; }
    CStaticEx& InfoText() { return m_info; }
    CCheckBox& NoQuestionsBox() { return m_noQuestionsBox; }
    CProgressWnd& Progress() { return m_progress; }
    // Milliseconds for the remaining-time estimate; tests set their own.
    void SetClock(std::function<DWORD()> clock) { m_clock = std::move(clock); }

protected:
    void OnPaint(CDC& dc) override;

private:
    T2* driver() const;
    void showValues();
    void layOut();

    double m_values[ValueCount] = {0.0, 30.0, 60.0, 120.0, 1.0};
    int m_noQuestions = 0;
    int m_count = 0;
    CEditEx m_fields[ValueCount];
    CStaticEx m_labels[ValueCount];
    CStaticEx m_info;
    CCheckBox m_noQuestionsBox;
    CProgressWnd m_progress;
    std::function<DWORD()> m_clock;
};

// Opens the point scanning dialog modally.
int RunT2ScanDialog(CWnd* parent);
