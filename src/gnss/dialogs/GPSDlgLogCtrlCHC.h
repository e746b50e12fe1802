#pragma once

#include <QString>

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2Base;
class G2DataFileCHC;
class G2DataFileListCHC;

// The logging sessions a session-based receiver keeps: a list of them, and
// one session's name, format, interval and two on/off values, which the
// driver applies.
class CGPSDlgLogCtrlCHC : public CXGDialog
{
public:
    static constexpr UINT Template = 3557;
    static constexpr UINT IdGrid = 1150, IdTree = 2578;
    static constexpr UINT MsgLoad = WM_USER + 2;
    static constexpr int TextTitle = 26804;
    static constexpr int TextNumber = 16359, TextName = 16360, TextFirst = 16361, TextSecond = 16362;
    static constexpr int TextOn = 16364, TextOff = 16365, TextOther = 16366, TextEdit = 16367;
    static constexpr int TextRoot = 16368, TextInterval = 16369, TextFormat = 16370;
    static constexpr int NameLength = 19;
    enum Item { ItRoot, ItFirst, ItName, ItFormat, ItInterval, ItSecond, ItemCount };

    explicit CGPSDlgLogCtrlCHC(G2& manager);
    ~CGPSDlgLogCtrlCHC() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The first time: asks the driver for its sessions and opens the view.
    void LoadSessions();
    void SwitchView(int view);
    void FillGrid();
    void BuildTree();
    void CopyTreeToSession();
    // A click on a grid row (the header row does nothing).
    void OnRowClicked(int row, bool twice);

    int View() const { return m_view; }
    // True once the dialog has closed itself.
    bool Closed() const { return m_closed; }
    G2DataFileCHC* Selected() const { return m_selected; }
    CGridCtrl& Grid() { return m_grid; }
    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* ItemAt(Item which) const { return m_items[which]; }

    static QString FirstValueText(int value);
    static QString SecondValueText(int value);

protected:
    void OnPaint(CDC& dc) override;

private:
    G2Base* Driver() const;
    int Count() const;

    G2& m_g2;
    G2DataFileListCHC* m_sessions = nullptr;
    G2DataFileCHC* m_selected = nullptr;
    int m_loaded = 0;
    int m_view = 0;
    bool m_treeMade = false;
    bool m_closed = false;
    bool m_relayout = true;
    CGridCtrl m_grid;
    COptionTree m_tree;
    COptionTreeItem* m_items[ItemCount] = {};
};
