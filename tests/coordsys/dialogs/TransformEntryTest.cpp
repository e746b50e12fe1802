// The transformation's entry points on a real conversion in "UTM83-11": the
// one-point localization against GeographicLib's tools, the GNSS
// reference-point command and its chooser, the GNSS point adjustment's
// replay passes, and the import of a localization file.
#include "TransformDialogTestSupport.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "gnss/core/CGPSPosition.h"
#include "job/TDSRaw.h"
#include "menus/Menu1Dlg.h"
#include "support/FileChooserScript.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <memory>

using namespace trdlgtest;

namespace {

// Tells which replay passes ran, in order.
class PassRecorder : public CRawRecordInterpreter
{
public:
    int ReplayRecord(CTDSRaw&, const QString&, DuzStat*) override { return 1; }
    void PassStarting(CTDSRaw& raw) override
    {
        const RawReplayState& r = raw.ReplayState();
        passes << (r.transformationPass ? 4 : r.overwrite ? 3 : 0);
    }
    QList<int> passes;
};

// One line of numbers from a GeographicLib tool, or empty.
QStringList tool(const QString& name, const QStringList& args, const QString& input)
{
    if (QStandardPaths::findExecutable(name).isEmpty())
        return {};
    QProcess p;
    p.start(name, args);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
}

class TransformEntryTest : public TransformDialogTest
{
protected:
    void SetUp() override
    {
        TransformDialogTest::SetUp();
        pos = std::make_unique<CGPSPosition>();
        ASSERT_EQ(pos->OpenDictionaries("Start"), 1);
        QString message;
        ASSERT_EQ(pos->SetJobSystem("UTM83-11", 0, QString(), message), 1) << message.toStdString();
        TransformServices& s = transformServices();
        // As the program wires them.
        s.wgsToGrid = [this](double lat, double lon, double h, double* n, double* e, double* z) {
            return pos->WgsToGrid(lat, lon, h, n, e, z);
        };
        s.convergence = [this](double lat, double lon) { return pos->GetConvergenceAt(lat, lon); };
        s.pointScale = [this](double lat, double lon) { return 1.0 / pos->GetInverseScaleAt(lat, lon); };
        rawPath = folder.path() + "/job.raw";
        ASSERT_EQ(raw.OpenForJob(rawPath, 1), 1);
        raw.SetUtility(&units);
        raw.SetRecordInterpreter(&recorder);
        s.rawFile = [this] {
            ++rawRecords;
            return &raw;
        };
        transformDlgServices().clearStationSetup = [this](int afterMove) { cleared << afterMove; };
        transformDlgServices().redrawFigures = [this] { ++redraws; };
    }
    void TearDown() override
    {
        pos.reset();
        TransformDialogTest::TearDown();
    }
    QString rawText() const
    {
        QFile f(rawPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<CGPSPosition> pos;
    CTDSRaw raw;
    QString rawPath;
    PassRecorder recorder;
    QList<int> cleared;
    int redraws = 0;
};

TEST_F(TransformEntryTest, OnePointLocalizationAtAKnownPosition)
{
    const double lat = 34.2, lon = -117.5, h = 150.0;
    const QStringList tm = tool("TransverseMercatorProj", {"-l", "-117"}, "34.2 -117.5\n");
    const QStringList cart = tool("CartConvert", {"-p", "6"}, "34.2 -117.5 0\n");
    if (tm.size() < 4 || cart.size() < 3)
        GTEST_SKIP() << "GeographicLib's tools (geographiclib-tools) are not installed";
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(pos->WgsToGrid(lat, lon, h, &n, &e, &z), 1);

    for (int unit : {int(UL_Metre), int(UL_UsFoot)}) {
        SCOPED_TRACE(unit);
        units.SetUnitLen(unit);
        const double f = units.ConvertDistance(1, UL_Metre, UL_Job);
        CTransform t;
        t.Method = 3;
        EXPECT_EQ(t.LocalizeOnePoint("R1", "ref", 2000 * f, 1000 * f, 100 * f, lat, lon, h, 1, 1), 0);
        EXPECT_NEAR(t.Similarity.OriginY, n, 1e-6);
        EXPECT_NEAR(t.Similarity.OriginX, e, 1e-6);
        EXPECT_NEAR(t.Similarity.TransY, 1000, 1e-9);
        EXPECT_NEAR(t.Similarity.TransX, 2000, 1e-9);
        EXPECT_NEAR(t.Similarity.TransZ, 100 - z, 1e-9);
        EXPECT_EQ(t.Similarity.Scale, 1);
        // The rotation is the grid convergence; the grid factor the inverse
        // of the point scale and the elevation factor the earth's radius
        // there against the height above it.
        EXPECT_NEAR(t.Similarity.Rotation, tm[2].toDouble(), 1e-6);
        EXPECT_NEAR(t.ScaleFactors.ScaleGrid, 1.0 / tm[3].toDouble(), 1e-8);
        const double r = std::hypot(cart[0].toDouble(), cart[1].toDouble(), cart[2].toDouble());
        EXPECT_NEAR(t.ScaleFactors.ScaleElev, (r + h) / r, 1e-12);
        EXPECT_EQ(t.ScaleFactors.Method, 2);
        EXPECT_EQ(t.Method, 2);
        EXPECT_FALSE(t.IsPointAdjustmentOffered());
        // The position itself now gives the local point.
        double x = e * f, y = n * f, zz = z * f;
        t.TransformPoint(x, y, zz, nullptr, nullptr);
        EXPECT_NEAR(x / f, 2000, 1e-6 * t.ScaleFactors.ScaleGrid);
        EXPECT_NEAR(y / f, 1000, 1e-6);
        EXPECT_NEAR(zz / f, 100, 1e-6);
    }
    EXPECT_TRUE(settingsSaved());
    EXPECT_TRUE(rawText().contains("--Local Transformation"));
}

// The one-point localization's save refused by the disk is told once, with
// the reason; the old settings file stays, and the caller learns it (-2).
TEST_F(TransformEntryTest, OnePointLocalizationThatCannotBeSavedIsTold)
{
    EachRefusedSave(20412, [] {
        CTransform t;
        EXPECT_EQ(t.LocalizeOnePoint("R1", "ref", 2000, 1000, 100, 34.2, -117.5, 150, 0, 0), -2);
    });
}

// A replay of the transformation records saves after each of them: a disk
// that refuses them is told once for the whole run, with the reason.
TEST_F(TransformEntryTest, ReplayedRecordsThatCannotBeSavedAreToldOnce)
{
    EachRefusedSave(20412, [] {
        CTransform t;
        t.SetSimilarityFromRaw(4000000, 500000, 2000, 1000, 12.5, 1.0001);
        t.SetVerticalFromRaw(1.25, 0.001, -0.002);
        t.SetSimilarityFromRaw(4000000, 500000, 2000, 1000, 12.0, 1.0);
        EXPECT_EQ(t.Method, 2) << "the records still stand in the job";
    });
}

// The reference-point command whose localization cannot be saved: the
// refusal is told (once, by the save) and no notice says it was done.
TEST_F(TransformEntryTest, ReferencePointCommandDoesNotSayDoneWhenTheSaveIsRefused)
{
    TransformDlgPoint existing;
    existing.name = "E7";
    existing.north = 1000;
    existing.east = 2000;
    existing.elev = 100;
    transformDlgServices().pickJobPoint = [&] { return std::optional<TransformDlgPoint>(existing); };
    EachRefusedSave(20412, [] {
        CTransform t;
        t.SetMeasureCallback(34.2, -117.5, 150.0);
        QStringList shown;
        ModalScript::QueueAnswer(IDOK); // the question
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
            if (!menu)
                return IDCANCEL;
            menu->ChooseItem(1);
            return CMenu1Dlg::ResultChosen;
        });
        ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
            shown << text;
            return IDOK;
        });
        t.RunReferencePointCommand();
        EXPECT_EQ(t.Method, 2) << "localized in the job";
        EXPECT_EQ(shown, QStringList()) << "no notice of a done localization";
        ModalScript::Clear();
    });
}

