/*
 * Feeds XML bytes to LXParser and compares what its handlers receive with what the markup says.
 * The handlers are static functions, so each one reaches its object through the user data pointer,
 * which has to be set together with the handlers before the first Parse. Parse answers 1 for
 * success and 0 for an error, and its last argument tells it that no more bytes follow. Most
 * inputs are literals given in one or two blocks; the last test reads a shared file in blocks and
 * skips if it is absent.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "support/TestSupport.h"
#include "tools/lx/LXParser.h"

namespace {

struct Collector
{
    // Starts are logged as "<name a=v" with no closing bracket and ends as "/name", so a single
    // list pins nesting and attribute order together.
    QStringList events;
    // Text of all elements runs together here, so it does not show which element a piece came
    // from.
    QString text;
    QMap<QString, int> counts;

    static void start(void* u, const QString& name, const LXAttrList& attrs)
    {
        // The cast is unchecked: the pointer given to SetUserData must be a Collector.
        auto* c = static_cast<Collector*>(u);
        QString e = QStringLiteral("<") + name;
        for (const LXAttr& a : attrs) {
            e += QLatin1Char(' ') + a.name + QLatin1Char('=') + a.value;
        }
        c->events << e;
        c->counts[name]++;
    }
    static void end(void* u, const QString& name) { static_cast<Collector*>(u)->events << (QStringLiteral("/") + name); }
    static void chars(void* u, const QString& t) { static_cast<Collector*>(u)->text += t; }
};

void install(LXParser& p, Collector& c)
{
    // The parser is handed the collector's address, so the collector has to outlive every Parse
    // call.
    p.SetUserData(&c);
    p.SetElementHandler(&Collector::start, &Collector::end);
    p.SetCharacterDataHandler(&Collector::chars);
}

TEST(Parser, DeliversElementsAttributesInOrderAndDecodedText)
{
    const QByteArray xml = "<LandXML><CgPoint name=\"a&amp;b\" code=\"X\">1 2 \xc3\xa9</CgPoint></LandXML>";
    Collector c;
    LXParser p;
    install(p, c);
    // Split inside the two-byte character to check that blocks join.
    const int cut = xml.indexOf("\xc3") + 1;
    // The block ends with the lead byte 0xC3, half of a character, and must still be accepted
    // because more input is announced.
    ASSERT_EQ(p.Parse(xml.constData(), cut, false), 1);
    ASSERT_EQ(p.Parse(xml.constData() + cut, int(xml.size()) - cut, true), 1);
    EXPECT_EQ(c.events, (QStringList{"<LandXML", "<CgPoint name=a&b code=X", "/CgPoint", "/LandXML"}));
    EXPECT_EQ(c.text, QString::fromUtf8("1 2 \xc3\xa9"));
}

// Names that begin alike, met in turn many times, each stay themselves; an
// element of fewer attributes than the one before gets only its own.
TEST(Parser, NamesThatBeginAlikeAndShorterAttributeListsStayApart)
{
    // P comes with two attributes, then one, then none, so anything left from an earlier P would
    // show in the expected list.
    const QByteArray xml = "<Pnts><P id=\"1\" code=\"a long code\"/><Pn/><PntList2D/><P id=\"2\"/><Pnts2 x=\"\"/>"
                           "<P/><Pnts2/><Pn id=\"3\" ix=\"4\"/></Pnts>";
    Collector c;
    LXParser p;
    install(p, c);
    ASSERT_EQ(p.Parse(xml.constData(), int(xml.size()), true), 1);
    // "<Pnts2 x=" against the later "<Pnts2" tells an attribute with an empty value from an absent
    // one.
    EXPECT_EQ(c.events, (QStringList{"<Pnts", "<P id=1 code=a long code", "/P", "<Pn", "/Pn", "<PntList2D",
                                     "/PntList2D", "<P id=2", "/P", "<Pnts2 x=", "/Pnts2", "<P", "/P", "<Pnts2",
                                     "/Pnts2", "<Pn id=3 ix=4", "/Pn", "/Pnts"}));
}

// A handler may keep the attributes it was given: what it kept does not
// change with the elements that follow.
TEST(Parser, AttributesKeptByAHandlerStayAsTheyWere)
{
    struct Keeper
    {
        QList<LXAttrList> kept;
        static void start(void* u, const QString&, const LXAttrList& attrs)
        {
            // The list is kept beyond the return of the callback, while the parser goes on to the
            // next elements.
            static_cast<Keeper*>(u)->kept << attrs;
        }
    };
    const QByteArray xml = "<a x=\"first value\" y=\"\xc3\xa9\"><b x=\"2\"/><c y=\"third\" z=\"&amp;\"/></a>";
    Keeper k;
    LXParser p;
    p.SetUserData(&k);
    // With no end handler set, the end tags must still parse.
    p.SetElementHandler(&Keeper::start, nullptr);
    ASSERT_EQ(p.Parse(xml.constData(), int(xml.size()), true), 1);
    ASSERT_EQ(k.kept.size(), 3);
    auto flat = [](const LXAttrList& list) {
        QStringList out;
        for (const LXAttr& a : list)
            out << a.name + QLatin1Char('=') + a.value;
        return out;
    };
    // The lists are compared after the whole document is parsed, when b and c have long followed
    // a.
    EXPECT_EQ(flat(k.kept[0]), (QStringList{"x=first value", QString::fromUtf8("y=\xc3\xa9")}));
    EXPECT_EQ(flat(k.kept[1]), (QStringList{"x=2"}));
    EXPECT_EQ(flat(k.kept[2]), (QStringList{"y=third", "z=&"}));
}

// The raw handler gets the decoded text as UTF-8, whole across blocks, and
// takes the place of the text handler.
TEST(Parser, RawTextHandlerGetsDecodedUtf8InsteadOfText)
{
    struct Both
    {
        QByteArray bytes;
        QString text;
        // The length comes separately, so the bytes are appended by count and not up to a
        // terminating zero.
        static void raw(void* u, const char* s, int n) { static_cast<Both*>(u)->bytes.append(s, n); }
        static void chars(void* u, const QString& t) { static_cast<Both*>(u)->text += t; }
    };
    // The reference &#233; and the literal bytes are the same character, so C3 A9 is expected
    // twice; the cut falls inside the literal one.
    const QByteArray xml = "<P>1 &lt;2&gt; &#233;\xc3\xa9 3</P>";
    Both b;
    LXParser p;
    p.SetUserData(&b);
    p.SetCharacterDataHandler(&Both::chars);
    p.SetRawCharacterDataHandler(&Both::raw);
    const int cut = xml.indexOf("\xc3") + 1;
    ASSERT_EQ(p.Parse(xml.constData(), cut, false), 1);
    ASSERT_EQ(p.Parse(xml.constData() + cut, int(xml.size()) - cut, true), 1);
    EXPECT_EQ(b.bytes, QByteArray("1 <2> \xc3\xa9\xc3\xa9 3"));
    EXPECT_TRUE(b.text.isEmpty());
}

// Past the thousands of names the parser keeps, each new element and
// attribute name still reaches the handlers as itself.
TEST(Parser, NamesPastTheKeptOnesStayThemselves)
{
    QByteArray xml = "<r>";
    QStringList expected = {"<r"};
    // Each round brings three new names: i = 7 adds an element e7 with attributes a7="7" and
    // b7="x".
    for (int i = 0; i < 5000; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<e" + n + " a" + n + "=\"" + n + "\" b" + n + "=\"x\"/>";
        // One arg(i) fills every %1 in the string, so the name and the value get the same number.
        expected << QStringLiteral("<e%1 a%1=%1 b%1=x").arg(i) << QStringLiteral("/e%1").arg(i);
    }
    xml += "</r>";
    expected << "/r";
    Collector c;
    LXParser p;
    install(p, c);
    ASSERT_EQ(p.Parse(xml.constData(), int(xml.size()), true), 1);
    EXPECT_EQ(c.events, expected);
}

TEST(Parser, ReportsErrorTextAndLine)
{
    // The end tag of a arrives on the third line while b is still open, which is where the error
    // must be placed.
    const QByteArray xml = "<a>\n<b>\n</a>";
    Collector c;
    LXParser p;
    install(p, c);
    EXPECT_EQ(p.Parse(xml.constData(), int(xml.size()), true), 0);
    EXPECT_NE(p.GetErrorCode(), 0);
    EXPECT_FALSE(p.GetErrorString().isEmpty());
    EXPECT_EQ(p.GetCurrentLineNumber(), 3);
}

TEST(Parser, ReadsARealDesignFileInBlocks)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    if (folder.isEmpty() || !QFile::exists(folder + QStringLiteral("/subdivision.xml"))) {
        GTEST_SKIP() << "shared LandXML files are absent";
    }
    QFile f(folder + QStringLiteral("/subdivision.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    Collector c;
    LXParser p;
    install(p, c);
    for (;;) {
        const QByteArray block = f.read(8096);
        // A short block marks the end. If the size is an exact multiple of 8096, the next read
        // gives an empty block, and that one closes the parse.
        const bool last = block.size() < 8096;
        ASSERT_EQ(p.Parse(block.constData(), int(block.size()), last), 1) << p.GetErrorString().toStdString();
        if (last) {
            break;
        }
    }
    // Start tags are counted by exact name, so an element lost or doubled at a block boundary
    // changes a total.
    EXPECT_EQ(c.counts.value("CgPoint"), 639);
    EXPECT_EQ(c.counts.value("Parcel"), 83);
    EXPECT_EQ(c.counts.value("P"), 3429);
    EXPECT_EQ(c.counts.value("Alignment"), 6);
}

} // namespace
