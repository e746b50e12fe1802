/*
 * Runs the dialog page for a project's file choices: the raw file name and its enciphering, a raw
 * file to copy in, the automap name or template, and the feature file. Setup copies a
 * CProjectFiles into the members, ReadControls and RefreshControls move values between members and
 * controls, and Apply writes the members back. Command handlers read the controls, change members
 * and then refresh, so typed text survives a button press. OK reads, validates and refreshes, and
 * closes the page only when Validate accepts. It does not call Apply, which is left to the caller.
 */
#include "menus/project/ProjFilesDlg.h"

#include <algorithm>
#include <QLabel>
#include <QLineEdit>

#include "job/TDSRaw.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextNewTitle = 15966, TextOpenTitle = 15967, TextNoName = 15968;
constexpr int TextPropose = 15969, TextCopyRawButton = 15970, TextTemplateButton = 15971, TextFeatureButton = 15972;
constexpr int TextRawLabel = 91960, TextAutomapLabel = 91961;
constexpr int TextEncryptBox = 91962, TextCopyRawBox = 15979, TextTemplateBox = 15980;
constexpr int TextLeft = 23994, TextRight = 23993;
constexpr int ChooserMode2 = 0x2, ChooserMiddleButton = 0x20;

UINT FilesTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CProjFilesDlg::TemplateLandscape : CProjFilesDlg::TemplatePortrait;
}

// With no separator both searches give -1, so mid(0) returns the whole text. For "C:\Jobs\a.raw"
// the last backslash is at index 7 and mid(8) gives "a.raw".
QString LastPart(const QString& path)
{
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

} // namespace

// One shared set for the whole program, created on the first call with empty members. The page
// tests each member before calling it, so the members can be filled in separately.
ProjFilesServices& projFilesServices()
{
    static ProjFilesServices services;
    return services;
}

CProjFilesDlg::CProjFilesDlg() : CXGDialog(FilesTemplate(), nullptr) {}

CProjFilesDlg::~CProjFilesDlg() = default;

