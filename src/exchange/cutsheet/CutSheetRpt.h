#pragma once
// Cut sheets: the user picks a report type, and the job's raw file is
// replayed into a CSV file that is then shown; or a report written earlier
// is shown. The dialog stays open for several reports.

#include <QString>
#include <iterator>

#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/LayoutDialog.h"

class CCutSheetHost;

class CCutSheetRpt : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 2625;
    // The report types, one option button each, in the order shown.
    struct ReportOption
    {
        UINT id;
        int type;
        int text;
    };
    static constexpr ReportOption Options[] = {
        {1195, 1, 24911}, {1196, 2, 92541}, {1198, 3, 92542},  {1197, 12, 92543},
        {1212, 16, 92540}, {3459, 18, 92544}, {3495, 20, 92545}, {3568, 24, 92546},
    };
    static constexpr int OptionCount = int(std::size(Options));
    // Every-stake reports (type 18) are never offered.
    static constexpr UINT IdHiddenOption = 3459;
    enum : int
    {
        TextTitle = 20932,
        TextCreate = 20933,
        TextView = 20934,
        TextNotWritten = 20937,
        TextViewChooser = 20938,
        TextSaveChooser = 20941,
    };
    static constexpr int SaveChooserFlags = 20;
    static constexpr int ViewChooserFlags = 2;

    explicit CCutSheetRpt(CCutSheetHost& host, CWnd* parent = nullptr);
    ~CCutSheetRpt() override;

    int GetReportType() const { return m_type; }
    CRadioButton& Option(int index) { return m_options[index]; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    // Writes the chosen report to a file the user names and shows it.
    void OnOK() override;
    // Shows any file of the project folder.
    void OnViewReport();
    void DoDataExchange(bool save);

protected:
    void layout() override;

private:
    void OnReportType(UINT id);
    // The file in the viewer: comma fields, one header row, as written.
    void ShowFile(const QString& path);

    CCutSheetHost& m_host;
    CRadioButton m_options[OptionCount];
    int m_type = 1;
};
