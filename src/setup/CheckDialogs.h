#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "setup/ModeDialogs.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"

// Rows of a label and a value (or several) under the dialog header, laid
// out on every first paint; shared by the two check dialogs.
class CheckRowsDialog : public CLayoutDialog
{
public:
    using CLayoutDialog::CLayoutDialog;

protected:
    // A row: its label (may be null), up to three values, and the columns
    // it lines up with (0: as many as it has values).
    struct Row
    {
        CStaticEx* label;
        CStaticEx* values[3];
        int columns = 0;
    };
    virtual std::vector<Row> rows() = 0;
    void layoutRows(int top);
    void layout() override { layoutRows(GetClientRect().top + GetHeaderHeight()); }
};

// Check backsight: the set-up's stored backsight observation against a new
// one, the notes of the comparison, and the reset of the backsight
// observation to the new one.
class CDlgCheckBs : public CheckRowsDialog
{
public:
    static constexpr UINT Template = 177;
    static constexpr UINT IdReset = 1783;
    enum Text
    {
        StoredHz,
        MeasuredHz,
        DiffHz,
        ComputedDist,
        MeasuredDist,
        DiffDist,
        StoredV,
        MeasuredV,
        DiffV,
        HeightDiff,
        TextCount
    };

    explicit CDlgCheckBs(CWnd* parent = nullptr);
    void SetObservation(const Shot& shot) { m_check = shot; }

    // New minus stored elevation of the backsight point; 0 when either
    // observation gives no point.
    static int ComputeElevationDifference(const Shot& stored, const Shot& check, double& out);
    void BuildTexts();
    void OnResetBacksight();
    void WriteNotes();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;

    QString GetText(Text t) const { return m_text[t]; }
    QString GetSummary() const { return m_summary; }
    int GetReset() const { return m_reset; }
    int GetNotesWritten() const { return m_notesWritten; }
    CBtn& ResetButton() { return m_resetButton; }

protected:
    std::vector<Row> rows() override;
    void layout() override;

private:
    Shot m_check;
    int m_reset = 0;
    int m_notesWritten = 0;
    QString m_summary;
    QString m_text[TextCount];
    CStaticEx m_value[TextCount];
    CStaticEx m_summaryLabel, m_head[3], m_rowLabel[4];
    CBtn m_resetButton;
};

// Check shot: a job point against its measurement, the differences check
// minus measured in the job's coordinate order, and the notes of the
// comparison written by either button. 1 store the measurement, 2 not.
class CDlgCheckShot : public CheckRowsDialog
{
public:
    static constexpr UINT Template = 180;

    explicit CDlgCheckShot(CWnd* parent = nullptr);
    ~CDlgCheckShot() override;

    virtual int Run(const Pnt& check, const Shot* observation, const Pnt* observed);
    static QString FormatShot(const Shot& shot);
    // The texts without showing the dialog; 1 when the observed point is known.
    int BuildTexts();
    void WriteNotes();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    QString GetDifference(int i) const { return m_diff[i]; }
    QString GetDifferenceLabel(int i) const { return m_diffLabel[i]; }
    QString GetCoordinate(int i) const { return m_coord[i]; }
    QString GetCoordinateLabel(int i) const { return m_coordLabel[i]; }
    QString GetHorizontalDistance() const { return m_hd; }
    const Pnt& GetObservedPoint() const { return m_observed; }
    QString GetSummary() const { return m_summary; }

protected:
    std::vector<Row> rows() override;

private:
    const Pnt* m_checkPoint = nullptr;
    const Pnt* m_observedCoords = nullptr;
    const Shot* m_observation = nullptr;
    Pnt m_observed;
    int m_known = 0;
    QString m_summary;
    QString m_diff[3], m_diffLabel[3], m_coord[3], m_coordLabel[3], m_hd;
    CStaticEx m_idLabel, m_id, m_descLabel, m_desc, m_hdLabel, m_hdValue, m_measuredHead;
    CStaticEx m_diffLabelCtl[3], m_diffCtl[3], m_coordLabelCtl[3], m_coordCtl[3];
};

// The controller's handle on the check backsight: one dialog per check.
class CheckBacksightModeDialog : public TraverseModeDialog
{
public:
    explicit CheckBacksightModeDialog(CWnd* parent) : m_parent(parent) {}
    void SetShot(const Shot* shot, int, int) override
    {
        if (shot)
            m_shot = *shot;
    }
    int DoModal() override
    {
        CDlgCheckBs dlg(m_parent);
        dlg.SetObservation(m_shot);
        return dlg.DoModal();
    }

private:
    CWnd* m_parent;
    Shot m_shot;
};
