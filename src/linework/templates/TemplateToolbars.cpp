/*
 * Runs the two template bars over the map. The save bar gathers picked job points and figures into
 * a CTemplateFile and writes it as a .tpl file; the open bar reads one, previews it placed on a
 * target point and stores it in the job. Both make their controls on the first start, name
 * themselves to the frame as receiver of map picks, and take these in OnPickNotify. Both preview
 * in the sketch named by kTemplateSketch, which Redraw empties and fills again after a change. The
 * open bar takes the target in step 1 and, if wanted, another base point in step 2, before OnNext
 * stores.
 */
#include "linework/templates/TemplateToolbars.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "linework/templates/TemplateFile.h"
#include "linework/templates/TemplateHost.h"
#include "linework/toolbars/MapToolbarHelpers.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

using baraccess::Scaled;
namespace T = templatetext;

// Unscaled, like the other sizes here, and passed through Scaled where used. Two rows of 21 with a
// gap of 1 above each take 1 + 21 + 1 + 21 = 44 of the 46.
constexpr int kBaseHeight = 46;
// Widest layout. On a wider bar the controls keep to the left part and the rest stays empty.
constexpr int kMaxWidth = 400;
const QString kFilterPattern = QStringLiteral("*.tpl");
const QString kFilter = QStringLiteral("Template File (*.tpl)|*.tpl||");

// Map operator codes of the save bar's selection modes, and of the open
// bar's two steps.
constexpr int kWindowAll = 8, kWindowPoints = 6, kPickAll = 4, kPickPoints = 2;
constexpr int kPickSketchMarkers = 5;

void standingPrompt(const QString& text)
{
    IFrameOps* frame = FrameOps();
    if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
        map->SetPromptText(text, 0);
}

void tell(CWnd* parent, const QString& text)
{
    CQVBaseApp* app = QVGetBaseApp();
    CPrompt prompt(app ? app->GetProductTitle() : QString(), parent, 4);
    prompt.ShowMessage(text);
}

void redrawView()
{
    if (NDCView* view = templateHost().View())
        view->SafeUpdate(0);
}

// False without a frame. Both Redraw methods ask this, so that a late call after the mode has
// changed empties the sketch but puts nothing new into it.
bool inMode(FrameMode mode)
{
    IFrameOps* frame = FrameOps();
    return frame && frame->GetMode() == mode;
}

// Null unless the picked item is a point that still exists. The liveness test has to come before
// the dynamic_cast, since the cast reads the object itself and must not touch one that has been
// deleted.
CgPoint* livePoint(const void* item)
{
    auto* object = static_cast<Object*>(const_cast<void*>(item));
    return item && IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
}

// Makes a button with an empty rectangle; layOut gives it its place later. The bar is handed only
// the bare pointer, while the caller gets the ownership and has to keep the button as long as the
// bar uses it.
std::unique_ptr<CBtn> makeButton(CXGToolbar* bar, UINT id, int image, int text)
{
    auto button = std::make_unique<CBtn>();
    button->AddButton(bar, id, 0, CRect(), image, CLoadStr(text), 0, 16, 1);
    // Images the language module lacks leave the caption to speak.
    if (!button->HasImage())
        button->SetWindowText(CLoadStr(text));
    // Save and Next are the buttons made with this image, and the update handlers disable both at
    // times.
    if (image == 559)
        button->SetDisabledImage(3219);
    bar->AddControl(id, button.get());
    button->ShowWindow(SW_SHOW);
    return button;
}

