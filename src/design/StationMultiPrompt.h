#pragma once

#include <QList>
#include <QString>

#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class AlignmentQV;

// Asks at which of several places along an alignment a typed display
// station is meant, showing for the chosen place the station equations (or
// the alignment's ends) it lies between. Made for one question and run
// modally; the candidates stay the caller's.
class CStationMultiPrompt : public CXGDialog
{
public:
    static constexpr UINT Template = 3438;
    static constexpr UINT IdCombo = 2779;
    static constexpr UINT IdQuestion = 821;
    static constexpr UINT IdLowerCaption = 825;
    static constexpr UINT IdLowerValue = 3263;
    static constexpr UINT IdUpperCaption = 3276;
    static constexpr UINT IdUpperValue = 3301;
    static constexpr int TextQuestion = 16163;
    static constexpr int TextTitle = 16164;

    explicit CStationMultiPrompt(CWnd* pParent = nullptr);
    ~CStationMultiPrompt() override;

    // The typed display station, the internal stations it may mean (kept by
    // reference, so the list must outlive the dialog) and the alignment.
    void SetData(double station, const QList<double>& candidates, AlignmentQV* alignment);
    // The candidate at the chosen entry; 0 when the index is out of range.
    double GetChosenPosition() const;
    int GetChosenIndex() const { return m_chosen; }
    // The two bounds of a position: captions and display texts of the
    // equations before and after it. 0 without value outputs or alignment.
    int DescribeRange(double position, QString* lowerCaption, QString* lowerValue, QString* upperCaption,
                      QString* upperValue) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CComboBox& Combo() { return m_combo; }
    QString QuestionText() const { return m_question.GetWindowText(); }
    QString LowerCaptionText() const { return m_lowerCaption.GetWindowText(); }
    QString LowerValueText() const { return m_lowerValue.GetWindowText(); }
    QString UpperCaptionText() const { return m_upperCaption.GetWindowText(); }
    QString UpperValueText() const { return m_upperValue.GetWindowText(); }

protected:
    void OnPaint(CDC& dc) override;

private:
    void ShowChosenRange();
    void Layout();

    CComboBox m_combo;
    CStaticEx m_question;
    CStaticEx m_lowerCaption;
    CStaticEx m_lowerValue;
    CStaticEx m_upperCaption;
    CStaticEx m_upperValue;
    int m_chosen = 0;
    double m_station = 0.0;
    const QList<double>* m_candidates = nullptr;
    AlignmentQV* m_alignment = nullptr;
    bool m_relayout = true;
};

// The program's question for an ambiguous typed station: 1 with the chosen
// internal station, 0 when the user left without confirming.
int AskStationPosition(double display, const QList<double>& internals, AlignmentQV* alignment, double* chosen);
