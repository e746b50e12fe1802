/*
 * Shows the raw file as a list of lines, lets one record or comment be edited at a time, and
 * writes the whole list back. Open fills m_lines from a replay pass, and the grid reads its cells
 * from there. StartEdit sets the mode, target row and note; OnSave checks the text, changes
 * m_lines and rewrites the file; OnCancelEdit ends an edit, saved or not. Selecting a row also
 * draws its setup on the map view. The raw file, the map and the next point id are reached through
 * rawEditorServices, whose entries are tested before use.
 */
#include "job/rawedit/RawToolbar.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "job/RawReplay.h"
#include "job/TDSRaw.h"
#include "ui/units/COrientate.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

constexpr UINT kKeyPrior = 0x21;
constexpr UINT kKeyNext = 0x22;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyDown = 0x28;
constexpr COLORREF kOddRow = RGB(245, 245, 255);
constexpr COLORREF kEvenRow = RGB(255, 255, 255);

// One entry of m_lines stands for one line of the file, so typed text must lose its breaks before
// it is stored.
QString WithoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// A note of this screen must never read as a record: whatever the language
// module says, it goes into the file as a comment line.
QString AsComment(const QString& text)
{
    return text.startsWith(QLatin1String("--")) ? text : QStringLiteral("--") + text;
}

} // namespace

RawEditorServices& rawEditorServices()
{
    static RawEditorServices services;
    return services;
}

CRawToolbar::CRawToolbar(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // A single and a double click do the same; notifications of other controls are ignored.
        if (nm && nm->hdr.idFrom == IdList && (nm->hdr.code == NM_CLICK || nm->hdr.code == NM_DBLCLK))
            OnGridClick();
        return 0;
    });
}

CRawToolbar::~CRawToolbar() = default;

// Null when no service is set or the service has no file, so callers test the result.
CTDSRaw* CRawToolbar::RawFile() const
{
    const auto& raw = rawEditorServices().rawFile;
    return raw ? raw() : nullptr;
}

NDCView* CRawToolbar::MapView() const
{
    // The main view is used only when no mapView service is set. A service that returns null is
    // not overruled, so the result can be null.
    const auto& view = rawEditorServices().mapView;
    return view ? view() : NDCView::GetMainView();
}

CBtn& CRawToolbar::Button(UINT id)
{
    switch (id) {
    case IdEditRecord: return m_editRecord;
    case IdHeights: return m_heights;
    case IdInsertNote: return m_insert;
    case IdAppendNote: return m_append;
    case IdSave: return m_save;
    // Any id not listed gives the cancel button, because the function must return a real control.
    default: return m_cancelEdit;
    }
}