std::unique_ptr<CStatic> makeLabel(CXGToolbar* bar, UINT id, int text)
{
    auto label = std::make_unique<CStatic>();
    label->Create(bar, CRect(), id);
    label->SetWindowText(CLoadStr(text));
    bar->AddControl(id, label.get());
    label->ShowWindow(SW_SHOW);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------
// Save bar

CTemplateSaveToolbar::CTemplateSaveToolbar(DockEdge edge) : CXGToolbar(FrameBar::TemplateExport, edge) {}

// Defaulted here, where the control types held by unique_ptr are complete, as deleting them
// requires.
CTemplateSaveToolbar::~CTemplateSaveToolbar() = default;

// Maps the commands only; the controls wait for the first Start. The update handler must therefore
// cope with a selection that has not been made yet, and leaves Clear and Save disabled then.
BOOL CTemplateSaveToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdClear, [this] { OnClear(); });
    MapCommand(IdSave, [this] { OnSave(); });
    MapCommand(IdClose, [this] { OnClose(); });
    auto some = [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_selection && !m_selection->IsEmpty()); };
    MapUpdateCommand(IdClear, some);
    MapUpdateCommand(IdSave, some);
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CTemplateSaveToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

void CTemplateSaveToolbar::createControls()
{
    m_label = makeLabel(this, IdLabel, T::SelectLabel);
    m_mode = std::make_unique<CComboEx>();
    m_mode->Create(this, CRect(0, 0, 100, Scaled(21) * 5), IdMode);
    AddControl(IdMode, m_mode.get());
    m_mode->ShowWindow(SW_SHOW);
    m_clear = makeButton(this, IdClear, 0, T::Clear);
    m_save = makeButton(this, IdSave, 559, T::Save);
    m_close = makeButton(this, IdClose, 593, T::Close);
    ApplyBarFont({m_label.get(), m_mode.get(), m_clear.get(), m_save.get(), m_close.get()});
    RegisterCancelCommand(IdClose);
    // Set only after all the controls exist, because OnSize may come earlier and layOut uses them
    // without a null test.
    m_setUp = true;
    layOut();
}

void CTemplateSaveToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_setUp)
        layOut();
}

// Two columns over two rows: the label beside the mode list with clear
// below it, save and close on the right.
void CTemplateSaveToolbar::layOut()
{
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // With scaling at 1 and a client of 400 by 46, the list runs from 92 for 300 - 90 = 210 to
    // 302, and the right column from 303 for 400 - 1 - 303 = 96. The second row starts at 23 and
    // ends at 45.
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int rowH = Scaled(21);
    // Never less than two full rows, so the lower buttons keep their height on a bar that is too
    // low: a client height of 30 gives max(29, 44) = 44.
    const int bottom = std::max(client.Height() - Scaled(1), rowH * 2 + Scaled(2));
    const int listX = Scaled(92);
    const int listW = int(0.75 * w) - Scaled(90);
    const int rightX = int(0.75 * w) + Scaled(3);
    const int rightW = w - Scaled(1) - rightX;
    const int row2 = Scaled(1) + rowH + Scaled(1);
    m_label->MoveWindow(Scaled(4), Scaled(4), Scaled(87), rowH - Scaled(3));
    m_mode->SetWindowPos(listX, Scaled(1), listW, rowH);
    m_clear->MoveWindow(listX, row2, listW, bottom - row2);
    m_save->MoveWindow(rightX, Scaled(1), rightW, rowH);
    m_close->MoveWindow(rightX, row2, rightW, bottom - row2);
}

// Notices of the mode list end here, whatever their code; a changed selection is the one acted on.
// Other messages go on to the base class.
LRESULT CTemplateSaveToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdMode) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnSelectModeChange();
        return 0;
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

int CTemplateSaveToolbar::StartBar()
{
    Start();
    return 1;
}

void CTemplateSaveToolbar::EndBar(int how)
{
    Redraw(1);
    CXGToolbar::EndBar(how);
}

// Begins a new selection at each start. The mode list is filled once and so keeps the mode chosen
// last, which is why OnSelectModeChange is called here by hand: the map operator has to be set
// again even though the list has not changed.
void CTemplateSaveToolbar::Start()
{
    CXGToolbar::StartBar();
    if (!m_setUp) {
        createControls();
        m_mode->ResetContent();
        m_mode->AddItem(CLoadStr(T::ModeWindowAll), kWindowAll);
        m_mode->AddItem(CLoadStr(T::ModeWindowPoints), kWindowPoints);
        m_mode->AddItem(CLoadStr(T::ModePickAll), kPickAll);
        m_mode->AddItem(CLoadStr(T::ModePickPoints), kPickPoints);
        m_mode->SelectByData(kWindowAll, 1);
    }
    // Made with 0, so it owns nothing: clearing or deleting the selection leaves the job's points
    // and figures alone.
    if (!m_selection)
        m_selection = std::make_unique<CTemplateFile>(0);
    m_redraws = 0;
    m_mode->SetFocus();
    OnSelectModeChange();
    m_selection->Clear();
    Redraw(0);
    if (QWidget* w = GetWidget())
        w->raise();
    RunCommandUpdates();
}

