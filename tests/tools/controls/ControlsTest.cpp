// The edit field, the image buttons, the progress window and the
// off-screen bitmap, driven through their widgets.
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "ControlsTestSupport.h"
#include "tools/controls/BitmapDC.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/ProgressWnd.h"

using namespace ctltest;

namespace {

struct EditFixture
{
    Recorder parent;
    CEditEx edit;
    explicit EditFixture(bool multiLine = false) : edit(multiLine)
    {
        App();
        parent.Create(nullptr, CRect(0, 0, 320, 240));
        edit.Create(&parent, CRect(5, 5, 200, 30), 744);
        parent.ShowWindow(SW_SHOW);
    }
    QLineEdit* Line() const { return qobject_cast<QLineEdit*>(edit.GetWidget()); }
};

} // namespace

TEST(EditEx, InitFlagsSetLimitNumberAndPasswordStyles)
{
    struct Case
    {
        UINT flags;
        QString typed;
        QString expected;
        QLineEdit::EchoMode echo;
    };
    const QString longText(600, u'x');
    const Case cases[] = {
        {0x100, longText, longText.left(256), QLineEdit::Normal},
        {0x200, longText, longText.left(512), QLineEdit::Normal},
        {0x100 | CEditEx::StyleNumber, "-12a.5.3b", "-12.53", QLineEdit::Normal},
        {0x100 | CEditEx::StylePassword, "secret", "secret", QLineEdit::Password},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EditFixture f;
        f.edit.Init(c.flags);
        f.edit.SetFocus();
        QTest::keyClicks(f.Line(), c.typed);
        EXPECT_EQ(f.edit.GetWindowText(), c.expected);
        EXPECT_EQ(f.Line()->echoMode(), c.echo);
        EXPECT_EQ(f.edit.IsNumeric(), (c.flags & CEditEx::StyleNumber) != 0);
        // The keypad hook reads digits-only from the field.
        EXPECT_EQ(bool(f.Line()->inputMethodHints() & Qt::ImhDigitsOnly), f.edit.IsNumeric());
        EXPECT_GT(f.parent.CountCommand(744, EN_CHANGE), 0);
    }
}

TEST(EditEx, ALimitNeverCutsTextThatTheProgramPutsIn)
{
    EditFixture f;
    f.edit.Init(0x100);
    const QString stored(300, u'd');
    f.edit.SetWindowText(stored);
    EXPECT_EQ(f.edit.GetWindowText(), stored);
}

TEST(EditEx, ReadOnlyFieldTakesNoTyping)
{
    EditFixture f;
    f.edit.Init(0x100);
    f.edit.SetWindowText("1001");
    f.edit.SetReadOnly(TRUE);
    f.edit.SetFocus();
    QTest::keyClicks(f.Line(), "99");
    EXPECT_EQ(f.edit.GetWindowText(), "1001");
    EXPECT_TRUE(f.edit.IsReadOnly());
}

// A read-only field does not look like an entry: it is drawn on the
// dialog's face, where an entry has its own white ground; made editable
// again it is an entry again. The colour is read off the field as drawn,
// right of its text.
TEST(EditEx, AReadOnlyFieldIsDrawnOnTheDialogsFace)
{
    EditFixture f;
    f.edit.Init(0x100);
    f.edit.SetWindowText("1");
    auto ground = [&f] {
        const QImage img = f.Line()->grab().toImage();
        return img.pixelColor(img.width() - 8, img.height() / 2);
    };
    const QColor face = f.parent.GetWidget()->palette().color(QPalette::Window);
    const QColor entry = ground();
    ASSERT_NE(entry, face) << "the test needs an entry ground unlike the face";
    f.edit.SetReadOnly(TRUE);
    EXPECT_EQ(ground(), face);
    f.edit.SetReadOnly(FALSE);
    EXPECT_EQ(ground(), entry);
    // The plain edit class of the platform looks the same way.
    CEdit plain;
    plain.Create(&f.parent, CRect(5, 40, 200, 65), 745);
    auto* line = qobject_cast<QLineEdit*>(plain.GetWidget());
    ASSERT_NE(line, nullptr);
    plain.SetReadOnly(TRUE);
    const QImage img = line->grab().toImage();
    EXPECT_EQ(img.pixelColor(img.width() - 8, img.height() / 2), face);
}

