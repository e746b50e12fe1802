/*
 * Lets the user pick a coordinate text file and stores its points in the job. DoDataExchange moves
 * the choices between controls and members, and OnOK reads them before it calls ImportFile.
 * ImportFile first parses the whole text into lines, then walks them in order, filling in missing
 * IDs and grid values, storing points and writing raw records. Lines with only a WGS84 position
 * share one conversion, whose outcome is kept in m_wgsState and in the lines themselves. The point
 * group and raw file run with changed flush settings during the loop, so leaving it must lead
 * through the restoring code below.
 */
#include "exchange/import/DlgImportXYZ.h"

#include <QFile>
#include <QTime>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "design/CgPointsQV.h"
#include "exchange/import/ImportXyzHost.h"
#include "exchange/import/XyzLine.h"
#include "gnss/core/CGPSPosition.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/Pnt.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/figures/DtmAttribute.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kBrowseImage = 2891; // a folder

// Points whose code keeps them out of the surface are stored that way.
int crds_dtmDeterminebyfeature(const QString& code)
{
    CQVBaseApp* app = QVGetBaseApp();
    CEdFcfDocBase* features = app ? app->GetFeatDoc_Base() : nullptr;
    const FeatureControl* f = features && !code.isEmpty() ? features->FindFeatNotDefault(code) : nullptr;
    // Without an application, a feature document, a code or a matching feature the answer is Null,
    // so a point is kept out only when its feature says so.
    return f && f->GetExcludeFromSurface() == 1 ? DtmAttribute::Ignore : DtmAttribute::Null;
}

// Callers go on only when the answer is 1. An empty arg leaves the text as loaded, so texts
// without a placeholder need no second function.
int Ask(int text, const QString& arg = QString())
{
    CPrompt prompt(CLoadStr(CDlgImportXYZ::TextQuestionTitle));
    const QString message = arg.isEmpty() ? CLoadStr(text) : CLoadStr(text).arg(arg);
    return prompt.AskYesNo(message, 1);
}

} // namespace


// One parsed line with what the later passes need: its place in the text for the progress, and the
// outcome of the shared conversion.
struct CDlgImportXYZ::ReadLine
{
    XyzLine values;
    // Counted in characters of the decoded text, not in bytes of the file.
    qsizetype end = 0; // where the next line begins in the text
    // Set by GridFromWgs for this line alone, so one failed position does not spoil the others of
    // the same call.
    bool gridFailed = false;
};

CDlgImportXYZ::CDlgImportXYZ(CImportXyzHost& host, CWnd* parent) : CLayoutDialog(TemplateId, parent), m_host(host) {}

CDlgImportXYZ::~CDlgImportXYZ() = default;

BOOL CDlgImportXYZ::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("ascii_coordinate_file_import.htm"));
    SetLeftButton(CLoadStr(TextImport), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    // The order must match ids and the rows in layout(), which places labels 0 to 2 beside the
    // combo boxes and label 3 beside the path.
    const int texts[] = {TextRole, TextDelimiter, TextLayout, TextFile};
    const UINT ids[] = {IdLabelRole, IdLabelDelimiter, IdLabelLayout, IdLabelPath};
    for (int i = 0; i < 4; ++i)
        m_labels[i].Create(this, CRect(), ids[i], CLoadStr(texts[i]));
    // The heights cover the boxes and their dropped-down lists.
    m_roleCombo.Create(this, CRect(0, 0, DlgScaleX(100), DlgScaleY(130)), IdRole);
    m_delimiterCombo.Create(this, CRect(0, 0, DlgScaleX(100), DlgScaleY(60)), IdDelimiter);
    m_layoutCombo.Create(this, CRect(0, 0, DlgScaleX(100), DlgScaleY(90)), IdLayout);
    m_pathEdit.Create(this, CRect(), IdPath);
    m_overwriteBox.Create(this, CRect(), IdOverwrite);
    m_overwriteBox.SetWindowText(CLoadStr(TextOverwrite));
    m_writeRawBox.Create(this, CRect(), IdWriteRaw);
    m_writeRawBox.SetWindowText(CLoadStr(TextWriteRaw));
    CXGDialog::OnInitDialog();
    m_browse.Initialize(this, IdBrowse, kBrowseImage, QString(), 0, 16);

    m_roleCombo.ResetContent();
    for (int role : {1, 2, 3, 8, 4, 5, 6, 7})
        m_roleCombo.AddItem(CQVBaseApp::GetCgPntStringRole(role), role);
    m_roleCombo.SelectByDataOrFirst(2);
    m_delimiterCombo.ResetContent();
    // DoDataExchange goes by the position in the list, not by the item data: position 1 is the
    // blank, and anything else means the comma.
    m_delimiterCombo.AddItem(CLoadStr(TextComma), 0);
    m_delimiterCombo.AddItem(CLoadStr(TextBlank), 1);
    m_delimiterCombo.SetCurSel(0);
    m_layoutCombo.ResetContent();
    for (int i = 0; i < 4; ++i)
        m_layoutCombo.AddItem(CLoadStr(TextLayout0 + i), i);
    // The position in this list is the layout number itself, so the entries must stay in the order
    // 0 to 3.
    m_layoutCombo.SetCurSel(3);
    m_overwrite = 0;
    m_writeRaw = 1;
    m_pathEdit.Init(CEditEx::StyleLimit512);
    m_pathEdit.SetReadOnly(TRUE);
    m_pathEdit.EnableWindow(FALSE);
    DoDataExchange(false);
    // A path set before the dialog opens is kept and enables the import at once; otherwise the
    // button waits for OnBrowse.
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(m_path.isEmpty() ? FALSE : TRUE);
    return TRUE;
}