// The dots are compared against the whole name, so ".." is refused while "a..b" passes. Both kinds
// of slash are refused on every platform: "sub/a.raw" and "sub\a.raw" both fail.
bool CProjFilesDlg::IsBareFileName(const QString& name)
{
    if (name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// Argument 1 asks for the folder or full path and 0 for the bare name. The enciphering code is
// reduced to a box state: 2 gives 1, and anything else gives 0.
void CProjFilesDlg::Setup(const CProjectFiles& files, int use)
{
    m_strDataFolder = files.GetDataPath();
    m_strProjectFolder = files.GetProjectFile(1);
    m_strProjectName = files.GetProjectFile(0);
    m_strRawName = files.GetRawFile(0);
    m_nUse = use;
    m_nEncrypt = files.GetRawEncrypt() == RawEnciphered ? 1 : 0;
    m_strAutomapName = files.GetAutomapFile(0);
    m_strTemplateFile = files.GetAutomapTemplateFile(1);
    m_strFeatureFile = files.GetFeatureFile(1);
    // A new project (use 1) starts with the template box ticked, which also locks the automap name
    // edit. A review (use 0) starts with it clear.
    m_nUseTemplate = use;
}

// Both names are tested before the first setter runs, so a refusal leaves the file set as it was.
// Call it after the dialog has closed with OK, because it takes the members as they stand and does
// not read the controls.
int CProjFilesDlg::Apply(CProjectFiles& files)
{
    // Checked again here: the names become paths in the project folder.
    if (!IsBareFileName(m_strRawName) || !IsBareFileName(m_strAutomapName))
        return 0;
    files.SetRawCalculate(m_nRecompute);
    files.SetRawOverwrite(m_nOverwrite);
    // The box state becomes the stored code, 1 to 2 and 0 to 3. The program default gets the same
    // code, while the raw writer takes the 0 or 1 itself.
    const int code = m_nEncrypt ? RawEnciphered : RawPlain;
    files.SetRawEncrypt(code);
    const ProjFilesServices& s = projFilesServices();
    if (s.setDefaultRawEncrypt)
        s.setDefaultRawEncrypt(code);
    if (CTDSRaw* raw = s.rawFile ? s.rawFile() : nullptr)
        raw->SetEnciphered(m_nEncrypt);
    // The names are appended without adding a separator, so the folder text has to end with one
    // already.
    const QString folder = files.GetProjectFile(1);
    files.SetRawFile(folder + m_strRawName);
    if (m_nCopyRaw == 1)
        files.SetCopyRawFile(m_strCopyRawFile);
    files.SetAutomapFile(folder + m_strAutomapName);
    files.SetUseTemplateFlag(m_nUseTemplate);
    files.SetAutomapTemplateFile(m_strTemplateFile);
    files.SetFeatureFile(m_strFeatureFile);
    return 1;
}

// The copied raw file and the template are not read back, because their labels show only the last
// part of the path. The full paths live in the members alone.
bool CProjFilesDlg::ReadControls()
{
    m_nEncrypt = m_encrypt.GetCheck() ? 1 : 0;
    m_nCopyRaw = m_copyRaw.GetCheck() ? 1 : 0;
    m_nUseTemplate = m_useTemplate.GetCheck() ? 1 : 0;
    m_strRawName = m_rawEdit.GetWindowText();
    m_strAutomapName = m_automapEdit.GetWindowText();
    m_strFeatureFile = m_featureEdit.GetWindowText();
    return true;
}

// Overwrites every field from the members, so call ReadControls first or text typed since the last
// read is lost. The raw name is locked while a raw file is copied in, and the automap name while a
// template is used.
void CProjFilesDlg::RefreshControls()
{
    m_copyRawName.SetWindowText(LastPart(m_strCopyRawFile));
    m_templateName.SetWindowText(LastPart(m_strTemplateFile));
    m_rawEdit.EnableWindow(m_nCopyRaw ? FALSE : TRUE);
    m_automapEdit.EnableWindow(m_nUseTemplate ? FALSE : TRUE);
    m_encrypt.SetCheck(m_nEncrypt);
    m_copyRaw.SetCheck(m_nCopyRaw);
    m_useTemplate.SetCheck(m_nUseTemplate);
    m_rawEdit.SetWindowText(m_strRawName);
    m_automapEdit.SetWindowText(m_strAutomapName);
    m_featureEdit.SetWindowText(m_strFeatureFile);
}

// Project "Site" on 5 March 2024 at 14:07:09 gives "Site_2024-03-05_140709.raw", or ".rae" when
// enciphered. Without a clock each part is -1, which the same format turns into
// "Site_-001--1--1_-1-1-1.raw".
void CProjFilesDlg::ProposeRawName()
{
    ReadControls();
    const ProjFilesServices& s = projFilesServices();
    const QDateTime now = s.now ? s.now() : QDateTime();
    const bool okD = now.date().isValid(), okT = now.time().isValid();
    const QDate d = now.date();
    const QTime t = now.time();
    m_strRawName = QString::asprintf("%s_%04d-%02d-%02d_%02d%02d%02d", m_strProjectName.toUtf8().constData(),
                                     okD ? d.year() : -1, okD ? d.month() : -1, okD ? d.day() : -1,
                                     okT ? t.hour() : -1, okT ? t.minute() : -1, okT ? t.second() : -1)
                   + (m_nEncrypt ? QStringLiteral(".rae") : QStringLiteral(".raw"));
    RefreshControls();
    // Puts the cursor after the proposed name without selecting it. This has to follow the
    // refresh, which replaces the text.
    if (auto* edit = qobject_cast<QLineEdit*>(m_rawEdit.GetWidget()))
        edit->end(false);
}

// Keeps the extension in step with the box: "Site.raw" becomes "Site.rae" when it is ticked and
// goes back when it is cleared. A name with neither extension stays as typed.
void CProjFilesDlg::OnEncryptToggled()
{
    ReadControls();
    if (m_nEncrypt)
        m_strRawName.replace(QStringLiteral(".raw"), QStringLiteral(".rae"));
    else
        m_strRawName.replace(QStringLiteral(".rae"), QStringLiteral(".raw"));
    RefreshControls();
}

// Returns false with no member changed when the chooser is cancelled, so an earlier choice
// survives. The filter follows the enciphering, which means m_nEncrypt must be current before the
// call.
bool CProjFilesDlg::ChooseCopyRaw()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(CProjFilesDlg::TextChooseCopyRaw));
    chooser.SetFlags(ChooserMode2 | ChooserMiddleButton);
    chooser.SetFolder(m_strDataFolder);
    if (m_nEncrypt)
        chooser.SetFilter(QStringLiteral("*.rae"), QStringLiteral("Encrypted Raw File(*.rae)|*.rae||"));
    else
        chooser.SetFilter(QStringLiteral("*.raw"), QStringLiteral("Raw File (*.raw)|*.raw||"));
    if (chooser.DoModal() != 1)
        return false;
    m_strCopyRawFile = chooser.GetPathName();
    m_nCopyRaw = 1;
    return true;
}

