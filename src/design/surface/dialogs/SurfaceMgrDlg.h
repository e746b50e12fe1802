#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/TreeCtrl.h"
#include "ui/dialogs/XGDialog.h"

#include <QList>
#include <QString>

class CComboBox;
class SurfaceQV;
class SurfacesQV;

// The job's surface sets and surfaces with their display options; opens and
// saves binary surface files and keeps them in the project's layer list.
class CSurfaceMgrDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2846;
    static constexpr UINT IdVolumes = 1152;
    static constexpr UINT IdSettings = 1151;
    static constexpr UINT IdSave = 1263;
    static constexpr UINT IdOpen = 1153;
    static constexpr UINT IdRemove = 1157;
    static constexpr UINT IdTree = 1375;

    explicit CSurfaceMgrDlg(CWnd* pParent = nullptr);
    ~CSurfaceMgrDlg() override;

    void RefreshSurfaceTree();
    // 0 rebuilds; other modes only add sets that are missing.
    void FillTree(int mode);
    void UpdateCheckImages();
    void UpdateAllTins(CWnd* window, int force);
    SurfaceQV* GetSelectedSurface(int withMessage);
    void FillSurfaceCombo(CComboBox* combo);
    // The built surfaces of every set, in tree order.
    static QList<SurfaceQV*> LoadedSurfaces();
    QString GetLayerFile(int index) const;
    QString GetLayerConf(int index) const;
    // Loads a surface file the project names; false when it cannot be read.
    bool LoadLayerFile(const QString& path, const QString& configuration);
    void Reset();

    void SetRefillCombo(CComboBox* combo) { m_refillCombo = combo; }
    CComboBox* GetRefillCombo() const { return m_refillCombo; }
    void SetTreeFilled(int filled) { m_treeFilled = filled; }
    QString GetLastSurfaceFile() const { return m_lastSurfaceFile; }
    CTreeCtrl& GetTree() { return m_tree; }
    CButton& GetButton(UINT id);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The commands, also for the tests.
    void OnSettings();
    void OnVolumes();
    void OnOpenFile();
    void OnSaveFile();
    void OnRemove();
    void OnDoubleTap();

protected:
    void OnPaint(CDC& dc) override;

private:
    bool IsInTree(SurfacesQV* set, const QString& name);
    void AddOptionItems(HTREEITEM surfaceItem);
    void UpdateButtons();
    bool ToggleAt(HTREEITEM item);
    // Reads a file into the set named after it; the path's faults are told.
    SurfacesQV* LoadFile(const QString& path, const QString& title);
    void Message(int textId, const QString& title = QString(), const QString& tail = QString());

    CButton m_buttons[5];
    CTreeCtrl m_tree;
    int m_treeFilled = 0;
    CComboBox* m_refillCombo = nullptr;
    QString m_lastSurfaceFile;
};
