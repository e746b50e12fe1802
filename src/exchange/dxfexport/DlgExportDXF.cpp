#include "exchange/dxfexport/DlgExportDXF.h"

#include "exchange/dxfexport/ExportDxfHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"

namespace {

// An empty layer field keeps the layer's default name.
QString LayerOr(const QString& typed, const QString& fallback)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? fallback : t;
}

} // namespace

CDlgExportDXF::CDlgExportDXF(CExportDxfHost& host, CWnd* parent) : CLayoutDialog(TemplateId, parent), m_host(host) {}

CDlgExportDXF::~CDlgExportDXF() = default;

CCheckBox& CDlgExportDXF::Box(UINT id)
{
    switch (id) {
    case IdPoints: return m_points;
    case IdLines: return m_lines;
    case IdContours: return m_contours;
    case IdID: return m_id;
    case IdDesc: return m_desc;
    case IdNote: return m_note;
    case IdElev: return m_elev;
    default: return m_dwgBox;
    }
}

CEditEx& CDlgExportDXF::Field(UINT id)
{
    switch (id) {
    case IdIDLayer: return m_idLayer;
    case IdDescLayer: return m_descLayer;
    case IdNoteLayer: return m_noteLayer;
    case IdElevLayer: return m_elevLayer;
    default: return m_height;
    }
}

BOOL CDlgExportDXF::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("dxf_export.htm"));
    SetLeftButton(CLoadStr(TextExport), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    const struct
    {
        CCheckBox* box;
        UINT id;
        int text;
    } boxes[] = {{&m_points, IdPoints, TextPoints}, {&m_lines, IdLines, TextLines},
                 {&m_contours, IdContours, TextContours}, {&m_id, IdID, TextID},
                 {&m_desc, IdDesc, TextDesc}, {&m_note, IdNote, TextNote},
                 {&m_elev, IdElev, TextElev}, {&m_dwgBox, IdDwg, TextDwg}};
    for (const auto& b : boxes) {
        b.box->Create(this, CRect(), b.id);
        b.box->SetWindowText(CLoadStr(b.text));
    }
    for (UINT id : {IdIDLayer, IdDescLayer, IdNoteLayer, IdElevLayer, IdTextHeight})
        Field(id).Create(this, CRect(), id);
    m_heightLabel.Create(this, CRect(), IdTextHeightLabel, CLoadStr(TextHeight));
    CXGDialog::OnInitDialog();
    for (UINT id : {IdIDLayer, IdDescLayer, IdNoteLayer, IdElevLayer, IdTextHeight})
        Field(id).Init(CEditEx::StyleLimit256);
    m_settings = m_host.GetDxfExportSettings();
    m_textHeight = QString::asprintf("%f", m_settings.TextHgt);
    m_dwg = 0;
    DoDataExchange(false);
    UpdateControlStates();
    return TRUE;
}

void CDlgExportDXF::DoDataExchange(bool save)
{
    DxfExportSettings& s = m_settings;
    int* flags[] = {&s.Points, &s.Lines, &s.Contours, &s.ID, &s.Desc, &s.Note, &s.Elev, &m_dwg};
    const UINT boxIds[] = {IdPoints, IdLines, IdContours, IdID, IdDesc, IdNote, IdElev, IdDwg};
    QString* layers[] = {&s.IDLayer, &s.DescLayer, &s.NoteLayer, &s.ElevLayer, &m_textHeight};
    const UINT fieldIds[] = {IdIDLayer, IdDescLayer, IdNoteLayer, IdElevLayer, IdTextHeight};
    for (int i = 0; i < 8; ++i) {
        if (save)
            *flags[i] = Box(boxIds[i]).GetCheck() ? 1 : 0;
        else
            Box(boxIds[i]).SetCheck(*flags[i]);
    }
    for (int i = 0; i < 5; ++i) {
        if (save)
            *layers[i] = Field(fieldIds[i]).GetWindowText();
        else
            Field(fieldIds[i]).SetWindowText(*layers[i]);
    }
}

