#include "totalstation/config/BasicMeasureDlg.h"
#include "totalstation/T2ProgramServices.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <algorithm>

#include "platform/mfc/DC.h"
#include "platform/mfc/DynamicCreate.h"
#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr UINT kValueIds[5] = {CBasicMeasureDlg::IdHz, CBasicMeasureDlg::IdV, CBasicMeasureDlg::IdHd,
                               CBasicMeasureDlg::IdDh, CBasicMeasureDlg::IdSd};
// The captions beside the values have no ids of their own in the layout.
constexpr UINT kLabelIds[5] = {3451, 3452, 3453, 3454, 3455};
const char* const kLabels[5] = {"HA:", "VA:", "HD:", "VD:", "SD:"};
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
// Height of the separator line and how far it reaches, landscape and
// portrait, at the base screen size.
constexpr int kLineYLandscape = 150, kLineRightLandscape = 350;
constexpr int kLineYPortrait = 190, kLineRightPortrait = 250;

UINT chooseTemplate()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsLandscape() ? CBasicMeasureDlg::TemplateLandscape : CBasicMeasureDlg::TemplatePortrait;
}

QString text(int id, const char* fallback)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

CSurveyUtilityBase* units()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->UtilBase() : nullptr;
}

} // namespace

void CBasicMeasureObserver::Update(unsigned int, unsigned int, unsigned int)
{
    if (m_dialog)
        m_dialog->ShowValues();
}

CBasicMeasureDlg::CBasicMeasureDlg(CWnd* pParent)
    : CLayoutDialog(chooseTemplate(), pParent ? pParent : AfxGetMainWnd()),
      m_observer(std::make_unique<CBasicMeasureObserver>()), m_setAngleButton(std::make_unique<CBtn>()),
      m_laserButton(std::make_unique<CBtn>()), m_angleEdit(std::make_unique<CEditEx>())
{
}

CBasicMeasureDlg::~CBasicMeasureDlg()
{
    // The observer leaves the subject before the dialog goes, so a notice
    // that comes later finds nobody to refresh.
    m_observer->SetDialog(nullptr);
    const T2ProgramServices& services = t2Services();
    if (CSubject* subject = services.measureSubject ? services.measureSubject() : nullptr)
        subject->Remove(m_observer.get());
    m_observer.reset();
    m_setAngleButton.reset();
    m_laserButton.reset();
    m_angleEdit.reset();
    m_valueFont.reset();
}

void CBasicMeasureDlg::RegisterClass()
{
    RegisterDynamicClass(QString::fromLatin1(IBasicMeasureDialog::ClassName), &CBasicMeasureDlg::CreateObject);
}

CWnd* CBasicMeasureDlg::CreateObject()
{
    return new CBasicMeasureDlg();
}

bool CBasicMeasureDlg::isLandscape() const
{
    return GetTemplateId() == TemplateLandscape;
}

