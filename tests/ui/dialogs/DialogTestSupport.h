#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QStringList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "support/TestSupport.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "platform/shell/Shell.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "ui/KeyMapDlg.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/DialogHost.h"

namespace dlgtest {

// The application base as the dialogs see it: the English module of the
// source tree, a key map, a screen size and recorded sounds and tools.
class TestApp : public CQVBaseApp
{
public:
    TestApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}

    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_module.get(); }
    CKeyMapDlg* GetKeyMapDlg() override { return keyMapPresent ? &keyMap : nullptr; }
    int GetScreenWidth() override { return screenW; }
    int GetScreenHeight() override { return screenH; }
    int GetSipType() override { return sipType; }
    void PlayAppSound(int kind) override { sounds.push_back(kind); }
    QString GetProductTitle() override { return QStringLiteral("Quorvex Test"); }
    int RunCalculator(CWnd*) override { ++calculatorRuns; return 0; }
    int IsLargeFont() override { return largeFont; }
    int IsLandscape() override { return landscape; }
    int IsViewDebug() override { return viewDebug; }
    int GetInstrumentType() override { return instrumentType; }
    // The observation controller a test lends; none unless set.
    void CreateTraverseCtrl() override { m_pTraverseCtrl = traverse; }
    CSettingsXML* GetSettingsXml() override { return settingsXml; }
    int GetEncodingType() override { return encoding; }
    void SetEncodingType(int type) override { encoding = type; }
    T2* GetT2() override { return t2; }
    // The unit service the dialogs reach through UtilBase; null: none.
    void SetUtility(CSurveyUtilityBase* units) { m_pUtility = units; }
    int RunFieldKeypad(CWnd* field, int digitsOnly, int password, int limit) override
    {
        keypadRuns.push_back({field, digitsOnly, password, limit});
        return 0;
    }
    struct KeypadRun
    {
        CWnd* field;
        int digitsOnly, password, limit;
    };
    std::vector<KeypadRun> keypadRuns;

    // Screen size; with scaled, sizes scale for it, else they stay at 1.
    void SetScreen(int w, int h, bool scaled)
    {
        screenW = w;
        screenH = h;
        if (scaled)
            GetHiDpi()->InitScaling(w, h);
        else
            GetHiDpi()->InitScaling(CHiDpi::BaseWidth, CHiDpi::BaseHeight);
    }

    void Reset()
    {
        SetScreen(320, 240, true);
        keyMapPresent = true;
        keyMap.ResetShortcuts();
        keyMap.SetDisabled(1);
        sipType = 1;
        largeFont = 0;
        landscape = 1;
        sounds.clear();
        calculatorRuns = 0;
        landscape = 1;
        keypadRuns.clear();
        instrumentType = 64;
        traverse = nullptr;
        m_pTraverseCtrl = nullptr;
        settingsXml = nullptr;
        t2 = nullptr;
        encoding = 0;
    }

    std::unique_ptr<CResourceModule> m_module;
    CKeyMapDlg keyMap;
    bool keyMapPresent = true;
    int screenW = 320;
    int screenH = 240;
    int sipType = 1;
    std::vector<int> sounds;
    int calculatorRuns = 0;
    int largeFont = 0;
    int landscape = 1;
    int instrumentType = 64;
    int viewDebug = 0;
    CTraverseCtrlBase* traverse = nullptr;
    CSettingsXML* settingsXml = nullptr; // the test's own store, when it needs one
    T2* t2 = nullptr;                    // the driver a test lends
    int encoding = 0;                    // the text-file encoding setting
};

// Made once, after the QApplication, and kept for the whole run.
inline TestApp& App()
{
    static TestApp* app = new TestApp();
    return *app;
}

class TestHost : public CDialogHost
{
public:
    int IsFullScreenMode() override { return fullScreen; }
    int IsOnboardShell() override { return onboard; }
    int FormatBatteryStatus(QString* text) override
    {
        if (text)
            *text = batteryText;
        return batteryCode;
    }
    QString FindHelpFolder() override { return helpFolder; }
    void SetMainFrameFullScreen(int flag) override { frameFullScreen.push_back(flag); }
    void RestoreFullScreen() override { ++restores; }
    void RegisterHotKeys(int flag, CWnd* window) override { hotKeys.emplace_back(flag, window); }
    void MinimiseProgram() override { ++minimised; }
    void SuspendViewRedraws() override { ++suspended; }
    void ResumeViewRedraws() override { ++resumed; }
    void OpenKeypadForControl(CWnd* control, int numberOnly) override { keypad.emplace_back(control, numberOnly); }
    void OpenHelpFile(const QString& path) override { helpOpened.push_back(path); }

