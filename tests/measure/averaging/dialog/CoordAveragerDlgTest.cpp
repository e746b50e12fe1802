// The averaging dialog driven as a user would: the grid's rows and header,
// the weighted check box and its rules, the mean and spread shown below the
// grid, the "* " marker of a mean that moved the point, OK and apply, and OK
// refused while there is no mean. Pictures in both screen shapes.

#include "../../../ui/dialogs/DialogTestSupport.h"

#include "../AveragingTestSupport.h"
#include "measure/averaging/dialog/CoordAveragerDlg.h"
#include "platform/mfc/MoreControls.h"
#include "ui/units/CSurveyUtility.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>

using namespace dlgtest;

namespace {

class AveragerDlgTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        units.SetUnitLen(UL_Metre, 0);
        units.SetPrecLen(3, 0);
        point = MakeJobPoint(QStringLiteral("100"), 20.0, 10.0, 5.0);
        averager.SetPoint(point.get());
    }
    void Add(double e, double n, double z, int source = AvgSourceTotalStation, double sigma = 0.0)
    {
        CCoordAv_Point* o = averager.FindOrAddObservation(Pnt(QStringLiteral("100"), e, n, z), 1, source,
                                                          QStringLiteral("2026-12-0%1").arg(averager.GetCount() + 1));
        if (source == AvgSourceGnss)
            o->SetGnssValues(1.25, 9, sigma, sigma, sigma, QStringLiteral("RTK Fixed"));
    }
    // Runs the dialog on the averager; act drives it once it is up.
    int Run(CCoordAveragerDlg& dlg, std::function<int()> act)
    {
        dlg.SetUnits(&units);
        dlg.SetAverager(&averager);
        ModalScript::QueueAnswer([act](CDialog*, const QString&) { return act(); });
        return dlg.DoModal();
    }
    QString Len(double v) const { return units.FormatLength(v, 0, UL_Job, UL_Job, -1); }
    static void Click(CCoordAveragerDlg& dlg, int row, int col) { dlg.Grid().OnViewClicked(row, col, false); }

    CSurveyUtility units;
    std::unique_ptr<CgPoint> point;
    CCoordAverager averager;
};

