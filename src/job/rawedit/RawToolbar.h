#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

class COrientate;
class CTDSRaw;
class NDCView;

// What the editor needs of the program; the application fills it in. An
// empty member answers as a program without that piece.
struct RawEditorServices
{
    // The job's raw file, or null without a project.
    std::function<CTDSRaw*()> rawFile;
    // The observation controller's next point ID.
    std::function<QString()> nextPointId;
    std::function<void(const QString&)> setNextPointId;
    // The observation controller draws a set-up, or clears its drawing.
    std::function<void(COrientate&)> drawSetup;
    std::function<void()> clearSetupDrawing;
    // The map view; the program's main view when empty.
    std::function<NDCView*()> mapView;
    // Command 2589 posted to the main frame (the main menu).
    std::function<void()> showMainMenu;
};
RawEditorServices& rawEditorServices();

// The raw-file editor: one row per line of the job's raw file, the selected
// line in an edit box, commands that correct a set-up record, insert new
// heights or a comment, and a small map of the selected line's set-up.
// Every saved change rewrites the whole file from the list after a numbered
// backup.
class CRawToolbar : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2115;
    static constexpr UINT IdList = 1150;
    static constexpr UINT IdEdit = 2023;
    static constexpr UINT IdMap = 2611;
    static constexpr UINT IdEditRecord = 1015;
    static constexpr UINT IdHeights = 1017;
    static constexpr UINT IdInsertNote = 2714;
    static constexpr UINT IdAppendNote = 2715;
    static constexpr UINT IdSave = 1601;
    static constexpr UINT IdCancelEdit = 2384;
    static constexpr UINT IdReprocess = 2624;
    static constexpr UINT IdClearSetup = 52;
    static constexpr UINT CmdShowMainMenu = 2589;

    static constexpr int TextTitle = 24087;
    static constexpr int TextSaveTip = 24088;
    static constexpr int TextSave = 24089;
    static constexpr int TextCancelTip = 24090;
    static constexpr int TextCancel = 24091;
    static constexpr int TextEditTip = 24092;
    static constexpr int TextEdit = 24093;
    static constexpr int TextHeightsTip = 24094;
    static constexpr int TextHeights = 24095;
    static constexpr int TextInsert = 24096;
    static constexpr int TextAppend = 24097;
    static constexpr int TextInsertShort = 24100;
    static constexpr int TextAppendShort = 24101;
    static constexpr int TextList = 24102;
    static constexpr int TextMap = 24103;
    static constexpr int TextReprocess = 24104;
    static constexpr int TextReprocessTip = 24105;
    static constexpr int TextNotRewritten = 24106;
    static constexpr int TextRefused = 24107;
    static constexpr int TextSaveQuestion = 24108;
    static constexpr int TextUnusualRecord = 24109;
    static constexpr int TextEditedNote = 24110;
    static constexpr int TextHeightsNote = 24111;
    static constexpr int TextCommentQuestion = 24112;
    static constexpr int TextCommentTitle = 24113;

    // Markers and lines of the set-up drawing.
    static constexpr int SetupMarkerKind = 6;
    static constexpr int SetupLineGroup = 98;

    enum EditMode { ModeNone = 0, ModeEdit, ModeHeights, ModeInsert, ModeAppend };

    explicit CRawToolbar(CWnd* pParent = nullptr);
    ~CRawToolbar() override;

    // Loads the raw file into the list and shows its last line.
    void Open();
    // A line of the editor's replay; its line end is dropped.
    void AddLine(const QString& text);
    QString GetLine(int index) const;
    int GetLineCount() const { return int(m_lines.size()); }
    const QStringList& Lines() const { return m_lines; }
    // Asks for a comment and writes it into the raw file; true when written.
    static bool AddComment();
    void ShowSelectedRecord();

    void OnEditRecord();
    void OnEditHeights();
    void OnInsertNote();
    void OnAppendNote();
    void OnSave();
    void OnCancelEdit();
    void OnReprocess();
    void OnClearSetup();
    void OnGridClick();
    void OnEditUpdate();
    void OnMapDoubleClick();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // State, for the frame and the tests.
    int IsEditing() const { return m_mode != ModeNone; }
    int GetEditMode() const { return m_mode; }
    int GetTargetRow() const { return m_targetRow; }
    int IsChanged() const { return m_changed; }
    int IsMapView() const { return m_mapView; }
    QString GetSavedNextPointId() const { return m_savedNextPointId; }
    CGridCtrl& List() { return m_list; }
    CEditEx& EditBox() { return m_edit; }
    CNDCControl& Map() { return m_map; }
    CBtn& Button(UINT id);
    // The row selected alone, or -1.
    int SelectedRow() const;
    static void GetCellText(const QStringList& lines, GV_DISPINFO& info);
    // Whether the editor knows the record code as one to correct.
    static bool IsEditableCode(const QString& line);

private:
    void RefreshButtons();
    void StartEdit(EditMode mode, int row, const QString& text, const QString& note);
    void ClearSetupGraphics();
    void DrawSelectedSetup(const QString& line, int row);
    void Layout();
    CTDSRaw* RawFile() const;
    NDCView* MapView() const;
    void SelectRow(int row);

    CGridCtrl m_list;
    CEditEx m_edit;
    CNDCControl m_map;
    CBtn m_editRecord;
    CBtn m_heights;
    CBtn m_insert;
    CBtn m_append;
    CBtn m_save;
    CBtn m_cancelEdit;

    QStringList m_lines;
    EditMode m_mode = ModeNone;
    int m_targetRow = -1;
    QString m_changeNote;
    int m_changed = 0;
    int m_mapView = 0;
    QString m_savedNextPointId;
    bool m_relayout = false;
    bool m_scrollReset = false;
    bool m_controlsMade = false;
};
