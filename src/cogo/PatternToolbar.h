#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "cogo/PatternFile.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

class CgPoint;
class CPatternDlg;

// The pattern bar (mode 17): a pattern file's offsets laid out about a base
// point and turned by a direction, shown as markers ("patterntoolbar") and
// stored as new job points under the next point ids.
class CPatternToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT { IdBaseLabel = 2951, IdBase = 2952, IdDirectionLabel = 2953, IdDirection = 2954, IdOpen = 1153,
                  IdEdit = 1184, IdStore = 1191, IdClose = 2691 };
    static constexpr const char* Sketch = "patterntoolbar";
    static constexpr int TextDescription = 15048;

    explicit CPatternToolbar(DockEdge edge);
    ~CPatternToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    // Entering the mode: a path that is not empty is read.
    void Init(const QString& path);
    void Refresh();
    void DrawPattern(int clearOnly);
    void OpenFile();
    void EditPatterns();
    // The points stored, in list order, each with its raw record; stops at
    // the first that is refused.
    int StorePattern();
    void OnClose();
    void OnBaseFocus(bool gained);
    void OnDirectionChange(bool showMessage);

    CEditEx& BaseField() { return m_baseEdit; }
    CEditEx& DirectionField() { return m_directionEdit; }
    CBtn& Button(UINT id);
    const PatternList& GetList() const { return m_list; }
    const QString& GetPath() const { return m_path; }
    CgPoint* GetBasePoint() const { return m_base; }
    double GetDirection() const { return m_direction; }
    CPatternDlg* GetEditor() const { return m_editor.get(); }

private:
    QString nextStoreId();
    void readTexts();
    void pushTexts();
    void layOut();

    QString m_directionText;
    QString m_baseText;
    CgPoint* m_base = nullptr;
    QString m_path;
    double m_direction = 0;
    std::unique_ptr<CPatternDlg> m_editor;
    PatternList m_list;
    bool m_initialised = false;
    bool m_relayout = false;
    bool m_updating = false;
    CStaticEx m_baseLabel, m_directionLabel;
    CEditEx m_baseEdit, m_directionEdit;
    CBtn m_open, m_edit, m_store, m_close;
};
