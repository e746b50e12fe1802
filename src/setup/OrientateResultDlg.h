/*
 * Declares a dialog that works on its own copy of a StationSetup: the caller puts it in with
 * SetSetup before the run and fetches it with GetSetup afterwards. The texts and bold flags are
 * by-products of RefreshSummary, kept so that they can be read without asking the controls.
 */
#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "setup/orientation/StationSetup.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The backsight summary: the observation, the heights, the distance and
// elevation checks against the known backsight point (out of tolerance in
// bold red) and the circle reading the instrument will show at the
// backsight. Apply (1), measure again (100) or cancel (2). Made on the
// caller's stack for one run.
class COrientateResultDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 2860;
    static constexpr UINT TemplateLandscape = 2862;
    static constexpr UINT IdElevCheck = 2875;
    static constexpr UINT IdDistCheck = 2874;
    static constexpr UINT IdReciprocal = 2877;
    static constexpr UINT IdCircleList = 2779;
    static constexpr UINT IdSummary = 1518;
    static constexpr UINT IdCircle = 2866;
    static constexpr UINT IdCalcDist = 1856;
    static constexpr UINT IdCalcElev = 2876;
    // Doubles as a command ID in OnCommand, so no control here may use 100 for another purpose.
    static constexpr int ResultMeasureAgain = 100;
    // A COLORREF holds red in its lowest byte, so 255 is pure red.
    static constexpr COLORREF OutOfTolerance = 255;

    explicit COrientateResultDlg(CWnd* pParent = nullptr);
    ~COrientateResultDlg() override;

    // Call before the dialog runs: OnInitDialog reads the record, and setting it later refreshes
    // nothing.
    void SetSetup(const StationSetup& setup) { m_setup = setup; }
    // The copy may differ from the one put in, since CircleMode can be changed by the opening or
    // by a choice.
    StationSetup GetSetup() const { return m_setup; }
    // The controller's TraverseReciprocate setting.
    void SetReciprocateSetting(int on) { m_reciprocateSetting = on; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(bool save);
    void RefreshSummary();
    void OnCircleModeChange();
    void OnStoreReciprocal();
    void OnMeasureAgain();

    QString SummaryText() const { return m_summary; }
    QString CircleText() const { return m_circle; }
    QString DistErrorText() const { return m_distError; }
    QString ElevErrorText() const { return m_elevError; }
    QString CalcDistText() const { return m_calcDist; }
    QString CalcElevText() const { return m_calcElev; }
    CStaticEx& DistCheck() { return m_distCheck; }
    CStaticEx& ElevCheck() { return m_elevCheck; }
    CComboEx& CircleList() { return m_circleList; }
    // True once a refresh found the distance error at or over tolerance; no refresh lowers it
    // again.
    bool DistBold() const { return m_distBold; }
    bool ElevBold() const { return m_elevBold; }
    QString GetScriptText() const override { return m_summary; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void layout();

    StationSetup m_setup;
    int m_reciprocateSetting = 0;
    CStaticEx m_labels[5];
    CStaticEx m_summaryLabel, m_circleLabel, m_calcDistLabel, m_calcElevLabel;
    CStaticEx m_elevCheck, m_distCheck;
    CCheckBox m_reciprocal;
    CComboEx m_circleList;
    QString m_summary, m_circle, m_distError, m_elevError, m_calcDist, m_calcElev;
    int m_reciprocalValue = 0;
    bool m_distBold = false, m_elevBold = false;
    // Asks for a layout at the next paint, even if the base class needs none.
    bool m_relayout = true;
    // True while the code itself fills or selects in the circle list.
    bool m_filling = false;
};
