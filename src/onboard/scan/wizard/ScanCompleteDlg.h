#pragma once

#include <QString>
#include <functional>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The last page of the scan wizard: the name of the scan data file that the
// instrument wrote, and the job with the new scan exported as LandXML into
// the project folder (on unless the user turns it off).
class CScanCompleteDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3422;
    static constexpr UINT IdFileName = 821, IdFileLabel = 822, IdExport = 1417, IdExportName = 744;
    static constexpr int TextTitle = 93625, TextEmptyName = 93626, TextRefusedChars = 93627, TextBoxTitle = 93628;
    static constexpr int TextNotWritten = 93631, TextExportOption = 93632, TextFileLabel = 93634,
                         TextNotAscii = 93635, TextNotAName = 93636;
    // The characters refused as the message lists them.
    static constexpr const char* RefusedChars = "?',*/|\\:;\"<>";

    // Writes the export to the path; 1 when written.
    using Exporter = std::function<int(const QString& path)>;

    explicit CScanCompleteDlg(CWnd* pParent = nullptr);
    ~CScanCompleteDlg() override;

    // folder ends in a separator; name is the scan data file's, without
    // its folder.
    void Init(const QString& folder, const QString& scanFileName);
    void SetExporter(Exporter exporter) { m_exporter = std::move(exporter); }

    int GetExportOption() const { return m_export; }
    QString GetExportName() const { return m_exportName; }
    QString GetScanFileName() const { return m_scanFileName; }
    // The project folder's own name followed by "_Scan.xml".
    static QString DefaultExportName(const QString& folder);
    // 1 with the name as it will be written (extension added) in result;
    // 0 with the reason in error.
    static int CheckFileName(const QString& name, QString& result, QString& error);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnOptionClicked();
    void UpdateControls();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CCheckBox& ExportBox() { return m_exportBox; }
    CEditEx& ExportNameEdit() { return m_nameEdit; }
    CStaticEx& FileName() { return m_fileName; }

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    void LayOut();
    void ReadControls();

    QString m_folder;
    QString m_scanFileName;
    int m_export = 1;
    QString m_exportName;
    CEditEx m_nameEdit;
    CStaticEx m_fileLabel, m_fileName;
    CCheckBox m_exportBox;
    Exporter m_exporter;
};
