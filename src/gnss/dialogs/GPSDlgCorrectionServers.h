#pragma once

#include <QString>
#include <memory>

#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class G2CorrectionServer;
class G2CorrectionServerList;
class COptionTreeItemCheckBox;
class COptionTreeItemEdit;

// The stored correction servers of one type (1 NTRIP casters, 2 network
// servers, 3 intRTK servers): a list to pick from, with New, Edit and Delete,
// and an edit view of one server in the same place. The list is the GNSS
// manager's; the dialog never touches a profile.
class CGPSDlgCorrectionServers : public CXGDialog
{
public:
    static constexpr UINT Template = 1962;
    static constexpr UINT IdGrid = 1150, IdNew = 1190, IdEdit = 1184, IdDelete = 1188;
    static constexpr int TextSelect = 15953, TextDeleteQuestion = 15952, TextGroup = 15958;
    static constexpr int TextUserIdLength = 16547, TextStationIdLength = 16548, TextStationIdRange = 16549,
                         TextUserIdRange = 16550;
    static constexpr int TextControlRefused = 16551, TextPortRefused = 16555;
    static constexpr int TextGgaOn = 15938, TextGgaOff = 15939;

    enum Field
    {
        FieldDescription, FieldAddress, FieldPort, FieldUsername, FieldPassword, FieldUserId, FieldStationId,
        FieldCount
    };
    enum View
    {
        ViewList = 0,
        ViewEditStored = 1,
        ViewEditNew = 2
    };

    CGPSDlgCorrectionServers(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgCorrectionServers() override;

    // Runs the list of the type; the picked server (the list's own) or null.
    virtual G2CorrectionServer* DoModalForType(int type);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

    void OnNew();
    void OnEdit();
    void OnDelete();
    // A tap on a grid row (row 0 is the header); a double tap picks.
    void OnGridClick(int row, bool doubleClick);
    void SetViewState(int view);

    int GetType() const { return m_type; }
    int GetViewState() const { return m_view; }
    G2CorrectionServer* GetSelected() const { return m_selected; }
    CGridCtrl& Grid() { return m_grid; }
    COptionTree& Tree() { return m_tree; }
    CBtn& NewButton() { return m_new; }
    CBtn& EditButton() { return m_edit; }
    CBtn& DeleteButton() { return m_delete; }
    COptionTreeItemEdit* EditItem(Field field) const { return m_items[field]; }
    COptionTreeItemCheckBox* GgaItem() const { return m_gga; }
    // The result the dialog ended itself with; 0 while it runs.
    int ClosedWith() const { return m_closedWith; }

    // The title and grid headers of a type.
    static int TitleText(int type);
    // What grids and summaries show for a secret: never the secret, nor its length.
    static QString Masked(const QString& secret);
    // A typed port: empty is 0, otherwise digits only and 0 to 65535.
    static bool ReadPort(const QString& text, int* port);
    // The message refusing a text for a receiver or modem command, 0 when it may go.
    static int CommandTextRefusal(const QString& text);

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillGrid();
    void BuildEditTree();
    // The edit view into the selected server when every check passes; false
    // (after its message) leaves the server as it was.
    bool StoreEditTree();
    void UpdateButtons();
    void Layout();
    void Message(int text);
    void SaveSettings();
    void Close(int result);
    G2CorrectionServerList& List() const;

    G2& m_g2;
    int m_type = 0;
    int m_view = ViewList;
    G2CorrectionServer* m_selected = nullptr;
    std::unique_ptr<G2CorrectionServer> m_newServer;
    CGridCtrl m_grid;
    CBtn m_new;
    CBtn m_edit;
    CBtn m_delete;
    COptionTree m_tree;
    COptionTreeItemEdit* m_items[FieldCount] = {};
    COptionTreeItemCheckBox* m_gga = nullptr;
    bool m_relayout = true;
    int m_closedWith = 0;
};