TEST(EditEx, FontNameAndBoldReachTheWidget)
{
    EditFixture f;
    f.edit.SetFontName("Courier New");
    f.edit.SetFontBold(TRUE);
    const QFont font = f.edit.GetWidget()->font();
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
}

TEST(EditEx, HandedBackValueLastsUntilTheUserTypes)
{
    EditFixture f;
    f.edit.Init(0x102);
    f.edit.ModeReturn("45.0000", 0.785398, CEditEx::ReturnValue);
    EXPECT_EQ(f.edit.GetWindowText(), "45.0000");
    EXPECT_EQ(f.edit.GetReturnState(), CEditEx::ReturnValue);
    EXPECT_DOUBLE_EQ(f.edit.GetValue(), 0.785398);
    f.edit.SetPoint(Pnt("1001", 10.0, 20.0, 3.5));
    EXPECT_TRUE(f.edit.HasPoint());
    EXPECT_EQ(f.edit.GetPoint().Id, "1001");

    f.edit.SetFocus();
    QTest::keyClick(f.Line(), Qt::Key_End);
    QTest::keyClicks(f.Line(), "1");
    EXPECT_EQ(f.edit.GetReturnState(), CEditEx::ReturnNone);
    EXPECT_EQ(f.edit.GetValue(), NOVALUE);
    EXPECT_FALSE(f.edit.HasPoint()) << "typing unlinks the picked point";
}

TEST(EditEx, KeypadTextEndsLikeTypingAndEnter)
{
    EditFixture f;
    f.edit.Init(0x100);
    f.edit.ModeReturn("12.000", 12.0, CEditEx::ReturnPicked);
    // What the keypad does: text, Enter posted, marker set.
    f.edit.SetWindowText("15.5");
    f.edit.SetKeypadMarker(true);
    const int changes = f.parent.CountCommand(744, EN_CHANGE);
    ASSERT_TRUE(f.edit.PostMessage(WM_KEYDOWN, 0x0D));
    ASSERT_TRUE(PumpUntil([&] { return !f.edit.GetKeypadMarker(); }));
    EXPECT_TRUE(f.edit.IsEditEnded());
    EXPECT_EQ(f.parent.CountCommand(744, EN_CHANGE), changes + 1);
    EXPECT_EQ(f.edit.GetReturnState(), CEditEx::ReturnNone) << "the keypad's text is typed text";
    EXPECT_EQ(f.edit.GetWindowText(), "15.5");
}

TEST(EditEx, FocusRegistersTheFieldWithItsHost)
{
    EditFixture f;
    Recorder host;
    host.Create(nullptr, CRect(0, 0, 10, 10));
    CEditEx other;
    other.Create(&f.parent, CRect(5, 40, 200, 60), 745);
    other.ShowWindow(SW_SHOW);
    // Without a host the parent hears of it; with one, the host does.
    f.edit.Init(0x100);
    other.Init(0x100, &host);
    f.parent.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.parent.GetWidget()));
    f.edit.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == f.edit.GetWidget(); }));
    other.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == other.GetWidget(); }));
    f.edit.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == f.edit.GetWidget(); }));
    ASSERT_FALSE(f.parent.registrations.empty());
    EXPECT_EQ(f.parent.registrations.front(), (std::pair<WPARAM, LPARAM>(744, LPARAM(f.edit.GetSafeHwnd()))));
    ASSERT_EQ(host.registrations.size(), 1u);
    EXPECT_EQ(host.registrations.front().second, LPARAM(other.GetSafeHwnd()));
    // Focus loss reaches both the parent and the host.
    EXPECT_EQ(f.parent.CountCommand(745, EN_KILLFOCUS), 1);
    EXPECT_EQ(host.CountCommand(745, EN_KILLFOCUS), 1);
    EXPECT_EQ(f.edit.GetClassName(), "Edit");
}