    int fullScreen = 1;
    int onboard = 0;
    int batteryCode = 1;
    QString batteryText = QStringLiteral("Battery: 80%");
    QString helpFolder;
    std::vector<int> frameFullScreen;
    int restores = 0;
    std::vector<std::pair<int, CWnd*>> hotKeys;
    int minimised = 0;
    int suspended = 0;
    int resumed = 0;
    std::vector<std::pair<CWnd*, int>> keypad;
    std::vector<QString> helpOpened;
};

// Each test starts from the same application state and leaves no answer queued.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App().Reset();
        SetDialogHost(&host);
        CInputPanel::Instance().Close();
        ModalScript::Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        ModalScript::Clear();
        SetDialogHost(nullptr);
        CInputPanel::Instance().Close();
        QCoreApplication::processEvents();
    }
    TestHost host;
};

using qvtest::PumpUntil;

inline void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// A real modal loop for the span of a test, which strict mode refuses.
struct RealModalRuns
{
    RealModalRuns() { ModalScript::SetStrict(nullptr); }
    ~RealModalRuns()
    {
        ModalScript::SetStrict([](const QString& what) {
            ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
            return 2;
        });
    }
};

// Runs act once the modal dialog is up and holds the focus, however slow
// the machine: a fixed delay raced the dialog's start on a loaded machine
// and left the run waiting for keys that had gone elsewhere. A dialog that
// never comes up fails the test and ends every modal run instead of hanging.
inline void WhenModalUp(std::function<void()> act, bool needFocus = true)
{
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer();
    waited->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, act = std::move(act), needFocus] {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* focus = QApplication::focusWidget();
        const bool up = modal && modal->isVisible()
                        && (!needFocus || (focus && (focus == modal || modal->isAncestorOf(focus))));
        if (!up && waited->elapsed() < 20000)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (up) {
            act();
            return;
        }
        ADD_FAILURE() << "the modal dialog never came up";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    });
    poll->start();
}

// A real modal run, for what needs the dialog on screen (focus, posted
// messages): act drives the shown dialog and ends it. A dialog still up
// after a generous while is cancelled, so a lost ending fails the test
// rather than hanging it.
inline int RunShown(CDialog& dlg, std::function<void()> act)
{
    RealModalRuns real;
    WhenModalUp(std::move(act));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&dlg] {
        ADD_FAILURE() << "the dialog did not end";
        dlg.EndDialog(IDCANCEL);
    });
    watchdog.start(30000);
    return dlg.DoModal();
}

// Item data of every entry of a list, in order.
inline QList<int> ComboData(CComboEx& list)
{
    QList<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << int(list.GetItemData(i));
    return out;
}

// Selects the entry with the value as the user would, so the page hears of it.
inline void ChooseInList(CWnd& page, CComboEx& list, UINT id, int value)
{
    list.SelectByData(value, 1);
    ASSERT_EQ(list.GetSelData(), value);
    page.WindowProc(WM_COMMAND, MAKELONG(WORD(id), CBN_SELCHANGE), 0);
}

// Where screenshots go: beside the test executable, never into the sources.
inline QString ScreenshotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

// Grabs the dialog into ScreenshotFolder()/name.png: the first paint lays it
// out, the second shows it.
inline QImage Shoot(CDialog* d, const QString& name)
{
    d->GetWidget()->grab();
    const QImage img = d->GetWidget()->grab().toImage();
    img.save(ScreenshotFolder() + "/" + name + ".png");
    return img;
}

// Every pair of shown controls of the dialog that overlap, and every one
// that reaches outside it; mayOverlap names controls allowed to cover others.
inline QStringList LayoutFaults(CDialog* d, const std::function<bool(QWidget*)>& mayOverlap = nullptr)
{
    QWidget* top = d->GetWidget();
    QList<QWidget*> shown;
    for (QWidget* w : top->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w->width() > 0 && w->height() > 0)
            shown << w;
    QStringList faults;
    const QRect inside = top->rect();
    auto name = [](QWidget* w) {
        CWnd* c = CWnd::FromWidget(w);
        return QString::number(c ? c->GetDlgCtrlID() : 0) + ":" + w->metaObject()->className();
    };
    auto free = [&mayOverlap](QWidget* w) { return mayOverlap && mayOverlap(w); };
    for (int i = 0; i < shown.size(); ++i) {
        if (!inside.contains(shown[i]->geometry()))
            faults << name(shown[i]) + " outside";
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()) && !free(shown[i]) && !free(shown[j]))
                faults << name(shown[i]) + " over " + name(shown[j]);
    }
    return faults;
}

