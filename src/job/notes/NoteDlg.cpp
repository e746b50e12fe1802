/*
 * Runs the screen for one point's text note, voice note and photo. SetPoint has to come before the
 * dialog runs, since it fixes the point name, the project folder and the sound file on which the
 * later steps depend. Button commands arrive through OnCommand and act on the sound recorder, the
 * camera program or the photo file; UpdateControls then sets the buttons again from what is on
 * disk. The check state of the record button marks a recording in progress. OK and Cancel both
 * pass through Leaving, which ends any sound and saves the settings.
 */
#include "job/notes/NoteDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "design/CgPointsQV.h"
#include "platform/shell/Shell.h"
#include "platform/win/Process.h"
#include "tools/PathCheck.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

namespace {

// Images come in pairs, the second for the disabled state; the table in OnInitDialog joins them to
// their buttons.
constexpr int ImageRecord = 646;
constexpr int ImageRecordOff = 3290;
constexpr int ImagePlay = 645;
constexpr int ImagePlayOff = 3289;
constexpr int ImageStop = 647;
constexpr int ImageStopOff = 3291;
constexpr int ImageDelete = 695;
constexpr int ImageDeleteOff = 3259;
constexpr int ImageCamera = 3520;
constexpr int ImageCameraOff = 3522;
constexpr int ImagePhoto = 3519;
constexpr int ImagePhotoOff = 3521;
// The camera program knows the caller by this name.
const char* const kCameraCaller = "Varnholt Layout";

// A free function because its result goes to the base constructor, before any member exists.
// Without an application object the landscape template is used.
UINT NoteTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (!app || app->IsLandscape()) ? CNoteDlg::TemplateLandscape : CNoteDlg::TemplatePortrait;
}

QString Folder(QString f)
{
    // An empty folder stays empty: adding the slash would turn "no project" into the root folder,
    // and PhotoPathSafe could no longer tell.
    if (!f.isEmpty() && !f.endsWith(u'/'))
        f += u'/';
    return f;
}

} // namespace

NoteServices& noteServices()
{
    // One set shared by all note screens. Each function in it may be empty, so it is tested before
    // each call.
    static NoteServices services;
    return services;
}

CNoteDlg::CNoteDlg(CWnd* pParent) : CXGDialog(NoteTemplate(), pParent) {}

CNoteDlg::~CNoteDlg() = default;

// A null point gives an empty name and note, after which PhotoPathSafe refuses any photo path.
void CNoteDlg::SetPoint(Pnt* point)
{
    m_point = point;
    m_pointName = point ? point->GetIdTxt() : QString();
    m_strNote = point ? point->GetNote() : QString();
    const NoteServices& s = noteServices();
    m_projectFolder = Folder(s.projectFolder ? s.projectFolder() : QString());
    // The folder goes first: SetFolder clears the recorder's path, and SetFileName builds the new
    // one from the folder.
    m_sound.SetFolder(m_projectFolder);
    m_sound.SetFileName(CSound::VoiceNoteName(m_pointName));
}

// Plain joining without any check: folder "/job/" and point "12" give "/job/12.jpg". Code that
// touches the file goes through PhotoPathSafe.
QString CNoteDlg::GetPhotoPath() const
{
    return m_projectFolder + m_pointName + QStringLiteral(".jpg");
}

// Tests the name by itself and then where the joined path lies. The output is written only when
// the result is true.
bool CNoteDlg::PhotoPathSafe(QString* path) const
{
    // The name comes from the job's points: it must not lead out of the
    // project folder, whatever it holds.
    if (m_projectFolder.isEmpty() || m_pointName.isEmpty() || !CgPointsQV::IsNameSafeForFiles(m_pointName))
        return false;
    const QString p = GetPhotoPath();
    if (!qvfile::LiesInFolder(p, m_projectFolder))
        return false;
    *path = p;
    return true;
}

