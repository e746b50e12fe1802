// The reference station on a known position: conversions both ways against
// PROJ, the distance check against GeographicLib, the map pick, and what OK
// leaves in the profile, Settings.xml, the job and its raw file.
#include <QRegularExpression>

#include "BaseSetupSupport.h"
#include "gnss/dialogs/GPSDlgRefKnown.h"
#include "ui/dialogs/BottomButton.h"

namespace {

using namespace basetest;

class RefKnownTest : public BaseTest
{
public:
    CGPSDlgRefKnown* open() { return CGPSDlgRefKnown::Open(g2); }

    // Types the text into the field and leaves it, as the user does.
    static void type(CGPSDlgRefKnown* d, UINT id, const QString& text)
    {
        d->Edit(id).SetWindowText(text);
        d->WindowProc(WM_COMMAND, MAKELONG(WORD(id), EN_KILLFOCUS), 0);
    }
    // The receiver's position in the profile's reference, taken by the dialog.
    CGPSDlgRefKnown* openAt(const Llh& p)
    {
        structReferenceG2& r = profile().Reference;
        r.Latitude = p.lat;
        r.Longitude = p.lon;
        r.Height = p.h;
        return open();
    }
    // Queues the answers of one OK: the store question, then every notice
    // is recorded and confirmed.
    void answerStore(int yes)
    {
        ModalScript::QueueAnswer([this, yes](CDialog*, const QString& text) {
            prompts << text;
            return yes;
        });
    }
    QStringList prompts;
};

// A position in two job systems converts to the grid as PROJ does, and grid
// coordinates typed back give the geodetic position PROJ gives (1 mm).
TEST_F(RefKnownTest, TypedPositionsConvertBothWaysAsProjDoes)
{
    if (!HaveTool("cs2cs"))
        GTEST_SKIP() << "cs2cs of PROJ (proj-bin) is needed";
    struct Case
    {
        const char* key;
        const char* epsg;
        Llh p;
    };
    const Case cases[] = {{"UTM84-32N", "EPSG:32632", {47.3769123456, 8.5417234567, 441.234}},
                          {"UTM84-33N", "EPSG:32633", {48.2082345678, 16.3738456789, 198.765}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        useSystem(QString::fromLatin1(c.key));
        CGPSDlgRefKnown* d = openAt(c.p);
        const QList<double> grid = Cs2cs("EPSG:4326", c.epsg, c.p.lat, c.p.lon, c.p.h);
        ASSERT_EQ(grid.size(), 3);
        EXPECT_EQ(d->GetEntryMode(), 0);
        EXPECT_NEAR(d->GetEasting(), grid[0], 0.001);
        EXPECT_NEAR(d->GetNorthing(), grid[1], 0.001);
        EXPECT_NEAR(d->GetElevation(), c.p.h, 0.001);
        EXPECT_TRUE(d->GetLeftButton()->IsWindowEnabled());

        // Grid entry: the grid fields take the typing, the geodetic ones follow.
        d->WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgRefKnown::IdGrid), BN_CLICKED), 0);
        ASSERT_EQ(d->GetEntryMode(), 1);
        EXPECT_FALSE(d->Edit(CGPSDlgRefKnown::IdLat).IsWindowEnabled());
        EXPECT_TRUE(d->Edit(CGPSDlgRefKnown::IdGrid0).IsWindowEnabled());
        const double n = grid[1] + 1234.567, e = grid[0] - 765.432;
        type(d, CGPSDlgRefKnown::IdGrid0, QString::number(n, 'f', 3)); // the job shows northing first
        type(d, CGPSDlgRefKnown::IdGrid1, QString::number(e, 'f', 3));
        const QList<double> back = Cs2cs(c.epsg, "EPSG:4326", e, n, c.p.h);
        ASSERT_EQ(back.size(), 3);
        EXPECT_NEAR(d->GetLat(), back[0], 1e-8); // about 1 mm
        EXPECT_NEAR(d->GetLon(), back[1], 1.4e-8);
        // Back in geodetic entry the grid values follow from the position again.
        d->WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgRefKnown::IdGeodetic), BN_CLICKED), 0);
        EXPECT_NEAR(d->GetNorthing(), n, 0.001);
        EXPECT_NEAR(d->GetEasting(), e, 0.001);
    }
}

