// The match dialog's Apply from the menu on a job of 20,000 points whose
// range text names all 20,000, stored through the point store into its
// database with an AP record each, beside ogr2ogr's SQLite dialect moving
// the same points by the same similarity from one CSV file into another in
// the same run. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include <cmath>
#include <limits>

#include "coordsys/CtrlPnt.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformControlRTSDlg.h"
#include "coordsys/dialogs/TransformSettingsDlg.h"
#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"
#include "platform/mfc/ModalScript.h"
#include "platform/resources/ResourceModule.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

#include "../support/BenchApp.h"

namespace {

// This count sets the size of the job, the range text and the CSV file, and its value is also the
// name of the last point, which the Apply check looks up.
constexpr int kPoints = 20000;
// The turn is in degrees and counter-clockwise. The job's control pairs and the SQL text are both
// built from these constants, so the two benchmarks make the same movement.
constexpr double kTurn = 25.0, kShiftE = 1000.1234, kShiftN = -500.4321, kShiftZ = 2.5;

// The transformation screens lay out for a portrait screen.
class PortraitApp : public BenchApp
{
public:
    int GetScreenWidth() override { return 480; }
    int GetScreenHeight() override { return 640; }
};

QTemporaryDir& folder()
{
    // Made on first use and removed with its contents at exit. The database, the raw file and both
    // CSV files live in it.
    static QTemporaryDir dir;
    return dir;
}

// The data both benchmarks share. The service callbacks set up in the constructor capture this
// object, so it has to stay at one address for as long as they are installed.
struct Job
{
    CSvPnts store;
    CgPointsQV* group = new CgPointsQV;
    CTDSRaw raw;
    CTransform transform;
    QString range;