// The focus goes with the window and comes back while the user is about to
// type; the program rewrote the field meanwhile (as leaving a field does),
// which drops the selection and puts the caret at the end. Back with its
// window, the field takes up where the user was: ctrl+a then typing still
// replaces its text, a caret still inserts where it stood, and a text the
// program changed is selected whole. Focus moved within the window, and the
// window's first activation, leave the caret where it is.
TEST(EditEx, FocusBackWithItsWindowTakesUpWhereTheUserWas)
{
    struct Case
    {
        const char* name;
        int selStart, selEnd; // before the focus goes; (0, -1) all
        bool leaves;          // the focus went with the window first
        const char* rewritten;
        Qt::FocusReason back;
        bool multiLine;
        QString expected;
    } cases[] = {
        {"all selected", 0, -1, true, "1000.000m", Qt::ActiveWindowFocusReason, false, "1020"},
        {"caret", -1, 4, true, "1000.000m", Qt::ActiveWindowFocusReason, false, "10001020.000m"},
        {"changed meanwhile", -1, 4, true, "1000.500m", Qt::ActiveWindowFocusReason, false, "1020"},
        {"moved within the window", 0, -1, true, "1000.000m", Qt::OtherFocusReason, false, "1000.000m1020"},
        {"first activation", 0, -1, false, "1000.000m", Qt::ActiveWindowFocusReason, false, "1000.000m1020"},
        {"viewer", 0, -1, true, "1000.000m", Qt::ActiveWindowFocusReason, true, "1000.000m1020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f(c.multiLine);
        f.edit.SetWindowText("1000.000m");
        f.edit.SetSel(c.selStart, c.selEnd);
        QWidget* w = f.edit.GetWidget();
        if (c.leaves) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(w, &out);
        }
        f.edit.SetWindowText(c.rewritten);
        f.edit.SetSel(-1, -1);
        QFocusEvent in(QEvent::FocusIn, c.back);
        QCoreApplication::sendEvent(w, &in);
        QTest::keyClicks(w, "1020");
        EXPECT_EQ(f.edit.GetWindowText(), c.expected);
        EXPECT_EQ(f.parent.CountCommand(744, EN_SETFOCUS), 1) << "the parent still hears of the focus";
    }
}

TEST(EditEx, MultiLineShowsTheEndOfALongText)
{
    EditFixture f(true);
    f.edit.MoveWindow(0, 0, 200, 80);
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QString("line %1\r\n").arg(i);
    text += "last line";
    f.edit.SetWindowText(text);
    f.edit.SetSel(-1, int(text.size()));
    f.edit.ScrollCaret();
    auto* t = qobject_cast<QPlainTextEdit*>(f.edit.GetWidget());
    ASSERT_NE(t, nullptr);
    t->grab();
    EXPECT_GT(t->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(t->verticalScrollBar()->value(), t->verticalScrollBar()->maximum() - 1);
    EXPECT_TRUE(t->textCursor().atEnd());
    EXPECT_TRUE(t->viewport()->rect().contains(t->cursorRect())) << "the last line is in view";
    EXPECT_EQ(f.edit.GetWindowText(), text) << "line ends come back as they went in";
}

TEST(Btn, ImagesByNumberAndMissingOnes)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    struct Case
    {
        int image;
        bool drawn;
    };
    // 594 is in the English module; 99999 is not: no image, no failure.
    for (const Case c : {Case{594, true}, Case{99999, false}, Case{0, false}}) {
        SCOPED_TRACE(c.image);
        CBtn b;
        ASSERT_TRUE(b.Initialize(&parent, 1151, c.image, "Store point", 0, 32, 0));
        EXPECT_EQ(b.HasImage(), c.drawn);
        EXPECT_EQ(b.GetTooltipText(), "Store point");
        EXPECT_EQ(b.GetWidget()->toolTip(), "Store point");
        // A button without an image shows its text as caption.
        EXPECT_EQ(b.GetWindowText(), c.drawn ? QString() : QString("Store point"));
        EXPECT_EQ(parent.GetDlgItem(1151), &b);
    }
}

