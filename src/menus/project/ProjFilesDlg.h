#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CProjectFiles;
class CTDSRaw;

// What the project files page needs of the program; empty members mean no
// clock (the proposal's parts are -1), no default raw setting, no writer.
struct ProjFilesServices
{
    std::function<QDateTime()> now;
    std::function<void(int code)> setDefaultRawEncrypt;
    std::function<void(const QString&)> setDefaultAutomap;
    std::function<CTDSRaw*()> rawFile;
};
ProjFilesServices& projFilesServices();

// The project files page: raw file name and enciphering, a raw file to copy
// in, the automap file or its template, and the feature file, for a new
// project (use 1) or a review of the open one (use 0).
class CProjFilesDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 3411;
    static constexpr UINT TemplateLandscape = 3412;
    static constexpr UINT IdEncrypt = 1401;
    static constexpr UINT IdRawName = 746;
    static constexpr UINT IdCopyRawName = 1235;
    static constexpr UINT IdCopyRaw = 1421;
    static constexpr UINT IdPropose = 1159;
    static constexpr UINT IdBrowseCopyRaw = 1158;
    static constexpr UINT IdAutomapName = 744;
    static constexpr UINT IdUseTemplate = 1417;
    static constexpr UINT IdTemplateName = 772;
    static constexpr UINT IdBrowseTemplate = 1157;
    static constexpr UINT IdFeature = 747;
    static constexpr UINT IdBrowseFeature = 1151;
    static constexpr int RawEnciphered = 2;
    static constexpr int RawPlain = 3;
    static constexpr int TextCopyRawTitle = 15973;
    static constexpr int TextCopyRawGone = 15974;
    static constexpr int TextBadName = 15975;
    static constexpr int TextReplaceAutomap = 15920;
    static constexpr int TextFeatureGone = 24008;
    static constexpr int TextEncryptQuestion = 24012;
    static constexpr int TextRecompute = 24029;
    static constexpr int TextOverwrite = 24030;
    static constexpr int TextChooseCopyRaw = 24027;
    static constexpr int TextChooseTemplate = 24018;
    static constexpr int TextChooseFeature = 24019;

    CProjFilesDlg();
    ~CProjFilesDlg() override;

    void Setup(const CProjectFiles& files, int use);
    // Writes the page into the file set; 0 (nothing written) when a name
    // would leave the project folder.
    int Apply(CProjectFiles& files);
    void RefreshControls();
    void ProposeRawName();
    int Validate();
    // A name that stays in the folder it is joined to: no separator, not "."
    // or "..", no control character. Empty is allowed (completed later).
    static bool IsBareFileName(const QString& name);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;

    // Controls into the members.
    bool ReadControls();

    int m_nUse = 1;
    QString m_strProjectFolder;
    QString m_strProjectName;
    QString m_strDataFolder;
    QString m_strTemplateFolder;
    int m_nEncrypt = 0;
    int m_nRecompute = 0;
    int m_nOverwrite = 0;
    QString m_strRawName;
    QString m_strCopyRawFile;
    int m_nCopyRaw = 0;
    QString m_strAutomapName;
    int m_nUseTemplate = 1;
    QString m_strTemplateFile;
    QString m_strFeatureFile;

    CCheckBox& EncryptBox() { return m_encrypt; }
    CCheckBox& CopyRawBox() { return m_copyRaw; }
    CCheckBox& TemplateBox() { return m_useTemplate; }
    CEditEx& RawEdit() { return m_rawEdit; }
    CEditEx& AutomapEdit() { return m_automapEdit; }
    CEditEx& FeatureEdit() { return m_featureEdit; }
    CStaticEx& CopyRawLabel() { return m_copyRawName; }
    CStaticEx& TemplateLabel() { return m_templateName; }
    CStaticEx& RawFileLabel() { return m_rawLabel; }
    CStaticEx& AutomapFileLabel() { return m_automapLabel; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnEncryptToggled();
    void OnCopyRawToggled();
    bool ChooseCopyRaw();
    void ChooseTemplate();
    void ChooseFeature();
    bool RefuseBadNames();
    void LayoutFields();

    CCheckBox m_encrypt;
    CCheckBox m_copyRaw;
    CCheckBox m_useTemplate;
    CBtn m_propose;
    CBtn m_browseCopyRaw;
    CBtn m_browseTemplate;
    CBtn m_browseFeature;
    CStaticEx m_copyRawName;
    CStaticEx m_templateName;
    CStaticEx m_rawLabel;
    CStaticEx m_automapLabel;
    CEditEx m_rawEdit;
    CEditEx m_automapEdit;
    CEditEx m_featureEdit;
    bool m_relayout = true;
};