TEST_F(AveragerDlgTest, TotalStationRowsTogglesAndMarker)
{
    Add(20.0, 10.0, 5.0);
    Add(22.0, 12.0, 7.0);
    Add(40.0, 30.0, 25.0); // the outlier that pulls the mean off the point
    CCoordAveragerDlg dlg;
    EXPECT_EQ(Run(dlg,
                  [&] {
                      EXPECT_EQ(dlg.Grid().GetColumnCount(), 12);
                      EXPECT_EQ(dlg.Grid().GetRowCount(), 4);
                      EXPECT_EQ(dlg.Grid().GetItemText(0, 5), CLoadStr(15709));
                      EXPECT_FALSE(dlg.WeightedBox().IsWindowEnabled()) << "total-station observations";
                      EXPECT_EQ(dlg.IsWeighted(), 0);
                      EXPECT_TRUE(dlg.GetTitle().startsWith("* ")) << dlg.GetTitle().toStdString();
                      EXPECT_TRUE(dlg.GetTitle().endsWith(CLoadStr(15510) + " 100"));
                      // Mean of the three: (27.333, 17.333, 12.333).
                      EXPECT_EQ(dlg.ResultText(0), CLoadStr(15514) + Len(52.0 / 3));
                      EXPECT_EQ(dlg.Grid().GetItemText(3, 1), "2");
                      EXPECT_EQ(dlg.Grid().GetItemText(3, 5), "TS");
                      EXPECT_EQ(dlg.Grid().GetItemText(3, 6), "") << "GNSS columns empty for a shot";
                      EXPECT_EQ(dlg.Grid().GetItemImage(3, 0), CCoordAveragerDlg::ImageUsed);

                      // The header refreshes without toggling anything.
                      Click(dlg, 0, 2);
                      for (int i = 0; i < 3; ++i)
                          EXPECT_EQ(averager.IsObservationUsed(i), 1);

                      // Excluding the outlier: mean (21, 11, 6), 1 away from
                      // the point in each coordinate, still marked.
                      Click(dlg, 3, 4);
                      EXPECT_EQ(averager.IsObservationUsed(2), 0);
                      EXPECT_EQ(dlg.Grid().GetItemImage(3, 0), CCoordAveragerDlg::ImageExcluded);
                      EXPECT_EQ(dlg.Grid().GetItemText(3, 2), "") << "no residual for an excluded row";
                      EXPECT_EQ(dlg.ResultText(0), CLoadStr(15514) + Len(11.0));
                      EXPECT_EQ(dlg.ResultText(1), CLoadStr(15515) + Len(21.0));
                      EXPECT_EQ(dlg.ResultText(2), CLoadStr(15516) + Len(6.0));
                      EXPECT_EQ(dlg.ResultText(3), CLoadStr(16220) + Len(1.0));
                      EXPECT_EQ(dlg.ResultText(5), CLoadStr(16222) + Len(1.0));
                      EXPECT_EQ(dlg.Grid().GetItemText(1, 2), Len(std::sqrt(2.0)));
                      EXPECT_EQ(dlg.Grid().GetItemText(1, 3), Len(1.0)) << "mean minus observation";
                      EXPECT_TRUE(dlg.GetTitle().startsWith("* "));
                      // Only the point's own observation: the mean is the point.
                      Click(dlg, 2, 1);
                      EXPECT_FALSE(dlg.GetTitle().startsWith("* ")) << dlg.GetTitle().toStdString();
                      return IDOK;
                  }),
              IDOK);
    int weighted = -1;
    EXPECT_EQ(dlg.GetResult(&weighted), 0) << "OK is not apply";
    EXPECT_EQ(weighted, 0);
    EXPECT_EQ(averager.IsObservationUsed(1), 0) << "the edits stay on the copy the caller gave";
}

TEST_F(AveragerDlgTest, GnssWeightedCheckBoxAndApply)
{
    Add(20.0, 10.0, 5.0, AvgSourceGnss, 0.01);
    Add(22.0, 12.0, 7.0, AvgSourceGnss, 0.03);
    averager.SetMethod(1);
    CCoordAveragerDlg dlg;
    EXPECT_EQ(Run(dlg,
                  [&] {
                      EXPECT_TRUE(dlg.WeightedBox().IsWindowEnabled());
                      EXPECT_EQ(dlg.WeightedBox().GetCheck(), 1);
                      // Weights 1/0.01 and 1/0.03: 3:1, so N = (3*10 + 12) / 4.
                      EXPECT_EQ(dlg.ResultText(0), CLoadStr(15514) + Len(10.5));
                      EXPECT_EQ(dlg.Grid().GetItemText(1, 5), "GNSS");
                      EXPECT_EQ(dlg.Grid().GetItemText(1, 6), "1.25");
                      EXPECT_EQ(dlg.Grid().GetItemText(1, 7), "9");
                      EXPECT_EQ(dlg.Grid().GetItemText(2, 8), Len(0.03));
                      EXPECT_EQ(dlg.Grid().GetItemText(2, 11), "RTK Fixed");
                      // A tap on the check box itself.
                      auto* box = qobject_cast<QAbstractButton*>(dlg.WeightedBox().GetWidget());
                      EXPECT_NE(box, nullptr);
                      if (box)
                          box->click();
                      EXPECT_EQ(dlg.IsWeighted(), 0);
                      EXPECT_EQ(dlg.ResultText(0), CLoadStr(15514) + Len(11.0)) << "standard mean";
                      return int(CCoordAveragerDlg::IdApply);
                  }),
              IDOK);
    int weighted = -1;
    EXPECT_EQ(dlg.GetResult(&weighted), 1);
    EXPECT_EQ(weighted, 0);
}