// With save the controls go into the members, else the members go into the controls. The path is
// only ever shown, never read back, because the edit box is read-only.
void CDlgImportXYZ::DoDataExchange(bool save)
{
    if (save) {
        m_overwrite = m_overwriteBox.GetCheck() ? 1 : 0;
        m_writeRaw = m_writeRawBox.GetCheck() ? 1 : 0;
        // A negative index, as for no selection, becomes layout 0.
        m_layout = std::max(0, m_layoutCombo.GetCurSel());
        m_delimiter = m_delimiterCombo.GetCurSel() == 1 ? u' ' : u',';
    } else {
        m_overwriteBox.SetCheck(m_overwrite);
        m_writeRawBox.SetCheck(m_writeRaw);
        m_pathEdit.SetWindowText(m_path);
    }
}

BOOL CDlgImportXYZ::OnCommand(UINT id)
{
    if (id == IdBrowse) {
        OnBrowse();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

void CDlgImportXYZ::OnBrowse()
{
    // Read the boxes first: the call after the file choice writes the members back, and would
    // otherwise undo ticks made since the dialog opened.
    DoDataExchange(true);
    CFileBrowse chooser;
    chooser.SetTitle(GetTitle());
    chooser.SetFlags(34);
    chooser.SetFilter(QStringLiteral("*.txt,*.asc,*.csv,*.xyz"),
                      QStringLiteral("Text Files(*.txt)|*.txt| Text Files(*.asc)|*.asc| Text Files(*.csv)|*.csv| Text "
                                     "Files(*.xyz)|*.xyz||"));
    chooser.SetFolder(m_folder);
    if (chooser.DoModal() != 1)
        return;
    m_folder = chooser.GetFolderPath();
    m_path = chooser.GetPathName();
    DoDataExchange(false);
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(TRUE);
    // With the caret at the end, a path longer than the box shows its file name rather than its
    // first folders.
    m_pathEdit.SetSel(int(m_path.size()), int(m_path.size()));
    m_pathEdit.ScrollCaret();
}

void CDlgImportXYZ::OnOK()
{
    // ImportFile works from the members, so the controls must be read before it runs.
    DoDataExchange(true);
    const int stored = ImportFile();
    QString message = CLoadStr(TextImported).arg(stored);
    if (m_notSaved > 0)
        message += QStringLiteral("\r\n") + CLoadStr(TextNotSaved).arg(m_notSaved);
    // Which encoding the file was taken in, so that wrong letters are no mystery.
    if (!m_encoding.isEmpty())
        message += QStringLiteral("\r\n") + CLoadStr(TextEncoding).arg(m_encoding);
    CPrompt prompt(GetTitle());
    prompt.ShowMessage(message, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    CXGDialog::OnOK();
}

int CDlgImportXYZ::Role() const
{
    // Without a created combo box the role is 6, so ImportFile can also run when the dialog was
    // never shown.
    return m_roleCombo.GetSafeHwnd() ? m_roleCombo.GetSelData() : 6;
}

int CDlgImportXYZ::MakeAutoPointId(QString& id)
{
    // The counter rises before use and is not reset between imports, so the first name is
    // QV_Auto_1. Without a point store the name is used unchecked.
    ++m_autoIds;
    const QString name = QString::fromLatin1(AutoIdPrefix) + QString::number(m_autoIds);
    CSvPnts* points = m_host.Points();
    id = points ? points->GetNextFreeName(name) : name;
    return 1;
}

bool CDlgImportXYZ::NeedsGridFromWgs(const XyzLine& line) const
{
    // The first two tests match those for a bad line in ImportFile, so a line already found bad
    // never gets as far as a conversion.
    return line.fields >= 3 && !line.bad && XyzLayout::IsExtended(m_layout) && !line.HasGrid() && line.HasWgs();
}

// The first call in an import prepares the system and converts in bulk; later calls only look up
// the state and the line's own result.
bool CDlgImportXYZ::GridFromWgs(std::vector<ReadLine>& lines, size_t index)
{
    CGPSPosition* position = m_host.Position();
    CSurveyUtility* units = m_host.Utility();
    // Without a conversion or units the line counts as bad, and the state stays 0.
    if (!position || !units)
        return false;
    if (m_wgsState == 0) {
        if (position->OpenDictionaries(GetTitle()) != 1)
            m_wgsState = 2;
        else
            m_wgsState = position->LoadJobSystem(0, 0) == 1 ? 1 : 3;
        // This line and every later one that needs it, in one call: far
        // quicker than a call a line.
        if (m_wgsState == 1) {
            std::vector<size_t> which;
            std::vector<PositionLlh> wgs;
            // Starting at index is enough: the caller walks upwards, and the first line that needs
            // a conversion triggers this one.
            for (size_t i = index; i < lines.size(); ++i) {
                const XyzLine& line = lines[i].values;
                if (!NeedsGridFromWgs(line))
                    continue;
                which.push_back(i);
                // The file gives heights in the job's unit while the conversion works in metres,
                // so the height is converted here and the grid values are converted back below.
                wgs.push_back({line.latitude, line.longitude, units->ConvertDistance(line.height, UL_Job, UL_Metre)});
            }
            // Where the conversion writes nothing, the grid stays at zero.
            std::vector<PositionNeh> grid(which.size());
            std::vector<CGPSPosition::Result> results(which.size());
            position->WgsToGridMany(wgs, grid, results);
            for (size_t k = 0; k < which.size(); ++k) {
                ReadLine& read = lines[which[k]];
                read.gridFailed = results[k] == CGPSPosition::ConversionFailed;
                if (read.gridFailed)
                    continue;
                read.values.northing = units->ConvertDistance(grid[k].northing, UL_Metre, UL_Job);
                read.values.easting = units->ConvertDistance(grid[k].easting, UL_Metre, UL_Job);
                read.values.elevation = units->ConvertDistance(grid[k].elevation, UL_Metre, UL_Job);
            }
        }
    }
    // Unusable dictionaries fail all lines that need the conversion, so the user is asked about
    // each of them.
    if (m_wgsState == 2)
        return false;
    if (m_wgsState == 3)
        return true; // the line goes on without grid values
    return !lines[index].gridFailed;
}

int CDlgImportXYZ::ImportFile()
{
    QString text;
    qint64 bytes = 0;
    m_encoding.clear();
    // An unreadable file ends the import before the store or the raw file is touched, so there is
    // nothing to restore.
    if (!CProjectFiles::ReadText(m_path, text, &bytes, &m_encoding))
        return 0;
    CSvPnts* points = m_host.Points();
    CTDSRaw* raw = m_host.RawFile();
    CSurveyUtility* units = m_host.Utility();
    CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
    const int order = units ? units->GetCoordinateOrder() : 1;
    const int role = Role();

    m_notSaved = 0;
    // A refused write is told once, at the end, with every point it cost.
    if (group) {
        // Both settings are undone after the loop. A return added in between would leave the group
        // without automatic flushing and its write failures held back.
        group->SetAutoFlush(0);
        group->HoldWriteFailures(true);
    }
    QStringList storedIds;
    int headerPending = 0;
    if (raw) {
        raw->Open(1);
        raw->SetFlushEachWrite(0);
        raw->WriteNote(QStringLiteral("Import Coordinate File: ") + m_path);
        // A pending job header is written now, ahead of the imported records. The flag is cleared
        // for the import and gets its earlier value back before the raw file closes.
        headerPending = raw->GetJobHeaderPending();
        if (headerPending) {
            raw->WriteJobHeader(0);
            raw->SetJobHeaderPending(0);
        }
    }
    CProgressWnd progress(m_host.ProgressParent(), GetTitle(), FALSE, TRUE);
    // The progress takes an int, so a larger file is capped here and the position is capped to the
    // same range.
    const int range = int(std::min<qint64>(bytes, INT_MAX));
    progress.SetRange(0, range);
    // The bar moves after more than a twentieth of the file: 1,000,000 bytes give steps of 50,000.
    // The lower bound of 1 serves files under 20 bytes.
    const qint64 step = std::max<qint64>(1, bytes / 20);
    // The progress moves by the share of the text read.
    const double bytesPerChar = text.isEmpty() ? 0.0 : double(bytes) / double(text.size());

    // The lines are all read first, so that their WGS84 positions can be
    // converted together.
    std::vector<ReadLine> lines;
    qsizetype pos = 0;
    bool first = true;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        QString line = text.mid(pos, end - pos);
        pos = end + 1;
        // The header is dropped before the test for empty lines, so an empty first line still
        // counts as the header.
        if (first) {
            first = false;
            if (XyzLayout::HasHeader(m_layout))
                continue;
        }
        // Lines are cut at the line feed, so files with CR LF endings leave a carriage return that
        // would otherwise end up in the last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.push_back({ReadXyzLine(line, m_layout, m_delimiter, order), pos});
    }

    bool replaced = false;
    QString remembered;
    qint64 shown = 0;
    // Each import prepares the coordinate system afresh, so a change made since the last one takes
    // effect.
    m_wgsState = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const int lineNo = int(index) + 1;
        XyzLine& values = lines[index].values;
        bool bad = values.fields < 3 || values.bad;
        // Blank and non-ASCII IDs both get an automatic one, but only the non-ASCII ones raise the
        // notice at the end. Bad lines are left out and use up no number.
        if (!bad && values.idKind != XyzLine::IdGiven) {
            replaced = replaced || values.idKind == XyzLine::IdNotAscii;
            MakeAutoPointId(values.id);
        }
        // This assignment cannot clear an earlier bad, since NeedsGridFromWgs is false for such
        // lines.
        if (NeedsGridFromWgs(values))
            bad = !GridFromWgs(lines, index);
        // A point needs both grid values, or its WGS84 position to stand for them.
        if (!bad && !values.HasGrid() && !values.HasWgs())
            bad = true;
        if (bad) {
            // Any answer but 1 ends the loop, not the function: points stored so far stay, and the
            // clean-up below still runs.
            if (Ask(TextBadLine) != 1)
                break;
            continue;
        }

        Pnt p;
        p.SetDefined(1);
        p.SetIdTxt(values.id);
        p.SetY(values.northing);
        p.SetX(values.easting);
        p.SetZ(values.elevation);
        p.SetDesc(values.description);
        p.SetNote(values.note);
        // A missing point store is treated like a refused point, so it ends in the same question.
        if (!points
            || !points->AddPoint(&p, m_overwrite, 0, role, crds_dtmDeterminebyfeature(p.GetDesc()), 0, 1, 0, 0, 0, 1)) {
            if (Ask(TextNotStored, QString::number(lineNo)) != 1)
                break;
            continue;
        }
        if (values.HasWgs()) {
            // Height and precisions are in the job's unit and go to the point in metres; without
            // units they pass unchanged.
            auto metres = [units](double v) { return units ? units->ConvertDistance(v, UL_Job, UL_Metre) : v; };
            // The geodetic position goes onto the stored point, so the lookup has to follow
            // AddPoint.
            if (CgPoint* cg = points->FindPoint(p.GetIdTxt()))
                cg->SetGeodetic(values.latitude, values.longitude, metres(values.height),
                                metres(values.precisionNorth), metres(values.precisionEast),
                                metres(values.precisionVertical));
            if (raw && m_writeRaw) {
                const QTime now = QTime::currentTime();
                // The time is packed as one number, hours, minutes, seconds: 14:05:09 becomes
                // 140509.
                raw->WriteEPRecord(now.hour() * 10000.0 + now.minute() * 100.0 + now.second(), values.latitude,
                                   values.longitude, values.height, values.precisionNorth, values.precisionEast,
                                   values.precisionVertical, 0.0, 0.0, 1);
                raw->WriteGSRecord(p);
            }
        } else if (raw && m_writeRaw) {
            // A point without a WGS84 position gets this single record in place of the EP and GS
            // pair.
            raw->WriteSPRecord(p);
        }
        storedIds << p.GetIdTxt();
        // Taken anew after each stored point, so the job's next ID follows the last one stored. If
        // nothing is stored, the next ID stays as it was.
        remembered = points->GetNextFreeName(p.GetIdTxt());
        // Turns characters into file bytes. A file of 2,000 bytes read as 1,000 characters gives
        // 2.0, so a line ending at 300 stands for 600 bytes.
        const qint64 read = qint64(double(lines[index].end) * bytesPerChar);
        if (read - shown > step) {
            shown = read;
            // The cap is needed at the end: a last line without a line feed has its end one past
            // the text.
            progress.SetPos(int(std::min<qint64>(read, range)));
            // A cancel is noticed only when the bar moves, and it keeps the points already stored.
            if (progress.PeekAndPump())
                break;
        }
    }

    if (points)
        points->SetAddsRefused(0);
    if (!remembered.isEmpty())
        m_host.SetNextPointId(remembered);
    if (raw) {
        raw->SetFlushEachWrite(1);
    }
    int stored = int(storedIds.size());
    if (group) {
        group->SetAutoFlush(1);
        group->HoldWriteFailures(false);
        // A store answered at once may not have reached the table: only
        // what it holds now counts as imported.
        if (CCgPointDB* table = group->IsDatabaseOpen() ? group->GetDatabase() : nullptr) {
            // The count starts again from the table. If 100 points were accepted and 97 are found,
            // 97 are reported as imported and 3 as not saved.
            stored = 0;
            for (const QString& id : std::as_const(storedIds))
                stored += table->RecFind(id) ? 1 : 0;
            m_notSaved = int(storedIds.size()) - stored;
        }
    }
    if (raw) {
        raw->SetJobHeaderPending(headerPending);
        raw->Close();
    }
    progress.DestroyWindow();
    // One notice covers all replaced IDs, shown after the progress window is gone.
    if (replaced) {
        CPrompt notice(CLoadStr(TextIdsTitle));
        notice.ShowMessage(CLoadStr(TextIdsReplaced));
    }
    return stored;
}

void CDlgImportXYZ::layout()
{
    CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int gap = DlgScaleX(4);
    const int step = DlgScaleY(25);
    const int labelW = DlgScaleX(70);
    const int fieldX = client.left + gap + labelW;
    // Leaves one gap on both sides. Unscaled, a width of 300 gives fields of 300 - 70 - 8 = 222
    // from 74 to 296.
    const int fieldW = client.Width() - labelW - 2 * gap;
    int y = top + DlgScaleY(4);
    CComboEx* combos[] = {&m_roleCombo, &m_delimiterCombo, &m_layoutCombo};
    // Used until a combo box reports a real height; the rows below then follow the last height
    // reported.
    int boxH = DlgScaleY(22);
    for (int i = 0; i < 3; ++i) {
        combos[i]->SetWindowPos(fieldX, y, fieldW, DlgScaleY(22));
        // The box shows at its own height; its label and the rows below
        // take the same.
        if (QWidget* w = combos[i]->GetWidget(); w && w->height() > 0)
            boxH = w->height();
        m_labels[i].MoveWindow(client.left + gap, y, labelW - gap, boxH);
        y += step;
    }
    m_labels[3].MoveWindow(client.left + gap, y, labelW - gap, boxH);
    // The button takes its width from the path box, so both end where the combo boxes end. With
    // boxH 22 and a field of 222, the button gets 44 and the path 174, with a gap of 4.
    const int browseW = 2 * boxH;
    m_pathEdit.MoveWindow(fieldX, y, fieldW - browseW - gap, boxH);
    m_browse.MoveWindow(fieldX + fieldW - browseW, y, browseW, boxH);
    y += step + DlgScaleY(4);
    m_overwriteBox.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, boxH);
    y += step;
    m_writeRawBox.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, boxH);
}