// A job without a usable system: the derived fields say so and OK is
// disabled; the profile keeps its reference position.
TEST_F(RefKnownTest, AFailedConversionShowsItsTextAndDisablesOk)
{
    jobKey = QStringLiteral("NO-SUCH-SYSTEM");
    EXPECT_EQ(g2.GetPositionService().LoadJobSystem(0, 0), 0);
    CGPSDlgRefKnown* d = openAt({47.5, 8.5, 400});
    EXPECT_TRUE(d->ConversionFailed());
    const QString none = CLoadStr(CGPSDlgRefKnown::TextNoConversion);
    EXPECT_EQ(d->Edit(CGPSDlgRefKnown::IdGrid0).GetWindowText(), none);
    EXPECT_EQ(d->Edit(CGPSDlgRefKnown::IdGrid2).GetWindowText(), none);
    EXPECT_FALSE(d->GetLeftButton()->IsWindowEnabled());
    d->WindowProc(WM_COMMAND, MAKELONG(WORD(CGPSDlgRefKnown::IdGrid), BN_CLICKED), 0);
    EXPECT_EQ(d->Edit(CGPSDlgRefKnown::IdLat).GetWindowText(), none);
    d->OnOK();
    EXPECT_TRUE(opened.isEmpty()) << opened.join('|').toStdString();
    EXPECT_EQ(profile().Reference.Latitude, 47.5);
}

// The distance to the receiver's own position, with points placed by
// GeographicLib's CartConvert east of it in its local frame: 900 m is
// accepted, 900.001 m refused with the distance in km.
TEST_F(RefKnownTest, TheDistanceCheckRefusesMoreThan900Metres)
{
    if (!HaveTool("CartConvert"))
        GTEST_SKIP() << "CartConvert of GeographicLib (geographiclib-tools) is needed";
    const Llh receiver{47.4012345678, 8.5123456789, 520.25};
    useSystem();
    ASSERT_TRUE(connectReceiver());
    send({Pos(receiver)});
    auto eastBy = [&](double metres) {
        const QString out = RunTool(QStringLiteral("CartConvert"),
                                    {"-r", "-p", "9", "-l", QString::number(receiver.lat, 'f', 10),
                                     QString::number(receiver.lon, 'f', 10), QString::number(receiver.h, 'f', 4)},
                                    QStringLiteral("%1 0 0\n").arg(metres, 0, 'f', 6).toLatin1());
        const QStringList f = out.simplified().split(' ');
        return f.size() >= 3 ? Llh{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()} : Llh{0, 0, 0};
    };
    struct Case
    {
        double metres;
        bool accepted;
    };
    // 900 m less a micrometre, so the last bit of the arithmetic cannot decide.
    for (const Case& c : {Case{900.0 - 1e-6, true}, Case{900.001, false}}) {
        SCOPED_TRACE(c.metres);
        const Llh p = eastBy(c.metres);
        ASSERT_NE(p.lat, 0.0);
        CGPSDlgRefKnown* d = openAt(p);
        profile().Reference.Latitude = 0;
        prompts.clear();
        opened.clear();
        if (c.accepted) {
            answerStore(0);
        } else {
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                prompts << text;
                return 1;
            });
        }
        d->OnOK();
        ASSERT_EQ(prompts.size(), 1);
        if (c.accepted) {
            EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefKnown::TextStoreAsk));
            EXPECT_DOUBLE_EQ(profile().Reference.Latitude, p.lat);
            EXPECT_TRUE(opened.contains("antenna page"));
        } else {
            EXPECT_TRUE(prompts[0].contains("0.900001")) << prompts[0].toStdString();
            EXPECT_FALSE(prompts[0].contains("%")) << prompts[0].toStdString();
            EXPECT_EQ(profile().Reference.Latitude, 0.0) << "nothing is stored";
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(d->IsWindowVisible());
        }
    }
}

// A receiver without a fix publishes 0, 0, 0: it is no position to measure
// from, and a valid base far from it is accepted. Without a driver no check
// is made either.
TEST_F(RefKnownTest, AReceiverWithoutAFixDoesNotRefuseTheBase)
{
    struct Case
    {
        const char* name;
        int solution, valid;
        bool connected;
    };
    useSystem();
    const Case cases[] = {{"no solution", G2SolNone, 1, true},
                          {"position flag 0", G2SolAutonomous, 0, true},
                          {"no driver", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g2.Disconnect(1, 0);
        if (c.connected) {
            ASSERT_TRUE(connectReceiver());
            send({Pos({0, 0, 0}, c.solution, 0, c.valid)});
        }
        CGPSDlgRefKnown* d = openAt({47.4, 8.5, 500});
        prompts.clear();
        opened.clear();
        answerStore(0);
        d->OnOK();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefKnown::TextStoreAsk));
        EXPECT_TRUE(opened.contains("antenna page"));
        EXPECT_FALSE(d->IsWindowVisible());
    }
}