    Job()
    {
        store.SetPointGroup(group);
        group->OpenDatabase(folder().filePath("job.dbf"));
        // Automatic flushing is off while the points are loaded and goes back on before anything
        // is timed.
        group->SetAutoFlush(0);
        QStringList names;
        QFile csv(folder().filePath("points.csv"));
        csv.open(QIODevice::WriteOnly);
        // The stream is destroyed before the file at the end of the constructor, so the CSV is
        // complete on disk once a Job exists.
        QTextStream out(&csv);
        out << "name,x,y,z\n";
        for (int i = 1; i <= kPoints; ++i) {
            const QString name = QString::number(i);
            // A grid 200 points wide, so no two points share a position: point 1 is at 5003.7,
            // 3000, 100.3 and point 200 starts the next row at 5000, 3004.1, 103.9.
            const double x = 5000 + (i % 200) * 3.7, y = 3000 + (i / 200) * 4.1, z = 100 + (i % 17) * 0.3;
            Pnt p(name, x, y, z, QStringLiteral("TOPO"));
            store.AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
            names << name;
            out << name << ',' << QString::number(x, 'f', 4) << ',' << QString::number(y, 'f', 4) << ','
                << QString::number(z, 'f', 4) << '\n';
        }
        group->SetAutoFlush(1);
        // "1,2,...,20000" comes to 108,893 characters, which is why the benchmark has to raise the
        // edit's length limit before setting it.
        range = names.join(',');
        raw.OpenForJob(folder().filePath("job.raw"), 1);
        // Three pairs made by the turn and shift.
        const double t = kTurn * M_PI / 180.0;
        // The sources are (5000, 3000), (5400, 3090) and (5800, 3360), which are not on one line.
        // Their ids differ from the job's purely numeric names.
        for (int i = 0; i < 3; ++i) {
            CCtrlPnt p;
            p.SourceId = QString("S%1").arg(i);
            p.DestId = QString("D%1").arg(i);
            p.SourceX = 5000 + 400.0 * i;
            p.SourceY = 3000 + 90.0 * i * i;
            p.SourceZ = 100;
            // Turn about the origin first, then shift, with no change of scale. The first pair
            // goes from (5000, 3000) to about (4263.81, 4331.58).
            p.DestX = std::cos(t) * p.SourceX - std::sin(t) * p.SourceY + kShiftE;
            p.DestY = std::sin(t) * p.SourceX + std::cos(t) * p.SourceY + kShiftN;
            p.DestZ = p.SourceZ + kShiftZ;
            transform.RtsControlPoints.Add(&p, 1);
        }
        transformServices().rawFile = [this] { return &raw; };
        TransformDlgServices& s = transformDlgServices();
        // An unknown name gives false and leaves the output point as it was.
        s.findPoint = [this](const QString& name, Pnt& out) {
            CgPoint* p = FindInNameMapAs<CgPoint>(group->GetNameMap().map(), name, NameMapPointRule);
            if (p)
                out = p->getPnt();
            return p != nullptr;
        };
        s.forEachPoint = [this](const std::function<void(const Pnt&)>& visit) {
            for (Object* o : group->GetNameMap().map())
                if (auto* p = dynamic_cast<CgPoint*>(o))
                    visit(p->getPnt());
        };
        // The stored point is looked up first so that its role, DTM attribute and geometry go back
        // in with the new coordinates. A name that is not a stored JobPoint gives 0 and adds
        // nothing.
        s.storeMovedPoint = [this](const Pnt& moved) {
            auto* stored = dynamic_cast<JobPoint*>(group->Lookup(moved.GetIdTxt(), NameMapPointRule));
            return stored ? store.AddPoint(&moved, 1, 1, stored->getRoleValue(), stored->GetDtmAttribute(), 0,
                                           stored->GetGeometry(), 0, 0, 1, NameMapPointRule)
                          : 0;
        };
        s.setAutoFlush = [this](int on) { group->SetAutoFlush(on); };
        s.postRtsClose = [] {};
    }
};

Job& job()
{
    // Built by whichever benchmark asks first and never deleted, so the callbacks that capture it
    // stay valid until main replaces them.
    static Job* j = new Job;
    return *j;
}

void BM_MatchApplyMenuRange20k(benchmark::State& state)
{
    Job& j = job();
    for (auto _ : state) {
        // Creating the dialog, loading the transform and closing it again are timed along with the
        // Apply. Each pass starts from the coordinates the pass before left in the shared job.
        CTransformControlRTSDlg dlg;
        dlg.SetLayoutWait(0);
        dlg.ShowModeless(0);
        dlg.LoadTransform(&j.transform, nullptr);
        // Both answers must be queued before OnApply, which opens the modal dialogs. The first is
        // for the selection dialog, as the unchecked cast requires, and the second accepts the one
        // after it.
        ModalScript::QueueAnswer([&j](CDialog* d, const QString&) {
            auto& select = *static_cast<CTransformSelectDlg*>(d);
            select.SecondBox().SetCheck(1);
            select.OnSecondClicked();
            // The edit's own limit is 32,767 characters; a list this long
            // reaches the range text from the raw file's names in the program.
            if (auto* edit = qobject_cast<QLineEdit*>(select.RangeEdit().GetWidget()))
                edit->setMaxLength(std::numeric_limits<int>::max());
            select.RangeEdit().SetWindowText(j.range);
            return IDOK;
        });
        ModalScript::QueueAnswer(IDOK);
        // The pointer is taken before the Apply and read again after it, so the check relies on
        // the store changing the existing point object in place.
        const CgPoint* last = FindInNameMapAs<CgPoint>(j.group->GetNameMap().map(), QString::number(kPoints), 1);
        const double before = last ? last->getPnt().GetX() : 0;
        dlg.OnApply();
        dlg.DestroyModeless();
        // Every point moves, the last one named included.
        if (!last || last->getPnt().GetX() == before)
            state.SkipWithError("the points were not moved");
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_MatchApplyMenuRange20k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same similarity over the same points in GDAL's SQLite dialect.
void BM_Ogr2ogrSqliteSimilarity20k(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable("ogr2ogr");
    if (tool.isEmpty()) {
        state.SkipWithError("ogr2ogr (gdal-bin) is not installed");
        return;
    }
    // Called only for its side effect of writing points.csv, which is needed when a filter runs
    // this benchmark alone.
    job();
    const double t = kTurn * M_PI / 180.0;
    // Seventeen significant digits let a double survive the trip through text unchanged.
    const QString c = QString::number(std::cos(t), 'g', 17), s = QString::number(std::sin(t), 'g', 17);
    // The columns are cast because CSV fields can arrive as text. The table is called points after
    // the file's base name.
    const QString sql = QString("SELECT name, %1*CAST(x AS REAL) - %2*CAST(y AS REAL) + %3 AS x, "
                                "%2*CAST(x AS REAL) + %1*CAST(y AS REAL) + %4 AS y, CAST(z AS REAL) + %5 AS z "
                                "FROM points")
                            .arg(c, s, QString::number(kShiftE, 'g', 17), QString::number(kShiftN, 'g', 17),
                                 QString::number(kShiftZ, 'g', 17));
    const QString out = folder().filePath("moved.csv");
    for (auto _ : state) {
        // The output of the pass before is removed so that each run creates the file afresh.
        QFile::remove(out);
        QProcess p;
        p.start(tool, {"-f", "CSV", out, folder().filePath("points.csv"), "-dialect", "sqlite", "-sql", sql});
        // -1 waits without a limit in place of the default 30 seconds.
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    state.counters["points"] = kPoints;
}
// The work happens in a child process, so wall time is what counts; this process's CPU time would
// miss it.
BENCHMARK(BM_Ogr2ogrSqliteSimilarity20k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform while QApplication is constructed, so this has to come first. A
    // platform already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qt(argc, argv);
    PortraitApp app;
    const int status = qvbench::RunBenchmarks(argc, argv);
    // Drops the callbacks into the job while both application objects still exist.
    transformServices() = TransformServices();
    transformDlgServices() = TransformDlgServices();
    return status;
}
