#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "cogo/PatternFile.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

class CGridCtrl;

// The pattern editor (template 2907): the offsets in a grid of X and Y, a
// small preview, and open, save and delete-row. Entries count once both
// values are entered; only those are drawn and saved.
class CPatternDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2907;
    enum : UINT { IdDeleteRow = 1188, IdPreview = 2957 };
    static constexpr int TextTitle = 15043;
    static constexpr int TextAskClose = 15046;
    static constexpr int TextSaveFailed = 92451;

    explicit CPatternDlg(CWnd* pParent = nullptr);
    ~CPatternDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;     // open a file
    void OnCancel() override; // close, asking first when changed
    BOOL OnCommand(UINT id) override;
    BOOL DestroyWindow() override;

    void OpenWithFile(const QString& path);
    void Save();
    void DeleteRow();
    // The end of a cell edit; rows count from 1 after the header.
    void OnEndEdit(int row, int col);
    void FillGrid();
    void DrawPreview();

    CGridCtrl& Grid() { return *m_grid; }
    CNDCControl& PreviewBox() { return m_preview; }
    CBtn& DeleteButton() { return m_delete; }
    const PatternList& GetList() const { return m_list; }
    // Told after every change of the list or of its file, so that the bar
    // draws and stores what the editor shows without a save and a reopen.
    void SetOnListChanged(std::function<void()> changed) { m_onListChanged = std::move(changed); }
    const QString& GetPath() const { return m_path; }
    bool IsModified() const { return m_modified; }
    // The preview's half extents after the last drawing.
    double ExtentX() const { return m_u; }
    double ExtentY() const { return m_v; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    QString chooseFile(int flags, int title);
    void layOut();
    void listChanged();

    CBtn m_delete;
    std::unique_ptr<CGridCtrl> m_grid;
    CNDCControl m_preview;
    QString m_path;
    PatternList m_list;
    std::function<void()> m_onListChanged;
    bool m_modified = false;
    bool m_filling = false;
    bool m_layoutDirty = true;
    double m_u = 1, m_v = 1;
};