BOOL CNoteDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle).arg(m_pointName));
    m_edit.Create(this, CRect(), IdNote);
    m_repeat.Create(this, CRect(), IdRepeat);
    m_noteLabel.Create(this, CRect(), IdNoteLabel, CLoadStr(TextNoteLabel));
    m_voiceLabel.Create(this, CRect(), IdVoiceLabel, CLoadStr(TextVoiceLabel));
    m_photoLabel.Create(this, CRect(), IdPhotoLabel, CLoadStr(TextPhotoLabel));
    m_repeat.SetWindowText(CLoadStr(TextRepeat));

    // A tip of 0 means no tip text. Only the record button is a toggle, because its check state is
    // read as the recording flag.
    struct ButtonSpec
    {
        CBtn* button;
        UINT id;
        int image;
        int disabledImage;
        int tip;
        int toggle;
    };
    const ButtonSpec buttons[] = {
        {&m_record, IdRecord, ImageRecord, ImageRecordOff, TextRecordTip, 1},
        {&m_play, IdPlay, ImagePlay, ImagePlayOff, TextPlayTip, 0},
        {&m_stop, IdStop, ImageStop, ImageStopOff, TextStopTip, 0},
        {&m_deleteVoice, IdDeleteVoice, ImageDelete, ImageDeleteOff, TextDeleteVoiceTip, 0},
        {&m_takePhoto, IdTakePhoto, ImageCamera, ImageCameraOff, 0, 0},
        {&m_deletePhoto, IdDeletePhoto, ImageDelete, ImageDeleteOff, 0, 0},
        {&m_photoMarker, IdPhotoMarker, ImagePhoto, ImagePhotoOff, 0, 0},
    };
    for (const ButtonSpec& b : buttons) {
        b.button->Initialize(this, b.id, b.image, b.tip ? CLoadStr(b.tip) : QString(), b.toggle);
        b.button->SetDisabledImage(b.disabledImage);
        b.button->SetAlign(CCeButtonST::AlignVertical);
    }

    // The controls are created and initialised before the base class runs its own initialisation.
    CXGDialog::OnInitDialog();
    SetHelpPage(QStringLiteral("notes.htm"));

    m_edit.Init(CEditEx::StyleLimit256);
    // The field accepts 32 characters, one more than is kept; OnNoteKillFocus and DoDataExchange
    // cut the text to 31.
    m_edit.LimitText(MaxNoteLength + 1);
    UpdateControls();
    DoDataExchange(false);
    m_relayout = true;
    m_edit.SetFocus();
    // FALSE tells the dialog code that the focus has already been placed, here on the note field.
    return FALSE;
}

// With save false the members overwrite the controls, so m_strNote must already hold the typed
// text; OnNoteKillFocus puts it there.
void CNoteDlg::DoDataExchange(bool save)
{
    if (save) {
        m_strNote = m_edit.GetWindowText().left(MaxNoteLength);
        m_nRepeat = m_repeat.GetCheck() ? 1 : 0;
    } else {
        m_edit.SetWindowText(m_strNote);
        m_repeat.SetCheck(m_nRepeat ? 1 : 0);
    }
}

void CNoteDlg::UpdateControls()
{
    // Asked of the disk each time and not remembered, so files made or removed in between are
    // noticed.
    m_voicePresent = m_sound.Exists();
    const bool pushed = m_record.GetCheck() != 0;
    // An existing voice note blocks Record, so it must be deleted before a new one is made.
    // Recording creates its file at once, so Record is disabled while it runs and Stop ends it.
    m_record.EnableWindow(!m_voicePresent);
    m_play.EnableWindow(m_voicePresent);
    m_deleteVoice.EnableWindow(m_voicePresent);
    m_stop.EnableWindow(pushed);
    const NoteServices& s = noteServices();
    // The onboard controllers have no camera, whatever the device reports.
    if (GetDialogHost().IsOnboardShell() || !(s.cameraPresent && s.cameraPresent()))
        m_takePhoto.EnableWindow(FALSE);
    QString photo;
    // The file test runs only when the path was accepted, as photo stays empty otherwise.
    m_deletePhoto.EnableWindow(PhotoPathSafe(&photo) && QFileInfo(photo).isFile());
    m_photoMarker.EnableWindow(FALSE);
}

void CNoteDlg::OnNoteKillFocus()
{
    const QString text = m_edit.GetWindowText();
    if (text.size() > MaxNoteLength)
        m_edit.SetWindowText(text.left(MaxNoteLength));
    // Read back from the field after the cut, so member and control hold the same text.
    m_strNote = m_edit.GetWindowText();
    DoDataExchange(false);
}

