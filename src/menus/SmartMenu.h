#pragma once

#include <QString>
#include <vector>

#include "ui/dialogs/XGDialog.h"

class CGridCtrl;

// A full-screen chooser over a caller-filled grid: the caller builds the
// rows, runs it, and reads the grid's selection after OK.
class CSmartMenu : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 520;
    static constexpr int SoundClick = 6;

    explicit CSmartMenu(CWnd* pParent = nullptr);
    ~CSmartMenu() override;

    // Grid mode: the caller's grid is shown as the dialog's list; a click
    // in it plays the click sound when a sound context is given.
    void SetGrid(void* soundContext, CGridCtrl* grid, const QString& title);
    // 1 for OK (left button), 2 for Cancel. After OK m_nSelectedRow holds
    // the grid's selected row (-1 for none): the grid's window goes with the
    // dialog, its cells stay with the caller.
    int Run();

    // The widest text of each column plus a margin; the grid keeps its
    // columns when it has no rows.
    static std::vector<int> MeasureColumns(const CGridCtrl& grid, int margin);

    int m_bAutoSizeColumns = 0;
    int m_nSelectedRow = -1;
    int m_bExpandColumns = 1;

    CGridCtrl* GetGrid() const { return m_pGrid; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void PlaceGrid();

    void* m_pSound = nullptr;
    CGridCtrl* m_pGrid = nullptr;
    bool m_placementPending = false;
};