TEST_F(TransformEntryTest, ReferencePointCommandLocalizesOnTheChosenPoint)
{
    CTransform t;
    t.SetMeasureCallback(34.2, -117.5, 150.0);
    TransformDlgPoint existing;
    existing.name = "E7";
    existing.description = "kept";
    existing.north = 1000;
    existing.east = 2000;
    existing.elev = 100;
    transformDlgServices().pickJobPoint = [&] { return std::optional<TransformDlgPoint>(existing); };
    std::function<void(int, const TransformDlgPoint*)> mapDone;
    transformDlgServices().selectPointOnMap = [&](const QString&, std::function<void(int, const TransformDlgPoint*)> d) {
        mapDone = std::move(d);
    };
    QStringList shown;
    const auto choose = [&](int index) {
        ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
            shown << text;
            return IDOK;
        });
        ModalScript::QueueAnswer([index, &shown](CDialog* dlg, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
            EXPECT_NE(menu, nullptr);
            if (!menu)
                return IDCANCEL;
            EXPECT_EQ(menu->GetItemCount(), 3);
            shown << menu->GetTitle();
            menu->ChooseItem(index);
            return CMenu1Dlg::ResultChosen;
        });
    };

    // Refused at the question: nothing happens.
    ModalScript::QueueAnswer(IDCANCEL);
    t.RunReferencePointCommand();
    EXPECT_EQ(t.Method, 0);

    // An existing point: localized, then the notice.
    choose(1);
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return IDOK;
    });
    t.RunReferencePointCommand();
    EXPECT_EQ(shown, QStringList({CLoadStr(16575), CLoadStr(16571), CLoadStr(16577)}));
    ASSERT_EQ(t.ControlPoints.GetCount(), 1);
    EXPECT_EQ(t.ControlPoints.GetAt(0)->DestId, "E7");
    EXPECT_EQ(t.ControlPoints.GetAt(0)->SourceY, 34.2);
    EXPECT_EQ(t.Method, 2);

    // A pick on the map: nothing until the chooser answers; a cancel
    // changes nothing, a pick localizes.
    t.Reset(0, 0);
    choose(2);
    t.RunReferencePointCommand();
    ASSERT_TRUE(mapDone);
    mapDone(2472, nullptr);
    EXPECT_EQ(t.Method, 0);
    existing.name = "M1";
    ModalScript::QueueAnswer(IDOK);
    mapDone(2382, &existing);
    EXPECT_EQ(t.Method, 2);
    EXPECT_EQ(t.ControlPoints.GetAt(0)->DestId, "M1");

    // A measured position off the job's grid: told, nothing changed.
    t.SetMeasureCallback(95, 0, 0);
    shown.clear();
    choose(1);
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return IDOK;
    });
    t.RunReferencePointCommand();
    EXPECT_EQ(shown.last(), CLoadStr(35652));
    EXPECT_EQ(t.ControlPoints.GetAt(0)->DestId, "M1");
}

