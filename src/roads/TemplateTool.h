#pragma once

#include <memory>

#include "platform/mfc/MoreControls.h"
#include "platform/mfc/ScrollBar.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"
#include "view/NDCControl.h"

class AlignmentQV;
class CAlignEditorOwner;
class CZoneEditorDlg;
class GradeSurfaceQV;
class Zone;
class Zones;

// The box a template's cross-section picture is framed in.
struct TemplateViewBox
{
    double left = 0, right = 0, low = 0, high = 0;
};

// The manual-entry editor of a road template: the zones of one side at the
// current station in a grid whose name, width, kind, slope and vertical
// offset are edited in place; zones added, deleted, reordered and copied
// between the sides; the zone editor for one zone's transitions; and the
// cross-section at the station in a small drawing. Edits act on the
// template itself; Cancel puts back the copy taken at Open.
class CTemplateTool : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2111;
    static constexpr UINT IdMenu = 1726;
    static constexpr UINT IdDrawing = 1722;
    static constexpr UINT IdStation = 2616;
    static constexpr UINT IdSlider = 2617;
    static constexpr UINT IdAtStation = 1402;
    static constexpr UINT IdLeft = 1195;
    static constexpr UINT IdRight = 1196;
    static constexpr UINT IdPanel = 2611;
    // Check buttons of the dialog template that stay hidden.
    static constexpr UINT IdCheckA = 1728, IdCheckB = 1727, IdCheckC = 1729;
    static constexpr UINT MenuZones = 2637;
    enum : UINT {
        CmdAdd = 2587,
        CmdEditZone = 1015,
        CmdClearSide = 1602,
        CmdDelete = 1721,
        CmdCopyLeftToRight = 1017,
        CmdCopyRightToLeft = 1018,
        CmdUp = 31507,
        CmdDown = 31506,
    };
    enum Column { ColName, ColWidth, ColKind, ColSlope, ColOffset };

    explicit CTemplateTool(CWnd* pParent = nullptr);
    ~CTemplateTool() override;

    // Starts editing the template of the alignment's road staking; the
    // owner is shown again and refreshed when the editor closes.
    void Open(AlignmentQV* alignment, CAlignEditorOwner* owner);
    // The zone editor closed and showed this dialog again.
    void OnZoneEditorClosed();
    // The cross-section at the current station into the drawing panel.
    void DrawTemplate();
    // The picture itself into the open segment: the zones' outlines, the
    // centre line and the selected zone's marker; returns the box to frame.
    static TemplateViewBox DrawCrossSection(GradeSurfaceQV* surface, double station, int atStation,
                                            const Zones* current, const Zone* selected);

    void OnGridClick(int row, int col);
    void OnEndLabelEdit(int row, int col);
    void OnHScroll(UINT code, UINT pos, CWnd* bar);
    void OnStationKillFocus();
    void OnAtStation();
    void OpenZoneEditor(Zone* zone);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CGridCtrl& Grid() { return *m_grid; }
    CSliderCtrl& Slider() { return m_slider; }
    CEditEx& StationEdit() { return m_stationEdit; }
    CCheckBox& AtStationBox() { return m_atStationBox; }
    CRadioButton& LeftRadio() { return m_leftRadio; }
    CRadioButton& RightRadio() { return m_rightRadio; }
    CBtn& DrawingToggle() { return m_drawing; }
    CBtn& MenuButton() { return m_menu; }
    CBtn& HiddenCheck(int i) { return m_checks[i]; }
    CNDCControl& Panel() { return m_panel; }
    CZoneEditorDlg* ZoneEditor() const { return m_zoneEditor.get(); }
    AlignmentQV* GetAlignment() const { return m_alignment; }
    GradeSurfaceQV* GetTemplate() const { return m_template; }
    Zones* CurrentList() const { return m_current; }
    Zones* LeftList() const { return m_leftList; }
    Zones* RightList() const { return m_rightList; }
    Zone* SelectedZone() const { return m_selected; }
    int MarkedRow() const { return m_markedRow; }
    double GetStation() const { return m_station; }
    int IsAccepted() const { return m_accepted; }
    const TemplateViewBox& LastBox() const { return m_lastBox; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void FillZoneList(const Zone* focus, bool inPlace);
    int ZonesAtStation() const;
    void ToControls();
    void FromControls();
    void SelectSide(int left);
    void AddZone();
    void DeleteZone();
    void ClearSide();
    void CopySide(Zones* from, Zones* to, int askText);
    void Move(int step);
    QString SideName() const;
    bool Confirm(const QString& message, const QString& title);
    void SetKindCells(int row, int kind);
    void Layout();
    void Close();

    CBtn m_menu;
    CBtn m_drawing;
    CBtn m_checks[3];
    CEditEx m_stationEdit;
    CSliderCtrl m_slider;
    QString m_stationText;
    int m_atStation = 0;
    std::unique_ptr<CZoneEditorDlg> m_zoneEditor;
    int m_side = 1;
    int m_accepted = 0;
    int m_markedRow = 0;
    double m_station = 0.0;
    CImageList m_images;
    CNDCControl m_panel;
    AlignmentQV* m_alignment = nullptr;
    Zones* m_leftList = nullptr;
    Zones* m_rightList = nullptr;
    Zones* m_current = nullptr;
    Zone* m_selected = nullptr;
    GradeSurfaceQV* m_template = nullptr;
    std::unique_ptr<GradeSurfaceQV> m_backup;
    std::unique_ptr<CGridCtrl> m_grid;
    CAlignEditorOwner* m_owner = nullptr;
    CCheckBox m_atStationBox;
    CRadioButton m_leftRadio;
    CRadioButton m_rightRadio;
    TemplateViewBox m_lastBox;
    bool m_layoutDirty = true;
    bool m_filling = false;
};
