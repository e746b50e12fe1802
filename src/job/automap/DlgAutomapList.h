#pragma once

#include <QString>
#include <functional>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

class AutomapObjectQV;
class AutomapCollectionQV;
class CEdFcfDocBase;

// What the library dialogs ask of the program; the application fills it in,
// the defaults answer as a program without settings.
struct AutomapDlgServices
{
    std::function<void(const QString&)> setCurrentCode;
    std::function<int()> promptNewDesc;   // setting PromptNewDesc
    std::function<void()> rebuildSurface; // the shown point surface, when there is one
    std::function<QString()> currentCode;
    // The program's code chooser on a code text; 1 when a code was chosen.
    std::function<int(QString&)> translateCode;
};
AutomapDlgServices& automapDlgServices();

// The 27 marker symbols as 16 x 16 images (white transparent), image n
// being symbol n, drawn as the map draws them.
void MakeSymbolImages(CImageList& list, int size);

// The automap library and code chooser: the codes with symbol, description
// and layer, a code edit completing from the list, and Add, Edit and Delete.
// OK makes the edit's code the program's current code.
class CDlgAutomapList : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2096;
    static constexpr UINT IdCode = 1286;
    static constexpr UINT IdList = 1150;
    static constexpr UINT IdFilter = 1402;
    static constexpr UINT IdAdd = 1190;
    static constexpr UINT IdEdit = 1184;
    static constexpr UINT IdDelete = 1188;
    // Codes typed here are as long as Add takes them.
    static constexpr int MaxCodeLength = 49;
    static constexpr int TextDeleteQuestion = 15023;
    static constexpr int TextNewCodePrompt = 21030;
    static constexpr int TextCodeRefused = 21031;
    static constexpr int TextCodeTaken = 21032;
    static constexpr int TextTitle = 21036;
    static constexpr int TextNewCodeTitle = 21037;
    static constexpr int TextNewCodeQuestion = 21038;
    static constexpr int TextHeaderDescription = 21040;
    static constexpr int TextHeaderLayer = 21042;
    static constexpr int TextHeaderCode = 21044;
    static constexpr int TextNoCode = 22087;
    static constexpr int TextNone = 22088;
    static constexpr int TextAdd = 21090;
    static constexpr int TextEdit = 21091;
    static constexpr int TextDelete = 21092;
    static constexpr int TextFilter = 21093;

    explicit CDlgAutomapList(CWnd* pParent = nullptr);
    ~CDlgAutomapList() override;

    // Runs the dialog starting from the code; 1 for OK, after which
    // GetCode() is the chosen code (also made the current code).
    virtual int Run(const QString& code);
    QString GetCode() const { return m_code; }

    // The filter box's value for the rest of the run.
    static int RememberedFilter();
    static void SetRememberedFilter(int on);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // The controls, for scripted runs and tests.
    CEditEx& CodeEdit() { return m_edit; }
    CGridCtrl& List() { return m_list; }
    CCheckBox& FilterBox() { return m_filter; }
    AutomapObjectQV* RowEntry(int row) const;

    void FillList();
    // Reads the edit, upper-cases and cuts it, and completes it from the list.
    void OnCodeChanged();
    void OnListClick(int row, int doubleClick);
    void OnFilter();
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    AutomapCollectionQV* Collection() const;
    void SearchFor(const QString& code);
    void ClearSelection();
    void SelectRow(int row);
    void Redraw();
    void LayoutList();
    int MoveSelection(int step);

    CEditEx m_edit;
    CGridCtrl m_list;
    CCheckBox m_filter;
    CBtn m_add;
    CBtn m_editButton;
    CBtn m_delete;
    CImageList m_symbols;
    QString m_code;
    int m_complete = 1;
    int m_editLeft = 0;
    int m_searchRow = -1;
    int m_lastRow = -1;
    bool m_relayout = true;
};