BOOL CRawToolbar::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetHelpPage(QStringLiteral("raw_file_editor.htm"));
    SetLeftButton(CLoadStr(TextMap), -1, -1);
    SetMiddleButton(CLoadStr(TextReprocess), -1, -1);
    SetMiddleTooltip(CLoadStr(TextReprocessTip));
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);

    m_list.Create(this, CRect(), IdList);
    // Cells are not edited in place: changes go through m_edit and OnSave, which checks them
    // first.
    m_list.SetEditable(FALSE);
    m_edit.Create(this, CRect(), IdEdit);
    m_map.Create(this, CRect(), IdMap);
    m_map.ShowWindow(SW_HIDE);

    CXGDialog::OnInitDialog();

    const bool landscape = QVGetBaseApp() && QVGetBaseApp()->IsLandscape();
    // Insert and append take a short caption in portrait, while their tip keeps the full text.
    const struct
    {
        CBtn* button;
        UINT id;
        int caption;
        int tip;
    } buttons[] = {
        {&m_editRecord, IdEditRecord, TextEdit, TextEditTip},
        {&m_heights, IdHeights, TextHeights, TextHeightsTip},
        {&m_insert, IdInsertNote, landscape ? TextInsert : TextInsertShort, TextInsert},
        {&m_append, IdAppendNote, landscape ? TextAppend : TextAppendShort, TextAppend},
        {&m_save, IdSave, TextSave, TextSaveTip},
        {&m_cancelEdit, IdCancelEdit, TextCancel, TextCancelTip},
    };
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, CLoadStr(b.tip));
        b.button->SetWindowText(CLoadStr(b.caption));
    }
    m_edit.Init(CEditEx::StyleLimit256);
    m_edit.SetReadOnly(TRUE);

    // Without a map view the screen works without its small map.
    m_map.SetMapView(MapView());
    m_map.AttachView();
    if (m_map.IsCreated()) {
        // The options and the include apply to the segment opened here, so they must stay between
        // the open and the close. The include brings the main view's scene into the small map.
        const hk::Key key = m_map.GetSegmentKey();
        NDCView* view = MapView();
        hk::OpenSegmentByKey(key);
        hk::SetDriverOptions(QStringLiteral("right"));
        if (view && hk::IsValidKey(view->GetSceneKey()))
            hk::IncludeSegmentByKey(view->GetSceneKey());
        hk::CloseSegment();
    }
    // RefreshButtons and Layout return at once while this is false, so calls made before the
    // controls exist do nothing. It must be set before the refresh below.
    m_controlsMade = true;
    RefreshButtons();
    m_relayout = true;
    return FALSE;
}

void CRawToolbar::Open()
{
    m_list.SetVirtualMode(TRUE);
    // The callback looks a row up in m_lines when the grid asks for it. Later changes of m_lines
    // therefore need SetRowCount and Refresh to show.
    m_list.SetCallbackFunc([this](GV_DISPINFO& info) { GetCellText(m_lines, info); });
    m_list.DeleteAllItems();
    m_list.SetFixedRowCount(0);
    m_list.SetFixedColumnCount(0);
    m_list.SetColumnCount(1);
    m_list.SetListMode(TRUE);
    m_list.SetRowColors(kEvenRow, kOddRow);
    m_list.SetColumnWidth(0, DlgScaleX(1024));

    RefreshButtons();
    m_lines.clear();
    const auto& next = rawEditorServices().nextPointId;
    // Taken before the replay and given back in OnCancel, so the id from before the screen was
    // opened is in force again afterwards.
    m_savedNextPointId = next ? next() : QString();

    if (CTDSRaw* raw = RawFile()) {
        // The pass hands every line to the editor's list and nowhere else.
        RawReplayServices& replay = rawReplayServices();
        // The hook is shared, so the earlier one is put aside and returned right after the pass.
        // If the lambda stayed in place, later replays would go on adding lines to this screen.
        auto kept = replay.addEditorLine;
        replay.addEditorLine = [this](const QString& line) { AddLine(line); };
        raw->ProcessRawFile(RawReplayEditorLoad);
        replay.addEditorLine = std::move(kept);
    }

    // The rows must exist before the last one can be selected; an empty file selects nothing.
    m_list.SetRowCount(GetLineCount());
    if (GetLineCount() > 0)
        SelectRow(GetLineCount() - 1);
    m_list.SetFocus();
    m_list.Refresh();

    m_edit.SetReadOnly(TRUE);
    m_mapView = 0;
    // The final scroll is left to Layout, which knows the height of the list.
    m_scrollReset = true;
    m_relayout = true;
    ShowSelectedRecord();
    Invalidate(FALSE);
}

// Strips breaks from the end only. For "LS,HI1.5" followed by CR and LF, end goes from 10 to 8 and
// the first 8 characters are kept. A line of breaks alone becomes an empty row.
void CRawToolbar::AddLine(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('\r') || text[end - 1] == QLatin1Char('\n')))
        --end;
    m_lines.append(end == text.size() ? text : text.left(end));
}

QString CRawToolbar::GetLine(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines[index] : QString();
}