BOOL CBasicMeasureDlg::OnInitDialog()
{
    SetTitle(QStringLiteral("Basic Measure"));
    SetButtonLayout(3);
    SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(QStringLiteral("Target Manager"), ImageTarget, ImageTargetDisabled);
    SetRightButton(QStringLiteral("Measure"), ImageMeasure, ImageMeasureDisabled);
    SetHelpPage(QStringLiteral("Basic_Measure.htm"));

    for (int i = 0; i < 5; ++i) {
        m_labels[i] = std::make_unique<CStaticEx>();
        m_labels[i]->Create(this, CRect(), kLabelIds[i], QString::fromLatin1(kLabels[i]));
        m_values[i] = std::make_unique<CStaticEx>();
        m_values[i]->Create(this, CRect(), kValueIds[i]);
    }
    m_angleLabel = std::make_unique<CStaticEx>();
    m_angleLabel->Create(this, CRect(), IdAngleLabel, QStringLiteral("Plate angle:"));
    m_angleEdit->Create(this, CRect(), IdAngle);
    CXGDialog::OnInitDialog();

    m_setAngleButton->Initialize(this, IdSetAngle, 0, text(TextSetAngle, "Set"), 0, 32);
    m_laserButton->Initialize(this, IdLaser, ImageLaser, text(TextLaserOn, "Laser On"), 0, 32);
    m_laserButton->SetWindowText(text(TextLaserOn, "Laser On"));
    m_angleEdit->Init(AngleEditStyle);

    if (!m_logic || m_logic->CanSetHzAngle() == 0) {
        m_setAngleButton->EnableWindow(FALSE);
        m_angleEdit->EnableWindow(FALSE);
        m_angleLabel->EnableWindow(FALSE);
    }
    if (CWnd* measure = GetDlgItem(XGDlg::IdRight))
        measure->SetFocus();

    // Tahoma where it is installed, else the system's sans serif.
    m_valueFont = std::make_unique<QFont>(QStringLiteral("Tahoma"));
    m_valueFont->setStyleHint(QFont::SansSerif);
    m_valueFont->setPointSizeF(DlgScaleY2(110) / 10.0);
    for (auto& value : m_values)
        if (QWidget* w = value->GetWidget())
            w->setFont(*m_valueFont);

    m_observer->SetDialog(this);
    const T2ProgramServices& services = t2Services();
    m_subject = services.measureSubject ? services.measureSubject() : nullptr;
    if (m_subject)
        m_subject->Attach(m_observer.get());

    for (auto& label : m_labels)
        label->ShowWindow(SW_SHOW);
    for (auto& value : m_values)
        value->ShowWindow(SW_SHOW);
    m_angleLabel->ShowWindow(SW_SHOW);
    m_angleEdit->ShowWindow(SW_SHOW);
    RefreshControls();
    ShowValues();
    relayoutOnNextPaint();
    return FALSE;
}

bool CBasicMeasureDlg::exchange(bool save)
{
    if (!m_angleEdit || !m_angleEdit->IsCreated())
        return false;
    if (save) {
        m_angleText = m_angleEdit->GetWindowText();
    } else if (m_exchangeAngleText) {
        m_angleEdit->SetWindowText(m_angleText);
    }
    return true;
}

void CBasicMeasureDlg::RefreshControls()
{
    CT2DialogBar* bar = CT2DialogBar::GetInstance();
    if (!m_logic || !AfxGetMainWnd() || !bar)
        return;
    // The middle button shows the target the instrument uses now.
    T2* driver = m_logic->GetInstrument();
    if (CTargetCollection* targets = CTargetCollection::GetProgramCollection()) {
        const int which = driver && driver->GetTargetSelection() == 2 ? CTargetCollection::Backsight
                                                                      : CTargetCollection::Foresight;
        const int kind = targets->GetCurrentTargetKind(which);
        SetMiddleButton(QStringLiteral("Target Manager"), CTargetCollection::GetKindImageId(kind, 0),
                        CTargetCollection::GetKindImageId(kind, 1));
        RefreshButtons();
    }
    if (m_logic->HasLaserPointer()) {
        m_laserButton->EnableWindow(TRUE);
        m_laserButton->SetWindowText(m_logic->GetLaserPointer() ? text(TextLaserOff, "Laser Off")
                                                                : text(TextLaserOn, "Laser On"));
    } else {
        m_laserButton->EnableWindow(FALSE);
    }
    CSurveyUtilityBase* u = units();
    m_angleText = u ? u->FormatAngle(m_angle, 0, UA_DecDeg, UA_Job, -1) : QString::number(m_angle, 'f', 4);
    exchange(false);
}

void CBasicMeasureDlg::ShowValues()
{
    if (!m_logic || !IsCreated())
        return;
    QString texts[5];
    m_logic->GetDisplayTexts(&texts[0], &texts[1], &texts[2], &texts[3], &texts[4]);
    for (int i = 0; i < 5; ++i)
        if (m_values[i])
            m_values[i]->SetWindowText(texts[i]);
    // A plate angle being typed is left alone.
    m_exchangeAngleText = 0;
    exchange(false);
    m_exchangeAngleText = 1;
}

QString CBasicMeasureDlg::GetValueText(UINT id) const
{
    for (int i = 0; i < 5; ++i)
        if (kValueIds[i] == id && m_values[i])
            return m_values[i]->GetWindowText();
    return QString();
}

QString CBasicMeasureDlg::GetAngleText() const
{
    return m_angleEdit && m_angleEdit->IsCreated() ? m_angleEdit->GetWindowText() : m_angleText;
}

