#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/XGDialog.h"

class CEditEx;
class CStaticEx;
class CSurveyUtilityBase;
class T2;

// What the entry dialogs share: the unit service and driver they work with
// (the program's unless a caller lends others), lengths kept in metres and
// shown in the job's unit, and the focus put back into a refused entry.
class CEntryDialog : public CXGDialog
{
public:
    void SetUnits(CSurveyUtilityBase* units) { m_units = units; }
    void SetDriver(T2* driver) { m_driver = driver; m_driverSet = true; }

protected:
    CEntryDialog(UINT templateId, CWnd* pParent) : CXGDialog(templateId, pParent) {}

    CSurveyUtilityBase* Units() const;
    T2* Driver() const;

    // Metres to the job's unit; empty for the no-value.
    QString FormatMetres(double metres) const;
    // The job-unit text in metres; ok false (value 0) when it cannot be
    // read, after the entry routine's own message for a non-empty text.
    double RecallMetres(const QString& text, bool* ok) const;
    // A distance in the job's unit (the instrument's readings) in metres.
    double JobToMetres(double value) const;
    QString FormatDegrees(double degrees) const;
    double RecallDegrees(const QString& text, bool* ok) const;

    static void FocusEntry(CEditEx& edit);
    // A caption level with the text of the field in the row beside it.
    static void PlaceLabel(CStaticEx& label, int left, int top, int width, int row);
    // A portrait and a landscape form of the same template.
    static UINT TemplateFor(UINT portrait, UINT landscape);

private:
    CSurveyUtilityBase* m_units = nullptr;
    T2* m_driver = nullptr;
    bool m_driverSet = false;
};
