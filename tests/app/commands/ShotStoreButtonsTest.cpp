// A measured shot stored through the program's store screen: its Store
// button makes a side shot, its Traverse button a traverse point, and the
// raw file says which.
#include "CommandsFixture.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "setup/TraverseCtrl.h"
#include "support/OrientedStation.h"
#include "tools/DuzStat.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/XGDialog.h"

namespace {

class ShotStoreButtons : public cmdtest::RunningApp
{
protected:
    void TearDown() override
    {
        if (app && app->GetT2())
            app->GetT2()->Disconnect();
        RunningApp::TearDown();
    }
    TraverseCtrl& Ctrl() { return *app->GetTraverseCtrl(); }
    // The raw file's record codes from line from on.
    QStringList CodesFrom(qsizetype from) const
    {
        QStringList codes;
        for (const QString& line : Lines().mid(from))
            codes << line.section(u',', 0, 0);
        return codes;
    }
    QStringList Lines() const
    {
        return QString::fromUtf8(ReadAll(app->GetRawFile()->GetPath())).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(ShotStoreButtons, TraverseWritesATraverseLegWhereStoreWritesASideShot)
{
    app->SetInstrumentType(3);
    ASSERT_EQ(app->GetT2()->SelectModel(1, 0), 1);
    ASSERT_EQ(app->GetT2()->Connect(), 1);
    StorePoints();
    OrientNorth(Ctrl().GetCurrentOrientation(), QStringLiteral("101"), 1.5);

    struct Case
    {
        const char* id;
        int button;
        double targetHeight;
        QStringList codes; // written for the stored shot
        const char* traversePoint; // the controller's traverse point after it
    };
    // The raw writer puts an LS record before a shot whose heights changed.
    const Case cases[] = {
        {"500", IDOK, 0.0, {"LS", "SS"}, ""},
        {"501", int(XGDlg::IdMiddle), 0.0, {"TR"}, "501"},
        {"502", int(XGDlg::IdMiddle), 1.8, {"LS", "TR"}, "502"},
        // A side shot after the traverse point leaves the leg as it was.
        {"503", IDOK, 1.8, {"SS"}, "502"},
        {"504", IDOK, 1.2, {"LS", "SS"}, "502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const qsizetype before = Lines().size();
        int layout = 0;
        QString middle;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* store = dynamic_cast<CDlgEditPnts*>(dlg);
            if (!store)
                return int(IDCANCEL);
            layout = store->GetButtonLayout();
            middle = store->GetMiddleButton() ? store->GetMiddleButton()->GetWindowText() : QString();
            store->PointIdEdit().SetWindowText(QString::fromLatin1(c.id));
            return c.button;
        });
        ASSERT_EQ(Ctrl().StoreShot(Shot(45.0, 90.0, 20.0, c.targetHeight), MK_Plain), 1);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(layout, 3);
        EXPECT_EQ(middle, QStringLiteral("Traverse"));
        EXPECT_EQ(CodesFrom(before), c.codes) << Lines().mid(before).join(u'|').toStdString();
        EXPECT_EQ(Ctrl().GetDuzStat()->curForesight.GetIdTxt(), QString::fromLatin1(c.traversePoint));
        EXPECT_NE(doc->GetPoints()->FindPoint(QString::fromLatin1(c.id)), nullptr);
    }
    const QStringList legs = Lines().filter(QRegularExpression(QStringLiteral("^TR,")));
    ASSERT_EQ(legs.size(), 2);
    EXPECT_TRUE(legs[0].startsWith(QStringLiteral("TR,OP101,FP501,"))) << legs[0].toStdString();
    EXPECT_TRUE(legs[1].startsWith(QStringLiteral("TR,OP101,FP502,"))) << legs[1].toStdString();
}

} // namespace