TEST_F(AveragerDlgTest, FeetJobShowsSigmasInFeet)
{
    units.SetUnitLen(UL_IntlFoot, 0);
    Add(20.0, 10.0, 5.0, AvgSourceGnss, 0.3048);
    CCoordAveragerDlg dlg;
    Run(dlg, [&] {
        EXPECT_EQ(dlg.Grid().GetItemText(1, 8), Len(1.0)) << "metres to the job's feet";
        return IDCANCEL;
    });
}

TEST_F(AveragerDlgTest, NoMeanRefusesOkAndApply)
{
    Add(20.0, 10.0, 5.0);
    Add(22.0, 12.0, 7.0);
    averager.SetObservationUsed(0, 0);
    averager.SetObservationUsed(1, 0);
    QStringList messages;
    CCoordAveragerDlg dlg;
    EXPECT_EQ(Run(dlg,
                  [&] {
                      EXPECT_EQ(dlg.ResultText(0), CLoadStr(15514)) << "no value without a mean";
                      for (UINT button : {UINT(IDOK), CCoordAveragerDlg::IdApply}) {
                          ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                              messages << text;
                              return IDOK;
                          });
                          dlg.SendMessage(WM_COMMAND, WPARAM(button), 0);
                          EXPECT_FALSE(dlg.HasScriptedRunEnded()) << "the dialog stays open";
                      }
                      return IDCANCEL;
                  }),
              IDCANCEL);
    EXPECT_EQ(messages, QStringList({CLoadStr(16251), CLoadStr(16251)}));
    EXPECT_EQ(dlg.GetResult(nullptr), 0);
}

TEST_F(AveragerDlgTest, PointSetShowsNamesAndNoCheckBox)
{
    CCoordAverager set;
    set.FindOrAddObservation(Pnt("7", 1.0, 2.0, 3.0, "FENCE"), 1, AvgSourceUser, QString());
    set.FindOrAddObservation(Pnt("8", 3.0, 4.0, 5.0, "GATE"), 1, AvgSourceUser, QString());
    CCoordAveragerDlg dlg;
    dlg.SetUnits(&units);
    dlg.SetAverager(&set);
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        EXPECT_EQ(dlg.Grid().GetColumnCount(), 5);
        EXPECT_EQ(dlg.Grid().GetItemText(0, 1), CLoadStr(22339));
        EXPECT_EQ(dlg.Grid().GetItemText(2, 1), "8");
        EXPECT_EQ(dlg.Grid().GetItemText(2, 4), "GATE");
        EXPECT_FALSE(dlg.WeightedBox().GetWidget()->isVisibleTo(dlg.GetWidget()));
        EXPECT_EQ(dlg.GetButtonLayout(), 1);
        EXPECT_EQ(dlg.GetTitle(), CLoadStr(15510)) << "no ID and no marker without a point";
        EXPECT_EQ(dlg.ResultText(1), CLoadStr(15515) + Len(2.0));
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(AveragerDlgTest, PicturesBothWays)
{
    Add(20.0, 10.0, 5.0, AvgSourceGnss, 0.012);
    Add(20.011, 10.008, 5.02, AvgSourceGnss, 0.015);
    Add(19.994, 9.991, 4.985, AvgSourceGnss, 0.02);
    averager.SetObservationUsed(2, 0);
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        App().SetScreen(w, h, true);
        CCoordAveragerDlg dlg;
        Run(dlg, [&, w = w, h = h, name = QString::fromLatin1(name)] {
            QWidget* top = dlg.GetWidget();
            top->resize(w, h);
            dlg.ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            top->grab().toImage().save(dir + "/averaging-" + name + ".png");
            std::vector<QWidget*> shown;
            for (QWidget* c : top->findChildren<QWidget*>())
                if (c->parentWidget() == top && c->isVisibleTo(top) && c->width() > 0)
                    shown.push_back(c);
            EXPECT_GE(shown.size(), 9u);
            for (size_t i = 0; i < shown.size(); ++i) {
                EXPECT_TRUE(top->rect().contains(shown[i]->geometry())) << "outside the dialog";
                if (auto* l = qobject_cast<QLabel*>(shown[i]); l && !l->text().isEmpty())
                    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width())
                        << "clipped: " << l->text().toStdString();
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << "overlap " << shown[i]->metaObject()->className() << " and "
                        << shown[j]->metaObject()->className();
            }
            return IDCANCEL;
        });
    }
}

