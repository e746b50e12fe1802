// OsXML in the suite every reader and writer passes: the points of an OsXML
// file (read only) and the survey block of our LandXML files (written
// only); xmllint writes the one for us and reads the other.
#include "support/FormatSuite.h"

#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/landxml/LandXML.h"
#include "exchange/osxml/OsXml.h"
#include "support/Xmllint.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Number;
using formatsuite::Takes;

// Supplies the OsXML objects that a document asks its design host for. Without it the casts to
// COsPointCollection and COsSurvey below would have nothing of their type to find.
class OsHost : public DesignHost
{
public:
    CSurvey* createOsSurvey(LXDocQV* doc) override { return NewOsSurvey(doc); }
    Object* createOsPointCollection(LXDocQV* doc) override { return NewOsPointCollection(doc); }
    void addOsPoint(Object* collection, const OsPointRecord& point) override { AddOsPoint(collection, point); }
};

// The design host, and every message kept instead of shown.
class Scope
{
public:
    // The host is registered by address, so the Scope must outlive each document that uses it:
    // declare it first, and it is destroyed last. The destructor clears the registration instead
    // of restoring an earlier one, so two Scopes must not be nested.
    Scope() { setDesignHost(&host); }
    ~Scope() { setDesignHost(nullptr); }
    OsHost host;
    formatsuite::KeptMessages kept;
};

// In the traits below, a text from a No... method is the reason why that side cannot run, and
// nullptr means that it can.
const char* NoXmllint()
{
    return formatsuite::MissingTool("xmllint", "xmllint (Debian package libxml2-utils) is not installed");
}

// The points of an OsXML file: unique ID, code, grid easting, northing and
// orthometric height, in file order.
struct OsXmlPointsTraits
{
    static constexpr const char* kName = "OsXML points";
    static constexpr const char* kSuffix = ".xml";
    // Zero bytes hold no root element, so this is not an XML document at all.
    static constexpr Takes kEmptyFile = Takes::Refused;
    static constexpr Takes kGarbage = Takes::Either;      // well-formed XML of another kind holds no points
    static constexpr Takes kTruncation = Takes::Refused; // no longer well-formed
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return "OsXML points are read only, never written back"; }
    static const char* NoPeer() { return NoXmllint(); }

    // An item is name, text, x, y, z, with x the easting and y the northing. The samples cover a
    // missing code, negative values and the characters that XML must escape.
    static Items Sample()
    {
        return {{QStringLiteral("u1"), QStringLiteral("CP"), 2000.25, 1000.5, 12.5},
                {QStringLiteral("u2"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("A&B<3>"), QStringLiteral("\"x\" 'y'"), 0.001, 99999.999, 0}};
    }
    // The characters take two, three and four bytes in UTF-8, and the emoji is a surrogate pair in
    // UTF-16, the encoding PeerWrite produces.
    static Items NonAscii()
    {
        return {{QStringLiteral("Süd-Ø"), QStringLiteral("Straße – km 3"), 5, 6, 7},
                {QStringLiteral("基準点"), QStringLiteral("測量杭 №4 😀"), 1, 2, 3}};
    }
    // A file of the points as a receiver's export writes it, plain UTF-8.
    static QByteArray SampleFile() { return Xml(Sample()).toUtf8(); }

    static QString Xml(const Items& items)
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OstrelLandXML>\n");
        for (const Item& i : items) {
            // The four values go into one arg() call, which replaces all places in a single pass;
            // with chained calls, a "%2" inside a name would be taken for a place. toHtmlEscaped
            // leaves the apostrophe alone, which is allowed between double quotes. Note that n
            // takes y and e takes x.
            xml += QStringLiteral("<Point uniqueID=\"%1\"><Grid hghthO=\"%2\" n=\"%3\" e=\"%4\"/>")
                       .arg(i.name.toHtmlEscaped(), Number(i.z), Number(i.y), Number(i.x));
            // An item without text gets no PointCode element, so the reader also meets points that
            // have no code.
            if (!i.text.isEmpty())
                xml += QStringLiteral("<PointCode code=\"%1\"/>").arg(i.text.toHtmlEscaped());
            xml += QStringLiteral("</Point>\n");
        }
        return xml + QStringLiteral("</OstrelLandXML>\n");
    }

    static bool Write(const Items&, const QString&, QString* error)
    {
        *error = QString::fromUtf8(NoWriter());
        return false;
    }
    static formatsuite::Read Read(const QString& path)
    {
        // Must come before LoadDocument, which needs the host to build the point collection, and
        // is destroyed after doc.
        Scope scope;
        QString error;
        std::unique_ptr<LXDocQV> doc = LandXML::LoadDocument(path, nullptr, &error);
        if (!doc)
            return formatsuite::Refused(error.isEmpty() ? QStringLiteral("refused") : error);
        formatsuite::Read r{true, {}, {}};
        // The cast gives null if the document has no OsXML collection. The loop then does not run,
        // and the file counts as read with no items.
        auto* points = dynamic_cast<COsPointCollection*>(doc->GetOsPointCollection());
        for (int n = 0; points && n < points->GetCount(); ++n) {
            const COsPoint* p = points->GetAt(n);
            // Easting goes before northing here, to match x and y of the item.
            r.items.append({p->GetUniqueId(), p->GetCode(), p->GetEasting().toDouble(), p->GetNorthing().toDouble(),
                            p->GetOrthometricHeight().toDouble()});
        }
        return r;
    }
    // xmllint takes the plain file and writes it again in UTF-16.
    static bool PeerWrite(const Items& items, const QString& path, QString* error)
    {
        QByteArray out;
        // The "-" makes xmllint read the plain UTF-8 file from its standard input, which is the
        // last argument; the converted file comes back in out.
        if (!formatsuite::RunPeer(QStringLiteral("xmllint"),
                                  {QStringLiteral("--encode"), QStringLiteral("UTF-16"), QStringLiteral("-")}, &out,
                                  error, Xml(items).toUtf8()))
            return false;
        QFile f(path);
        // A short write fails too, so a cut-off file is not passed on as the peer's work.
        return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
    }
};