void CProjFilesDlg::OnCopyRawToggled()
{
    // The old state has to be saved first, since ReadControls overwrites m_nCopyRaw with the box
    // the user has just toggled. Ticking opens the chooser, and a cancelled chooser clears the
    // tick again.
    const int before = m_nCopyRaw;
    ReadControls();
    if (before) {
        m_nCopyRaw = 0;
        m_strCopyRawFile.clear();
    } else if (!ChooseCopyRaw()) {
        m_nCopyRaw = 0;
        m_strCopyRawFile.clear();
    }
    RefreshControls();
}

void CProjFilesDlg::ChooseTemplate()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(CProjFilesDlg::TextChooseTemplate));
    chooser.SetFlags(ChooserMode2 | ChooserMiddleButton);
    chooser.SetFolder(m_strTemplateFolder);
    chooser.SetFilter(QStringLiteral("*.csv"), QStringLiteral("Automap File (*.csv)|*.csv||"));
    if (chooser.DoModal() != 1)
        return;
    m_strTemplateFile = chooser.GetPathName();
    // The new default goes out as soon as the file is picked, so cancelling the page afterwards
    // does not take it back.
    if (const ProjFilesServices& s = projFilesServices(); s.setDefaultAutomap)
        s.setDefaultAutomap(m_strTemplateFile);
    m_strAutomapName = chooser.GetFileName();
    m_nUseTemplate = 1;
}

void CProjFilesDlg::ChooseFeature()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(CProjFilesDlg::TextChooseFeature));
    chooser.SetFlags(ChooserMode2);
    chooser.SetFolder(m_strDataFolder);
    chooser.SetFilter(QStringLiteral("*.fea"), QStringLiteral("Feature File (*.fea)|*.fea||"));
    if (chooser.DoModal() != 1)
        return;
    m_strFeatureFile = chooser.GetPathName();
}

// The result is true when the names are refused, the opposite sense to Validate, and the user has
// been told by then.
bool CProjFilesDlg::RefuseBadNames()
{
    if (IsBareFileName(m_strRawName) && IsBareFileName(m_strAutomapName))
        return false;
    CPrompt prompt(GetTitle(), this);
    prompt.ShowMessage(CLoadStr(TextBadName));
    return true;
}

