#pragma once

#include <QString>
#include <functional>

#include "job/notes/Sound.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// What the note screen asks of the program; the application fills it in,
// the defaults answer as a device without a camera or an open project.
struct NoteServices
{
    std::function<QString()> projectFolder;   // ends in '/'
    std::function<QString()> programFolder;
    std::function<int()> cameraPresent;
    std::function<double()> managedRuntimeVersion;
    std::function<int()> saveSettings;        // Settings.xml
};
NoteServices& noteServices();

// A point's note, voice note and photo. The caller sets the repeat flag and
// the point, runs the screen, and after OK takes the note text and flag.
class CNoteDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateLandscape = 3489;
    static constexpr UINT TemplatePortrait = 2105;
    static constexpr UINT IdNote = 1286;
    static constexpr UINT IdRepeat = 1411;
    static constexpr UINT IdRecord = 1723;
    static constexpr UINT IdPlay = 1732;
    static constexpr UINT IdStop = 1333;
    static constexpr UINT IdDeleteVoice = 1735;
    static constexpr UINT IdTakePhoto = 1151;
    static constexpr UINT IdDeletePhoto = 1188;
    static constexpr UINT IdPhotoMarker = 3486;
    static constexpr UINT IdNoteLabel = 1287;
    static constexpr UINT IdVoiceLabel = 1288;
    static constexpr UINT IdPhotoLabel = 1289;
    static constexpr int MaxNoteLength = 31;
    static constexpr int TextTitle = 23286;
    static constexpr int TextRecordTip = 23287;
    static constexpr int TextRepeat = 23288;
    static constexpr int TextPlayTip = 23289;
    static constexpr int TextNoteLabel = 23290;
    static constexpr int TextStopTip = 23291;
    static constexpr int TextVoiceLabel = 23292;
    static constexpr int TextDeleteVoiceTip = 23293;
    static constexpr int TextPhotoLabel = 23294;
    static constexpr int TextDeleteVoiceTitle = 23295;
    static constexpr int TextDeleteVoiceQuestion = 23296;
    static constexpr int TextDeletePhotoQuestion = 15042;

    explicit CNoteDlg(CWnd* pParent = nullptr);
    ~CNoteDlg() override;

    void SetPoint(Pnt* point);
    QString m_strNote;
    int m_nRepeat = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void UpdateControls();
    void DoDataExchange(bool save);
    void OnNoteKillFocus();
    void OnRecord();
    void OnPlay();
    void OnStop();
    void OnDeleteVoice();
    void OnTakePhoto();
    void OnDeletePhoto();

    // State, for the store/edit screen's tests and these.
    QString GetPointName() const { return m_pointName; }
    QString GetPhotoPath() const;
    QString GetCameraProgram() const;
    QStringList GetCameraArguments() const;
    bool IsVoiceNotePresent() const { return m_voicePresent; }
    CSound& Sound() { return m_sound; }
    CEditEx& NoteEdit() { return m_edit; }
    CCheckBox& RepeatBox() { return m_repeat; }
    CBtn& RecordButton() { return m_record; }
    CBtn& PlayButton() { return m_play; }
    CBtn& StopButton() { return m_stop; }
    CBtn& DeleteVoiceButton() { return m_deleteVoice; }
    CBtn& TakePhotoButton() { return m_takePhoto; }
    CBtn& DeletePhotoButton() { return m_deletePhoto; }
    CBtn& PhotoMarker() { return m_photoMarker; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void LayoutNote();
    // The photo path when the name and folder make one inside the project.
    bool PhotoPathSafe(QString* path) const;
    void RunCamera(const QString& program);
    // Leaving by OK or Cancel: sound stopped, settings saved.
    void Leaving();

    Pnt* m_point = nullptr;
    QString m_pointName;
    QString m_projectFolder;
    bool m_voicePresent = false;
    CSound m_sound;
    CEditEx m_edit;
    CCheckBox m_repeat;
    CStaticEx m_noteLabel;
    CStaticEx m_voiceLabel;
    CStaticEx m_photoLabel;
    CBtn m_record;
    CBtn m_play;
    CBtn m_stop;
    CBtn m_deleteVoice;
    CBtn m_takePhoto;
    CBtn m_deletePhoto;
    CBtn m_photoMarker;
    bool m_relayout = true;
};
