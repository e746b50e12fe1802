#pragma once

#include <QString>
#include <memory>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CBtn;

// Asks for a design elevation, typed or taken from a picked point, and
// starts elevation staking with it. Made once by the application, shown
// modeless; the elevation stays between showings.
class CStakeHgtDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 2908;
    static constexpr UINT IdElevation = 2958;
    static constexpr UINT IdPick = 1151;
    static constexpr int MaxText = 280;

    explicit CStakeHgtDlg(CWnd* parent = nullptr);
    ~CStakeHgtDlg() override;

    // The dialog to show again when this one closes (not owned); null for none.
    void SetCaller(CWnd* caller) { m_caller = caller; }
    CWnd* GetCaller() const { return m_caller; }
    double GetElevation() const { return m_elevation; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Leaving the field: the typed text becomes the elevation (false and
    // nothing changed when it does not read).
    bool OnKillFocusElevation();
    void OnPick();
    CEditEx& ElevationEdit() { return m_edit; }
    CBtn* PickButton() const { return m_pick.get(); }

protected:
    void layout() override;

private:
    void ShowElevation();
    void Close();

    CStatic m_label;
    CEditEx m_edit;
    std::unique_ptr<CBtn> m_pick;
    QString m_text;
    double m_elevation = 0.0;
    CWnd* m_caller = nullptr;
};