TEST(Btn, DisabledImageCaptionLargeFontAndClear)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    CBtn b;
    ASSERT_TRUE(b.AddButton(&parent, 2624, 0, CRect(0, 0, 120, 40), 594, QString(), 0, 32, 0));
    b.SetDisabledImage(628);
    b.SetWindowText("Store");
    b.EnableLargeFont();
    b.SetAlign(CCeButtonST::AlignVertical);
    auto* tb = qobject_cast<QToolButton*>(b.GetWidget());
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->text(), "Store");
    EXPECT_EQ(tb->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(tb->font().bold());
    const QImage normal = tb->icon().pixmap(32, 32, QIcon::Normal).toImage();
    const QImage disabled = tb->icon().pixmap(32, 32, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled) << "the disabled state has its own image";
    b.Clear();
    EXPECT_FALSE(b.HasImage());
    EXPECT_EQ(tb->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_FALSE(b.AddButton(&parent, 2624, 0, CRect(), 594, QString())) << "made once";
}

// A caption-only button with a disabled image set keeps showing its caption:
// the disabled image never stands in for the missing normal one.
TEST(Btn, DisabledImageWithoutNormalImageShowsNothing)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    CBtn b;
    ASSERT_TRUE(b.AddButton(&parent, 2625, 0, CRect(0, 0, 120, 40), 0, QString(), 1, 24, 0));
    b.SetWindowText("Trk");
    b.SetDisabledImage(628);
    EXPECT_FALSE(b.HasImage());
    EXPECT_EQ(qobject_cast<QToolButton*>(b.GetWidget())->toolButtonStyle(), Qt::ToolButtonTextOnly);
    // Given a normal image later, the disabled one joins it.
    b.SetImage(594);
    auto* tb = qobject_cast<QToolButton*>(b.GetWidget());
    EXPECT_NE(tb->icon().pixmap(24, 24, QIcon::Normal).toImage(), tb->icon().pixmap(24, 24, QIcon::Disabled).toImage());
}

// A picture above its caption in a button too low for both is drawn smaller,
// or beside the caption where it would be too small to read, so that the
// caption shows whole (the stake bar's Exit at 640 x 480); a button with
// room keeps the picture's own size over its caption.
TEST(Btn, APictureOverItsCaptionLeavesTheCaptionRoom)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    parent.ShowWindow(SW_SHOW); // sizes reach a shown button at once
    struct Case
    {
        int height;
        bool full;
    };
    for (const Case c : {Case{64, false}, Case{40, false}, Case{32, false}, Case{120, true}}) {
        SCOPED_TRACE(c.height);
        CBtn b;
        ASSERT_TRUE(b.AddButton(&parent, 2626, 0, CRect(0, 0, 90, 30), 595, QString(), 0, 64, 0));
        b.SetAlign(CCeButtonST::AlignVertical);
        b.SetWindowText("Exit");
        b.MoveWindow(0, 0, 90, c.height);
        b.ShowWindow(SW_SHOW);
        auto* tb = qobject_cast<QToolButton*>(b.GetWidget());
        ASSERT_NE(tb, nullptr);
        ASSERT_EQ(tb->height(), c.height);
        // What picture and caption need, as they are drawn, fits the button.
        const QFontMetrics fm(b.GetCaptionFont());
        if (b.IsPictureBesideCaption()) {
            EXPECT_LE(std::max(tb->iconSize().height(), fm.height()) + 6, c.height);
            EXPECT_LE(tb->iconSize().width() + 4 + fm.horizontalAdvance("Exit") + 6, tb->width());
        } else {
            // The style's own need, with the caption's line in the type it is drawn in.
            EXPECT_LE(tb->sizeHint().height() - tb->fontMetrics().height() + fm.height(), c.height);
            EXPECT_LE(fm.horizontalAdvance("Exit") + 6, tb->width());
        }
        EXPECT_EQ(tb->iconSize() == QSize(64, 64), c.full) << tb->iconSize().height();
        EXPECT_GE(tb->iconSize().height(), 16) << "still a picture one can make out";
        // Made higher again, the picture comes back to its own size, over the caption.
        b.MoveWindow(0, 0, 90, 160);
        EXPECT_EQ(tb->iconSize(), QSize(64, 64));
        EXPECT_FALSE(b.IsPictureBesideCaption());
    }
}