BOOL CDlgExportDXF::OnCommand(UINT id)
{
    if (id >= IdPoints && id <= IdDesc) {
        OnOptionClicked();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

void CDlgExportDXF::OnOptionClicked()
{
    DoDataExchange(true);
    UpdateControlStates();
}

void CDlgExportDXF::UpdateControlStates()
{
    const DxfExportSettings& s = m_settings;
    const bool points = s.Points == 1;
    const struct
    {
        UINT box, field;
        int on;
    } attributes[] = {{IdID, IdIDLayer, s.ID},
                      {IdDesc, IdDescLayer, s.Desc},
                      {IdNote, IdNoteLayer, s.Note},
                      {IdElev, IdElevLayer, s.Elev}};
    bool anyAttribute = false;
    for (const auto& a : attributes) {
        Box(a.box).EnableWindow(points ? TRUE : FALSE);
        Field(a.field).EnableWindow(points && a.on == 1 ? TRUE : FALSE);
        anyAttribute = anyAttribute || a.on == 1;
    }
    const BOOL height = points && anyAttribute ? TRUE : FALSE;
    m_height.EnableWindow(height);
    m_heightLabel.EnableWindow(height);
    DoDataExchange(false);
}

void CDlgExportDXF::TakeChoices()
{
    const DxfExportSettings defaults;
    DxfExportSettings& s = m_settings;
    s.IDLayer = LayerOr(s.IDLayer, defaults.IDLayer);
    s.DescLayer = LayerOr(s.DescLayer, defaults.DescLayer);
    s.NoteLayer = LayerOr(s.NoteLayer, defaults.NoteLayer);
    s.ElevLayer = LayerOr(s.ElevLayer, defaults.ElevLayer);
    CQVBaseApp* app = QVGetBaseApp();
    CSurveyUtilityBase* units = app ? app->UtilBase() : nullptr;
    bool ok = false;
    const double h = units ? units->ParseNumber(m_textHeight, &ok) : m_textHeight.trimmed().toDouble(&ok);
    // A height that is no number leaves the one the record had.
    if (ok && h > 0.0)
        s.TextHgt = h;
}

void CDlgExportDXF::OnOK()
{
    DoDataExchange(true);
    const QString title = GetTitle();
    CFileBrowse chooser;
    chooser.SetTitle(title);
    chooser.SetFlags(20);
    chooser.SetFolder(m_folder);
    // The first pattern is the entry that is preselected: it names a typed file.
    chooser.SetFilter(m_dwg ? QStringLiteral("*.dwg,*.dxf") : QStringLiteral("*.dxf,*.dwg"),
                      QStringLiteral("AutoCAD Dxf (*.dxf)|*.dxf|AutoCAD Dwg (*.dwg)|*.dwg||"));
    if (chooser.DoModal() != 1)
        return;
    QString chosen = chooser.GetPathName();
    QString file = chosen;
    auto tell = [&title](const QString& text) {
        CPrompt prompt(title);
        prompt.ShowMessage(text);
    };
    if (m_dwg && !m_host.MakeTempDxfPath(chosen, &file)) {
        tell(CLoadStr(TextNotWritten));
        return;
    }

    bool done = false;
    if (!m_host.WriteDxf(file, m_settings, m_textHeight)) {
        tell(CLoadStr(TextNotWritten));
    } else if (m_dwg) {
        QString message;
        if (m_host.ConvertDxfToDwg(file, &chosen, &message)) {
            CFileBrowse::ShowFileWritten(title, chosen);
            done = true;
        } else if (!message.isEmpty()) {
            tell(message);
        }
    } else {
        CFileBrowse::ShowFileWritten(title, file);
        done = true;
    }

    // The choices are kept whatever became of the file.
    TakeChoices();
    m_host.SetDxfExportSettings(m_settings);
    m_host.SaveSettings();
    if (done) {
        CXGDialog::OnOK();
    } else {
        StopStatusTimer();
        EndDialog(ResultFailed);
    }
}

void CDlgExportDXF::layout()
{
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(21);
    const int step = line + DlgScaleY(3);
    const int w = client.Width() - 2 * gap;
    int y = top + DlgScaleY(4);
    const int third = (w - 2 * gap) / 3;
    int x = client.left + gap;
    for (CCheckBox* b : {&m_points, &m_lines, &m_contours}) {
        b->MoveWindow(x, y, third, line);
        x += third + gap;
    }
    y += step;
    const int boxW = (w - gap) / 2;
    const int fieldX = client.left + gap + boxW + gap;
    const struct
    {
        CCheckBox* box;
        CEditEx* field;
    } rows[] = {{&m_id, &m_idLayer}, {&m_desc, &m_descLayer}, {&m_note, &m_noteLayer}, {&m_elev, &m_elevLayer}};
    for (const auto& r : rows) {
        r.box->MoveWindow(client.left + gap + DlgScaleX(10), y, boxW - DlgScaleX(10), line);
        r.field->MoveWindow(fieldX, y, w - boxW - gap, line);
        y += step;
    }
    // The label's text stands level with the check box captions above it.
    const int labelH = DlgScaleY(12);
    m_heightLabel.MoveWindow(client.left + gap + DlgScaleX(10), y + (line - labelH) / 2, boxW - DlgScaleX(10), labelH);
    m_height.MoveWindow(fieldX, y, w - boxW - gap, line);
    y += step;
    m_dwgBox.MoveWindow(client.left + gap, y, w, line);
}
