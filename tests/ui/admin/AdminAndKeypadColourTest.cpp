// The administrator-mode and keypad colour dialogs on the real application
// object, driven through their controls as a person would.
#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "ui/admin/AdminDlg.h"
#include "ui/admin/DlgKeyPadColor.h"
#include "app/QuorvexApp.h"
#include "platform/mfc/ModalScript.h"
#include "tools/HiDpi.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "view/NDCColours.h"

namespace {

using apptest::ProgramFolder;
using dlgtest::RealModalRuns;
using dlgtest::ScreenshotFolder;
using dlgtest::WhenModalUp;

// Every message the program prints while it lives.
struct MessageLog
{
    // Static because a Qt message handler is a plain function pointer: the lambda below can
    // capture nothing and so cannot reach a particular MessageLog.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    MessageLog()
    {
        // The list outlives the object, so it is emptied here to keep one case from seeing the
        // messages of the case before.
        lines().clear();
        // The previous handler is kept for the destructor but not called, so messages go to the
        // list alone while the log lives.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines() << text;
        });
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous;
};

// Gives each test its own application object, so a mode or colour set by one test does not reach
// the next. The queue of scripted answers is shared state instead, and is therefore cleared before
// and after each test.
class AppDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.ProgramFolder = folder.program();
        // A fatal failure in SetUp keeps the test body from running, so no test compares strings
        // that were not loaded.
        ASSERT_EQ(app.LoadLanguageResources(), 1);
        Screen(640, 480);
        ModalScript::Clear();
    }
    void TearDown() override
    {
        // An answer left in the queue means that an expected dialog did not open. The check has to
        // come before Clear, which would hide it.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
    }
    // Sets the size and the scaling together; with the fields alone, dialogs would still be laid
    // out with the factors of the former size.
    void Screen(int w, int h)
    {
        app.ScreenWidth = w;
        app.ScreenHeight = h;
        app.GetHiDpi()->InitScaling(w, h);
    }
    // Reaches the Qt widget behind the control so that real key events can be sent to it. The
    // result is null while there is no such widget, so callers check it.
    QLineEdit* CodeField(CAdminDlg& dlg) { return qobject_cast<QLineEdit*>(dlg.CodeEdit().GetWidget()); }

    // Declared before app and therefore destroyed after it.
    ProgramFolder folder;
    CQuorvexApp app;
};

// Opens the dialog once with the mode off and once with it on. The code field and the settings
// button are opposites: off leaves just the code field usable, on leaves just the button.
TEST_F(AppDialogs, AdminStateShowsWhetherTheModeIsOn)
{
    struct Case
    {
        int mode;
        int text;
        COLORREF colour;
        bool codeEnabled, settingsEnabled;
    };
    for (const Case& c : {Case{0, CAdminDlg::TextOff, RGB(255, 0, 0), true, false},
                          Case{1, CAdminDlg::TextOn, RGB(0, 128, 0), false, true}}) {
        SCOPED_TRACE(c.mode);
        app.AdminMode = c.mode;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            // A dialog of another type is answered with IDOK, not the IDCANCEL expected below, so
            // skipped checks do not go unnoticed.
            auto* dlg = dynamic_cast<CAdminDlg*>(d);
            if (!dlg)
                return IDOK;
            EXPECT_EQ(dlg->GetTitle(), CLoadStr(CAdminDlg::TextTitle));
            EXPECT_EQ(dlg->StatusText().GetWindowText(), CLoadStr(c.text));
            // The comparison above would also hold if both strings were missing, so an empty text
            // is ruled out separately.
            EXPECT_FALSE(dlg->StatusText().GetWindowText().isEmpty());
            // Only the right button (close) is offered.
            EXPECT_EQ(dlg->GetLeftButton(), nullptr);
            EXPECT_EQ(dlg->StatusText().GetTextColor(), c.colour);
            EXPECT_EQ(bool(dlg->CodeEdit().IsWindowEnabled()), c.codeEnabled);
            EXPECT_EQ(bool(dlg->SettingsButton().IsWindowEnabled()), c.settingsEnabled);
            EXPECT_TRUE(dlg->CodeEdit().IsPassword());
            return IDCANCEL;
        });
        CAdminDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Opening and closing the dialog must leave the mode as it was.
        EXPECT_EQ(app.AdminMode, c.mode);
    }
}