// OK in full: the profile's reference, Settings.xml, the base set-up records
// (antenna note, AH, BP with or without the point, GS), the driver's flag and
// the correction-link page, for each way the point comes or does not come.
TEST_F(RefKnownTest, OkLogsTheBaseWithOrWithoutItsPoint)
{
    struct Case
    {
        const char* name;
        int storeYes;
        int storeAnswer;
        bool storeReally;
        const char* bpPoint; // the name in the BP record; empty: none
        bool missingNotice;
    };
    const Case cases[] = {
        {"stored", 1, 1, true, "BASE1", false},
        {"declined", 0, 1, true, "", false},
        {"store screen cancelled", 1, 0, true, "", false},
        {"stored but not found again", 1, 1, false, "", true},
    };
    useSystem();
    ASSERT_TRUE(connectReceiver());
    send({Pos({47.4, 8.5, 500})});
    profile().Antenna.Height = 1.5;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeAnswer = c.storeAnswer;
        storeReally = c.storeReally;
        storeName = QStringLiteral("BASE%1").arg(++run == 1 ? 1 : run + 10);
        const Llh p{47.4001 + run * 1e-4, 8.5002, 501.5};
        CGPSDlgRefKnown* d = openAt(p);
        driver->m_ReferencePositionSet = 0;
        QFile::remove(dir.path() + "/Settings.xml");
        prompts.clear();
        opened.clear();
        const int before = int(records().size());
        answerStore(c.storeYes);
        if (c.missingNotice)
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                prompts << text;
                return 1;
            });
        d->OnOK();

        EXPECT_FALSE(d->IsWindowVisible());
        EXPECT_DOUBLE_EQ(profile().Reference.Latitude, p.lat);
        EXPECT_DOUBLE_EQ(profile().Reference.Longitude, p.lon);
        EXPECT_DOUBLE_EQ(profile().Reference.Height, p.h);
        EXPECT_TRUE(settingsText().contains(QString::number(p.lat, 'f', 4))) << "Settings.xml holds the reference";
        EXPECT_EQ(driver->m_ReferencePositionSet, 1);
        EXPECT_TRUE(opened.contains("antenna page"));
        ASSERT_TRUE(opened.contains("correction link page")) << opened.join('|').toStdString();
        EXPECT_GT(opened.indexOf("correction link page"), opened.indexOf("antenna page"));
        if (c.missingNotice) {
            ASSERT_EQ(prompts.size(), 2);
            EXPECT_TRUE(prompts[1].contains(storeName)) << prompts[1].toStdString();
        }

        const QStringList added = records().mid(before);
        const QStringList ah = added.filter(QRegularExpression("^AH,"));
        ASSERT_EQ(ah.size(), 1) << added.join('\n').toStdString();
        EXPECT_TRUE(ah[0].contains("MA1.500")) << ah[0].toStdString();
        const QStringList bp = added.filter(QRegularExpression("^BP,"));
        ASSERT_EQ(bp.size(), 1) << added.join('\n').toStdString();
        const QStringList gs = added.filter(QRegularExpression("^GS,"));
        if (*c.bpPoint) {
            EXPECT_TRUE(bp[0].contains(QStringLiteral("PN%1").arg(c.bpPoint))) << bp[0].toStdString();
            ASSERT_EQ(gs.size(), 1);
            EXPECT_TRUE(gs[0].startsWith(QStringLiteral("GS,PN%1,").arg(c.bpPoint))) << gs[0].toStdString();
            CgPoint* stored = store->FindPoint(QString::fromLatin1(c.bpPoint));
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->HasGeodetic(), 1);
            EXPECT_DOUBLE_EQ(stored->GetLat(), p.lat);
        } else {
            EXPECT_TRUE(bp[0].startsWith("BP,PN0,")) << bp[0].toStdString();
            EXPECT_TRUE(gs.isEmpty());
        }
        EXPECT_FALSE(added.filter(QStringLiteral("Antenna:")).isEmpty()) << "the antenna note";
    }
}

