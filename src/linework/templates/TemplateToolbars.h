#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"

class CBtn;
class CComboEx;
class CEditEx;
class CgPoint;
class CStatic;
class CTemplateFile;

// Texts of the template bars.
namespace templatetext {
enum : int {
    SavePrompt = 21045,
    SaveTitle = 21046,
    ModeWindowAll = 21047,
    ModeWindowPoints = 21048,
    ModePickAll = 21049,
    ModePickPoints = 21050,
    Store = 21055,
    OpenTitle = 92480,
    TargetPrompt = 92481,
    BasePrompt = 92482,
    Next = 92483,
    TargetLabel = 92484,
    RotationLabel = 92485,
    SelectLabel = 92486,
    Clear = 92487,
    Save = 92488,
    Close = 92489,
    NotRead = 92490,
    NotWritten = 92491,
    NotStored = 92492,
    NoPoints = 92493,
};
} // namespace templatetext

// The sketch both bars draw into.
inline constexpr const char* kTemplateSketch = "templatetoolbar";

// The save bar (mode 28): job points and figures picked in the map, or
// taken by a window, written as a template file.
class CTemplateSaveToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT { IdLabel = 2996, IdMode = 2779, IdClear = 2692, IdSave = 1263, IdClose = 1501 };

    explicit CTemplateSaveToolbar(DockEdge edge);
    ~CTemplateSaveToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    void EndBar(int how) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;

    void Start();
    void OnSelectModeChange();
    void OnClear();
    // 1 when the template was written and the bar left.
    int OnSave();
    void OnClose();
    void Redraw(int leaving);

    int GetSelectMode() const { return m_selectMode; }
    CTemplateFile* Selection() const { return m_selection.get(); }
    CComboEx* ModeList() const { return m_mode.get(); }
    // Redraws since the bar started, to tell a window selection's one
    // redraw from one per object.
    int RedrawCount() const { return m_redraws; }

private:
    void createControls();
    void layOut();

    std::unique_ptr<CTemplateFile> m_selection;
    int m_selectMode = 8;
    int m_redraws = 0;
    bool m_setUp = false;
    std::unique_ptr<CStatic> m_label;
    std::unique_ptr<CComboEx> m_mode;
    std::unique_ptr<CBtn> m_clear, m_save, m_close;
};

// The open bar (mode 29): a template file read, placed on a target job
// point turned by a rotation, its base chosen among its points, and stored
// in the job as new points and figures.
class CTemplateOpenToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT {
        IdPointLabel = 2951,
        IdPoint = 2952,
        IdNext = 1739,
        IdRotationLabel = 2997,
        IdRotation = 2998,
        IdClose = 1501
    };

    explicit CTemplateOpenToolbar(DockEdge edge);
    ~CTemplateOpenToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    // 1 when a template was read; else the bar has closed.
    int StartBar() override;
    void EndBar(int how) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;

    int Start();
    void SetStep(int step);
    void OnNext();
    void Close();
    void OnPointIdChange(bool leaving);
    void OnRotationChange(bool leaving);
    void UpdateTexts();
    void Redraw(int leaving);

    int GetStep() const { return m_step; }
    CgPoint* GetTarget() const;
    double GetRotation() const { return m_rotation; }
    CTemplateFile* Template() const { return m_template.get(); }
    CEditEx& PointField() const { return *m_pointEdit; }
    CEditEx& RotationField() const { return *m_rotationEdit; }

private:
    void createControls();
    void layOut();
    void place();
    void setNextText();

    std::unique_ptr<CTemplateFile> m_template;
    int m_step = 1;
    CgPoint* m_target = nullptr;
    double m_rotation = 0;
    QString m_pointText, m_rotationText;
    bool m_setUp = false;
    bool m_updating = false;
    bool m_relayout = false;
    std::unique_ptr<CStatic> m_pointLabel, m_rotationLabel;
    std::unique_ptr<CEditEx> m_pointEdit, m_rotationEdit;
    std::unique_ptr<CBtn> m_next, m_close;
};

// The two bars for their frame slots.
void InstallTemplateToolbars();
void RemoveTemplateToolbars();