// Passes the list's operator code to the frame with this bar as receiver. A code of 0 or less, as
// when nothing is chosen, falls back to the window mode for all objects.
void CTemplateSaveToolbar::OnSelectModeChange()
{
    m_selectMode = m_mode ? m_mode->GetSelData() : kWindowAll;
    if (m_selectMode <= 0)
        m_selectMode = kWindowAll;
    standingPrompt(CLoadStr(T::SavePrompt));
    if (IFrameOps* frame = FrameOps())
        frame->SetMapOperator(m_selectMode, this);
}

// Takes one confirmed object into the selection: kind 2 is a point, kind 3 a node that leads to
// its figure. Returns 1 when the notice was used, 0 when it was not meant for this bar or held
// nothing usable.
int CTemplateSaveToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != kPickConfirmed || !m_selection)
        return 0;
    if (kind == 2) {
        CgPoint* point = livePoint(item);
        if (!point)
            return 0;
        m_selection->AddPoint(point, point, 0);
        // Redrawn at once only in the single-pick modes. A window can report many objects, and
        // drawing the whole sketch for each would repeat the work; the kind 9 notice draws them
        // together.
        if (m_selectMode == kPickAll || m_selectMode == kPickPoints)
            Redraw(0);
    } else if (kind == 3) {
        const auto* node = static_cast<const SegmentPnt*>(item);
        FigInfo* figure = node ? node->figure : nullptr;
        if (!figure)
            return 0;
        // A figure brings the points it runs through, looked up in the job by each node's id. Ids
        // that resolve to no point are passed over, and a point met twice is listed once: nodes 1,
        // 2, 3, 1 give three point items and one figure.
        CSurveyUtility* units = templateHost().Units();
        for (const SegmentPnt* n = figure->first; n && units; n = n->next) {
            CgPoint* found = nullptr;
            if (units->ResolvePoint(n->pnt.GetIdTxt(), &found, 0) && found)
                m_selection->AddPoint(found, found, 0);
        }
        m_selection->AddFigure(figure);
        if (m_selectMode == kPickAll)
            Redraw(0);
    } else if (kind == 9) {
        // Adds nothing itself; it shows what earlier notices have gathered without drawing.
        Redraw(0);
    } else {
        return 0;
    }
    RunCommandUpdates();
    return 1;
}

void CTemplateSaveToolbar::OnClear()
{
    if (m_selection)
        m_selection->Clear();
    Redraw(0);
    RunCommandUpdates();
}

