// The checked point look-up and its pending error.
#include "FiguresFixture.h"
#include "linework/figures/PointLookup.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"

using figtest::Figures;

// The return value and the out pointer must be read together: 1 with out untouched is a
// well-formed name that is not stored, 0 with null is an empty or refused name, and 0 with a point
// is a hit. Of these, a refused name alone leaves an error pending.
TEST_F(Figures, FindPointByNameCheckedByCase)
{
    rules.alnum = true;
    Pnt stored("P7", 1, 2, 3);
    ASSERT_EQ(store->AddPoint(&stored, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0), 1);
    // A marker address that is compared but never dereferenced; it tells an untouched out pointer
    // from one set to null.
    CgPoint* const keep = reinterpret_cast<CgPoint*>(0x1);
    struct Case
    {
        QString name;
        int result;
        enum { Null, Unchanged, Found } out;
        bool error;
    };
    const Case cases[] = {
        {QString(), 0, Case::Null, false},
        {QString(33, QLatin1Char('9')), 0, Case::Null, true},
        {QStringLiteral("Pünkt"), 0, Case::Null, true},
        {QStringLiteral("P8"), 1, Case::Unchanged, false},
        {QStringLiteral("P7"), 0, Case::Found, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The pending error outlives the call that set it, so without this the refused names would
        // make the P8 case fail.
        ClearPointLookupError();
        CgPoint* out = keep;
        EXPECT_EQ(FindPointByNameChecked(c.name, out), c.result);
        if (c.out == Case::Null)
            EXPECT_EQ(out, nullptr);
        else if (c.out == Case::Unchanged)
            EXPECT_EQ(out, keep);
        else
            EXPECT_EQ(out, store->FindPoint("P7"));
        const PointLookupError& e = PendingPointLookupError();
        EXPECT_EQ(!e.IsEmpty(), c.error);
        if (c.error) {
            EXPECT_FALSE(e.message.isEmpty());
            EXPECT_EQ(e.name, QStringLiteral("\"%1\"").arg(c.name));
        }
    }
}

// Nothing pending shows nothing (a strict script would fail on any box);
// a pending error is shown and stays until the next one replaces it.
TEST_F(Figures, ShowPointLookupErrorShowsThePendingError)
{
    ClearPointLookupError();
    ShowPointLookupError();

    CgPoint* out = nullptr;
    const QString tooLong(40, QLatin1Char('1'));
    EXPECT_EQ(FindPointByNameChecked(tooLong, out), 0);
    const PointLookupError& e = PendingPointLookupError();
    // The name is kept whole and in quotes: 40 digits and 2 quote marks.
    EXPECT_EQ(e.name.size(), 42);
    QString shown;
    for (int i = 0; i < 2; ++i) {
        // One answer serves one box, so each pass queues its own. The box text begins with the
        // message and ends with the quoted name.
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            shown = text;
            return IDOK;
        });
        ShowPointLookupError();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\"%1\"").arg(tooLong))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(e.message));
    }
    EXPECT_EQ(FindPointByNameChecked(QStringLiteral("Ω1"), out), 0);
    EXPECT_EQ(PendingPointLookupError().name, QStringLiteral("\"Ω1\"")) << "the next error replaces it";
}

// A computed point the store refuses for its name shows the store's message
// with the refused name, once.
TEST_F(Figures, RefusedComputedPointShowsItsNameError)
{
    ClearPointLookupError();
    CSvPnts::ResetComputedPointAnswer();
    // The point below has no name, so the store takes this id for it, and 40 digits are too many.
    storeHost.nextId = QString(40, QLatin1Char('7'));
    QStringList shown;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        shown << text;
        return IDOK;
    });
    Pnt p("", 5, 5, 5);
    EXPECT_EQ(store->StoreComputedPoint(p), 0);
    // Stops here if no box came up, since shown[0] would then be out of range.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\"%1\"").arg(storeHost.nextId))) << shown[0].toStdString();
    EXPECT_EQ(store->FindPoint(storeHost.nextId), nullptr);
}
