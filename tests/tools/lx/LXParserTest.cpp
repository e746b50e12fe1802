#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "support/TestSupport.h"
#include "tools/lx/LXParser.h"

namespace {

struct Collector
{
    QStringList events;
    QString text;
    QMap<QString, int> counts;

    static void start(void* u, const QString& name, const LXAttrList& attrs)
    {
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
    ASSERT_EQ(p.Parse(xml.constData(), cut, false), 1);
    ASSERT_EQ(p.Parse(xml.constData() + cut, int(xml.size()) - cut, true), 1);
    EXPECT_EQ(c.events, (QStringList{"<LandXML", "<CgPoint name=a&b code=X", "/CgPoint", "/LandXML"}));
    EXPECT_EQ(c.text, QString::fromUtf8("1 2 \xc3\xa9"));
}

TEST(Parser, ReportsErrorTextAndLine)
{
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
        const bool last = block.size() < 8096;
        ASSERT_EQ(p.Parse(block.constData(), int(block.size()), last), 1) << p.GetErrorString().toStdString();
        if (last) {
            break;
        }
    }
    EXPECT_EQ(c.counts.value("CgPoint"), 639);
    EXPECT_EQ(c.counts.value("Parcel"), 83);
    EXPECT_EQ(c.counts.value("P"), 3429);
    EXPECT_EQ(c.counts.value("Alignment"), 6);
}

} // namespace
