#pragma once

#include <memory>

#include "tools/Pnt.h"
#include "tools/Shot.h"

class CLineModeDlg;
class CLineAngOffsetDlg;
class CLineDistOffsetDlg;
class CLineIntersectDlg;
class CLinePerpPntDlg;
class CWnd;

// The observation controller's side of the line measurement modes: one
// dialog per mode, made on first use and kept, started from the instrument
// bar's mode menu and run again with every shot the bar measures in that
// mode. Modes are the bar's: 11 intersection, 12 angle offset, 13 distance
// offset, 14 perpendicular point.
class CLineModes
{
public:
    CLineModes();
    ~CLineModes();
    CLineModes(const CLineModes&) = delete;
    CLineModes& operator=(const CLineModes&) = delete;

    static bool IsLineMode(int barMode) { return barMode >= 11 && barMode <= 14; }

    // A fresh start: the slots cleared, the dialog run. 1 when the bar is to
    // enter the mode, 0 when it keeps its previous one.
    int Start(int barMode, CWnd* parent = nullptr);
    // A measured shot (or none when the mode is reopened from the menu) and,
    // for the perpendicular point, a stored point for slot 3.
    int Continue(int barMode, const Shot* shot, const Pnt* stored = nullptr, CWnd* parent = nullptr);

    // The mode's dialog, made when missing; null for other modes.
    CLineModeDlg* Dialog(int barMode, CWnd* parent = nullptr);

private:
    int run(int barMode, CLineModeDlg& dlg);

    std::unique_ptr<CLineIntersectDlg> m_intersect;
    std::unique_ptr<CLineAngOffsetDlg> m_angOffset;
    std::unique_ptr<CLineDistOffsetDlg> m_distOffset;
    std::unique_ptr<CLinePerpPntDlg> m_perp;
};
