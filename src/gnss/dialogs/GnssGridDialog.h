#pragma once

#include <QString>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"

// The frame the receiver information screens share: one read-only
// two-column grid (label, value) filling the dialog under its header, with
// the single left button.
class CGnssGridDialog : public CXGDialog
{
public:
    static constexpr UINT IdGrid = 1150;

    using CXGDialog::CXGDialog;

    CGridCtrl& Grid() { return m_grid; }

    // Values in the job's units (plain numbers without a unit service):
    // an angle from decimal degrees to the given unit, a length from metres.
    static class CSurveyUtilityBase* Units();
    static QString Angle(double degrees, int toUnit);
    static QString Length(double metres);

protected:
    // Title, help page, buttons and the empty grid; runs the base's
    // initialisation.
    void InitGridDialog(const QString& title, const QString& helpPage);
    // Empties the grid down to two plain columns.
    void ResetGrid();
    void OnPaint(CDC& dc) override;
    // After the grid was placed on the first paint of a new layout.
    virtual void OnGridPlaced() {}

    CGridCtrl m_grid;
};
