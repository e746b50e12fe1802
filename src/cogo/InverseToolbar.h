#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "cogo/InverseCalc.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"

class CgPoint;

// The inverse bar (mode 18): the direction, distances and differences of a
// line between job points, or the chord, radius and length of an arc about a
// centre or through a middle point, one segment after the other in a chain.
// Each result is shown, sketched on the map ("inversetoolbar") and appended
// to the COGO history. It also serves an edit field that borrows it for a
// direction or a distance.
class CInverseToolbar : public CXGToolbar, public IPickListener, public IInverseResultBar
{
public:
    enum : UINT {
        IdKind = 1044,
        IdMode = 1246,
        IdThirdLabel = 1880,
        IdToLabel = 1882,
        IdFromLabel = 2008,
        IdResult = 2799,
        IdHistory = 2815,
        IdClose = 2691,
        IdFrom = 2902,
        IdTo = 2903,
        IdThird = 1594,
    };
    enum Field { FieldFrom = 0, FieldTo = 1, FieldThird = 2 };
    static constexpr int PickNotice = 2382;
    static constexpr const char* Sketch = "inversetoolbar";

    explicit CInverseToolbar(DockEdge edge);
    ~CInverseToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void StartInverse(CgPoint* start, int wantedKind) override;
    int GetResult(int which, QString* text, double* value) const override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    // The handlers, as the bar's messages run them.
    void OnSetFocusField(int field);
    void OnKillFocusField(int field);
    void OnSelChangeKind();
    void OnSelChangeMode();
    void OnHistory();
    void OnClose();
    void UpdateSelection();
    void Recompute();
    void DrawSketch();

    // State, for the frame's hand-back and the tests.
    int GetMode() const { return m_mode; }
    int GetKind() const { return m_kind; }
    int GetActiveField() const { return m_activeField; }
    const QList<InverseSelect>& GetChain() const { return m_chain; }
    const CInverseCalc& GetCalc() const { return m_calc; }
    QString GetResultText() const { return m_resultText; }
    CEditEx& Field(int field);
    CComboEx& KindCombo() { return m_kindCombo; }
    CComboEx& ModeCombo() { return m_modeCombo; }
    CStaticEx& ResultLine() { return m_result; }
    CStatic& FromLabel() { return m_fromLabel; }
    CStatic& ToLabel() { return m_toLabel; }
    CStatic& ThirdLabel() { return m_thirdLabel; }
    CBtn& HistoryButton() { return m_history; }
    CBtn& CloseButton() { return m_close; }

private:
    QString& textOf(int field);
    CgPoint*& pointOf(int field);
    // 1 when the field's text names a job point (then kept as its point).
    bool resolve(int field, bool message);
    void readTexts();
    void writeTexts();
    void focusField(int field);
    void clearChain();
    void prompt(const QString& text);
    void layOut();

    CComboEx m_kindCombo;
    CComboEx m_modeCombo;
    CStatic m_thirdLabel, m_toLabel, m_fromLabel;
    CStaticEx m_result;
    CBtn m_history, m_close;
    CEditEx m_from, m_to, m_third;
    QString m_fromText, m_toText, m_thirdText, m_resultText;
    QList<InverseSelect> m_chain;
    CgPoint* m_fromPoint = nullptr;
    CgPoint* m_toPoint = nullptr;
    CgPoint* m_thirdPoint = nullptr;
    int m_mode = 1;
    int m_kind = 1;
    int m_activeField = FieldFrom;
    bool m_active = false;
    bool m_layoutPending = false;
    bool m_firstActivation = true;
    bool m_updating = false; // focus moves of the bar's own making
    bool m_combosShown = true;
    CInverseCalc m_calc;
};

// Registers the bar for the frame's inverse slot.
void InstallInverseToolbar();
void RemoveInverseToolbar();