// The application font at twice its size while it lives: the program on a
// 640 x 480 X screen shows its texts about that large, where the tests'
// own screen draws them small and hides a clipped label.
class ProgramSizedFont
{
public:
    ProgramSizedFont() : m_saved(QApplication::font())
    {
        QFont f = m_saved;
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * 2);
        else
            f.setPixelSize(f.pixelSize() * 2);
        QApplication::setFont(f);
    }
    ~ProgramSizedFont() { QApplication::setFont(m_saved); }
    ProgramSizedFont(const ProgramSizedFont&) = delete;
    ProgramSizedFont& operator=(const ProgramSizedFont&) = delete;

private:
    QFont m_saved;
};

// Notes a text wider than its room, with both widths.
inline void NoteCut(QStringList& cut, const QString& text, int wide, int room)
{
    if (wide > room)
        cut << text + " (" + QString::number(wide) + " > " + QString::number(room) + ")";
}

// The text of every shown label of the dialog wider than its box: cut, or
// wrapped into a row made for one line, it reads as another word
// ("Descriptior"). Check boxes and radio buttons count with the room beside
// their mark ("Include Averaged Measu"), and text-only buttons with the room
// their caption has at their own type, on as many lines as its words make:
// a caption that does not fit is drawn in a smaller type or cut.
inline QStringList ClippedLabels(CDialog* d)
{
    QStringList clipped;
    const auto note = [&clipped](const QString& text, int wide, int room) { NoteCut(clipped, text, wide, room); };
    for (QLabel* l : d->GetWidget()->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(d->GetWidget()) || l->text().isEmpty())
            continue;
        const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap()) {
            // Broken at blanks: each word within the width, the lines
            // within the height.
            const QRect need = l->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000),
                                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, l->text());
            note(l->text(), need.width(), box.width());
            note(l->text() + " (lines)", need.height(), box.height());
        } else {
            note(l->text(), l->fontMetrics().horizontalAdvance(l->text()), box.width());
        }
    }
    for (QAbstractButton* b : d->GetWidget()->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(d->GetWidget()) || b->text().isEmpty())
            continue;
        const QStyle* style = b->style();
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
            const int mark = style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b)
                             + style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
            note(b->text(), b->fontMetrics().horizontalAdvance(b->text()), b->width() - mark);
        } else if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonTextOnly) {
            // The room the program's buttons keep round a caption.
            const QRect room = t->rect().adjusted(3, 2, -3, -2);
            const QRect need = t->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t->text());
            note(t->text(), need.width(), room.width());
            if (need.width() <= room.width())
                note(t->text() + " (lines)", need.height(), room.height());
        } else if (auto* p = qobject_cast<QPushButton*>(b)) {
            // A push button's caption and its picture share the room inside
            // the bevel; a caption of several lines counts by its widest.
            QStyleOptionButton option;
            option.initFrom(p);
            const QRect inner = style->subElementRect(QStyle::SE_PushButtonContents, &option, p);
            int room = inner.width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, p) / 2;
            if (!p->icon().isNull())
                room -= p->iconSize().width() + 4;
            int wide = 0;
            const QStringList lines = p->text().split(u'\n');
            for (const QString& line : lines)
                wide = std::max(wide, p->fontMetrics().horizontalAdvance(line));
            note(p->text(), wide, room);
            note(p->text() + " (lines)", int(lines.size()) * p->fontMetrics().lineSpacing(), p->height());
        }
    }
    return clipped;
}

// Every choice of every shown list box of the dialog that its field cuts
// once chosen ("DMS (DD").
inline QStringList ClippedChoices(CDialog* d)
{
    QStringList clipped;
    const auto note = [&clipped](const QString& text, int wide, int room) { NoteCut(clipped, text, wide, room); };
    for (QComboBox* c : d->GetWidget()->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(d->GetWidget()))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        for (int i = 0; i < c->count(); ++i)
            note(c->itemText(i), c->fontMetrics().horizontalAdvance(c->itemText(i)), field.width() - 2);
    }
    return clipped;
}

// The text of every shown one-line entry field of the dialog that does not
// fit inside its frame: the field shows a cut part ("000.000m" of
// "0+000.000m", "n CL" of "On CL").
inline QStringList ClippedFields(CDialog* d)
{
    QStringList clipped;
    for (QLineEdit* e : d->GetWidget()->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(d->GetWidget()) || e->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(e);
        option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
        const QRect inner = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
        const QMargins m = e->textMargins();
        // Qt keeps two pixels of its own either side of the text.
        const int room = inner.width() - m.left() - m.right() - 4;
        const int wide = e->fontMetrics().horizontalAdvance(e->text());
        if (wide > room)
            clipped << e->text() + " (" + QString::number(wide) + " > " + QString::number(room) + ")";
    }
    return clipped;
}

} // namespace dlgtest
