#pragma once
// The job's coordinate system and vertical reference: a system of the
// user's list, a geoid choice, the system's descriptions, its definition
// ("Details"), the list editor ("Edit List") and the program default. Applying
// stores the choice in the program, sets the GNSS conversion up again, logs
// it in the raw file, saves the settings, deletes the user systems removed for
// good and rewrites the backup of the user systems.

#include "tools/controls/Btn.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class CGeoSelectDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2790;
    static constexpr UINT TemplateIdLandscape = 2791;
    static constexpr UINT IdVertical = 1278;
    static constexpr UINT IdSystems = 2787;
    static constexpr UINT IdDescription = 1346;
    static constexpr UINT IdDetails = 1151;
    static constexpr UINT IdEditList = 1163;

    static constexpr int TextTitle = 27222;
    static constexpr int TextSetDefault = 27223;
    static constexpr int TextDefaultStored = 27228;
    static constexpr int TextNoKeyTitle = 15480;
    static constexpr int TextNoKey = 15481;
    // The failures of ApplySelection: a heading, then one line each.
    static constexpr int TextApplyProblems = 27224;
    static constexpr int TextNotDeleted = 27225;
    static constexpr int TextNoConversion = 27226;
    static constexpr int TextRawNotWritten = 27227;
    static constexpr int TextBackupNotWritten = 27229;
    static constexpr int TextSettingsNotSaved = 27220;
    static constexpr int TextKeepTransformation = 91743;

    // Modes of Setup.
    static constexpr int ModeForced = 0;
    static constexpr int ModeNormal = 1;

    explicit CGeoSelectDlg(CWnd* pParent = nullptr);
    ~CGeoSelectDlg() override;

    // Before DoModal, ApplySelection or GetResult. A null list takes the
    // program's list.
    void Setup(int mode, const QString& message, const QStringList* list, const QString& key, int verticalMode,
               const QString& verticalModel);
    // 1 closed with OK; 2 cancelled or the dictionaries cannot be opened.
    int DoModal() override;
    // Applies the current values; also on a dialog that was never shown.
    // Returns 1, or 0 when a step failed (told in one message).
    int ApplySelection();
    // 0 without copying when an output is missing.
    int GetResult(QStringList* list, QString* key, int* verticalMode, QString* verticalModel) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    void OnSystemChanged();
    void OnVerticalChanged();
    void OnSetDefault();
    void OnDetails();
    void OnEditList();
    // 1 when the three notes were written.
    int WriteParameterNotes();

    // For the tests and screenshots.
    CComboEx& SystemsCombo() { return m_systems; }
    CComboEx& VerticalCombo() { return m_vertical; }
    CBtn* DetailsButton() const { return m_details.get(); }
    CBtn* EditListButton() const { return m_editList.get(); }
    QString GetKey() const { return m_key; }
    int GetVerticalMode() const { return m_verticalMode; }
    QString GetVerticalModel() const { return m_verticalModel; }
    QString GetDescriptionText() const { return m_description; }
    const QStringList& GetList() const { return m_list; }
    const QStringList& GetRemovedSystems() const { return m_removed; }
    int IsChanged() const { return m_changed; }
    int IsNewSystemStored() const { return m_newSystemStored; }

private:
    void Refresh();
    void DataExchange();
    void Layout();

    CComboEx m_vertical;
    CComboEx m_systems;
    CStaticEx m_descriptionLabel;
    QString m_description;
    QString m_key;
    int m_verticalMode = 0;
    QString m_verticalModel;
    int m_mode = ModeNormal;
    QStringList m_list;
    QStringList m_removed;
    std::unique_ptr<CBtn> m_details;
    std::unique_ptr<CBtn> m_editList;
    QString m_message;
    int m_changed = 1;
    int m_newSystemStored = 0;
    bool m_layoutPending = true;
};
