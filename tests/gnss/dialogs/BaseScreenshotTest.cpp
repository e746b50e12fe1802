// Pictures of the two base set-up dialogs and the seed dialog at 640x480,
// written beside the test executable to be looked at: every control inside
// the dialog, none over another, texts not cut.
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "BaseSetupSupport.h"
#include "gnss/dialogs/GPSDlgRefAuto.h"
#include "gnss/dialogs/GPSDlgRefKnown.h"
#include "gnss/dialogs/GPSDlgSeed.h"

namespace {

using namespace basetest;

class BaseShots : public BaseTest
{
public:
    void SetUp() override
    {
        // The base goes first: useSystem below loads the job's system through the callbacks that
        // BaseTest::SetUp installs.
        BaseTest::SetUp();
        App().SetScreen(640, 480, true);
        App().landscape = 1;
        useSystem();
    }
    // Saves the picture and checks the layout and that no text is cut.
    void check(CDialog* d, const QString& name)
    {
        const QImage img = dlgtest::Shoot(d, name);
        EXPECT_EQ(img.size(), QSize(640, 480)) << name.toStdString();
        const QStringList faults = dlgtest::LayoutFaults(d);
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ": " << faults.join(", ").toStdString();
        for (QLabel* label : d->GetWidget()->findChildren<QLabel*>()) {
            // These labels show no text that could be cut, and a width of 0 would fail for any
            // text.
            if (label->isHidden() || label->text().isEmpty() || label->width() == 0)
                continue;
            // The text is measured as a single line, so a label that wraps its text would be
            // reported here too.
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << name.toStdString() << ": " << label->text().toStdString();
        }
        for (QLineEdit* edit : d->GetWidget()->findChildren<QLineEdit*>()) {
            if (edit->isHidden() || edit->text().isEmpty())
                continue;
            EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()), edit->width())
                << name.toStdString() << ": " << edit->text().toStdString();
        }
    }
};

TEST_F(BaseShots, KnownAveragedAndSeed)
{
    profile().Reference.Latitude = 47.3811111111;
    profile().Reference.Longitude = 8.5422222222;
    profile().Reference.Height = 455.25;
    CGPSDlgRefKnown* known = CGPSDlgRefKnown::Open(g2);
    check(known, QStringLiteral("gnss_ref_known"));
    known->HideModeless();

    // Needed from here on, because send works through the driver and that exists only after
    // connecting. The known-point dialog above is drawn without a receiver.
    ASSERT_TRUE(connectReceiver());
    addPoint("CP1", 5250100.0, 462000.0, 410.0);
    for (const int mode : {0, 1}) {
        CGPSDlgRefAuto* d = CGPSDlgRefAuto::Open(g2, mode);
        // Read before the epoch is sent. send returns once the driver has published, which may be
        // before the dialog has handled its copy, so the dialog's own counter is waited for as
        // well.
        const std::uint64_t before = d->HandledCopies();
        send({Pos({47.40001, 8.50002, 500.1})});
        ASSERT_TRUE(qvtest::PumpUntil([&] { return d->HandledCopies() > before; }, 5000));
        if (mode == 1) {
            d->NameEdit().SetWindowText(QStringLiteral("CP1"));
            // Setting the text from code moves no focus, so the handler that takes in the name is
            // called by hand.
            d->OnNameKillFocus();
        }
        check(d, QStringLiteral("gnss_ref_auto_%1").arg(mode));
        d->OnCancel();
    }

    for (const int deviations : {1, 0}) {
        CGPSDlgSeed seed(g2);
        // Queued before the modal run starts, because the answer is given inside it. It takes the
        // pictures while the dialog is up, and its IDCANCEL ends the run. The captured references
        // stay valid, as seed outlives DoModalWithTitle.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            seed.ShowWindow(SW_SHOW);
            check(&seed, QStringLiteral("gnss_seed_%1").arg(deviations));
            if (deviations) {
                // Grid entry: the system's line and the deviation labels.
                seed.ModeCombo().SelectByData(1, 1);
                // The choice is made from code, so the change notice a user's pick would send is
                // passed to the dialog by hand before the second picture.
                seed.WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgSeed::IdMode), CBN_SELCHANGE), 0);
                for (UINT id : {CGPSDlgSeed::IdValue0, CGPSDlgSeed::IdValue1}) {
                    seed.Edit(id).SetWindowText(QStringLiteral("5249123.456"));
                    // Leaving the field is played the same way, for each of the two values.
                    seed.WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
                }
                check(&seed, QStringLiteral("gnss_seed_grid"));
            }
            return IDCANCEL;
        });
        seed.DoModalWithTitle(deviations, deviations ? QString() : QStringLiteral("VRS Position"));
    }
}

} // namespace