// Returns 0 at the first refusal and 1 when the page may close. It works on the members, so the
// controls must be read before it and refreshed after it, because some answers change the members.
int CProjFilesDlg::Validate()
{
    const QString title = GetTitle();
    if (m_nUse == 1 && m_nEncrypt == 1) {
        CPrompt prompt(title, this);
        if (prompt.AskYesNo(CLoadStr(TextEncryptQuestion), 1) != 1) {
            // Declining drops the enciphering but still returns 0. The page stays open with the
            // changed name in view, and the next OK no longer asks.
            m_nEncrypt = 0;
            m_strRawName.replace(QStringLiteral(".rae"), QStringLiteral(".raw"));
            return 0;
        }
    }
    if (m_nCopyRaw) {
        CPrompt prompt(CLoadStr(TextCopyRawTitle), this);
        if (!CProjectFiles::IsFileExist(m_strCopyRawFile)) {
            prompt.ShowMessage(CLoadStr(TextCopyRawGone));
            return 0;
        }
        // Overwriting is asked about only after recomputing was accepted. Any other answer sets
        // both flags to 0, so a yes from an earlier attempt does not linger.
        if (prompt.AskYesNo(CLoadStr(TextRecompute), 0) == 1) {
            m_nRecompute = 1;
            CPrompt second(CLoadStr(TextCopyRawTitle), this);
            m_nOverwrite = second.AskYesNo(CLoadStr(TextOverwrite), 0) == 1 ? 1 : 0;
        } else {
            m_nRecompute = 0;
            m_nOverwrite = 0;
        }
    }
    // Names are checked for what makes them paths even before the project
    // has a name: they are joined to the project folder later.
    if (RefuseBadNames())
        return 0;
    // A scratch file set does the name checks, so the real one stays untouched until Apply. The
    // raw step gives it the project folder and the automap step below uses it again, both only
    // when the project has a name.
    CProjectFiles check;
    if (!m_strProjectName.isEmpty()) {
        check.SetProjectFile(m_strProjectFolder);
        QString why;
        if (!check.MakeValidRawfileName(m_strRawName, m_nEncrypt, &why)) {
            CPrompt(title, this).ShowMessage(why);
            return 0;
        }
    }
    // Only a template used in the open project asks about replacing an existing automap file.
    if (m_nUse == 0 && m_nUseTemplate == 1 && CProjectFiles::IsFileExist(m_strProjectFolder + m_strAutomapName)) {
        if (CPrompt(title, this).AskYesNo(CLoadStr(TextReplaceAutomap), 1) != 1)
            return 0;
    }
    if (!m_strProjectName.isEmpty()) {
        QString why;
        if (!check.MakeValidAutomapName(m_strAutomapName, &why)) {
            CPrompt(title, this).ShowMessage(why);
            return 0;
        }
    }
    // Accepting clears the feature file and carries on, whereas declining keeps the path and
    // leaves the page open. An empty path is not checked.
    if (!m_strFeatureFile.isEmpty() && !CProjectFiles::IsFileExist(m_strFeatureFile)) {
        if (CPrompt(title, this).AskYesNo(CLoadStr(TextFeatureGone).arg(m_strFeatureFile), 1) != 1)
            return 0;
        m_strFeatureFile.clear();
    }
    return 1;
}

// The controls are created with empty rectangles and get their places from LayoutFields on the
// first paint. They must all exist before RefreshControls fills them from the members.
BOOL CProjFilesDlg::OnInitDialog()
{
    SetTitle(CLoadStr(m_nUse ? TextNewTitle : TextOpenTitle) + m_strProjectName
             + (m_strProjectName.isEmpty() ? CLoadStr(TextNoName) : QString()));
    SetLeftButton(CLoadStr(TextLeft), 594, 628);
    SetRightButton(CLoadStr(TextRight), 595, 3153);
    SetHelpPage(QStringLiteral("review_project_files.htm"));
    m_encrypt.Create(this, CRect(), IdEncrypt);
    m_copyRaw.Create(this, CRect(), IdCopyRaw);
    m_useTemplate.Create(this, CRect(), IdUseTemplate);
    m_encrypt.SetWindowText(CLoadStr(TextEncryptBox));
    m_copyRaw.SetWindowText(CLoadStr(TextCopyRawBox));
    m_useTemplate.SetWindowText(CLoadStr(TextTemplateBox));
    m_copyRawName.Create(this, CRect(), IdCopyRawName);
    m_templateName.Create(this, CRect(), IdTemplateName);
    m_rawLabel.Create(this, CRect(), 0, CLoadStr(TextRawLabel));
    m_automapLabel.Create(this, CRect(), 0, CLoadStr(TextAutomapLabel));
    m_rawEdit.Create(this, CRect(), IdRawName);
    m_automapEdit.Create(this, CRect(), IdAutomapName);
    m_featureEdit.Create(this, CRect(), IdFeature);
    CXGDialog::OnInitDialog();
    // An existing raw file keeps the enciphering it was written with.
    if (m_nUse == 0)
        m_encrypt.EnableWindow(FALSE);
    m_propose.Initialize(this, IdPropose, 0, CLoadStr(TextPropose), 0, 32, 1);
    m_browseCopyRaw.Initialize(this, IdBrowseCopyRaw, 0, CLoadStr(TextCopyRawButton), 0, 32, 1);
    m_browseTemplate.Initialize(this, IdBrowseTemplate, 0, CLoadStr(TextTemplateButton), 0, 32, 1);
    m_browseFeature.Initialize(this, IdBrowseFeature, 0, CLoadStr(TextFeatureButton), 0, 32, 1);
    for (CEditEx* e : {&m_rawEdit, &m_automapEdit, &m_featureEdit})
        e->Init(CEditEx::StyleLimit256);
    RefreshControls();
    m_relayout = true;
    return TRUE;
}