// Returns 1 only when the file was written. An empty selection, a cancelled chooser or a failed
// write returns 0 and leaves the bar open with its selection.
int CTemplateSaveToolbar::OnSave()
{
    if (!m_selection || m_selection->IsEmpty())
        return 0;
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(T::SaveTitle));
    chooser.SetFlags(CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite);
    chooser.SetFilter(kFilterPattern, kFilter);
    chooser.SetFolder(templateHost().ProjectFolder());
    if (chooser.DoModal() != IDOK)
        return 0;
    QString path = chooser.GetPathName();
    // Judged by the last suffix, in any case: "plan.TPL" stays as it is, while "plan" and
    // "plan.v2" become "plan.tpl" and "plan.v2.tpl".
    if (QFileInfo(path).suffix().compare(QLatin1String("tpl"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".tpl");
    QString error;
    if (!m_selection->Write(path, &error)) {
        // The selection stays, so that another name can be tried.
        tell(this, CLoadStr(T::NotWritten).arg(QFileInfo(path).fileName(), error));
        return 0;
    }
    // The notice names the file as written, with the extension it was given.
    CFileBrowse::ShowFileWritten(CLoadStr(T::SaveTitle), path);
    // The menu pages are emptied before the mode is left, so that a menu shown on leaving already
    // starts at the top.
    ClearPromptAndRefreshView();
    templateHost().ClearMenuPages();
    templateHost().LeaveSaveMode();
    return 1;
}

// Leaves without writing. The selection is not emptied here; the next Start does that.
void CTemplateSaveToolbar::OnClose()
{
    ClearPromptAndRefreshView();
    templateHost().LeaveSaveMode();
}

// Empties the sketch and, unless leaving, draws the selection into a fresh segment. The old
// content goes first in every case, so a cleared selection or a closing bar leaves no markers
// behind. Without a model just the counter moves.
void CTemplateSaveToolbar::Redraw(int leaving)
{
    ++m_redraws;
    NDCModel* model = templateHost().Model();
    if (!model)
        return;
    const QString sketch = QString::fromLatin1(kTemplateSketch);
    model->ClearSketch(sketch);
    if (!leaving && inMode(FrameModes::TemplateExport) && m_selection) {
        const hk::Key key = model->ResetSketchSegment(sketch);
        if (key != hk::InvalidKey)
            m_selection->Draw(std::intptr_t(key));
    }
    redrawView();
}

// ---------------------------------------------------------------------------
// Open bar

CTemplateOpenToolbar::CTemplateOpenToolbar(DockEdge edge) : CXGToolbar(FrameBar::TemplateImport, edge) {}

CTemplateOpenToolbar::~CTemplateOpenToolbar() = default;

BOOL CTemplateOpenToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdNext, [this] { OnNext(); });
    MapCommand(IdClose, [this] { Close(); });
    // In step 1 Next waits for a living target. In step 2 it stays enabled, and OnNext tests the
    // target again before storing.
    MapUpdateCommand(IdNext,
                     [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_step == 2 || GetTarget() != nullptr); });
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CTemplateOpenToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

CgPoint* CTemplateOpenToolbar::GetTarget() const
{
    // A target deleted from the job meanwhile is no target.
    return m_target && IsLiveObject(m_target) ? m_target : nullptr;
}

void CTemplateOpenToolbar::createControls()
{
    // While this is set, OnPointIdChange and OnRotationChange return at once, so that notices
    // raised by the code's own work on the fields are not taken for typing.
    m_updating = true;
    m_pointLabel = makeLabel(this, IdPointLabel, T::TargetLabel);
    m_pointEdit = std::make_unique<CEditEx>();
    m_pointEdit->Create(this, CRect(), IdPoint);
    AddControl(IdPoint, m_pointEdit.get());
    m_pointEdit->ShowWindow(SW_SHOW);
    m_next = makeButton(this, IdNext, 559, T::Next);
    m_rotationLabel = makeLabel(this, IdRotationLabel, T::RotationLabel);
    m_rotationEdit = std::make_unique<CEditEx>();
    m_rotationEdit->Create(this, CRect(), IdRotation);
    AddControl(IdRotation, m_rotationEdit.get());
    m_rotationEdit->ShowWindow(SW_SHOW);
    m_close = makeButton(this, IdClose, 593, T::Close);
    m_pointEdit->Init(312, this);
    m_rotationEdit->Init(258, this);
    ApplyBarFont({m_pointLabel.get(), m_pointEdit.get(), m_next.get(), m_rotationLabel.get(), m_rotationEdit.get(),
                  m_close.get()});
    RegisterCancelCommand(IdClose);
    m_updating = false;
    m_setUp = true;
}

int CTemplateOpenToolbar::StartBar()
{
    return Start();
}

void CTemplateOpenToolbar::EndBar(int how)
{
    Redraw(1);
    CXGToolbar::EndBar(how);
}