TEST_F(TransformEntryTest, AdjustingGnssPointsReplaysTransformationThenOverwrite)
{
    CTransform t;
    ModalScript::QueueAnswer(IDCANCEL);
    t.AdjustGNSSPoints();
    EXPECT_TRUE(recorder.passes.isEmpty());
    EXPECT_TRUE(cleared.isEmpty());

    ModalScript::QueueAnswer([](CDialog* dlg, const QString& text) {
        EXPECT_EQ(static_cast<CXGDialog*>(dlg)->GetTitle(), "Adjust GNSS Points");
        EXPECT_EQ(text, CLoadStr(23033));
        return IDOK;
    });
    t.AdjustGNSSPoints();
    EXPECT_EQ(recorder.passes, QList<int>({4, 3}));
    EXPECT_TRUE(rawText().startsWith("--" + CLoadStr(23034)));
    EXPECT_EQ(cleared, QList<int>({0}));
    EXPECT_EQ(redraws, 1);
}

TEST_F(TransformEntryTest, ImportingALocalizationFile)
{
    const QString data = folder.path() + "/data";
    QDir().mkpath(data);
    transformDlgServices().dataFolder = [&] { return data; };
    // A file that is not XML: told, and nothing recomputed, saved or logged.
    QFile bad(data + "/broken.loc");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a localization file\n");
    bad.close();
    CTransform t;
    t.Method = 2;
    t.Similarity.TransX = 7;
    ModalScript::QueueAnswer(IDOK);
    qvtest::ChooserRun seen;
    qvtest::QueueChooseFile(data + "/broken.loc", &seen);
    QString told;
    ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
        told = text;
        return IDOK;
    });
    EXPECT_EQ(t.ImportLocFile(), -1);
    EXPECT_EQ(QDir::cleanPath(seen.start), data);
    EXPECT_EQ(seen.title, CLoadStr(35609));
    EXPECT_TRUE(told.startsWith(CLoadStr(35650).section("%s", 0, 0))) << told.toStdString();
    EXPECT_EQ(t.Similarity.TransX, 7);
    EXPECT_FALSE(settingsSaved());
    EXPECT_EQ(rawRecords, 0);

    // A good file (one this program saved) replaces the transformation.
    CTransform other;
    other.Method = 2;
    other.Similarity.Calculate = 0;
    other.Similarity.TransX = 123.5;
    ASSERT_TRUE(other.SaveSettings(data + "/good.loc"));
    ModalScript::QueueAnswer(IDOK);
    qvtest::QueueChooseFile(data + "/good.loc");
    EXPECT_EQ(t.ImportLocFile(), 1);
    EXPECT_EQ(t.Similarity.TransX, 123.5);
    EXPECT_TRUE(settingsSaved());
    EXPECT_GT(rawRecords, 0);

    // Refused at the question: no chooser at all.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(t.ImportLocFile(), 0);
}