void CRawToolbar::GetCellText(const QStringList& lines, GV_DISPINFO& info)
{
    // A row out of range gives an empty cell, so a row count briefly out of step with the lines
    // reads nothing beyond them.
    info.text = info.row >= 0 && info.row < lines.size() ? lines[info.row] : QString();
}

// Compares the first two characters, and case matters: "LS,HI0.000" matches, but "ls", a "--"
// comment or a one-character line does not. OnEditRecord uses the result to show a notice, not to
// forbid the edit.
bool CRawToolbar::IsEditableCode(const QString& line)
{
    static const char* const codes[] = {"MO", "SP", "OC", "GS", "AP", "BK", "LS", "HA",
                                        "VA", "CT", "RP", "SS", "TR", "EP", "CS"};
    const QStringView code = QStringView(line).left(2);
    for (const char* c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// Gives a row only when exactly one is selected. No selection, a range over several rows, or a row
// past the last line gives -1, which callers must test before they index m_lines.
int CRawToolbar::SelectedRow() const
{
    const CCellRange range = m_list.GetSelectedRange();
    if (!range.IsValid() || range.minRow != range.maxRow || range.minRow >= GetLineCount())
        return -1;
    return range.minRow;
}

void CRawToolbar::SelectRow(int row)
{
    m_list.SetSelectedRange(row, 0, row, 0);
    m_list.SetFocusCell(row, 0);
    m_list.EnsureVisible(row, 0);
}

// Derives what shows and what can be pressed from the layout, the open edit and m_changed, so it
// must run after a change to any of them.
void CRawToolbar::RefreshButtons()
{
    if (!m_controlsMade)
        return;
    SetLeftButton(CLoadStr(m_mapView ? TextList : TextMap), -1, -1);
    SetMiddleButton(CLoadStr(TextReprocess), -1, -1);
    SetMiddleTooltip(CLoadStr(TextReprocessTip));
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    CXGDialog::RefreshButtons();

    const bool editing = IsEditing();
    // In the map layout both sets of buttons are hidden; in the list layout exactly one set shows.
    const int editShow = !m_mapView && !editing ? SW_SHOW : SW_HIDE;
    const int saveShow = !m_mapView && editing ? SW_SHOW : SW_HIDE;
    for (CBtn* b : {&m_editRecord, &m_heights, &m_insert, &m_append})
        b->ShowWindow(editShow);
    for (CBtn* b : {&m_save, &m_cancelEdit}) {
        b->ShowWindow(saveShow);
        b->EnableWindow(editing);
    }
    // The list is locked during an edit so that the selection stays on the record the edit began
    // from. Reprocessing also needs a record change since the last pass.
    m_list.EnableWindow(!editing);
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(!editing);
    if (CBottomButton* right = GetRightButton())
        right->EnableWindow(!editing);
    if (CBottomButton* middle = GetMiddleButton())
        middle->EnableWindow(!editing && m_changed);
}

// Clears by marker kind and line group, the same two values DrawSelectedSetup draws with. Anything
// added to that drawing must use them too, or it will stay on the map.
void CRawToolbar::ClearSetupGraphics()
{
    NDCView* view = MapView();
    if (NDCModel* model = view ? view->GetNdcModel() : nullptr) {
        model->ClearWorkAreaMarkers(SetupMarkerKind);
        model->ClearConstructionLines(SetupLineGroup);
    }
}

// Without a single selected row the edit box and the map keep what they showed, and only the
// buttons are refreshed.
void CRawToolbar::ShowSelectedRecord()
{
    const int row = SelectedRow();
    if (row >= 0) {
        const QString line = m_lines[row];
        m_edit.SetWindowText(line);
        DrawSelectedSetup(line, row);
    }
    RefreshButtons();
}

void CRawToolbar::DrawSelectedSetup(const QString& line, int row)
{
    // The nearest BK line at or above the row applies. With BK in rows 2 and 9, row 7 uses row 2
    // and row 9 uses itself.
    QString backsightLine;
    for (int r = row; r >= 0; --r) {
        if (m_lines[r].startsWith(QLatin1String("BK"))) {
            backsightLine = m_lines[r];
            break;
        }
    }
    // Cleared first, so a record that resolves to nothing does not leave the previous setup on the
    // map.
    ClearSetupGraphics();
    CTDSRaw* raw = RawFile();
    if (!raw)
        return;
    Pnt backsight, station, stored, foresight;
    double azimuth = 0.0;
    int found = raw->ResolveRecordPoints(line, backsightLine, backsight, azimuth, station, stored, foresight);
    // A record that gives no points falls back to its BK line, which is resolved without a further
    // backsight.
    if (!found && !backsightLine.isEmpty())
        found = raw->ResolveRecordPoints(backsightLine, QString(), backsight, azimuth, station, stored, foresight);
    NDCView* view = MapView();
    if (found) {
        COrientate setup;
        setup.SetStationPoint(station.GetIdTxt());
        setup.SetBacksightPoint(backsight.GetIdTxt());
        setup.BacksightAzimuth = azimuth;
        setup.StationSet = 1;
        setup.BacksightObserved = 1;
        setup.HeightSet = 0;
        if (const auto& draw = rawEditorServices().drawSetup)
            draw(setup);
        NDCModel* model = view ? view->GetNdcModel() : nullptr;
        const int marker = UseLegacyBitmaps() ? 3178 : 1448;
        // The last point with a position wins, in the order station, foresight, stored. With a
        // station and a foresight the map centres on the foresight; with none of them it is not
        // moved.
        const Pnt* centre = nullptr;
        if (station.HasXY())
            centre = &station;
        const struct
        {
            const Pnt* point;
            int colour;
        } targets[] = {{&foresight, 3}, {&stored, 1}};
        for (const auto& t : targets) {
            if (!t.point->HasXY())
                continue;
            // A marker needs only its own point's position, a line also the station's.
            if (model) {
                model->DrawWorkAreaMarker(*t.point, marker, SetupMarkerKind, 1, nullptr, NOVALUE, NOVALUE, 0);
                if (station.HasXY())
                    model->DrawConstructionLine(&station, t.point, t.colour, 0, SetupLineGroup);
            }
            centre = t.point;
        }
        if (view && centre)
            view->CenterOnPoint(*centre, 0);
    }
    // Runs even when nothing was found, so that the clearing above becomes visible.
    if (view)
        view->SafeUpdate(0);
    if (m_map.IsCreated())
        m_map.Redraw();
}

// The row is kept here for OnSave, which does not read the selection again. The note is written
// only in the edit and heights modes. The mode must be set before RefreshButtons, which swaps the
// button sets by it.
void CRawToolbar::StartEdit(EditMode mode, int row, const QString& text, const QString& note)
{
    m_mode = mode;
    m_targetRow = row;
    m_changeNote = note;
    m_edit.SetWindowText(text);
    m_edit.SetReadOnly(FALSE);
    RefreshButtons();
    m_edit.SetFocus();
}

void CRawToolbar::OnEditRecord()
{
    const int row = SelectedRow();
    if (row < 0 || IsEditing())
        return;
    const QString line = m_lines[row];
    if (!IsEditableCode(line))
        CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextUnusualRecord), QString(), QString(), 594, 628);
    // The note carries the old record, so the file still shows what stood there before the edit.
    StartEdit(ModeEdit, row, line, AsComment(CLoadStr(TextEditedNote) + line));
}

