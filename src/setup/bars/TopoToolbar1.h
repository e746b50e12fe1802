#pragma once

#include <QString>
#include <memory>

#include "frame/ToolBar.h"

class CBtn;
class CEditEx;
class CStatic;
class FeatureControl;
struct FigInfo;
struct SegmentPnt;

// Texts the topo bars share (the full bar shows them).
namespace TopoTexts {
constexpr int NoCodePlaceholder = 22088; // shown for an empty code
constexpr int DefaultCode = 22087;       // what the placeholder stands for
constexpr int NoFigure = 24394;
constexpr int NewFigure = 24405;
} // namespace TopoTexts

// The full topo bar under the map in normal map mode: the line-coding
// buttons, the active figure, the current code and the next point ID. The
// application's current code and feature go through it.
class CTopoToolbar1 : public CXGToolbar
{
public:
    enum : UINT {
        IdMenu = 49, IdArc = 2895, IdLine = 2878, IdSpline = 2894, IdFigure = 2934, IdCode = 2780,
        IdMini = 26, IdMainMenu = 1151, IdPointId = 1282, IdIdLabel = 949,
        // Posted when a figure was started: the bar shows the active figure.
        IdFigureStarted = 2343,
    };
    static constexpr int kBaseHeight = 66;

    explicit CTopoToolbar1(DockEdge edge);
    ~CTopoToolbar1() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void CreateControls();
    bool ControlsCreated() const { return m_created; }
    // The controls take the program's font size again and are laid out anew.
    void RebuildControls();

    QString GetCode() const { return m_codeText; }
    void SetCode(const QString* code);
    void SetCode(const QString& code) { SetCode(&code); }
    void GetCodeForStore(QString* out) const;
    FeatureControl* GetFeature() const;
    bool IsLineCode() const;
    bool HasEditFocus() const;

    void SetPointIdText(const QString& text, int viaCommand);
    QString GetPointIdText() const { return m_pointIdText; }
    void RefreshPointId();
    void RefreshLineMode();
    void ApplyCodeLineMode();
    void SyncWithActiveFigure();
    void SetActiveFigure(SegmentPnt* node);
    void SetActiveFigureInfo(FigInfo* figure);
    // The node's figure becomes active again, with its code on the bar.
    void ContinueFigure(SegmentPnt* node);
    SegmentPnt* GetActiveFigureNode() const { return m_activeNode; }
    QString GetFigureLabel() const { return m_figureLabel; }
    void RequestLayout();
    void LayOut();

    void OnLineButton(int mode);
    void OnCode();
    void OnFigure();
    // The typed ID goes to the observation controller (focus left the edit).
    void CommitPointId();

    CBtn* Button(UINT id) const;
    CEditEx* PointIdEdit() const { return m_pointId.get(); }
    CStatic* IdLabel() const { return m_idLabel.get(); }

private:
    // Writes the bar's data to its controls.
    void UpdateData();
    void OnUpdateArc(class CCmdUI* ui);

    std::unique_ptr<CBtn> m_menu, m_arc, m_line, m_spline, m_figure, m_code, m_mini, m_mainMenu;
    std::unique_ptr<CEditEx> m_pointId;
    QString m_pointIdText;
    QString m_codeText;
    QString m_figureLabel;
    std::unique_ptr<CStatic> m_idLabel;
    SegmentPnt* m_activeNode = nullptr;
    bool m_created = false;
    bool m_layoutNeeded = true;
    bool m_updating = false;
};