void CBasicMeasureDlg::SetAngleText(const QString& text)
{
    if (m_angleEdit && m_angleEdit->IsCreated())
        m_angleEdit->SetWindowText(text);
}

BOOL CBasicMeasureDlg::OnCommand(UINT id)
{
    switch (id) {
    case XGDlg::IdMiddle: OnTargetManager(); return TRUE;
    case IdSetAngle: OnSetAngle(); return TRUE;
    case IdLaser: OnLaserPointer(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CBasicMeasureDlg::OnCancel()
{
    // The right button is Measure: the dialog stays open.
    OnMeasure();
}

void CBasicMeasureDlg::OnMeasure()
{
    if (m_busy)
        return;
    m_busy = 1;
    exchange(true);
    if (CT2DialogBar* bar = CT2DialogBar::GetInstance()) {
        const int mode = bar->GetMode();
        bar->SetMode(0);
        bar->MeasureShot();
        bar->SetMode(mode);
    }
    RefreshControls();
    m_busy = 0;
}

void CBasicMeasureDlg::OnTargetManager()
{
    exchange(true);
    if (CT2DialogBar* bar = CT2DialogBar::GetInstance()) {
        bar->RunTargetManager();
        // The instrument takes the chosen target a moment after the manager
        // closes.
        if (m_logic && m_logic->GetInstrument())
            m_logic->GetInstrument()->Pause(100);
        RefreshControls();
    }
}

void CBasicMeasureDlg::OnLaserPointer()
{
    if (m_busy)
        return;
    m_busy = 1;
    exchange(true);
    if (m_logic)
        m_logic->ToggleLaserPointer();
    RefreshControls();
    m_busy = 0;
}

void CBasicMeasureDlg::focusAngle()
{
    m_angleEdit->SetFocus();
    m_angleEdit->SetSel(0, -1);
    m_angleEdit->ScrollCaret();
}

void CBasicMeasureDlg::showPlateAngleError(const QString& message)
{
    CPrompt prompt(QStringLiteral("Plate Angle Error"), this);
    prompt.ShowMessage(message, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    focusAngle();
}

void CBasicMeasureDlg::OnSetAngle()
{
    if (m_busy)
        return;
    m_busy = 1;
    if (!exchange(true)) {
        m_busy = 0;
        return;
    }
    CSurveyUtilityBase* u = units();
    QString error;
    bool read = false;
    const double angle = u ? u->RecallDirection(m_angleText, UA_Job, UA_DecDeg, 0, &error, 0, 0, 0, &read) : 0.0;
    if (!read && error.isEmpty())
        error = QStringLiteral("The angle cannot be read.");
    if (!read) {
        showPlateAngleError(error);
        m_busy = 0;
        return;
    }
    QString message;
    if (!m_logic || m_logic->SetHzAngle(angle, &message) != 1) {
        showPlateAngleError(message);
        m_busy = 0;
        return;
    }
    m_angle = angle;
    RefreshControls();
    m_busy = 0;
}

BOOL CBasicMeasureDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY) {
        if (pMsg->wParam == WPARAM(kKeyEscape)) {
            const T2ProgramServices& services = t2Services();
            services.forwardEscapeToInstrument ? services.forwardEscapeToInstrument() : 0;
            // Handled here whatever the instrument said: Escape never
            // reaches the dialog's own handling, which would close it.
            return TRUE;
        }
        if (pMsg->wParam == WPARAM(kKeyEnter))
            return TRUE;
    }
    // The plain dialog pre-translation: the dialog base's shortcuts for the
    // input panel, OK and Cancel do not act here.
    return CDialog::PreTranslateMessage(pMsg);
}

void CBasicMeasureDlg::GetSeparator(int* y, int* right) const
{
    const bool landscape = isLandscape();
    if (y)
        *y = DlgScaleY(landscape ? kLineYLandscape : kLineYPortrait);
    if (right)
        *right = DlgScaleX(landscape ? kLineRightLandscape : kLineRightPortrait);
}

void CBasicMeasureDlg::PaintContent(CDC& dc)
{
    int y = 0, right = 0;
    GetSeparator(&y, &right);
    dc.SetPen(RGB(0, 0, 0), 1);
    dc.MoveTo(0, y);
    dc.LineTo(right, y);
}

void CBasicMeasureDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    if (IsInitialised())
        layout();
}

void CBasicMeasureDlg::layout()
{
    if (!m_values[0] || !m_values[0]->IsCreated())
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int top = client.top + GetHeaderHeight() + DlgScaleY(2);
    int lineY = 0;
    GetSeparator(&lineY, nullptr);
    const int labelW = DlgScaleX(28);
    const auto place = [&](int i, int x, int y, int width, int height) {
        if (auto* caption = qobject_cast<QLabel*>(m_labels[i]->GetWidget()))
            caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (auto* value = qobject_cast<QLabel*>(m_values[i]->GetWidget()))
            value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_labels[i]->MoveWindow(x, y, labelW, height);
        m_values[i]->MoveWindow(x + labelW, y, width - labelW, height);
    };
    // The plate angle's caption may take two lines of the group's height;
    // its column is as wide as its wider word needs.
    int angleCaptionW = 0;
    if (auto* caption = qobject_cast<QLabel*>(m_angleLabel->GetWidget())) {
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setWordWrap(true);
        const QFontMetrics fm(caption->font());
        const int whole = fm.horizontalAdvance(caption->text()) + 2 * caption->margin() + DlgScaleX(2);
        int word = 0;
        for (const QString& w : caption->text().split(u' ', Qt::SkipEmptyParts))
            word = std::max(word, fm.horizontalAdvance(w));
        angleCaptionW = std::min(whole, word + 2 * caption->margin() + DlgScaleX(2));
    }
    const int groupTop = lineY + DlgScaleY(4);
    const int groupBottom = client.bottom - GetButtonBarHeight() - DlgScaleY(3);
    const int rowH = DlgScaleY(24);
    if (isLandscape()) {
        // Angles on the left, distances on the right, above the line.
        const int colW = (client.Width() - 3 * gap) / 2;
        const int rows = 3;
        const int step = (lineY - top - DlgScaleY(2)) / rows;
        for (int i = 0; i < 2; ++i)
            place(i, client.left + gap, top + i * step, colW, step);
        for (int i = 2; i < 5; ++i)
            place(i, client.left + 2 * gap + colW, top + (i - 2) * step, colW, step);
        // Below the line: the plate angle with its button, then the laser.
        const int groupH = std::min(groupBottom - groupTop, DlgScaleY(40));
        const int angleLabelW = std::max(DlgScaleX(64), angleCaptionW);
        const int editW = DlgScaleX(86);
        const int setW = DlgScaleX(56);
        int x = client.left + gap;
        const int editTop = groupTop + (groupH - rowH) / 2;
        m_angleLabel->MoveWindow(x, groupTop, angleLabelW, groupH);
        x += angleLabelW;
        m_angleEdit->MoveWindow(x, editTop, editW, rowH);
        x += editW + gap;
        m_setAngleButton->MoveWindow(x, groupTop, setW, groupH);
        x += setW + gap;
        m_laserButton->MoveWindow(x, groupTop, client.right - gap - x, groupH);
    } else {
        const int width = client.Width() - 2 * gap;
        const int step = (lineY - top - DlgScaleY(2)) / 5;
        for (int i = 0; i < 5; ++i)
            place(i, client.left + gap, top + i * step, width, step);
        // Below the line: the plate angle in one row, its button and the
        // laser in the next.
        const int angleLabelW = std::max(DlgScaleX(64), angleCaptionW);
        // The caption's second line, where it needs one, takes the gap
        // above the buttons.
        const int captionH = rowH + DlgScaleY(4);
        m_angleLabel->MoveWindow(client.left + gap, groupTop, angleLabelW, captionH);
        m_angleEdit->MoveWindow(client.left + gap + angleLabelW, groupTop, width - angleLabelW, rowH);
        const int buttonsTop = groupTop + captionH;
        const int buttonH = std::max(rowH, std::min(groupBottom - buttonsTop, DlgScaleY(40)));
        const int half = (width - gap) / 2;
        m_setAngleButton->MoveWindow(client.left + gap, buttonsTop, half, buttonH);
        m_laserButton->MoveWindow(client.left + 2 * gap + half, buttonsTop, width - half - gap, buttonH);
    }
}