// The survey block of a design file: one scanning set-up per item, named
// by the station, at the item's place.
struct OsXmlSurveyTraits : formatsuite::WrittenOnly
{
    static constexpr const char* kName = "OsXML survey";
    static constexpr const char* kSuffix = ".xml";
    static const char* NoReader() { return "the survey block is written only; the program reads no set-ups back"; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer() { return NoXmllint(); }

    // The text stays empty because Write stores none and PeerRead returns none; a text here could
    // not come back.
    static Items Sample()
    {
        return {{QStringLiteral("S1"), QString(), 2000.25, 1000.5, 12.5},
                {QStringLiteral("P&<2>"), QString(), -12.5, 7.75, -3.0}};
    }
    static Items NonAscii()
    {
        return {{QStringLiteral("Süd-Ø"), QString(), 5, 6, 7}, {QStringLiteral("基準点 😀"), QString(), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        // Has to be in place before ResetOsSurvey, since the host creates the survey that the cast
        // below expects.
        Scope scope;
        LXDocQV doc;
        auto* survey = dynamic_cast<COsSurvey*>(doc.ResetOsSurvey());
        if (!survey) {
            *error = QStringLiteral("no survey");
            return false;
        }
        survey->setName(QStringLiteral("Site"));
        int id = 0;
        for (const Item& i : items) {
            // Plain new without delete: the survey takes over the set-up with Add, and the set-up
            // its scan, so both go when the survey does.
            auto* os = new COsInstrumentSetup;
            os->SetSetupId(++id);
            os->SetStationName(i.name);
            os->SetSetupMethod(QStringLiteral("knownBacksight"));
            os->SetEasting(i.x);
            os->SetNorthing(i.y);
            os->SetElevation(i.z);
            auto* scan = new COsScan;
            scan->SetName(QStringLiteral("%1_1").arg(id));
            // The scan is not compared with anything, but a survey without a single scan is left
            // out of the saved file, and PeerRead would find no set-ups.
            scan->AddScanDefPoint(1.0, 1.0);
            os->GetScans().Add(scan);
            survey->GetInstrumentSetups().Add(os);
        }
        const int ok = doc.SaveToFile(path, 1, 0, 0, 1, 1, 1);
        // SaveToFile returns 1 for success. Its reasons go to the message display, so they are
        // fetched from the messages the Scope has kept.
        if (ok != 1)
            *error = scope.kept.messages.join(u'\n');
        return ok == 1;
    }

    // The set-ups xmllint finds in the LandXML survey block.
    static formatsuite::Read PeerRead(const QString& path)
    {
        // local-name() matches elements without declaring their namespaces. The path starts at the
        // root, so set-ups in the nested OsXML block are not counted. The outer brackets make a
        // following [n] pick from the whole result, not from the children of each Survey.
        const QString setups =
            QStringLiteral("(/*[local-name()='LandXML']/*[local-name()='Survey']/*[local-name()='InstrumentSetup'])");
        QString count;
        if (!qvtest::XmllintXPath(path, QStringLiteral("count(%1)").arg(setups), &count))
            return formatsuite::Refused(QStringLiteral("xmllint refused the file"));
        formatsuite::Read r{true, {}, {}};
        // XPath positions start at 1, so the loop runs up to and including the count.
        for (int n = 1; n <= count.toInt(); ++n) {
            const QString at = setups + QStringLiteral("[%1]").arg(n);
            QString name, point;
            if (!qvtest::XmllintXPath(path, QStringLiteral("string(%1/@stationName)").arg(at), &name) ||
                !qvtest::XmllintXPath(
                    path, QStringLiteral("normalize-space(%1/*[local-name()='InstrumentPoint'])").arg(at), &point))
                return formatsuite::Refused(QStringLiteral("xmllint: set-up %1").arg(n));
            // The text holds northing, easting, elevation: "1000.5 2000.25 12.5" must become x
            // 2000.25, y 1000.5, z 12.5, hence the swapped indexes below. An empty point splits
            // into one empty part and is refused by the size check.
            const QStringList nez = point.split(u' ');
            if (nez.size() != 3)
                return formatsuite::Refused(QStringLiteral("set-up %1 stands at '%2'").arg(name, point));
            r.items.append({name, QString(), nez[1].toDouble(), nez[0].toDouble(), nez[2].toDouble()});
        }
        return r;
    }
};

} // namespace

// Each line runs the whole shared suite on one traits class; the first name tells the two apart in
// the test output.
INSTANTIATE_TYPED_TEST_SUITE_P(OsXmlPoints, FormatSuite, OsXmlPointsTraits);
INSTANTIATE_TYPED_TEST_SUITE_P(OsXmlSurvey, FormatSuite, OsXmlSurveyTraits);