void CProjFilesDlg::OnOK()
{
    ReadControls();
    const int accepted = Validate();
    // Runs after a refusal too, because Validate may have changed names or flags that the page has
    // to show.
    RefreshControls();
    if (accepted)
        CXGDialog::OnOK();
}

BOOL CProjFilesDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdEncrypt: OnEncryptToggled(); return TRUE;
    case IdPropose: ProposeRawName(); return TRUE;
    case IdCopyRaw: OnCopyRawToggled(); return TRUE;
    case IdBrowseCopyRaw: ReadControls(); ChooseCopyRaw(); RefreshControls(); return TRUE;
    case IdUseTemplate: ReadControls(); RefreshControls(); return TRUE;
    case IdBrowseTemplate: ReadControls(); ChooseTemplate(); RefreshControls(); return TRUE;
    case IdBrowseFeature: ReadControls(); ChooseFeature(); RefreshControls(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CProjFilesDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, in case painting clears the request. m_relayout covers
    // the first paint after the controls are created.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

void CProjFilesDlg::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(3);
    const int line = DlgScaleY(18);
    const int left = client.left + gap;
    const int right = client.right - DlgScaleX(10);
    const int buttonW = DlgScaleX(70);
    // As wide as the longer label, at least the 70 the template gives.
    const int labelW = std::max({int(DlgScaleX(70)), int(m_rawLabel.GetTextExtent(QString()).cx) + gap,
                                 int(m_automapLabel.GetTextExtent(QString()).cx) + gap});
    int y = client.top + GetHeaderHeight() + vgap;
    // Captures y by reference, so each call places the label on the row that is current at that
    // moment. Advance y only after the whole row has been placed.
    const auto label = [&](CStaticEx& l, int x, int w) {
        if (auto* text = qobject_cast<QLabel*>(l.GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l.MoveWindow(x, y, w, line);
        l.ShowWindow(SW_SHOW);
    };
    // Raw file: name, proposal, enciphering.
    label(m_rawLabel, left, labelW);
    m_rawEdit.MoveWindow(left + labelW + gap, y, right - buttonW - gap - (left + labelW + gap), line);
    m_propose.MoveWindow(right - buttonW, y, buttonW, line);
    y += line + vgap;
    m_encrypt.MoveWindow(left + labelW + gap, y, right - (left + labelW + gap), line);
    y += line + vgap;
    // Copy-raw: box, chosen name, chooser.
    m_copyRaw.MoveWindow(left, y, labelW * 2, line);
    label(m_copyRawName, left + labelW * 2 + gap, right - buttonW - gap - (left + labelW * 2 + gap));
    m_browseCopyRaw.MoveWindow(right - buttonW, y, buttonW, line);
    y += line + vgap * 3;
    // Automap: name, template box, template name, chooser.
    label(m_automapLabel, left, labelW);
    m_automapEdit.MoveWindow(left + labelW + gap, y, right - (left + labelW + gap), line);
    y += line + vgap;
    m_useTemplate.MoveWindow(left, y, labelW * 2, line);
    label(m_templateName, left + labelW * 2 + gap, right - buttonW - gap - (left + labelW * 2 + gap));
    m_browseTemplate.MoveWindow(right - buttonW, y, buttonW, line);
    y += line + vgap * 3;
    // Feature file: full path and chooser.
    m_featureEdit.MoveWindow(left, y, right - buttonW - gap - left, line);
    m_browseFeature.MoveWindow(right - buttonW, y, buttonW, line);
}