// A caption under its picture that is wider than the button is drawn in a
// smaller type rather than cut short ("Ins...ent" on the instrument bar); one
// that fits keeps the button's own type.
TEST(Btn, AWideCaptionUnderItsPictureIsDrawnSmaller)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    struct Case
    {
        int width;
        bool smaller;
    };
    for (const Case c : {Case{62, true}, Case{200, false}}) {
        SCOPED_TRACE(c.width);
        CBtn b;
        ASSERT_TRUE(b.AddButton(&parent, 2627, 0, CRect(0, 0, c.width, 130), 595, QString(), 0, 32, 0));
        b.SetAlign(CCeButtonST::AlignVertical);
        b.SetWindowText("Instrument");
        QWidget* w = b.GetWidget();
        w->setFont([] {
            QFont f;
            f.setPixelSize(15);
            return f;
        }());
        const QFont f = b.GetCaptionFont();
        EXPECT_LE(QFontMetrics(f).horizontalAdvance("Instrument"), w->width() - 8);
        EXPECT_EQ(QFontInfo(f).pixelSize() < 15, c.smaller);
    }
}

// A caption beside its picture on a button that opens a further menu ends
// before the arrow at the right edge ("Data Managemen" under the arrow on
// the upright main menu); without the arrow the same caption keeps its type.
TEST(Btn, ACaptionBesideItsPictureEndsBeforeTheFurtherMenuArrow)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 480, 240));
    const QString caption = QStringLiteral("Data Management");
    QFont type;
    type.setPixelSize(16);
    type.setBold(true);
    const int width = 8 + 32 + 4 + QFontMetrics(type).horizontalAdvance(caption) + 2;
    for (const bool arrow : {false, true}) {
        SCOPED_TRACE(arrow ? "arrow" : "no arrow");
        CBtn b;
        ASSERT_TRUE(b.AddButton(&parent, 2629, 0, CRect(0, 0, width, 78), 595, QString(), 0, 32, 1));
        b.SetAlign(CCeButtonST::AlignHorizontal);
        b.GetWidget()->setFont(type);
        b.SetWindowText(caption);
        b.SetSubMenuArrow(arrow);
        auto* tb = qobject_cast<QToolButton*>(b.GetWidget());
        const int arrowReach = arrow ? std::max(4, tb->height() / 5) + 6 : 0;
        const QFont f = b.GetCaptionFont();
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(caption) + tb->iconSize().width() + 4 + arrowReach, tb->width() - 8);
        EXPECT_EQ(QFontInfo(f).pixelSize() < 16, arrow);
    }
}

