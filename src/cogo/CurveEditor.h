#pragma once

#include <QString>
#include <memory>

#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/XGDialog.h"

class CurveQV;
class Object;
class Pnt;

// Who hands the curve calculator an element to edit (the alignment editor)
// and hears when it closes: shown again, then told of the curve and by how
// much its start direction turned (`changed` 1 when beyond 1e-6).
class CCurveEditorOwner
{
public:
    virtual ~CCurveEditorOwner() = default;
    virtual void ShowOwner() = 0;
    virtual void OnElementChanged(Object* element, double directionChange, int changed) = 0;
};

// The curve calculator: one circular curve solved from the values that the
// solve mode names, every derived value in a two-column grid and a sketch
// in the map. With an owner it edits the owner's element through a working
// copy that OK assigns; standalone it works on its own curve and stores the
// end (OK) or the centre (middle button) as a new job point, staying open.
class CCurveEditor : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2179;
    static constexpr UINT IdCombo = 2605;
    static constexpr UINT IdStoreCentre = 2624;
    enum Row {
        RowRotation = 0,
        RowLength,
        RowRadius,
        RowChord,
        RowChordDir,
        RowDelta,
        RowDegree1,
        RowDegree2,
        RowTangent,
        RowCentreName,
        RowCentreNorth,
        RowCentreEast,
        RowStartName,
        RowStartStation,
        RowStartNorth,
        RowStartEast,
        RowDirStart,
        RowEndName,
        RowEndStation,
        RowEndNorth,
        RowEndEast,
        RowDirEnd,
        RowPIStation,
        RowPINorth,
        RowPIEast,
        RowCount
    };
    static constexpr int ModeCount = 15;
    // The solve modes in combo order: their texts are 20851 onwards.
    static constexpr unsigned kModeMasks[ModeCount] = {3097, 2137, 2105, 3337, 2377, 2345, 3593, 2633,
                                                       2601, 3145, 3113, 15,   3083, 2123, 2091};
    static constexpr int TextTitle = 20850;
    static constexpr int TextFirstMode = 20851;
    static constexpr int TextStandaloneTitle = 20866;
    static constexpr int TextStoreEnd = 20867;
    static constexpr int TextStoreCentre = 20869;
    static constexpr int TextOwnerTitle = 20870;
    static constexpr int TextUnsolved = 20900;
    static constexpr int TextClockwise = 20901;
    static constexpr int TextCounterClockwise = 20902;
    static constexpr int TextPickCentre = 20903;
    static constexpr int TextPickStart = 20904;
    static constexpr int TextPickEnd = 20905;
    static constexpr int TextClockwiseLower = 20906;
    static constexpr int TextUnknownBefore = 20907;
    static constexpr int TextUnknownAfter = 20908;
    static constexpr int ImagePick = 23;

    explicit CCurveEditor(CWnd* pParent = nullptr);
    ~CCurveEditor() override;

    // The calculator made last and not yet destroyed; null when none.
    static CCurveEditor* Current();

    // Loads a curve after the dialog was shown: the owner's element, or
    // with none the calculator's own fresh curve. The working copy takes
    // every edit.
    void SetCurve(CurveQV* curve, CCurveEditorOwner* owner);
    // The end of a cell edit of the value column with the text typed; the
    // grid is refilled, which solves again.
    void OnGridEndEdit(int row, const QString& text);
    // A tap: the value column toggles editing, the label of a point row
    // whose value is editable starts a map pick.
    void OnGridClick(int row, int col);
    // The map pick's answer: 2382 with the picked job point.
    int OnPointPicked(int code, const Pnt* point);
    void OnSolveModeChange();
    void OnStoreCentre();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CurveQV* GetTarget() const { return m_target; }
    CurveQV* GetWorking() const { return m_working.get(); }
    CCurveEditorOwner* GetOwner() const { return m_owner; }
    CGridCtrl& Grid() { return *m_grid; }
    CComboEx& Combo() { return m_combo; }
    QString RowText(int row) const { return m_grid->GetItemText(row, 1); }
    bool IsRowEditable(int row) const { return m_grid->IsCellEditable(row, 1); }
    QString StartName() const { return m_startName; }
    QString EndName() const { return m_endName; }
    QString CentreName() const { return m_centreName; }
    // What the last close handed the owner.
    double GetLastDirectionChange() const { return m_lastChange; }
    int GetLastChanged() const { return m_lastChanged; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillGrid(bool valuesOnly);
    void DrawPreview(bool clearOnly);
    void StorePoint(const Pnt& point);
    void Close();
    void Notice(const QString& text);

    CComboEx m_combo;
    std::unique_ptr<CGridCtrl> m_grid;
    CImageList m_images;
    QString m_startName, m_endName, m_centreName;
    CCurveEditorOwner* m_owner = nullptr;
    CurveQV* m_target = nullptr;
    std::unique_ptr<CurveQV> m_working;
    int m_pickRow = -1;
    std::unique_ptr<CurveQV> m_ownCurve;
    double m_lastChange = 0.0;
    int m_lastChanged = 0;
    bool m_layoutDirty = true;
    bool m_filling = false;
};