// Types a code one character at a time and notes the mode and the status text after each key. The
// comparisons follow once the dialog has closed, so a failure among them cannot leave it open.
TEST_F(AppDialogs, TheCodeTypedKeyByKeySwitchesTheModeOnAtItsLastCharacter)
{
    struct Case
    {
        const char* name;
        QByteArray storedHashOf; // empty: the factory code
        QString typed;
        int switchesAt; // characters typed when the mode goes on; 0: never
    };
    const std::vector<Case> cases = {
        {"factory code", {}, "dorvix", 6},
        {"one wrong letter", {}, "dorvex", 0},
        {"a prefix of the code", {}, "dorvi", 0},
        {"changed code", "s3cret", "s3cret", 6},
        {"factory code after a change", "s3cret", "dorvix", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.AdminMode = 0;
        // An empty hash selects the factory code. A changed code is stored as its SHA-256 in
        // lower-case hex, 64 digits.
        app.AdminAccessCodeHash = c.storedHashOf.isEmpty()
                                      ? QString()
                                      : QString::fromLatin1(QCryptographicHash::hash(c.storedHashOf, QCryptographicHash::Sha256).toHex());
        // Made anew for each case and before the dialog, so it covers opening, typing and closing.
        MessageLog log;
        RealModalRuns real;
        CAdminDlg dlg;
        std::vector<int> modes;
        std::vector<QString> statuses;
        // Has to be set up before DoModal, which does not return until the dialog ends. The
        // captured variables are locals that outlive that call.
        WhenModalUp([&] {
            QLineEdit* field = CodeField(dlg);
            if (!field) {
                ADD_FAILURE() << "no code field";
                // Without this the dialog would stay open and DoModal would not return.
                dlg.EndDialog(IDCANCEL);
                return;
            }
            field->setFocus();
            for (QChar ch : c.typed) {
                // One key per step, so that the exact character at which the mode changes can be
                // seen.
                QTest::keyClicks(field, QString(ch));
                modes.push_back(app.AdminMode);
                statuses.push_back(dlg.GetStatusString());
            }
            // True for the first case alone, so the picture is written once, with the mode just
            // switched on by the factory code.
            if (QWidget* w = dlg.GetWidget(); w && c.switchesAt == 6 && c.storedHashOf.isEmpty())
                w->grab().save(ScreenshotFolder() + "/admin_on_640x480.png");
            dlg.OnCancel();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Guards the indexing below: were the handler cut short, the loop would otherwise check
        // too few characters and still pass.
        ASSERT_EQ(modes.size(), size_t(c.typed.size()));
        for (size_t i = 0; i < modes.size(); ++i) {
            // i counts from 0. With switchesAt 6, i = 4 is the fifth character and still off, i =
            // 5 is the sixth and on; with 0 no character switches it.
            const bool on = c.switchesAt != 0 && int(i) + 1 >= c.switchesAt;
            EXPECT_EQ(modes[i], on ? 1 : 0) << "after character " << i + 1;
            EXPECT_EQ(statuses[i], CLoadStr(on ? CAdminDlg::TextOn : CAdminDlg::TextOff)) << "after character " << i + 1;
        }
        // Nothing of what was typed is kept or printed.
        EXPECT_FALSE(dlg.HoldsTypedCode());
        // Refused codes are checked as well as the accepted ones, since a mistyped code is close
        // to the real one.
        for (const QString& line : MessageLog::lines())
            EXPECT_FALSE(line.contains(c.typed)) << line.toStdString();
    }
}

// The stored hash is 64 hex digits and nothing else: with stray characters
// around or among them (which a lenient hex reader skips) no code matches.
TEST_F(AppDialogs, AStoredHashWithStrayCharactersNeverMatches)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash("s3cret", QCryptographicHash::Sha256).toHex());
    QString colons;
    // Puts a colon between the bytes: 32 pairs of digits and 31 colons make 95 characters.
    for (int i = 0; i < hex.size(); i += 2)
        colons += (i ? ":" : "") + hex.mid(i, 2);
    struct Case
    {
        QString stored;
        int mode;
    };
    // Both letter cases of the 64 digits match. Among the refused, 62 and 66 digits are still
    // whole bytes, so it is the length that rules them out; the others hold a character that is
    // not a hex digit.
    const Case cases[] = {
        {hex, 1},
        {hex.toUpper(), 1},
        {"x" + hex, 0},
        {hex + "-", 0},
        {" " + hex, 0},
        {colons, 0},
        {hex.left(32) + " " + hex.mid(32), 0},
        {hex.left(62), 0},
        {hex + "00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        app.AdminMode = 0;
        app.AdminAccessCodeHash = c.stored;
        EXPECT_EQ(app.CheckAdminCode("s3cret"), c.mode);
        // Puts the mode back so that the second check starts from the same state, whatever the
        // first one did to it.
        app.AdminMode = 0;
        // A stored hash that cannot be used must not count as an empty one, or damaging the
        // setting would bring the factory code back.
        EXPECT_EQ(app.CheckAdminCode("dorvix"), 0) << "nor the factory code";
    }
}

TEST_F(AppDialogs, ATypedCodeIsForgottenWhenTheDialogCloses)
{
    app.AdminMode = 0;
    RealModalRuns real;
    CAdminDlg dlg;
    bool heldWhileOpen = false;
    WhenModalUp([&] {
        QLineEdit* field = CodeField(dlg);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, "dorv");
        // Read while the dialog is open, to prove that the query can answer true; otherwise the
        // false after closing would show nothing.
        heldWhileOpen = dlg.HoldsTypedCode();
        dlg.GetWidget()->grab().save(ScreenshotFolder() + "/admin_off_640x480.png");
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(dlg.HoldsTypedCode());
    EXPECT_EQ(app.AdminMode, 0);
}

// Lays the dialog out for a wide and a tall screen and checks that its three main controls lie in
// the usable area, each more than 10 pixels high.
TEST_F(AppDialogs, AdminScreenFitsAtBothOrientations)
{
    struct Shot
    {
        int w, h;
        const char* name;
    };
    for (const Shot s : {Shot{640, 480, "admin_640x480"}, Shot{480, 640, "admin_480x640"}}) {
        SCOPED_TRACE(s.name);
        Screen(s.w, s.h);
        app.AdminMode = 0;
        QImage img;
        QRect status, code, settings;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* dlg = static_cast<CAdminDlg*>(d);
            dlg->ShowWindow(SW_SHOW);
            // The first picture is thrown away: rendering brings the pending layout up to date, so
            // the second one and the geometries below show the final positions.
            dlg->GetWidget()->grab();
            img = dlg->GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + s.name + ".png");
            // Copied out as plain rectangles, because the checks below run after the dialog has
            // closed.
            status = dlg->StatusText().GetWidget()->geometry();
            code = dlg->CodeEdit().GetWidget()->geometry();
            settings = dlg->SettingsButton().GetWidget()->geometry();
            EXPECT_GE(status.top(), dlg->GetHeaderHeight());
            // The status word fits its box.
            const CSize text = dlg->StatusText().GetTextExtent();
            EXPECT_LE(text.cx, status.width());
            EXPECT_LE(text.cy, status.height());
            return IDCANCEL;
        });
        CAdminDlg dlg;
        dlg.DoModal();
        EXPECT_EQ(img.size(), QSize(s.w, s.h));
        // The usable area leaves out a scaled strip at the bottom. contains() wants the whole
        // rectangle inside, so a control reaching into the strip by one pixel fails.
        const QRect screen(0, 0, s.w, s.h - app.GetHiDpi()->ScaleY(32));
        for (const QRect& r : {status, code, settings}) {
            EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_GT(r.height(), 10);
        }
        EXPECT_FALSE(status.intersects(code));
        EXPECT_FALSE(code.intersects(settings));
    }
}