// A job on a projected grid: northings of seven digits. Every figure of the
// mean and its spread shows whole on its line in both screen shapes, never
// wrapped out of sight under its label.
TEST_F(AveragerDlgTest, GridCoordinatesShowWholeInBothShapes)
{
    point = MakeJobPoint(QStringLiteral("G1"), 482145.045, 3767953.830, 352.418);
    averager.SetPoint(point.get());
    Add(482145.045, 3767953.830, 352.418, AvgSourceGnss, 0.012);
    Add(482145.046, 3767953.870, 352.419, AvgSourceGnss, 0.015);
    const ProgramSizedFont font;
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        App().SetScreen(w, h, true);
        CCoordAveragerDlg dlg;
        Run(dlg, [&, w = w, h = h, name = QString::fromLatin1(name)] {
            QWidget* top = dlg.GetWidget();
            top->resize(w, h);
            dlg.ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            top->grab().toImage().save(dir + "/averaging-grid-" + name + ".png");
            int figures = 0;
            for (QLabel* l : top->findChildren<QLabel*>()) {
                if (!l->isVisibleTo(top) || !l->text().contains(QLatin1String(": ")))
                    continue;
                ++figures;
                const QFontMetrics fm(l->font());
                EXPECT_LE(fm.horizontalAdvance(l->text()), l->width()) << "cut: " << l->text().toStdString();
                EXPECT_GE(l->height(), fm.height()) << "no room for the line: " << l->text().toStdString();
                EXPECT_TRUE(top->rect().contains(l->geometry())) << l->text().toStdString();
            }
            EXPECT_EQ(figures, 6);
            EXPECT_EQ(LayoutFaults(&dlg).join(", "), QString());
            return IDCANCEL;
        });
    }
}

// At the program's font on both screens every cell of the table shows its
// text whole ("0.…", "2026-12-3…" were cut): a column is as wide as its
// widest cell.
TEST_F(AveragerDlgTest, TableCellsWholeAtTheProgramsFont)
{
    Add(20.0, 10.0, 5.0, AvgSourceGnss, 0.012);
    Add(20.011, 10.008, 5.02, AvgSourceGnss, 0.015);
    Add(19.994, 9.991, 4.985, AvgSourceGnss, 0.02);
    const ProgramSizedFont font;
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{480, 640}}) {
        SCOPED_TRACE(w);
        App().SetScreen(w, h, true);
        CCoordAveragerDlg dlg;
        Run(dlg, [&, w = w, h = h] {
            QWidget* top = dlg.GetWidget();
            top->resize(w, h);
            dlg.ShowWindow(SW_SHOW);
            QCoreApplication::processEvents();
            top->grab().toImage().save(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/screenshots/averaging-font-%1.png").arg(w));
            CGridCtrl& grid = dlg.Grid();
            const QFontMetrics fm(grid.GetWidget()->font());
            QStringList cut;
            for (int r = 0; r < grid.GetRowCount(); ++r)
                for (int c = 0; c < grid.GetColumnCount(); ++c) {
                    const QString text = grid.GetItemText(r, c);
                    // The room a cell keeps round its text, and its picture.
                    const int image = grid.GetItemImage(r, c) >= 0 ? 20 : 0;
                    if (fm.horizontalAdvance(text) + 6 + image > grid.GetColumnWidth(c))
                        cut << text;
                }
            EXPECT_EQ(cut, QStringList());
            return IDCANCEL;
        });
    }
}

} // namespace