void CNoteDlg::OnRecord()
{
    // By the time the command arrives the toggle has changed: checked means start, unchecked means
    // finish.
    if (!m_record.GetCheck()) {
        m_sound.Stop();
    } else if (!m_sound.Record()) {
        m_sound.Stop();
        m_record.SetCheck(0);
        // A failed start can leave a file holding just a header; without this removal
        // UpdateControls would take it for a voice note.
        m_sound.Delete();
    }
    DoDataExchange(false);
    UpdateControls();
}

void CNoteDlg::OnStop()
{
    m_sound.Stop();
    // Unchecked before UpdateControls, which enables Stop from this state.
    m_record.SetCheck(0);
    DoDataExchange(false);
    UpdateControls();
}

void CNoteDlg::OnPlay()
{
    // The file being recorded is a voice note only once it is complete.
    if (m_record.GetCheck())
        OnStop();
    m_sound.Play();
    DoDataExchange(false);
    UpdateControls();
}

void CNoteDlg::OnDeleteVoice()
{
    CPrompt prompt(CLoadStr(TextDeleteVoiceTitle), this);
    // Any answer but yes leaves the file alone, and a running recording goes on.
    if (prompt.AskYesNo(CLoadStr(TextDeleteVoiceQuestion)) == 1) {
        m_record.SetCheck(0);
        m_sound.Delete();
    }
    DoDataExchange(false);
    UpdateControls();
}

QString CNoteDlg::GetCameraProgram() const
{
    const NoteServices& s = noteServices();
    QString folder = s.programFolder ? s.programFolder() : QString();
    if (folder.isEmpty())
        if (CQVBaseApp* app = DlgBaseApp())
            folder = app->GetProgramFolder();
    folder = Folder(folder);
    // Without a version service the runtime counts as 1.0, which selects the older program. A
    // version of 3.5 selects Camera35 if that file exists, while exactly 2.0 does not.
    const double runtime = s.managedRuntimeVersion ? s.managedRuntimeVersion() : 1.0;
    const QString newer = folder + QStringLiteral("Camera35");
    if (runtime > 2.0 && QFileInfo(newer).isFile())
        return newer;
    return folder + QStringLiteral("Camera");
}

QStringList CNoteDlg::GetCameraArguments() const
{
    // Three separate arguments: the caller's name followed by "Camera", the project folder, and
    // the bare file name such as "12.jpg".
    return {QStringLiteral("%1 Camera").arg(QLatin1String(kCameraCaller)), m_projectFolder,
            m_pointName + QStringLiteral(".jpg")};
}

void CNoteDlg::RunCamera(const QString& program)
{
    // Each argument reaches the program whole, never through a shell; the
    // screen keeps painting while the camera runs, and nothing of ours takes
    // input until it has ended.
    RunProcessAndWait(program, GetCameraArguments(), m_projectFolder);
}

void CNoteDlg::OnTakePhoto()
{
    // Onboard no camera program is looked for or started.
    if (GetDialogHost().IsOnboardShell()) {
        UpdateControls();
        return;
    }
    const NoteServices& s = noteServices();
    // Tested again here, so the command does nothing without a camera even if it arrives while the
    // button is disabled.
    if (!(s.cameraPresent && s.cameraPresent()))
        return;
    QString photo;
    if (!PhotoPathSafe(&photo))
        return;
    // The screen is hidden and the main frame leaves full screen so the camera program can be
    // seen. RunCamera returns only when that program has ended, and the steps are then undone.
    ShowWindow(SW_HIDE);
    CDialogHost& host = GetDialogHost();
    host.SetMainFrameFullScreen(0);
    RunCamera(GetCameraProgram());
    host.SetMainFrameFullScreen(1);
    ShowWindow(SW_SHOW);
    if (QWidget* w = GetWidget()) {
        BringToFront(w);
        if (host.IsFullScreenMode())
            SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    }
    // A picture just taken now exists on disk, which enables the delete button.
    UpdateControls();
}

void CNoteDlg::OnDeletePhoto()
{
    CPrompt prompt(GetTitle(), this);
    if (prompt.AskYesNo(CLoadStr(TextDeletePhotoQuestion)) != 1)
        return;
    QString photo;
    // A path that is refused removes nothing. If removal fails, the file is still found and the
    // button stays enabled.
    if (PhotoPathSafe(&photo))
        QFile::remove(photo);
    UpdateControls();
}

