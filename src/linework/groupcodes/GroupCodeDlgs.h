#pragma once

#include <QString>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGroupCodeCollect;
class CGroupCodeEngine;
class CGroupCodeGroup;

namespace groupcodes {
constexpr int TextEditorTitle = 16398;
constexpr int TextNewGroupTitle = 16399;
constexpr int TextBadNameTitle = 16414;
constexpr int TextNewCodeTitle = 16422;
constexpr int TextNewCodeCaption = 16423;
constexpr int TextBadCodeTitle = 16424;
constexpr int TextDeleteGroup = 16432;
constexpr int TextTitle = 16433;
constexpr int TextNoSource = 16451;
constexpr int TextNoSourceInfo = 16468;
constexpr int TextSourceInfo = 16469;
constexpr int TextAlsoDefaults = 16480;
constexpr int TextSavedAsDefaults = 16481;
constexpr int TextDeleteCode = 16483;
constexpr int TextPatternCaption = 92600;
// The show-panel button's caption: a blank button would say nothing.
constexpr int TextPanelCaption = 92601;

// Images of the grid's line-toggle column, by toggle.
constexpr int ToggleImage[4] = {24, 17, 22, 18};

// Runs the editor on a copy of the set in use; on OK the set takes the
// copy and the project settings file is written. 1 after OK.
int EditGroupCodes(CWnd* parent = nullptr);
} // namespace groupcodes

// The group-code editor: the groups of a set, their codes in a grid, the
// code pattern and the panel flag.
class CGroupCodeCollectDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3576;
    enum : UINT {
        IdGroups = 2779, IdGrid = 1150, IdNewGroup = 1151, IdDeleteGroup = 1157, IdNewCode = 1158,
        IdSaveDefaults = 1159, IdPattern12 = 1153, IdPattern3 = 2935, IdPattern4 = 1163, IdPattern0 = 3277,
        IdShowPanel = 3367, IdCaption = 821,
    };
    enum : int { ImagePattern1 = 384, ImagePattern2 = 391, ImagePattern3 = 390, ImagePattern4 = 388,
                 ImagePattern0 = 383, ImageDelete = 15, ImageUp = 9, ImageDown = 8 };
    static constexpr int Columns = 5;

    explicit CGroupCodeCollectDlg(CWnd* pParent = nullptr);
    ~CGroupCodeCollectDlg() override;

    void SetCollection(CGroupCodeEngine* engine);
    CGroupCodeEngine* GetCollection() const { return m_engine; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    void Refresh();
    // The grid's click on a cell (row from 0).
    void OnGridClick(int row, int col);

    CComboEx& GroupList() { return m_groupList; }
    CGridCtrl& Grid() { return m_grid; }
    CBtn& Button(UINT id);
    const CImageList& Images() const { return m_images; }

private:
    // Makes the group selected in the list current; 0 when the list cannot be read.
    int chooseGroup();
    void onNewGroup();
    void onDeleteGroup();
    void onNewCode();
    void onSaveDefaults();
    void onPattern12();
    void setPattern(int pattern);
    void layOut();

    CGroupCodeEngine* m_engine = nullptr;
    CComboEx m_groupList;
    CGridCtrl m_grid;
    CImageList m_images;
    CStaticEx m_caption;
    CBtn m_newGroup, m_deleteGroup, m_newCode, m_saveDefaults;
    CBtn m_pattern12, m_pattern3, m_pattern4, m_pattern0, m_showPanel;
    bool m_relayout = true;
};

// A new group: its name and, when chosen, a group of the project's set or
// of Settings.xml whose codes it copies.
class CGroupCodeGroupDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3578;
    enum : UINT { IdName = 744, IdSource = 2779, IdInfo = 823 };

    explicit CGroupCodeGroupDlg(CWnd* pParent = nullptr);
    ~CGroupCodeGroupDlg() override;

    int SetCollection(CGroupCodeCollect* groups);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    void UpdateInfo();
    CEditEx& NameEdit() { return m_name; }
    CComboEx& SourceList() { return m_source; }
    CStaticEx& InfoLine() { return m_info; }

private:
    const CGroupCodeGroup* chosenSource() const;

    CGroupCodeCollect* m_groups = nullptr;
    // The sources as the sets were when the dialog opened, in list order.
    std::vector<const CGroupCodeGroup*> m_sources;
    CEditEx m_name;
    CComboEx m_source;
    CStaticEx m_info;
    bool m_relayout = true;
};

// A new code of a group with its line toggle; the code may come from the
// automap library.
class CGroupCodeItemDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3580;
    enum : UINT { IdCode = 744, IdCaption = 821, IdLookup = 1151, IdNoLine = 1157, IdLine = 1158, IdSpline = 1159 };
    enum : int { ImageNoLine = 393, ImageLine = 416, ImageSpline = 733 };

    explicit CGroupCodeItemDlg(CWnd* pParent = nullptr);
    ~CGroupCodeItemDlg() override;

    int SetGroup(CGroupCodeGroup* group);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;

    void Refresh();
    int GetLineToggle() const { return m_toggle; }
    CEditEx& CodeEdit() { return m_code; }
    CStaticEx& Caption() { return m_caption; }
    CBtn& Button(UINT id);

private:
    void onLookup();

    CGroupCodeGroup* m_group = nullptr;
    int m_toggle = 0;
    CEditEx m_code;
    CStaticEx m_caption;
    CBtn m_lookup, m_noLine, m_line, m_spline;
    bool m_relayout = true;
};