// Resets the bar, then asks for the file. Returns 1 with step 1 under way, or 0 after closing the
// bar again when the chooser was cancelled or the file gave no points.
int CTemplateOpenToolbar::Start()
{
    CXGToolbar::StartBar();
    if (!m_setUp)
        createControls();
    // Made with 1, so this template owns the points and figure records it reads, and Clear deletes
    // them.
    if (!m_template)
        m_template = std::make_unique<CTemplateFile>(1);
    // All state of the last run goes before the chooser opens, because its modal loop can still
    // let the bar paint and receive messages.
    m_template->Clear();
    m_target = nullptr;
    m_rotation = 0;
    m_relayout = true;
    layOut();

    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(T::OpenTitle));
    chooser.SetFlags(CFileBrowseQV::FlagOpen);
    chooser.SetFilter(kFilterPattern, kFilter);
    chooser.SetFolder(templateHost().ProjectFolder());
    if (chooser.DoModal() == IDOK) {
        const QString path = chooser.GetPathName();
        const int read = m_template->Read(path);
        if (read && m_template->PointCount() > 0) {
            m_target = nullptr;
            SetStep(1);
            RunCommandUpdates();
            return 1;
        }
        // Read tells only whether the file could be opened, so two cases are kept apart: opened
        // but without points, and not opened at all. A cancelled chooser gets no message.
        tell(this, CLoadStr(read ? T::NoPoints : T::NotRead).arg(QFileInfo(path).fileName()));
    }
    Close();
    return 0;
}

void CTemplateOpenToolbar::setNextText()
{
    if (!m_next)
        return;
    const QString text = CLoadStr(m_step == 1 ? T::Next : T::Store);
    if (m_next->GetWindowText() != text)
        m_next->SetWindowText(text);
}

// Enters a step; any value other than 2 counts as 1. The step is stored first, since the caption,
// the Next button's state and the pick handling all depend on it.
void CTemplateOpenToolbar::SetStep(int step)
{
    m_step = step == 2 ? 2 : 1;
    IFrameOps* frame = FrameOps();
    if (m_step == 1) {
        standingPrompt(CLoadStr(T::TargetPrompt));
        if (frame)
            frame->SetMapOperator(kPickPoints, this);
        UpdateTexts();
        // Moving the focus may raise a leaving notice from the rotation field, which would
        // otherwise run OnRotationChange in the middle of the step change.
        m_updating = true;
        m_pointEdit->EnableWindow(TRUE);
        m_pointEdit->SetFocus();
        m_updating = false;
    } else {
        // Clears the old prompt before setting the new one; the other way round the base prompt
        // would be lost.
        ClearPromptAndRefreshView();
        standingPrompt(CLoadStr(T::BasePrompt));
        if (frame)
            frame->SetMapOperator(kPickSketchMarkers, this);
        UpdateTexts();
        m_pointEdit->EnableWindow(FALSE);
    }
    setNextText();
    RunCommandUpdates();
}

// Moves the template onto the target with the current rotation. Without a living target the points
// stay where they were, which does not show, as Redraw then draws no template.
void CTemplateOpenToolbar::place()
{
    if (CgPoint* target = GetTarget())
        m_template->Place(target, m_rotation);
}

// Looks the id up at every keystroke, so the preview follows the typing: on the way to "12", an
// existing point "1" is the target for a moment. An empty or unknown id leaves no target.
// UpdateTexts is not called here, because it would replace a half-typed id with an empty text.
void CTemplateOpenToolbar::OnPointIdChange(bool)
{
    if (!m_setUp || m_updating || !m_template)
        return;
    m_pointText = m_pointEdit->GetWindowText().trimmed();
    CSurveyUtility* units = templateHost().Units();
    CgPoint* found = nullptr;
    if (units && !m_pointText.isEmpty() && units->ResolvePoint(m_pointText, &found, 0) && found)
        m_target = found;
    else
        m_target = nullptr;
    place();
    Redraw(0);
    RunCommandUpdates();
}