void CRawToolbar::OnEditHeights()
{
    const int row = SelectedRow();
    if (row < 0 || IsEditing())
        return;
    // Starts from the nearest LS line at or above the row, or from zero heights when there is
    // none. Saving puts a new record before the selected one and leaves the LS line found here
    // unchanged.
    QString heights = QStringLiteral("LS,HI0.000,HR0.000");
    for (int r = row; r >= 0; --r) {
        if (m_lines[r].startsWith(QLatin1String("LS"))) {
            heights = m_lines[r];
            break;
        }
    }
    StartEdit(ModeHeights, row, heights, AsComment(CLoadStr(TextHeightsNote)));
}

void CRawToolbar::OnInsertNote()
{
    const int row = SelectedRow();
    if (row < 0 || IsEditing())
        return;
    StartEdit(ModeInsert, row, QString(), QString());
}

void CRawToolbar::OnAppendNote()
{
    if (IsEditing())
        return;
    // Needs no selection: the target is one past the last row, so 10 lines give row 10.
    StartEdit(ModeAppend, GetLineCount(), QString(), QString());
}

void CRawToolbar::OnSave()
{
    if (!IsEditing())
        return;
    QString text = WithoutLineBreaks(m_edit.GetWindowText());
    // A note typed as "GS,PN5" is stored as "--GS,PN5".
    if (m_mode == ModeInsert || m_mode == ModeAppend)
        text = AsComment(text);

    // The check runs without a station state, so it changes nothing of the
    // job (orientation, averagers, transformation).
    CTDSRaw* raw = RawFile();
    // After a refusal the mode, the row and the typed text stay, so the user can correct the text
    // and save again.
    if (!raw || raw->ReplayRecord(text, nullptr) != 1) {
        CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextRefused), QString(), QString(), 594, 628);
        m_edit.SetFocus();
        return;
    }
    CPrompt ask(GetTitle(), this);
    // The question gets the target's number counted from 1 and the number before it: row 4 gives 5
    // and 4.
    if (ask.AskYesNo(CLoadStr(TextSaveQuestion).arg(m_targetRow + 1).arg(m_targetRow)) == 1) {
        const QStringList before = m_lines;
        const int row = std::clamp(m_targetRow, 0, GetLineCount());
        switch (m_mode) {
        case ModeHeights:
        case ModeInsert: m_lines.insert(row, text); break;
        case ModeAppend: m_lines.append(text); break;
        case ModeEdit:
            if (row < GetLineCount())
                m_lines[row] = text;
            break;
        default: break;
        }
        // The note goes in last at the same row and so ends up above the record. With lines A, B,
        // C and row 1, an edit gives A, note, new B, C, and heights give A, note, heights, B, C.
        if (m_mode == ModeEdit || m_mode == ModeHeights)
            m_lines.insert(row, m_changeNote);
        if (raw->RewriteWithBackup(&m_lines) != 1) {
            // The file is as it was; so is the list that mirrors it.
            m_lines = before;
            CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextNotRewritten), QString(), QString(), 594, 628);
        } else if (m_mode == ModeEdit || m_mode == ModeHeights) {
            // Set for changed or added records; saving a plain comment does not ask for
            // reprocessing.
            m_changed = 1;
        }
        // The grid must know the new count before the appended row can be selected.
        m_list.SetRowCount(GetLineCount());
        if (m_mode == ModeAppend && GetLineCount() > 0)
            SelectRow(GetLineCount() - 1);
        m_list.Refresh();
    }
    // Ends the edit after a yes, a no or a failed rewrite. It must come last, because it resets
    // the mode, row and note used above.
    OnCancelEdit();
}

