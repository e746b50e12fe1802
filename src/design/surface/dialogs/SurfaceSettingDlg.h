/*
 * Declares two dialogs that share a base class but no state. In the first, ReadChecks brings the
 * boxes into int members, and EnableEdits turns those into which edits can be used. The second is
 * little more than a combo whose entries carry the surfaces.
 */
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/XGDialog.h"

#include <QString>

// The surface engine's settings, which last until the program ends, and the
// two display settings kept in the settings file.
class CSurfaceSettingDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2847;
    static constexpr UINT IdMinZ = 745;
    static constexpr UINT IdInterval = 2838;
    static constexpr UINT IdGridSize = 2842;
    static constexpr UINT IdMaxSide = 2843;
    static constexpr UINT IdColours = 2841;
    static constexpr UINT IdGrid = 2840;
    static constexpr UINT IdPreserve = 2839;
    static constexpr UINT IdLimit = 1402;

    explicit CSurfaceSettingDlg(CWnd* pParent = nullptr);
    ~CSurfaceSettingDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Gives a reference into m_edits, so it must not be used after the dialog is gone.
    CEdit& Edit(UINT id);
    CCheckBox& Check(UINT id);

protected:
    void OnPaint(CDC& dc) override;

private:
    void ReadChecks();
    void EnableEdits();

    // The index order is a rule: labels, ids and the values stored on OK are all matched by it.
    CEdit m_edits[4];     // 745, 2838, 2842, 2843
    CStatic m_labels[4];
    QString m_interval, m_minZ, m_gridSize, m_maxSide;
    CCheckBox m_checks[4]; // 2841, 2840, 2839, 1402
    // These hold the boxes' states as last read, and can lag behind the screen until ReadChecks
    // runs.
    int m_colours = 0, m_grid = 0, m_preserve = 0, m_limit = 0;
};

// Chooses the active surface among the built ones.
class CSurfaceSelectDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2848;
    static constexpr UINT IdCombo = 2779;
    static constexpr UINT IdSurfaces = 2624;

    explicit CSurfaceSelectDlg(CWnd* pParent = nullptr);
    ~CSurfaceSelectDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    CComboBox& Combo() { return m_combo; }

protected:
    void OnPaint(CDC& dc) override;

private:
    CComboBox m_combo;
};