// A picked point with a position keeps it; one without gets the converted
// position written to it; one that cannot be converted leaves everything
// as it was. Typing after a pick makes the position typed again.
TEST_F(RefKnownTest, PickedPointsGiveTheirPosition)
{
    useSystem();
    const Llh known{47.45, 8.55, 480.5};
    addPoint("GEO", 5255000.0, 467000.0, 430.0, &known);
    addPoint("GRID", 5256000.0, 468000.0, 431.0);
    CGPSDlgRefKnown* d = openAt({47.4, 8.5, 500});

    auto pick = [&](const QString& name) {
        opened.clear();
        d->OnPickFromMap();
        EXPECT_FALSE(d->IsWindowVisible());
        ASSERT_TRUE(pickDone);
        ASSERT_EQ(opened.value(0), "select point: " + CLoadStr(CGPSDlgRefKnown::TextPickPrompt));
        Pnt chosen = store->FindPoint(name)->getPnt();
        auto done = std::move(pickDone);
        done(&chosen);
        EXPECT_TRUE(d->IsWindowVisible());
        EXPECT_TRUE(opened.contains("select point off"));
    };
    pick("GEO");
    EXPECT_TRUE(d->HasPickedPoint());
    EXPECT_EQ(d->GetPickedName(), "GEO");
    EXPECT_DOUBLE_EQ(d->GetLat(), known.lat);
    EXPECT_DOUBLE_EQ(d->GetHeight(), known.h);

    pick("GRID");
    CgPoint* grid = store->FindPoint("GRID");
    ASSERT_EQ(grid->HasGeodetic(), 1);
    const QList<double> proj = Cs2cs("EPSG:32632", "EPSG:4326", 468000.0, 5256000.0, 431.0);
    if (!proj.isEmpty()) {
        EXPECT_NEAR(grid->GetLat(), proj[0], 1e-8);
        EXPECT_NEAR(grid->GetLon(), proj[1], 1.4e-8);
    }
    EXPECT_DOUBLE_EQ(d->GetLat(), grid->GetLat());
    EXPECT_NEAR(d->GetNorthing(), 5256000.0, 0.001);

    // Typing makes the position typed: OK asks about storing again.
    type(d, CGPSDlgRefKnown::IdHeight, QStringLiteral("433.5"));
    EXPECT_FALSE(d->HasPickedPoint());
    EXPECT_DOUBLE_EQ(d->GetHeight(), 433.5);

    // A point whose grid cannot be converted: the notice, nothing taken.
    const double lat = d->GetLat();
    addPoint("FAR", 9e9, -9e9, 0.0);
    ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
        prompts << text;
        return 1;
    });
    pick("FAR");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], CLoadStr(CGPSDlgRefKnown::TextPickNotConverted));
    EXPECT_EQ(store->FindPoint("FAR")->HasGeodetic(), 0);
    EXPECT_DOUBLE_EQ(d->GetLat(), lat);
    EXPECT_FALSE(d->HasPickedPoint());

    // No point chosen: the dialog comes back unchanged.
    d->OnPickFromMap();
    auto done = std::move(pickDone);
    done(nullptr);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_DOUBLE_EQ(d->GetLat(), lat);
}

// A picked point goes into the base records by its name without the store
// question; a later pick returns to the newest dialog only.
TEST_F(RefKnownTest, APickedBaseIsLoggedUnderItsName)
{
    useSystem();
    const Llh known{47.45, 8.55, 480.5};
    addPoint("CP7", 5255000.0, 467000.0, 430.0, &known);
    CGPSDlgRefKnown* old = openAt({47.4, 8.5, 500});
    old->OnPickFromMap();
    CGPSDlgRefKnown* d = open(); // command 41 again: the old dialog is gone
    EXPECT_EQ(CGPSDlgRefKnown::Instance(), d);
    Pnt chosen = store->FindPoint("CP7")->getPnt();
    auto done = std::move(pickDone);
    done(&chosen);
    EXPECT_EQ(d->GetPickedName(), "CP7");
    opened.clear();
    d->OnOK(); // no question is asked: none queued
    const QStringList bp = recordsOf("BP,");
    ASSERT_EQ(bp.size(), 1);
    EXPECT_TRUE(bp[0].contains("PNCP7")) << bp[0].toStdString();
    EXPECT_EQ(recordsOf("GS,PNCP7,").size(), 1);
    EXPECT_FALSE(opened.contains(QRegularExpression("^store screen")));
}

} // namespace
