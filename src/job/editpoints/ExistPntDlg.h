#pragma once

#include <QString>

#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Asked when a point is to be stored under an ID the job holds already: the
// conflicting ID, the differences between the new and the stored point and
// the next free ID. It changes nothing; the caller carries the choice out.
class CExistPntDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 3569;
    static constexpr UINT TemplateLandscape = 3575;
    static constexpr UINT IdRow1 = 3570;
    static constexpr UINT IdRow2 = 3571;
    static constexpr UINT IdRow3 = 3572;
    static constexpr UINT IdAverage = 3573;
    static constexpr UINT IdMessage = 3574;
    // Results of DoModal.
    enum : int
    {
        ResultReplace = 1,
        ResultDoNotStore = 2,
        ResultNextFreeId = 2624,
        ResultAverage = 3573
    };
    static constexpr int TextAverage = 16253;
    static constexpr int TextTitle = 16401;
    static constexpr int TextReplace = 21259;
    static constexpr int TextNextFreeId = 21260;
    static constexpr int TextDoNotStore = 15744;
    static constexpr int TextMessage = 21269;

    explicit CExistPntDlg(CWnd* pParent = nullptr);
    ~CExistPntDlg() override;

    void SetPoints(const QString& pointId, Pnt stored, Pnt added, const QString& suggestedId, int averagingAllowed);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    QString GetScriptText() const override { return m_message; }

    // The row texts for a coordinate order (1 to 5; any other gives rows of
    // the five blanks only).
    QString RowText(int row, int coordinateOrder) const;

    QString GetCaption() const { return m_caption; }
    QString GetMessage() const { return m_message; }
    QString GetRow(int i) const { return m_rows[i]; }
    CBtn& AverageButton() { return m_average; }
    CStaticEx& RowLabel(int i) { return m_rowLabel[i]; }
    CStaticEx& MessageLabel() { return m_messageLabel; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void DoDataExchange(bool save);
    void LayoutRows();
    // New minus stored along one axis (0 north, 1 east, 2 elevation);
    // empty where either point has no value there.
    QString Difference(int axis) const;

    QString m_pointId;
    Pnt m_stored;
    Pnt m_added;
    QString m_suggestedId;
    int m_averagingAllowed = 0;
    QString m_caption;
    QString m_message;
    QString m_rows[3];
    CBtn m_average;
    CStaticEx m_rowLabel[3];
    CStaticEx m_messageLabel;
    bool m_relayout = true;
};