// The mode is reset before ShowSelectedRecord, whose button refresh would otherwise keep the list
// locked. That call also puts the selected record's text into the box just emptied.
void CRawToolbar::OnCancelEdit()
{
    m_edit.SetReadOnly(TRUE);
    m_edit.SetWindowText(QString());
    m_mode = ModeNone;
    m_targetRow = -1;
    m_changeNote.clear();
    ShowSelectedRecord();
    m_edit.Invalidate(FALSE);
}

void CRawToolbar::OnReprocess()
{
    if (IsEditing() || !m_changed)
        return;
    if (CTDSRaw* raw = RawFile())
        raw->ProcessRawFile(RawReplayOverwrite);
    // Disables the button again until the next record change is saved.
    m_changed = 0;
    RefreshButtons();
}

// DrawSelectedSetup draws both into the model and through the drawSetup service, so both drawings
// are cleared here.
void CRawToolbar::OnClearSetup()
{
    ClearSetupGraphics();
    if (const auto& clear = rawEditorServices().clearSetupDrawing)
        clear();
}

void CRawToolbar::OnGridClick()
{
    // During an edit a click must not replace the typed text with another record.
    if (!IsEditing())
        ShowSelectedRecord();
}

void CRawToolbar::OnEditUpdate()
{
    // The control's widget may contain a QLineEdit or be one. With neither, the caret is taken to
    // be at the end.
    auto* line = m_edit.GetWidget() ? m_edit.GetWidget()->findChild<QLineEdit*>() : nullptr;
    if (!line)
        line = qobject_cast<QLineEdit*>(m_edit.GetWidget());
    const QString text = m_edit.GetWindowText();
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return;
    const int caret = line ? line->cursorPosition() : int(text.size());
    const bool atEnd = caret >= text.size();
    // Breaks before the caret shift it left when they go. For "AB", CR, LF, "CD" with the caret at
    // 5, two are counted and the caret lands at 3 in "ABCD", still between C and D.
    int removedBefore = 0;
    for (int i = 0; i < caret && i < text.size(); ++i)
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
            ++removedBefore;
    const QString clean = WithoutLineBreaks(text);
    // Should this raise another change, the nested call finds no break and returns.
    m_edit.SetWindowText(clean);
    const int place = atEnd ? int(clean.size()) : caret - removedBefore;
    m_edit.SetSel(place, place);
}