// A caption of words too wide for one line under its picture, in any type,
// gets a line for each word rather than being cut short in its middle
// ("Old...rr." on a narrow bar); one that fits stays on one line.
TEST(Btn, ACaptionTooWideForOneLineGoesOntoALinePerWord)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    parent.ShowWindow(SW_SHOW);
    struct Case
    {
        int width;
        const char* drawn;
    };
    for (const Case c : {Case{38, "Old\ncorr."}, Case{90, "Old corr."}}) {
        SCOPED_TRACE(c.width);
        CBtn b;
        ASSERT_TRUE(b.AddButton(&parent, 2628, 0, CRect(0, 0, c.width, 102), 595, QString(), 1, 32, 0));
        b.SetAlign(CCeButtonST::AlignOverlap);
        b.EnableLargeFont();
        b.SetWindowText("Old corr.");
        b.ShowWindow(SW_SHOW);
        auto* tb = qobject_cast<QToolButton*>(b.GetWidget());
        ASSERT_EQ(tb->width(), c.width);
        EXPECT_EQ(b.GetCaptionLines(), QString::fromLatin1(c.drawn));
        const QFontMetrics fm(b.GetCaptionFont());
        const QStringList lines = b.GetCaptionLines().split(u'\n');
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), tb->width() - 8) << line.toStdString();
        EXPECT_LE(tb->iconSize().height() + int(lines.size()) * fm.height(), tb->height());
        EXPECT_EQ(b.GetWindowText(), QStringLiteral("Old corr.")) << "the caption itself is kept";
    }
}

TEST(Btn, ToggleButtonsPushOnAndOffAndSendTheirCommand)
{
    App();
    Recorder parent;
    parent.Create(nullptr, CRect(0, 0, 320, 240));
    CBtn toggle, plain;
    toggle.Initialize(&parent, 2916, 0, "Track", 1, 32, 1);
    plain.Initialize(&parent, 1188, 0, "Delete", 0, 32, 1);
    parent.ShowWindow(SW_SHOW);
    QTest::mouseClick(toggle.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(toggle.GetCheck(), 1);
    QTest::mouseClick(toggle.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(toggle.GetCheck(), 0);
    QTest::mouseClick(plain.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(plain.GetCheck(), 0) << "a push button keeps no state";
    EXPECT_EQ(parent.CountCommand(2916, 0), 2);
    EXPECT_EQ(parent.CountCommand(1188, 0), 1);
    toggle.SetCheck(1);
    EXPECT_TRUE(qobject_cast<QToolButton*>(toggle.GetWidget())->isChecked());
}

TEST(ProgressWnd, AWorkerSeesTheCancelAndMovesTheBar)
{
    App();
    Recorder main;
    main.Create(nullptr, CRect(0, 0, 640, 480));
    main.ShowWindow(SW_SHOW);
    CProgressWnd progress(&main, "Building surface", FALSE, TRUE);
    progress.SetRange(0, 100, 5);
    ASSERT_TRUE(progress.IsWindowVisible());

    std::atomic<int> steps{0};
    std::atomic<bool> stopped{false};
    std::thread worker([&] {
        while (!progress.PeekAndPump()) {
            progress.StepIt();
            progress.SetText(QString("Triangle %1").arg(steps.load()));
            ++steps;
            std::this_thread::yield();
        }
        stopped = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return steps.load() > 10; }));
    auto* cancel = progress.GetWidget()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return stopped.load(); }));
    worker.join();
    EXPECT_TRUE(progress.Cancelled());
    // The window shows what the worker set once the UI thread gets to it.
    ASSERT_TRUE(PumpUntil([&] { return progress.GetWidget()->findChild<QLabel*>()->text().startsWith("Triangle"); }));
    EXPECT_EQ(progress.GetWidget()->windowTitle(), "Building surface");
}