// Another program's file is saved while it is read and again by the import:
// a disk that refuses both is told once, under the import's title, and the
// project's old file stays.
TEST_F(TransformEntryTest, ImportThatCannotBeSavedIsToldOnce)
{
    const QString data = folder.path() + "/data", project = folder.path() + "/project";
    QDir().mkpath(data);
    QDir().mkpath(project);
    const QByteArray old = "<old/>\n";
    auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(project + "/job.loc", old);
    put(data + "/other.loc", "<carlson_xml version=\"1.0\"><table><record id=\"Localization Points\">"
                                  "<record id=\"A\"><value name=\"Lat\" value=\"33\"/></record>"
                                  "</record></table></carlson_xml>\n");
    transformServices().projectSettingsPath = [&] { return project + "/job.loc"; };
    int toldByTransformation = 0;
    transformServices().tell = [&](int, const QString&) { ++toldByTransformation; };
    qvtest::ReadOnlyMount readOnly(project);
    if (!readOnly.mounted())
        GTEST_SKIP() << "cannot mount a folder read-only here: " << readOnly.why().toStdString();
    CTransform t;
    ModalScript::QueueAnswer(IDOK);
    qvtest::QueueChooseFile(data + "/other.loc");
    QStringList told;
    ModalScript::QueueAnswer([&told](CDialog* box, const QString& text) {
        auto* shown = dynamic_cast<CXGDialog*>(box);
        told << (shown ? shown->GetTitle() : QString()) + ": " + text;
        return IDOK;
    });
    EXPECT_EQ(t.ImportLocFile(), -1);
    EXPECT_EQ(toldByTransformation, 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(CLoadStr(35609) + ": " + CLoadStr(35651).section("%s", 0, 0)))
        << told[0].toStdString();
    EXPECT_EQ(t.Method, 2);
    EXPECT_EQ(qvtest::ReadAll(project + "/job.loc"), old);
}

} // namespace
