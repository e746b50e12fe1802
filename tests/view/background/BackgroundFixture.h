#pragma once

// The running program with a project, the layer manager's icons and small
// drawings and LandXML files to load; every question is answered by the
// test or recorded as unanswered.

#include "view/background/BackGndMgrDlg.h"
#include "view/background/BackgroundManager.h"
#include "app/commands/CommandsFixture.h"
#include "design/DXFCollectionQV.h"
#include "design/LXDocQV.h"
#include "job/TDSRaw.h"
#include "platform/mfc/ModalScript.h"
#include "support/FileChooserScript.h"
#include "support/TestSupport.h"
#include "ui/dialogs/Prompt.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

namespace bgtest {

// A drawing of lines, one per layer, from a table of layers; a negative
// colour is a layer switched off.
struct DxfLayer
{
    QByteArray name;
    int colour;
    double x1, y1, x2, y2;
};

inline QByteArray Drawing(std::initializer_list<DxfLayer> layers)
{
    QByteArray table = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n";
    QByteArray entities;
    for (const DxfLayer& l : layers) {
        table += "0\nLAYER\n2\n" + l.name + "\n70\n0\n62\n" + QByteArray::number(l.colour) + "\n";
        entities += "0\nLINE\n8\n" + l.name + "\n10\n" + QByteArray::number(l.x1) + "\n20\n" + QByteArray::number(l.y1)
                    + "\n11\n" + QByteArray::number(l.x2) + "\n21\n" + QByteArray::number(l.y2) + "\n";
    }
    return table + "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

inline QByteArray SitePlan()
{
    return Drawing({{"Walls", 1, 0, 0, 100, 50}, {"Doors", 3, 10, 10, 20, 10}, {"Hidden", -5, 30, 30, 40, 40}});
}

// A LandXML document of one point group and one parcel; units as given
// ("" for none).
inline QByteArray LandXmlFile(const QByteArray& unitsElement, const QByteArray& groupName = "Design")
{
    return "<?xml version=\"1.0\"?>\n<LandXML version=\"1.1\">" + unitsElement + "<CgPoints name=\"" + groupName
           + "\"><CgPoint name=\"P1\">5000 1000 10</CgPoint><CgPoint name=\"P2\">5050 1080 11</CgPoint></CgPoints>"
             "<Parcels><Parcel name=\"Lot 1\"><CoordGeom><Line><Start>5000 1000</Start><End>5050 1080</End></Line>"
             "</CoordGeom></Parcel></Parcels></LandXML>\n";
}

inline const QByteArray Metres = "<Units><Metric linearUnit=\"meter\"/></Units>";

class BackgroundApp : public cmdtest::RunningApp
{
protected:
    void SetUp() override
    {
        // The tree's state icons, beside the texts the fixture copies.
        const QString images = folder.program() + "/kvresources/images";
        QDir().mkpath(images);
        for (int id : {2841, 2842, 2843, 2844})
            QFile::copy(QString::fromUtf8(QV_SOURCE_DIR) + QString("/resources/kvresources/images/%1.png").arg(id),
                        images + QString("/%1.png").arg(id));
        RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        ModalScript::SetStrict([this](const QString& what) {
            unanswered.append(what);
            return IDCANCEL;
        });
        // Drawings and documents come from a folder of their own; the
        // program's data folder holds the projects.
        SetJobUnit(UL_Metre);
        jobFolder = doc->GetProjectFolder();
        ASSERT_FALSE(jobFolder.isEmpty());
    }
    void TearDown() override
    {
        ModalScript::SetStrict(nullptr);
        EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join("|").toStdString();
        RunningApp::TearDown();
    }
    QString Job(const QString& name) const { return QDir(jobFolder).filePath(name); }
    CBackGndMgrDlg* Manager() { return app->GetBackgroundMgrDlg(); }
    CBackgroundManager* Documents() { return doc->GetBackgroundManager(); }
    CBackGndMgrDlg* Shown()
    {
        CBackGndMgrDlg* dlg = Manager();
        dlg->Open(1, 0, 0);
        auto* tree = qobject_cast<QTreeWidget*>(dlg->GetTree().GetWidget());
        EXPECT_TRUE(qvtest::PumpUntil([&] { return tree && tree->height() > 100; }));
        return dlg;
    }
    // The next message box: its text is kept and it is closed.
    void QueueMessage()
    {
        ModalScript::QueueAnswer([this](CDialog* dlg, const QString& text) {
            auto* prompt = dynamic_cast<CPrompt*>(dlg);
            told.append(prompt ? prompt->GetScriptText() : text);
            return IDOK;
        });
    }
    // The next question: its text kept, answered with the button.
    void QueueQuestion(int answer)
    {
        ModalScript::QueueAnswer([this, answer](CDialog* dlg, const QString& text) {
            auto* prompt = dynamic_cast<CPrompt*>(dlg);
            asked.append(prompt ? prompt->GetScriptText() : text);
            return answer;
        });
    }
    // As the settings page changes it: the raw file logs the new unit, which
    // a reopened job takes back from the log.
    void SetJobUnit(int unit)
    {
        CSurveyUtility* u = app->GetUtility();
        u->SetUnitLen(unit, 0);
        if (CTDSRaw* raw = app->GetRawFile(); raw && !raw->GetPath().isEmpty())
            raw->WriteModeRecord(u->GetDirection(0), unit, u->GetUnitAng(0), u->GetScale(0),
                                 u->GetRefractionCurvature(0));
    }
    QList<RecTree*> OfKind(int kind)
    {
        QList<RecTree*> out;
        for (RecTree* r : Manager()->Records())
            if (r->kind == kind)
                out.append(r);
        return out;
    }
    RecTree* Record(int kind, const QString& name) { return Manager()->FindRecord(kind, name); }
    // A left click on the item's icon, or a little right of it on its label.
    void Tap(RecTree* record, bool onIcon)
    {
        CTreeCtrl& tree = Manager()->GetTree();
        auto* widget = qobject_cast<QTreeWidget*>(tree.GetWidget());
        widget->scrollToItem(reinterpret_cast<QTreeWidgetItem*>(record->item));
        const QRect image = tree.GetItemImageRect(record->item).ToQt();
        ASSERT_FALSE(image.isEmpty());
        const QPoint at = onIcon ? image.center() : QPoint(image.right() + 20, image.center().y());
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at - widget->viewport()->pos());
    }

    qvtest::TempFolder data;
    QString jobFolder;
    QStringList unanswered, told, asked;
};

} // namespace bgtest