// Follows the typing too, with 0 for a text that gives no defined direction, or when there are no
// units to read it with.
void CTemplateOpenToolbar::OnRotationChange(bool leaving)
{
    if (!m_setUp || m_updating || !m_template)
        return;
    m_rotationText = m_rotationEdit->GetWindowText();
    double rotation = 0;
    if (CSurveyUtility* units = templateHost().Units()) {
        // A complaint about a bad direction waits until the field is left, and an empty field
        // raises none; during typing most texts are still unfinished.
        const bool tellBad = leaving && !m_rotationText.trimmed().isEmpty();
        const double d = units->RecallDirection(m_rotationText, 0, 0, tellBad ? 1 : 0, nullptr, 0, 0);
        rotation = defined(d) ? d : 0;
    }
    m_rotation = rotation;
    place();
    Redraw(0);
    // Only now is the text rewritten in its standard form; doing so during typing would change it
    // under the user's hands.
    if (leaving)
        UpdateTexts();
}

// Writes the target's name and the rotation back into the fields, then redraws. With no target the
// point field becomes empty.
void CTemplateOpenToolbar::UpdateTexts()
{
    CgPoint* target = GetTarget();
    m_pointText = target ? target->getName() : QString();
    if (CSurveyUtility* units = templateHost().Units())
        m_rotationText = units->FormatAngle(m_rotation, 1, 0, 0, -1);
    // The former value is put back rather than false, so a caller that had already set the flag
    // stays guarded. Without the flag, SetWindowText could lead straight back into the change
    // handlers.
    const bool was = m_updating;
    m_updating = true;
    if (m_pointEdit && m_pointEdit->GetWindowText() != m_pointText)
        m_pointEdit->SetWindowText(m_pointText);
    if (m_rotationEdit && m_rotationEdit->GetWindowText() != m_rotationText)
        m_rotationEdit->SetWindowText(m_rotationText);
    m_updating = was;
    Redraw(0);
}

// The step decides what a pick means: in step 1 a job point that becomes the target, in step 2 a
// sketch marker whose point becomes the base.
int CTemplateOpenToolbar::OnPickNotify(int code, const void* item, int extra, int kind)
{
    if (code != kPickConfirmed || kind != 2 || !m_template)
        return 0;
    if (m_step == 1) {
        CgPoint* point = livePoint(item);
        if (!point)
            return 0;
        m_target = point;
        place();
        UpdateTexts();
        RunCommandUpdates();
        return 1;
    }
    // A sketch marker comes as its key, narrowed to the notice's word.
    if (item || !extra)
        return 0;
    // The full key is narrowed the same way before comparing: with a 32-bit int, key 0x100000005
    // matches an extra of 5. Items with key 0 are not drawn and are skipped. The target's own
    // "(*)" marker belongs to no item, so picking it returns 0. The loop ends at the match, as
    // Redraw draws the markers anew.
    for (const TemplateItem* t : m_template->Items()) {
        if (t->kind == CTemplateFile::KindPoint && t->markerKey && int(t->markerKey) == extra) {
            m_template->SetBasePointByMarker(t->markerKey);
            place();
            Redraw(0);
            return 1;
        }
    }
    return 0;
}

// Goes to step 2, or from there stores the template and closes. With no living target it does
// nothing in either step.
void CTemplateOpenToolbar::OnNext()
{
    if (m_step == 1) {
        if (GetTarget())
            SetStep(2);
        return;
    }
    CgPoint* target = GetTarget();
    if (!target || !m_template)
        return;
    CQVBaseApp* app = QVGetBaseApp();
    // Holds the view still while the points and figures are added. No return may come between this
    // and ResumeViewRedraws, or the view would stay suspended.
    if (app)
        app->SuspendViewRedraws();
    const int failed = m_template->StoreInJob(target);
    if (app)
        app->ResumeViewRedraws();
    // Says how many points could not be stored. The bar closes all the same, so the template must
    // be opened again for another try.
    if (failed > 0)
        tell(this, CLoadStr(T::NotStored).arg(failed));
    Close();
}

// Also the way out for a cancelled or failed Start. The template is emptied here, so OnNext must
// have stored it before.
void CTemplateOpenToolbar::Close()
{
    ClearPromptAndRefreshView();
    if (m_template)
        m_template->Clear();
    m_target = nullptr;
    Redraw(1);
    templateHost().LeaveOpenMode();
}

