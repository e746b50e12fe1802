#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/mfc/Controls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class AlignmentQV;
class CBtn;
class Pnt;
class StkManager;
struct FigInfo;

// Stakes a line of the job's linework: a point at a station and offset
// along it (mode 1) or the whole line as an alignment (mode 2). The line
// becomes a temporary alignment that the stake bar takes. The stake manager
// owns one, shown modeless and hidden between uses.
class CStkLineDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplatePortrait = 2977, TemplateLandscape = 2978;
    enum : UINT {
        IdOffsetInterval = 746, IdOffset = 1235, IdStationInterval = 752, IdStation = 772, IdStartStation = 2982,
        IdModePoint = 1151, IdModeLine = 1157, IdPickLine = 1155, IdStationUp = 1739, IdStationDown = 1727,
        IdOffsetDown = 1153, IdOffsetUp = 2935, IdStationLabel = 1711, IdOffsetLabel = 2711,
        IdStationIntervalLabel = 2988, IdOffsetIntervalLabel = 2989, IdDescription = 825, IdStartLabel = 2909,
        IdLeftLabel = 821, IdRightLabel = 823, IdLineLabel = 3304, IdLineHint = 3305,
    };
    enum Mode { ModeStationOffset = 1, ModeWholeLine = 2 };
    static constexpr int MaxText = 260;

    explicit CStkLineDlg(StkManager* manager, CWnd* parent = nullptr);
    ~CStkLineDlg() override;

    // The line to stake (not owned); the intervals are reloaded from the
    // manager. Without a line and with pick 1 the line-selection bar is
    // entered for this dialog instead. 1 when the dialog or the bar shows.
    int SetLine(FigInfo* line, int pick);
    FigInfo* GetLine() const { return m_line; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Leaving one of the five fields: the text is read and stored.
    void OnFieldLeft(UINT id);
    void SetMode(int mode);
    void StepStation(int direction);
    void StepOffset(int direction);
    void PickLine();
    void UpdateDisplay();

    int GetMode() const { return m_mode; }
    double GetStation() const { return m_station; }
    double GetStartStation() const { return m_startStation; }
    double GetOffset() const { return m_offset; }
    double GetStationInterval() const { return m_stationInterval; }
    double GetOffsetInterval() const { return m_offsetInterval; }
    AlignmentQV* GetAlignment() const { return m_alignment.get(); }
    CEditEx& Field(UINT id);
    CBtn* Button(UINT id) const;
    QString DescriptionText() const { return m_description.GetWindowText(); }

    // The text naming a line, from its first node, its figure and the nodes
    // after it.
    static QString DescribeLine(const FigInfo* line);
    // The point at the distance along the line and the offset across it;
    // false beyond either end.
    static bool PointOnLine(const FigInfo* line, double distance, double offset, Pnt* out);

protected:
    void layout() override;

private:
    void BuildAlignment();
    QString FormatValue(double value, bool station) const;

    StkManager* m_manager;
    FigInfo* m_line = nullptr;
    std::unique_ptr<AlignmentQV> m_alignment;
    int m_mode = ModeStationOffset;
    double m_stationInterval = 10.0;
    double m_startStation = 0.0;
    double m_station = 0.0;
    double m_offsetInterval = 1.0;
    double m_offset = 0.0;

    CEditEx m_offsetIntervalEdit, m_offsetEdit, m_stationIntervalEdit, m_stationEdit, m_startEdit;
    CStatic m_stationLabel, m_offsetLabel, m_stationIntervalLabel, m_offsetIntervalLabel, m_startLabel;
    CStatic m_leftLabel, m_rightLabel, m_lineLabel, m_lineHint, m_description;
    struct Entry
    {
        UINT id;
        std::unique_ptr<CBtn> button;
    };
    std::vector<Entry> m_buttons;
};
