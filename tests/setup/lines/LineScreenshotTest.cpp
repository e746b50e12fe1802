// Pictures of the four line dialogs with their slots filled, landscape and
// portrait: every caption whole, no control over another, nothing outside.
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cmath>

#include "../SetupFixture.h"
#include "setup/lines/LineModeDlg.h"
#include "setup/lines/LineModes.h"

using namespace setuptest;

namespace {

class LineScreens : public SetupTest
{
protected:
    // Saves the picture before checking anything, so a failing layout still leaves its image to
    // look at. Only visible direct children of positive width are compared; deeper descendants lie
    // inside their parent and would count as overlaps.
    void check(QWidget* top, const QString& name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(dir);
        top->grab().toImage().save(dir + "/" + name + ".png");
        std::vector<QWidget*> pieces;
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->isVisibleTo(top) && w->parentWidget() == top && w->width() > 0)
                pieces.push_back(w);
        EXPECT_GT(pieces.size(), 4u) << name.toStdString();
        for (QWidget* p : pieces) {
            EXPECT_TRUE(top->rect().contains(p->geometry())) << name.toStdString() << " outside";
            // A label that wraps may be narrower than its text, so the width test is for
            // single-line captions.
            if (auto* l = qobject_cast<QLabel*>(p); l && !l->wordWrap() && !l->text().isEmpty())
                EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width())
                    << name.toStdString() << " clipped: " << l->text().toStdString();
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(pieces[i]->geometry().intersects(pieces[j]->geometry())) << name.toStdString() << " overlap";
    }
    // Works backwards from a target to the reading, from a station at 1000, 2000, 50. For 990,
    // 2020, 10 the offsets are -10, 20 and -40: atan2 gives -26.57, wrapped to 333.43, with zenith
    // 150.79 and slope distance 45.83.
    static Shot shotTo(double e, double n, double z)
    {
        const double de = e - 1000.0, dn = n - 2000.0, dz = z - 50.0, h = std::hypot(de, dn);
        double ha = std::atan2(de, dn) / kRadPerDeg;
        if (ha < 0)
            ha += 360.0;
        return Shot(ha, 90.0 - std::atan2(dz, h) / kRadPerDeg, std::hypot(h, dz), 1.5);
    }
};

TEST_F(LineScreens, EveryMemberBothWays)
{
    orientDueNorth();
    const std::vector<Shot> shots = {shotTo(990, 2020, 10), shotTo(1010, 2020, 20), shotTo(1005, 2030, 30),
                                     shotTo(1005, 2025, 30)};
    for (const auto& [w, h, orient] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        app.SetScreen(w, h);
        CLineModes modes;
        for (int mode = 11; mode <= 14; ++mode) {
            CLineModeDlg* dlg = modes.Dialog(mode);
            dlg->SetShot(nullptr, 1);
            // Leave the last slot empty: the current row shows where the next shot goes.
            for (int i = 0; i + 1 < dlg->GetSlotCount(); ++i) {
                // The answer has to be queued before DoModal, which takes it while running.
                ModalScript::QueueAnswer(IDOK);
                dlg->DoModal();
                dlg->SetShot(&shots[size_t(i)], 0);
            }
            const QString name = QStringLiteral("line-mode-%1-%2").arg(mode).arg(QString::fromLatin1(orient));
            // The picture is taken from inside the modal run, while the dialog is up. Capturing by
            // reference is fine because DoModal runs the answer before these locals go.
            ModalScript::QueueAnswer([&, name](CDialog* d, const QString&) {
                QWidget* top = d->GetWidget();
                top->resize(w, h);
                d->ShowWindow(SW_SHOW);
                // Lets the pending resize and layout events run, so geometry is measured at the
                // new size.
                QCoreApplication::processEvents();
                check(top, name);
                return IDCANCEL;
            });
            dlg->DoModal();
        }
    }
    EXPECT_TRUE(unanswered.isEmpty());
}

} // namespace
