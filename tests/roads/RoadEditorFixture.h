#pragma once

// The road editors on a design document whose points are a fixed table:
// the English module, the job's units, a stand-in owner for the road
// settings (which are not built) and a roads host that records the main
// window's picks and answers them as the test says.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "design/AlignmentQV.h"
#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/DesignTestHost.h"
#include "design/LineQV.h"
#include "design/RoadFixture.h"
#include "design/StationMultiPrompt.h"
#include "roads/AlignEditor.h"
#include "roads/ChainEditor.h"
#include "roads/LineEditor.h"
#include "roads/RoadsHost.h"
#include "roads/StaEqEditor.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/Prompt.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace roadtest {

constexpr int kPicked = 2382;

// The design host of the design tests, asking for an ambiguous station as
// the program does.
class AskingDesignHost : public TestHost
{
public:
    int chooseStation(double display, const QList<double>& internals, AlignmentQV* alignment,
                      double* chosen) override
    {
        return AskStationPosition(display, internals, alignment, chosen);
    }
};

class FakeRoadsHost : public CRoadsHost
{
public:
    int DynamicHorizontal() override { return dynamic; }
    int EnterSelectPoint(int on, const QString& prompt, PointPicked done) override
    {
        picks.emplace_back(on, prompt);
        if (on)
            pending = std::move(done);
        return 1;
    }
    int SelectLineForChain() override
    {
        ++lineSelections;
        return 1;
    }
    int ShowMapViewBar(CWnd*) override
    {
        ++mapBars;
        return 1;
    }
    // The map pick as the main window hands it over.
    int Pick(const Pnt* point, int code = kPicked) { return pending ? pending(code, point) : -1; }

    int dynamic = 1;
    std::vector<std::pair<int, QString>> picks;
    PointPicked pending;
    int lineSelections = 0;
    int mapBars = 0;
};

// Stands in for the road settings until they are built.
class StandInOwner : public CAlignEditorOwner
{
public:
    void Refresh(int accepted, int flag) override { refreshes.emplace_back(accepted, flag); }
    std::vector<std::pair<int, int>> refreshes;
};

// Every message box of a run, answered with the result given.
inline void QueueMessage(QStringList* seen, int result = IDOK)
{
    ModalScript::QueueAnswer([seen, result](CDialog* d, const QString& text) {
        if (auto* p = dynamic_cast<CPrompt*>(d))
            *seen << p->GetTitle() + QStringLiteral(": ") + p->GetMessage();
        else
            *seen << text;
        return result;
    });
}

class RoadEditorTest : public dlgtest::DialogTest
{
public:
    void SetUp() override
    {
        dlgtest::DialogTest::SetUp();
        dlgtest::App().SetScreen(640, 480, true);
        // Metres, three decimals, stations as 1+234.500.
        units.SetUnitLen(UL_Metre);
        units.SetPrecLen(3);
        units.SetStationFormat(1);
        dlgtest::App().SetUtility(&units);
        setDesignHost(&design);
        setRoadsHost(&roads);
        // Parented as the LandXML reader does, so that its elements reach
        // the document's points.
        auto* container = new Alignments(doc.GetAlignmentsCollection());
        doc.GetAlignmentsCollection()->setAt(QStringLiteral("Roads"), container);
        alignment = new AlignmentQV(container);
        alignment->setName(QStringLiteral("CL"));
        container->alignment()->setAt(QStringLiteral("CL"), alignment);
        alignment->setStaStart(1000.0);
        alignment->getStart()->setPnt(roadfix::P(roadfix::kE0, roadfix::kN0));
    }
    void TearDown() override
    {
        editor.reset();
        setRoadsHost(nullptr);
        setDesignHost(nullptr);
        dlgtest::App().SetUtility(nullptr);
        dlgtest::DialogTest::TearDown();
    }

    CoordGeomQV* Geometry() { return alignment->GetCoordGeoms()->GetFirst(); }
    // A line from the end of the last element (or the start) at the
    // azimuth, appended.
    LineQV* AddLine(double length, double azimuth)
    {
        Pnt from = alignment->getStart()->getPnt();
        if (!Geometry()->GeomList().isEmpty())
            from = ElementEndPoint(Geometry()->GeomList().last())->getPnt();
        const double r = azimuth * M_PI / 180.0;
        auto* line = new LineQV(Geometry());
        line->InitFromPoints(from, roadfix::P(from.X + length * std::sin(r), from.Y + length * std::cos(r)));
        Geometry()->GeomList().append(line);
        return line;
    }
    StaEquation* AddEquation(double internal, double back, double ahead)
    {
        auto* e = new StaEquation(alignment->staequation());
        e->setStaInternal(internal);
        e->setStaBack(back);
        e->setStaAhead(ahead);
        alignment->staequation()->AddStaEquation(e);
        return e;
    }
    CAlignEditor* OpenEditor()
    {
        editor = std::make_unique<CAlignEditor>();
        editor->ShowModeless(1);
        editor->SetAlignment(alignment, &owner);
        return editor.get();
    }
    // The grid row (header 0) of an element or equation, -1 when not shown.
    int RowOf(const Object* o)
    {
        CGridCtrl& g = editor->Grid();
        for (int r = 1; r < g.GetRowCount(); ++r)
            if (reinterpret_cast<const Object*>(g.GetItemData(r, 0)) == o)
                return r;
        return -1;
    }
    QStringList RowTexts(int row)
    {
        CGridCtrl& g = editor->Grid();
        return {g.GetItemText(row, 0), g.GetItemText(row, 1), g.GetItemText(row, 2)};
    }
    // The design document's alignments as LandXML, written to the file.
    QByteArray WriteAlignments(const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_EQ(doc.SaveToFile(path, 1, 0, 0, 0, 0, 0), 1);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    CSurveyUtility units;
    AskingDesignHost design;
    FakeRoadsHost roads;
    StandInOwner owner;
    PointDoc doc;
    AlignmentQV* alignment = nullptr;
    std::unique_ptr<CAlignEditor> editor;
    QTemporaryDir dir;
};

} // namespace roadtest
