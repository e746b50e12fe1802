#pragma once
// The running program in metres with a map view, for the bars that make
// points: job points drawn where the map's picks find them, the raw file
// flushed at each line, the next point id at 100, store screens answered.

#include "app/PickBarsFixture.h"
#include "job/editpoints/DlgEditPnts.h"
#include "setup/TraverseCtrl.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

class PointBarsApp : public PickBarsApp
{
protected:
    void SetUp() override
    {
        PickBarsApp::SetUp();
        if (HasFatalFailure())
            return;
        app->GetUtility()->SetUnitLen(UL_Metre);
        app->GetUtility()->SetPrecLen(3);
        app->GetRawFile()->SetFlushEachWrite(1);
        app->GetTraverseCtrl()->SetNextPointId(QStringLiteral("100"), 0, 0);
        rawBefore = RawLines();
    }
    // The program's own map view, whose scene holds the construction lines
    // and work-area markers the bars draw.
    bool UseProgramView() const override { return true; }
    QStringList NewRawLines() { return RawLines().mid(rawBefore.size()); }
    QString NextId() { return app->GetTraverseCtrl()->GetNextPointIdText(); }
    // The next store screen: the id it proposed is kept, an id may be typed
    // over it, and it ends with the result.
    void AnswerStore(int result, QString* proposed = nullptr, const QString& id = QString())
    {
        ModalScript::QueueAnswer([=](CDialog* d, const QString&) {
            auto* edit = dynamic_cast<CDlgEditPnts*>(d);
            if (!edit)
                return IDCANCEL;
            if (proposed)
                *proposed = edit->PointIdEdit().GetWindowText();
            if (!id.isEmpty())
                edit->PointIdEdit().SetWindowText(id);
            return result;
        });
    }
    // Lines and markers below a segment of the scene's work area; -1 when
    // the segment is not there.
    int WorkArea(const QString& sub, const char* what)
    {
        const QString path = hk::ShowSegment(app->GetNdcModel()->GetSceneKey()) + "/workarea/" + sub;
        return hk::SegmentExists(path) ? countBelow(path, what) : -1;
    }
    static int countBelow(const QString& path, const char* what)
    {
        int n = int(hk::FindContents(path, what).size());
        for (const hk::Found& f : hk::FindContents(path, "segment"))
            n += countBelow(hk::ShowSegment(f.key), what);
        return n;
    }
    QString Length(double v) { return app->GetUtility()->FormatLength(v, 0, 0, 0, -1); }

    QStringList rawBefore;
};
