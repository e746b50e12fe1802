#pragma once
// Picks one predefined coordinate system: a group of the library, then a
// system of that group. Choosing one of the GNSS preset groups warns about
// their datum unless the user has switched that warning off.

#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

#include <QString>
#include <QStringList>

class CGeoPredefDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 469;
    static constexpr UINT TemplateIdLandscape = 470;
    static constexpr UINT IdSystems = 2787;
    static constexpr UINT IdGroups = 2788;
    static constexpr UINT IdDescription = 1346;
    static constexpr int TextTitle = 15479;
    static constexpr int TextWarningCanada = 16223;
    static constexpr int TextWarningCommon = 16224;
    static constexpr int TextWarningNad83 = 16225;
    static constexpr int TextWarningCaption = 28465;
    static constexpr int TextDoNotShowAgain = 15455;

    explicit CGeoPredefDlg(CWnd* pParent = nullptr);
    ~CGeoPredefDlg() override;

    // Keys not offered (exact comparison); the list must outlive the run.
    int SetExcludedSystems(const QStringList* keys);
    QString GetSelectedKey() const { return m_key; }

    int DoModal() override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    // The two selection changes, as the combo boxes report them.
    void OnGroupChanged();
    void OnSystemChanged();

    CComboEx& GroupsCombo() { return m_groups; }
    CComboEx& SystemsCombo() { return m_systems; }
    QString GetDescriptionText() const { return m_description; }
    QString GetGroupText() const { return m_groupText; }

private:
    void Refresh();
    void DataExchange();

    CComboEx m_systems;
    CComboEx m_groups;
    CStaticEx m_descriptionLabel;
    QString m_description;
    QString m_groupText;
    QString m_key;
    const QStringList* m_excluded = nullptr;
    // The flag as this run knows it, where the program gives none.
    int m_datumWarning = 1;
    bool m_layoutPending = true;
};