// Counts exact matches with the alpha byte masked off, so blended edge pixels are left out and an
// opaque pixel equals the same colour without alpha.
int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
}

// The list item's centre in the list's viewport.
QPoint ItemCentre(CDlgKeyPadColor& dlg, int item)
{
    // The rectangle depends on the scroll position, so the item has to be scrolled into view
    // before this is called.
    const CRect r = dlg.List().GetItemRect(item);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(AppDialogs, KeypadColourStartsOnTheColourInUseAndOkAloneChangesNothing)
{
    const QVector<QRgb>& palette = NDCColourMap();
    // QRgb keeps red in the high byte and COLORREF in the low one, so the colour is rebuilt
    // channel by channel: 0xFF0000 becomes 0x0000FF.
    const auto ref = [&](int i) { return RGB(qRed(palette[i]), qGreen(palette[i]), qBlue(palette[i])); };
    struct Case
    {
        const char* name;
        int chooseText;
        COLORREF inUse;
        int start; // the entry marked when the list opens
        int click; // -1: OK without a click
        int result;
        int text, back;
    };
    constexpr int None = CDlgKeyPadColor::NoChoice;
    // The cases below name entry 7 as white; a changed palette should fail here and not inside one
    // of them.
    ASSERT_EQ(palette[7] & 0xFFFFFF, 0xFFFFFFu); // index 7 stores pure white
    // The index that is not being chosen stays 0. When the colour in use is off the palette and
    // nothing is clicked, even OK ends as IDCANCEL, because there is no choice to accept.
    const std::vector<Case> cases = {
        {"white labels kept", 1, RGB(255, 255, 255), 7, -1, IDOK, 7, 0},
        {"red keys kept", 0, ref(1), 1, -1, IDOK, 0, 1},
        {"a colour off the palette is no choice", 0, RGB(48, 47, 55), None, -1, IDCANCEL, 0, None},
        {"a click picks the entry", 0, RGB(48, 47, 55), None, 5, IDOK, 0, 5},
        {"a click on white labels picks blue", 1, RGB(255, 255, 255), 7, 5, IDOK, 5, 0},
        {"the last swatch", 1, RGB(1, 2, 3), None, 254, IDOK, 254, 0},
        {"the off-white swatch is white", 0, RGB(48, 47, 55), None, 7, IDOK, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (c.chooseText ? app.KeyPadTextColor : app.KeyPadBackGroundColor) = c.inUse;
        RealModalRuns real;
        CDlgKeyPadColor dlg(nullptr, c.chooseText);
        // No entry has this index, so the cases that expect a marked entry fail if the handler did
        // not run.
        int startMark = -2;
        WhenModalUp([&] {
            startMark = dlg.List().GetSelectionMark();
            if (c.click >= 0) {
                auto* list = qobject_cast<QListWidget*>(dlg.List().GetWidget());
                // Entries far down, such as 254, are outside the viewport at first, and a click
                // there would miss them.
                list->scrollToItem(list->item(c.click));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(dlg, c.click));
            }
            dlg.OnOK();
        }, false);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(startMark, c.start);
        EXPECT_EQ(dlg.GetTextColorIndex(), c.text);
        EXPECT_EQ(dlg.GetBackColorIndex(), c.back);
    }
}

// Compares the swatch images with the palette, then looks for two of them in a picture of the list
// itself, at both orientations.
TEST_F(AppDialogs, KeypadColourOffersTheSwatchesOfThePalette)
{
    const QVector<QRgb>& palette = NDCColourMap();
    struct Shot
    {
        int w, h;
        const char* name;
    };
    for (const Shot s : {Shot{640, 480, "keypad_colour_640x480"}, Shot{480, 640, "keypad_colour_480x640"}}) {
        SCOPED_TRACE(s.name);
        Screen(s.w, s.h);
        // Blue labels: the marked swatch is drawn highlighted, so neither
        // red nor white is the one marked.
        app.KeyPadTextColor = RGB(qRed(palette[5]), qGreen(palette[5]), qBlue(palette[5]));
        QImage img;
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* dlg = static_cast<CDlgKeyPadColor*>(d);
            EXPECT_EQ(dlg->GetTitle(), "Key Pad Color");
            EXPECT_EQ(dlg->List().GetItemCount(), CDlgKeyPadColor::SwatchCount);
            EXPECT_EQ(dlg->Swatches().GetImageCount(), CDlgKeyPadColor::SwatchCount);
            for (int i : {0, 1, 7, 100, 254}) {
                SCOPED_TRACE(i);
                // The image index equals the row, which is what lets a row be used directly as a
                // palette index.
                EXPECT_EQ(dlg->List().GetItemImage(i), i);
                const QImage swatch = dlg->Swatches().Get(i).toImage();
                const QRgb inside = swatch.pixel(swatch.width() / 2, swatch.height() / 2);
                // Pure white is the one colour drawn differently, as a slightly yellow white; the
                // others appear exactly as stored.
                const QRgb want = (palette[i] & 0xFFFFFF) == 0xFFFFFF ? qRgb(255, 255, 240) : palette[i];
                EXPECT_EQ(inside & 0xFFFFFF, want & 0xFFFFFF);
                // The corner belongs to the black frame around the swatch, which is why the colour
                // above is read at the centre.
                EXPECT_EQ(swatch.pixel(0, 0) & 0xFFFFFF, 0u);
            }
            dlg->ShowWindow(SW_SHOW);
            dlg->GetWidget()->grab();
            img = dlg->GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + s.name + ".png");
            // The list lies between the title bar and the bottom buttons and
            // its swatches are drawn: red as it is, white as off-white.
            const QRect list = dlg->List().GetWidget()->geometry();
            EXPECT_GE(list.top(), dlg->GetHeaderHeight());
            EXPECT_LE(list.bottom(), s.h - dlg->GetButtonBarHeight());
            // The area inside a frame one pixel wide: a 20 x 20 swatch would leave 18 x 18 = 324
            // pixels. The counts below are minimums, since the same colour may turn up elsewhere
            // in the list.
            const int inner = (dlg->Swatches().GetImageSize().width() - 2) * (dlg->Swatches().GetImageSize().height() - 2);
            EXPECT_GE(Count(img.copy(list), palette[1]), inner);
            EXPECT_GE(Count(img.copy(list), qRgb(255, 255, 240)), inner);
            return IDOK;
        });
        CDlgKeyPadColor dlg(nullptr, 1);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // OK without a click returns the entry found for the label colour set above.
        EXPECT_EQ(dlg.GetTextColorIndex(), 5);
        EXPECT_EQ(img.size(), QSize(s.w, s.h));
    }
}

} // namespace
