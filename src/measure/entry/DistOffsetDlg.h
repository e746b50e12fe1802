#pragma once

#include "measure/entry/EntryDialog.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

// Distances from a measured target to the wanted point beside it: along the
// line of sight, across it and in height, each typed as a length with its
// direction on a button, reckoned from the instrument or from the target.
// The instrument bar keeps one and runs it after each distance-offset
// measurement, so the direction buttons keep their state between runs while
// the distances start at 0. Values are metres.
class CDistOffsetDlg : public CEntryDialog
{
public:
    static constexpr UINT Template = 714;
    static constexpr UINT IdEdit[3] = {763, 1833, 781};
    static constexpr UINT IdDirection[3] = {2596, 1838, 2597};
    static constexpr UINT IdAtInstrument = 2598;
    static constexpr UINT IdAtTarget = 2599;
    static constexpr UINT IdLabel[3] = {1834, 1835, 1836};
    static constexpr int TextTitle = 20962;
    static constexpr int TextLeftButton = 20963;
    // Direction captions for a flag of 1 and of 0: along, lateral, vertical.
    static constexpr int TextOn[3] = {20969, 20967, 20971};
    static constexpr int TextOff[3] = {20970, 20968, 20972};
    static constexpr int TextLabel[3] = {94701, 94702, 94703};
    static constexpr int TextAtInstrument = 94704;
    static constexpr int TextAtTarget = 94705;

    explicit CDistOffsetDlg(CWnd* pParent = nullptr);
    ~CDistOffsetDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    BOOL DestroyWindow() override;

    // Signed after OK: along lengthens the sight, lateral turns it to the
    // right seen from the instrument, vertical raises the point.
    double GetAlong() const { return m_value[0]; }
    double GetLateral() const { return m_value[1]; }
    double GetVertical() const { return m_value[2]; }
    int GetDirectionFlag(int index) const { return m_flags[index]; }
    int GetUserAtInstrument() const { return m_userAtInstrument; }

    CEditEx& Edit(int index) { return m_edits[index]; }
    CBtn& DirectionButton(int index) { return m_direction[index]; }
    CBtn& PlaceButton(int atInstrument) { return atInstrument ? m_atInstrument : m_atTarget; }

    // Distances into the edits, the place and direction captions.
    void Refresh();

protected:
    void OnPaint(CDC& dc) override;

private:
    void Layout();
    // The edit's text as an absolute length; false when it cannot be read.
    bool ReadEntry(int index);

    double m_value[3] = {0.0, 0.0, 0.0};
    QString m_shown[3];
    int m_flags[3] = {1, 1, 1};
    int m_userAtInstrument = 1;
    CEditEx m_edits[3];
    CStaticEx m_labels[3];
    CBtn m_direction[3];
    CBtn m_atInstrument;
    CBtn m_atTarget;
    bool m_relayout = true;
};
