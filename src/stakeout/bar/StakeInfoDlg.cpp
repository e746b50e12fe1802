/*
 * Shows a shot to a staking target as two angles and two distances, and lets the user choose
 * whether to turn and whether to zero the circle first. The caller sets the point ID and the shot
 * before the dialog runs and reads the turn choice afterwards. Display formats the texts from the
 * shot, so code that changes the shot has to call it again. Zeroing reaches beyond the dialog: it
 * sets the instrument's circle, shifts the current backsight reading and writes a setup record.
 */
#include "stakeout/bar/StakeInfoDlg.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "stakeout/bar/StakeBarHost.h"
#include "job/TDSRaw.h"
#include "setup/TraverseCtrl.h"
#include "ui/units/COrientate.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

enum Text { TextTitle = 24737, TextTurn = 24733, TextZero = 24734, TextCancel = 24735, TextZeroAsk = 24736,
            TextTurnBox = 24738, TextHzAngle = 24739, TextVAngle = 24740, TextSlopeDist = 24741,
            TextHzDist = 24742 };

T2* driver()
{
    CStakeBarApp* app = stakeBarApp();
    return app ? app->GetT2() : nullptr;
}

QString angle(double v)
{
    CSurveyUtility* u = stakeUnits();
    // A missing value shows as an empty field, not as the marker's number.
    if (v == NOVALUE)
        return QString();
    // Angles are held in decimal degrees and shown in the job's unit; without the unit service
    // they appear as degrees with four decimals.
    return u ? u->FormatAngle(v, 0, UA_DecDeg, UA_Job, -1) : QString::number(v, 'f', 4);
}

QString length(double v)
{
    CSurveyUtility* u = stakeUnits();
    if (v == NOVALUE)
        return QString();
    return u ? u->FormatLength(v, 0, 0, 0, -1) : QString::number(v, 'f', 3);
}

} // namespace

CStakeInfoDlg::CStakeInfoDlg(CWnd* parent) : CLayoutDialog(TemplateId, parent) {}

CStakeInfoDlg::~CStakeInfoDlg() = default;

BOOL CStakeInfoDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle).arg(m_pointId));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextTurn), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(CLoadStr(TextZero), -1, -1);
    SetRightButton(CLoadStr(TextCancel), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    CXGDialog::OnInitDialog();
    // IDs, captions and the texts in Display are matched by index, so their order must change
    // together.
    const UINT valueIds[4] = {IdHzAngle, IdVAngle, IdSlopeDist, IdHzDist};
    const int captions[4] = {TextHzAngle, TextVAngle, TextSlopeDist, TextHzDist};
    for (int i = 0; i < 4; ++i) {
        m_captions[i].Create(this, CRect(), IdCaptionFirst + UINT(i), CLoadStr(captions[i]));
        m_values[i].Create(this, CRect(), valueIds[i]);
        for (CStaticEx* s : {&m_captions[i], &m_values[i]}) {
            s->SetBold(1);
            s->SetFontHeight(s->GetFontHeight() + DlgScaleY(3));
        }
    }
    m_turnBox.Create(this, CRect(), IdTurn);
    m_turnBox.SetWindowText(CLoadStr(TextTurnBox));
    T2* t = driver();
    // Without an instrument that can turn, the choice becomes 0 and the box is disabled, so OK
    // cannot report a turn.
    if (!t || !t->CanTurn()) {
        m_turn = 0;
        m_turnBox.EnableWindow(FALSE);
    }
    m_turnBox.SetCheck(m_turn);
    // Only the circle zeroing needs the instrument to take a reading.
    if (t && !t->CanSetHzAngle() && t->GetInstrumentType() != 3 && GetMiddleButton())
        GetMiddleButton()->EnableWindow(FALSE);
    Display();
    requestLayout();
    return TRUE;
}

void CStakeInfoDlg::Display()
{
    m_hzAngle = angle(m_shot.GetHA());
    m_vAngle = angle(m_shot.GetZA());
    m_slopeDist = length(m_shot.GetSD());
    m_hzDist = length(hdist(m_shot));
    const QString texts[4] = {m_hzAngle, m_vAngle, m_slopeDist, m_hzDist};
    for (int i = 0; i < 4; ++i)
        if (m_values[i].IsCreated())
            m_values[i].SetWindowText(texts[i]);
}

void CStakeInfoDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    // The row height follows the enlarged font, so that the text is not clipped.
    const int row = std::max(DlgScaleY(22), m_values[0].GetFontHeight() + DlgScaleY(6));
    const int width = client.Width() - 2 * gap;
    const int captionWidth = width / 2;
    int y = client.top + GetHeaderHeight() + gap;
    for (int i = 0; i < 4; ++i) {
        m_captions[i].MoveWindow(client.left + gap, y, captionWidth, row);
        // The value takes the remainder rather than another half, so an odd width loses no pixel:
        // 301 splits into 150 and 151.
        m_values[i].MoveWindow(client.left + gap + captionWidth, y, width - captionWidth, row);
        y += row;
    }
    m_turnBox.MoveWindow(client.left + gap, y + gap, width, DlgScaleY(22));
}

void CStakeInfoDlg::OnOK()
{
    // Lock and tracking are switched off before the dialog ends, whatever the box says. The
    // exception is a model with a remote link whose stored connection is 3, which keeps both.
    if (T2* t = driver(); t && t->HasTrackingMeasure()
                          && !(t->GetModelRow() && t->GetModelRow()->RemoteLink && t->GetRadioSettings()
                               && t->GetRadioSettings()->GetStoredConnection() == 3)) {
        t->SetLockMode(0);
        t->SetTrackingMode(T2::Tracking::Off);
    }
    m_turn = m_turnBox.IsCreated() ? m_turnBox.GetCheck() : m_turn;
    CXGDialog::OnOK();
}

BOOL CStakeInfoDlg::OnCommand(UINT id)
{
    if (id == IdZeroCircle) {
        CPrompt ask(GetTitle(), this);
        // The command counts as handled whatever the answer; only a 1 starts the zeroing.
        if (ask.Prompt(CLoadStr(TextZeroAsk), 0) == 1)
            ZeroCircle();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

// Measures where the instrument points now and sets its circle so that the target direction reads
// zero. Each return of 0 comes before the orientation, the raw file or the shown shot is touched.
int CStakeInfoDlg::ZeroCircle()
{
    T2* t = driver();
    CStakeBarApp* app = stakeBarApp();
    TraverseCtrl* ctrl = app ? app->GetTraverseCtrl() : nullptr;
    if (!t || !ctrl || m_shot.GetHA() == NOVALUE)
        return 0;
    Shot measured;
    // In a window with Cancel: a silent instrument must not hold the screen.
    CProgressWnd* wait = t->ShowProgress(1, 0, QVGetBaseApp() ? QVGetBaseApp()->GetProductTitle() : QString(), CLoadStr(27613));
    const int read = t->Measure(&measured, 2, wait);
    // Taken down before the result is examined, so that a failed reading does not leave the window
    // up.
    t->HideProgress();
    if (read != 1 || measured.GetHA() == NOVALUE)
        return 0;
    // The circle value for the present direction that puts zero on the target. Pointing at 30 with
    // the target at 120 gives -90, that is 270 on a full circle; turning the 90 to the target then
    // reads 360, or zero.
    const double reading = normang(measured.GetHA() - m_shot.GetHA());
    // A refused setting leaves the circle as it was: so do the turn, the
    // orientation and the raw file.
    if (!t->SetHzAngle(reading))
        return 0;
    COrientate& o = ctrl->GetCurrentOrientation();
    // The backsight moves by the same amount as the circle. In the example that is 270 - 30 = 240,
    // so a backsight of 10 becomes 250 and the angles between directions stay as they were.
    if (o.BacksightShot.GetHA() != NOVALUE)
        o.BacksightShot.SetHA(normang(o.BacksightShot.GetHA() + (reading - measured.GetHA())));
    o.BacksightObserved = 1;
    // Written after the shift, so that the setup record carries the new backsight reading.
    if (CTDSRaw* raw = app->GetRawFile())
        raw->WriteSetup(o.GetStationPnt(), o.GetBacksightPnt(), o.BacksightAzimuth, o.BacksightShot, 0);
    // The target is now the zero direction, and the display has to show that.
    m_shot.SetHA(0.0);
    Display();
    return 1;
}