// A text longer than the first one is shown whole: the window grows for it
// over the main window at the program's font, in both orientations.
TEST(ProgressWnd, ALongerTextIsShownWhole)
{
    App();
    // The program's type on its own screen is about twice the tests'.
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPointSizeF(saved.pointSizeF() * 2);
    QApplication::setFont(large);
    struct Restore
    {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{saved};
    for (const QSize screen : {QSize(640, 480), QSize(480, 640)}) {
        SCOPED_TRACE(screen.width());
        Recorder main;
        main.Create(nullptr, CRect(0, 0, screen.width(), screen.height()));
        main.ShowWindow(SW_SHOW);
        CProgressWnd progress(&main, "Instrument", FALSE, FALSE);
        progress.SetText("Turning");
        progress.Show();
        progress.SetText("Locking onto the prism...");
        auto* label = progress.GetWidget()->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        const auto whole = [label] {
            const int needed = label->heightForWidth(label->width());
            return label->text().startsWith("Locking") && needed <= label->height()
                   && label->fontMetrics().horizontalAdvance("Locking") <= label->width();
        };
        EXPECT_TRUE(PumpUntil(whole)) << label->width() << " x " << label->height();
        EXPECT_LE(progress.GetWidget()->width(), screen.width());
        progress.GetWidget()->grab().save(QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/locking-%1.png").arg(screen.width()));
    }
}

TEST(ProgressWnd, ACancelWaitsForTheNextPollAndClearResetsIt)
{
    App();
    CProgressWnd progress(nullptr, "Import", FALSE, TRUE);
    progress.SetRange(0, 10, 4);
    EXPECT_FALSE(progress.PeekAndPump());
    // Pressed while the job is busy elsewhere: nobody polls.
    QTest::mouseClick(progress.GetWidget()->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(progress.PeekAndPump());
    EXPECT_TRUE(progress.PeekAndPump()) << "still cancelled at a second look";
    progress.Clear();
    EXPECT_FALSE(progress.Cancelled());
    EXPECT_EQ(progress.GetPos(), 0);
}

// The caption says what the cancel stops; a worker may set it too, and an
// empty one is the standard caption again.
TEST(ProgressWnd, TheCancelCaptionFollowsItsSetter)
{
    App();
    CProgressWnd progress(nullptr, "Search", FALSE, TRUE);
    auto* cancel = progress.GetWidget()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    const QString standard = cancel->text();
    EXPECT_FALSE(standard.isEmpty());
    progress.SetCancelText("Stop Search");
    EXPECT_EQ(cancel->text(), "Stop Search");
    EXPECT_EQ(progress.GetCancelText(), "Stop Search");
    std::thread worker([&] { progress.SetCancelText(QString()); });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return cancel->text() == standard; }));
    EXPECT_EQ(progress.GetCancelText(), QString());
}

TEST(ProgressWnd, PositionStaysInTheRange)
{
    App();
    CProgressWnd progress(nullptr, "Export", TRUE, FALSE);
    EXPECT_FALSE(progress.GetWidget()->findChild<QPushButton*>()->isVisibleTo(progress.GetWidget()));
    progress.SetRange(0, 10, 4);
    EXPECT_EQ(progress.StepIt(), 4);
    EXPECT_EQ(progress.StepIt(), 8);
    EXPECT_EQ(progress.StepIt(), 1) << "past the end it starts again";
    EXPECT_EQ(progress.SetPos(50), 1);
    EXPECT_EQ(progress.GetPos(), 10);
    progress.SetPos(-3);
    EXPECT_EQ(progress.GetPos(), 0);
    progress.OffsetPos(7);
    EXPECT_EQ(progress.GetPos(), 7);
}

TEST(BitmapDC, DrawsOffScreenAndMeasuresText)
{
    CBitmapDC dc(60, 40);
    dc.FillSolidRect(CRect(10, 10, 20, 20), RGB(255, 0, 0));
    const CSize ext = dc.GetStringExtent("1001 KERB");
    EXPECT_GT(ext.cx, 20);
    EXPECT_GT(ext.cy, 5);
    const QImage img = dc.Close();
    ASSERT_EQ(img.size(), QSize(60, 40));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
    // Drawing after Close goes nowhere and harms nothing.
    dc.FillSolidRect(CRect(0, 0, 60, 40), RGB(0, 0, 255));
    EXPECT_EQ(dc.Close().pixelColor(5, 5), QColor(Qt::white));
}
