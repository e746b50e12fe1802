#pragma once

#include <QString>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

class CNewProjEngine;

// The new project's name, with a summary of what the project will be made
// with below it; the middle button opens the engine's four pages.
class CNewProjNameDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 3405;
    static constexpr UINT TemplateLandscape = 3406;
    static constexpr UINT IdName = 744;
    static constexpr UINT IdSummary = 1015;
    static constexpr UINT IdOptions = 2624;
    static constexpr int TextTitle = 22109;
    static constexpr int TextOptions = 22111;
    static constexpr int ImageOptions = 589;
    // Menu items of the options button, by id.
    static constexpr int ItemUnits = 0, ItemCoordSys = 1, ItemFiles = 2, ItemJob = 3;

    CNewProjNameDlg();
    ~CNewProjNameDlg() override;

    // Switches the engine's automap template on.
    void SetEngine(CNewProjEngine* engine);
    CNewProjEngine* GetEngine() const { return m_engine; }
    void RefreshSummary();
    // okFlag 1 also checks the name (and may ask about the template).
    int Validate(int okFlag);
    void OnOptions();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QString m_strName;
    CEditEx& NameEdit() { return m_nameEdit; }
    CEditEx& SummaryBox() { return m_summary; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void LayoutFields();

    CEditEx m_nameEdit;
    CEditEx m_summary{true};
    CNewProjEngine* m_engine = nullptr;
    bool m_relayout = true;
};
