#pragma once
// The DXF export: what goes into the drawing and on which layers, DXF or
// DWG; OK chooses the file, writes it and keeps the choices.

#include <QString>

#include "exchange/dxfexport/DxfExportSettings.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/StaticEx.h"

class CExportDxfHost;

class CDlgExportDXF : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 2052;
    static constexpr UINT IdPoints = 1418, IdLines = 1407, IdContours = 1402, IdID = 1419, IdDesc = 1422,
                          IdNote = 1421, IdElev = 1420, IdDwg = 3504;
    static constexpr UINT IdIDLayer = 1282, IdDescLayer = 1286, IdNoteLayer = 758, IdElevLayer = 1284,
                          IdTextHeight = 2659, IdTextHeightLabel = 1515;
    enum : int
    {
        TextTitle = 21295,
        TextNotWritten = 21297,
        TextExport = 15025,
        TextPoints = 92206,
        TextLines = 92207,
        TextContours = 92208,
        TextID = 92209,
        TextDesc = 92210,
        TextNote = 92211,
        TextElev = 92212,
        TextHeight = 92213,
        TextDwg = 92214,
    };
    // The end of a run whose drawing could not be written or converted.
    static constexpr int ResultFailed = 3;

    explicit CDlgExportDXF(CExportDxfHost& host, CWnd* parent = nullptr);
    ~CDlgExportDXF() override;

    void SetFolder(const QString& folder) { m_folder = folder; }
    QString GetFolder() const { return m_folder; }
    const DxfExportSettings& GetSettings() const { return m_settings; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    void OnOptionClicked();
    void UpdateControlStates();
    void DoDataExchange(bool save);

    CCheckBox& Box(UINT id);
    CEditEx& Field(UINT id);
    CStaticEx& TextHeightLabel() { return m_heightLabel; }
    int m_dwg = 0;

protected:
    void layout() override;

private:
    // The dialog's choices into its record; the text height when it reads
    // as a number.
    void TakeChoices();

    CExportDxfHost& m_host;
    QString m_folder;
    DxfExportSettings m_settings;
    QString m_textHeight;
    CCheckBox m_points, m_lines, m_contours, m_id, m_desc, m_note, m_elev, m_dwgBox;
    CEditEx m_idLayer, m_descLayer, m_noteLayer, m_elevLayer, m_height;
    CStaticEx m_heightLabel;
};