// The template is shown only with a living target, since its placed positions mean nothing without
// one. The target's marker is added last, after the template's own.
void CTemplateOpenToolbar::Redraw(int leaving)
{
    NDCModel* model = templateHost().Model();
    if (!model)
        return;
    const QString sketch = QString::fromLatin1(kTemplateSketch);
    model->ClearSketch(sketch);
    if (!leaving && inMode(FrameModes::TemplateImport)) {
        const hk::Key key = model->ResetSketchSegment(sketch);
        CgPoint* target = GetTarget();
        if (key != hk::InvalidKey && target && m_template) {
            m_template->Draw(std::intptr_t(key));
            // Lets the drawn markers be picked, which step 2 relies on for choosing the base.
            model->SetSegmentSelectability(key, 1, 0);
            model->InsertSketchMarkerAtCgPoint(key, target, 1, QStringLiteral("(*)"), 4, 0, 0);
        }
    }
    redrawView();
}

// Both fields report each change and the loss of focus, the latter with true. Their notices end
// here; everything else goes to the base class.
LRESULT CTemplateOpenToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdPoint) {
            if (code == EN_CHANGE)
                OnPointIdChange(false);
            else if (code == EN_KILLFOCUS)
                OnPointIdChange(true);
            return 0;
        }
        if (id == IdRotation) {
            if (code == EN_CHANGE)
                OnRotationChange(false);
            else if (code == EN_KILLFOCUS)
                OnRotationChange(true);
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

// Paints nothing itself, but catches up on a layout that layOut had to put off.
void CTemplateOpenToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    if (m_relayout)
        layOut();
}

void CTemplateOpenToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

// Two rows in three columns: a 60-pixel label column, the field, and after
// a 15-pixel gap a 90-pixel button column to the right edge.
void CTemplateOpenToolbar::layOut()
{
    if (!m_setUp)
        return;
    // An early return leaves m_relayout set, so the next paint tries again once the bar has a
    // size.
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int gap = Scaled(1);
    const int rowH = Scaled(21);
    const int labelW = Scaled(60);
    const int fieldX = labelW;
    // At scale 1 and width 400 the field gets 400 - 60 - 15 - 90 = 235 and the buttons start at
    // 310, 89 wide. At width 150 the sum is -15, so the field keeps 10 and the buttons run from 85
    // for 64.
    const int fieldW = std::max(Scaled(10), w - Scaled(60) - Scaled(15) - Scaled(90));
    const int buttonX = fieldX + fieldW + Scaled(15);
    const int buttonW = std::max(Scaled(10), w - gap - buttonX);
    const int inset = Scaled(3);
    const int row1 = gap;
    const int row2 = row1 + rowH + gap;
    // Takes the height that is left, but at least one row: a client of 46 gives 46 - 1 - 23 = 22.
    // The Close button fills it, while the rotation field stays at 21.
    const int row2H = std::max(rowH, client.Height() - gap - row2);
    m_pointLabel->MoveWindow(gap + inset, row1 + inset, labelW - inset - 2 * gap, rowH - inset);
    m_pointEdit->MoveWindow(fieldX, row1, fieldW, rowH);
    m_next->MoveWindow(buttonX, row1, buttonW, rowH);
    m_rotationLabel->MoveWindow(gap + inset, row2 + inset, labelW - inset - 2 * gap, row2H - inset);
    m_rotationEdit->MoveWindow(fieldX, row2, fieldW, std::min(rowH, row2H));
    m_close->MoveWindow(buttonX, row2, buttonW, row2H);
    m_relayout = false;
}

// ---------------------------------------------------------------------------

void InstallTemplateToolbars()
{
    RegisterToolbarMaker(FrameBar::TemplateExport,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CTemplateSaveToolbar(edge); });
    RegisterToolbarMaker(FrameBar::TemplateImport,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CTemplateOpenToolbar(edge); });
}

// Puts null in place of both makers that InstallTemplateToolbars registered.
void RemoveTemplateToolbars()
{
    RegisterToolbarMaker(FrameBar::TemplateExport, nullptr);
    RegisterToolbarMaker(FrameBar::TemplateImport, nullptr);
}