void CRawToolbar::OnMapDoubleClick()
{
    if (!m_map.IsCreated())
        return;
    if (const auto& show = viewServices().showMapViewBar)
        show(this);
}

void CRawToolbar::OnOK()
{
    // The left button switches between the list and the list beside the map.
    if (IsEditing())
        return;
    m_mapView = m_mapView ? 0 : 1;
    m_relayout = true;
    RefreshButtons();
    Layout();
    Invalidate(FALSE);
}

void CRawToolbar::OnCancel()
{
    // The screen cannot close while an edit is open.
    if (IsEditing())
        return;
    // The lines and the row count are emptied together, so the grid keeps no rows without text.
    m_lines.clear();
    m_list.SetRowCount(0);
    OnClearSetup();
    if (const auto& set = rawEditorServices().setNextPointId)
        set(m_savedNextPointId);
    HideModeless();
    if (const auto& menu = rawEditorServices().showMainMenu)
        menu();
}

BOOL CRawToolbar::OnCommand(UINT id)
{
    switch (id) {
    case IdEditRecord: OnEditRecord(); return TRUE;
    case IdHeights: OnEditHeights(); return TRUE;
    case IdInsertNote: OnInsertNote(); return TRUE;
    case IdAppendNote: OnAppendNote(); return TRUE;
    case IdSave: OnSave(); return TRUE;
    case IdCancelEdit: OnCancelEdit(); return TRUE;
    case IdReprocess: OnReprocess(); return TRUE;
    case IdClearSetup: OnClearSetup(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

BOOL CRawToolbar::PreTranslateMessage(MSG* pMsg)
{
    // Reacts to the release of a key, after the list has moved its selection on the press. Holding
    // an arrow key thus draws the setup once, for the row where it stops.
    if (pMsg->message == WM_KEYUP && !IsEditing()) {
        const UINT key = UINT(pMsg->wParam);
        if (key == kKeyPrior || key == kKeyNext || key == kKeyUp || key == kKeyDown)
            ShowSelectedRecord();
    }
    // Enter and the key-map keys of the dialog base do not apply here.
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CRawToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The change is handled here first and still passed on to the base.
    if (message == WM_COMMAND && LOWORD(wParam) == IdEdit && HIWORD(wParam) == EN_CHANGE)
        OnEditUpdate();
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CRawToolbar::OnPaint(CDC& dc)
{
    // Asked before the base paints, since painting may settle the base's own layout. Layout then
    // runs after it, so the places set here are the ones that last.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout)
        Layout();
}

void CRawToolbar::Layout()
{
    if (!m_controlsMade)
        return;
    m_relayout = false;
    // The base hides a dialog item 1150 that it does not fit itself.
    m_list.ShowWindow(SW_SHOW);
    const CRect client = GetClientRect();
    const int w = client.Width();
    const int b = DlgScaleY(32);
    const int top = client.top + GetHeaderHeight();
    // Keeps a strip of height b and a small gap free for the bottom buttons.
    const int bottom = client.bottom - DlgScaleY(2) - b;
    if (!m_mapView) {
        // The last button takes what the division leaves over. With a width of 401, three buttons
        // start at 0, 100 and 200, each 99 wide, and append fills the 101 from 300.
        const int quarter = w / 4;
        int x = client.left;
        for (CBtn* button : {&m_editRecord, &m_heights, &m_insert}) {
            button->MoveWindow(x, top, quarter - 1, b);
            x += quarter;
        }
        m_append.MoveWindow(x, top, client.right - x, b);
        m_save.MoveWindow(client.left, top, w / 2 - 1, b);
        m_cancelEdit.MoveWindow(client.left + w / 2, top, client.right - client.left - w / 2, b);
        const int editTop = top + b + 1;
        m_edit.MoveWindow(client.left, editTop, w, b + 2);
        m_edit.ShowWindow(SW_SHOW);
        const int listTop = editTop + b + 3;
        m_list.MoveWindow(client.left, listTop, w, bottom - listTop);
        m_map.ShowWindow(SW_HIDE);
    } else {
        m_edit.ShowWindow(SW_HIDE);
        // The map takes the remainder of an odd size, so no gap stays: a height of 301 gives the
        // list 150 and the map 151.
        const int h = bottom - top;
        const bool landscape = client.Width() > client.Height();
        if (landscape) {
            m_list.MoveWindow(client.left, top, w / 2, h);
            m_map.MoveWindow(client.left + w / 2, top, w - w / 2, h);
        } else {
            m_list.MoveWindow(client.left, top, w, h / 2);
            m_map.MoveWindow(client.left, top + h / 2, w, h - h / 2);
        }
        m_map.ShowWindow(SW_SHOW);
        if (m_map.IsCreated()) {
            // Must follow the move, so that the map is drawn for its new size.
            m_map.SetPhysicalSize();
            m_map.Redraw();
        }
    }
    RefreshButtons();
    // Comes after the list has its final height. The flag is used once per load, so later layouts
    // do not pull the user's scroll position back to the end.
    if (m_scrollReset) {
        // After a load the last rows show.
        if (GetLineCount() > 0)
            m_list.EnsureVisible(GetLineCount() - 1, 0);
        m_scrollReset = false;
    }
}

// Writes through the raw file alone and leaves m_lines untouched, so a loaded list does not gain
// the note from here. A dismissed prompt, no raw file and a failed write all give false.
bool CRawToolbar::AddComment()
{
    CPrompt prompt(CLoadStr(TextCommentTitle), nullptr, 4);
    prompt.SetHelpPage(QStringLiteral("Raw_File_Comment.htm"));
    if (prompt.AskText(CLoadStr(TextCommentQuestion), QString(), 0) != 1)
        return false;
    const auto& rawFile = rawEditorServices().rawFile;
    CTDSRaw* raw = rawFile ? rawFile() : nullptr;
    return raw && raw->WriteNote(prompt.GetInputText()) == 1;
}