void CNoteDlg::Leaving()
{
    // Whatever runs ends first, which completes a recording.
    m_sound.Stop();
    m_record.SetCheck(0);
    // The saveSettings service takes precedence; the application's settings object is used only
    // when none is set.
    const NoteServices& s = noteServices();
    if (s.saveSettings) {
        s.saveSettings();
    } else if (CQVBaseApp* app = DlgBaseApp()) {
        if (CSettingsXML* xml = app->GetSettingsXml())
            xml->Save();
    }
}

void CNoteDlg::OnOK()
{
    // The fields are read while the dialog is still open, before the base class closes it.
    DoDataExchange(true);
    Leaving();
    CXGDialog::OnOK();
}

void CNoteDlg::OnCancel()
{
    // No save here, but OnNoteKillFocus may already have changed m_strNote, so callers should use
    // the members only after OK.
    Leaving();
    CXGDialog::OnCancel();
}

BOOL CNoteDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdRecord: OnRecord(); return TRUE;
    case IdPlay: OnPlay(); return TRUE;
    case IdStop: OnStop(); return TRUE;
    case IdDeleteVoice: OnDeleteVoice(); return TRUE;
    case IdTakePhoto: OnTakePhoto(); return TRUE;
    case IdDeletePhoto: OnDeletePhoto(); return TRUE;
    // The marker is only a picture; its command is taken here and does nothing.
    case IdPhotoMarker: return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CNoteDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control id and the high word the notification. All notifications of
    // the note field end here, and only the loss of focus has an effect.
    if (message == WM_COMMAND && LOWORD(wParam) == IdNote) {
        if (HIWORD(wParam) == EN_KILLFOCUS)
            OnNoteKillFocus();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CNoteDlg::OnPaint(CDC& dc)
{
    // Read before the base paint, so the answer does not depend on what that paint does to the
    // layout state.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        // Runs after the base paint so that these positions are the ones that stay.
        LayoutNote();
        m_relayout = false;
    }
}

void CNoteDlg::LayoutNote()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(4);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int y = client.top + GetHeaderHeight() + vgap;
    const int line = DlgScaleY(20);
    const bool landscape = client.Width() > client.Height();

    // Labels beside the controls in landscape, above them in portrait.
    const int labelW = landscape ? DlgScaleX(70) : width;
    const int labelH = DlgScaleY(14);
    // Places one label, moves y past the row and returns the place for its control. Unscaled, with
    // y at 30 and a height of 20: in landscape the control is at 30 and y becomes 54; in portrait
    // the label takes 14, the control is at 44 and y becomes 68.
    const auto row = [&](CStaticEx& label, int h) {
        if (auto* text = qobject_cast<QLabel*>(label.GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label.MoveWindow(left, y, labelW, landscape ? h : labelH);
        label.ShowWindow(SW_SHOW);
        int x = left;
        if (landscape) {
            x += labelW + gap;
        } else {
            y += labelH;
        }
        const int top = y;
        y += h + vgap;
        return std::pair<int, int>(x, top);
    };

    auto [noteX, noteY] = row(m_noteLabel, line);
    m_edit.MoveWindow(noteX, noteY, client.right - gap - noteX, line);
    // The repeat box has no label of its own: it lines up with the note field and moves y on by
    // hand.
    m_repeat.MoveWindow(noteX, y, client.right - gap - noteX, line);
    y += line + vgap;

    const int bw = DlgScaleX(44);
    const int bh = DlgScaleY(40);
    auto [voiceX, voiceY] = row(m_voiceLabel, bh);
    int x = voiceX;
    for (CBtn* b : {&m_record, &m_play, &m_stop, &m_deleteVoice}) {
        b->MoveWindow(x, voiceY, bw, bh);
        x += bw + gap;
    }
    auto [photoX, photoY] = row(m_photoLabel, bh);
    x = photoX;
    for (CBtn* b : {&m_photoMarker, &m_takePhoto, &m_deletePhoto}) {
        b->MoveWindow(x, photoY, bw, bh);
        x += bw + gap;
    }
}
