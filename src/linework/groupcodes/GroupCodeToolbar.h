#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <memory>

#include "frame/ToolBar.h"
#include "platform/mfc/Dialog.h"

class CBtn;
class CGroupCodeEngine;
class CGroupCodeGroup;
struct FigInfo;

// The map bar of group codes (mode 32): three codes of the current group
// around the current one, its line toggles, the offset for the next point,
// the editor and close. Stored points take the current code while it is up.
// The program's Menu stays at the tools row's left end, where the topo bar
// has it, since the bar takes the topo bar's place.
class CGroupCodeToolbar : public CXGToolbar
{
public:
    enum : UINT {
        IdEditor = 1151, IdLine = 1157, IdArc = 1158, IdSpline = 1159, IdOffset = 3589, IdClose = 2691,
        IdScrollLeft = 3593, IdCode0 = 3594, IdCode1 = 3595, IdCode2 = 3596, IdScrollRight = 3597,
        IdMenu = 49,
    };
    static constexpr int ButtonCount = 12;
    // The program's Menu keeps its place of the topo bar, left of the tools.
    static constexpr int MenuWidth = 32;
    static constexpr int TextMenuTip = 24404;
    static constexpr int ShortcutImage = 2560;
    static constexpr int MaxWidth = 400;
    static constexpr int TextLineTip = 21255, TextArcTip = 21253, TextSplineTip = 21254;
    static constexpr int TextOffsetTip = 16413, TextCloseTip = 16412, TextLeftTip = 16421, TextRightTip = 16446;
    static constexpr int TextEditorTip = 15958, TextPickQuestion = 16465;

    explicit CGroupCodeToolbar(DockEdge edge);
    ~CGroupCodeToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    void EndBar(int how) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(CDC& dc) override;

    void Enter();
    void Leave();
    void UpdateFirstVisibleCode();
    void UpdateCodeButtons();
    void UpdateOffsetButton();
    void RefreshCodePanel();
    void AssignPickedFigure(FigInfo* picked);
    // Places the buttons now when a layout is pending.
    void LayOut();

    int GetFirstVisible() const { return m_firstVisible; }
    bool ButtonsCreated() const { return m_created; }
    CBtn* Button(UINT id) const;
    CGroupCodeEngine* Engine() const { return m_engine; }

    void OnEditor();
    void OnToggle(UINT id);
    void OnOffset();
    void OnScroll(int step);
    void OnCode(int k);

    static CGroupCodeToolbar* Instance();
    // The storing routines after the engine moved on: the bar follows when
    // it is up.
    static void RefreshAfterStore();

private:
    void createButtons();
    CGroupCodeGroup* currentGroup() const;
    int showsPanel() const;

    CGroupCodeEngine* m_engine = nullptr;
    int m_firstVisible = 0;
    int m_savedFigure = 0;
    QString m_savedCode;
    int m_savedLineMode = 0;
    bool m_entered = false;
    bool m_layoutPending = true;
    bool m_created = false;
    std::array<std::unique_ptr<CBtn>, ButtonCount> m_buttons;
};

// Up to 12 code buttons over the map view, for groups that ask for it.
class CGroupCodePanel : public CDialog
{
public:
    static constexpr UINT TemplateId = 471;
    static constexpr UINT IdFirst = 18001;
    static constexpr int Buttons = 12;

    CGroupCodePanel();
    ~CGroupCodePanel() override;

    // Makes the window and its buttons on the first call, then refreshes.
    void Show(CWnd* parent);
    void Refresh();
    // Onto the map view, the buttons in their grid.
    void LayOut();
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;

    bool IsMade() const { return m_made; }
    CBtn& Button(int i) { return *m_buttons[size_t(i)]; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    std::array<std::unique_ptr<CBtn>, Buttons> m_buttons;
    bool m_made = false;
    QRect m_placedOn;
    CSize m_buttonsFor;
};

// Registers the bar's maker for the frame's group-code slot.
void InstallGroupCodeToolbar();
void RemoveGroupCodeToolbar();
