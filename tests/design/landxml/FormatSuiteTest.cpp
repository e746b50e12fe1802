// LandXML point groups in the suite every reader and writer passes; xmllint
// is the other program: it reads our points by XPath and re-encodes files
// of its own (UTF-16) for us to read.
#include "support/FormatSuite.h"

#include "ReaderSupport.h"
#include "design/CgPointsQV.h"
#include "support/Xmllint.h"

namespace {

using formatsuite::Item;
using formatsuite::Items;
using formatsuite::Number;
using formatsuite::Takes;

// Write, Read, PeerRead and PeerWrite all go by this one name. PeerRead sets it between single
// quotes in an XPath, so it must not contain an apostrophe.
const QString kGroup = QStringLiteral("Job 7");

// The design host and a record of every message while a read or write runs.
class Scope
{
public:
    Scope() { setDesignHost(&host); }
    // The host is taken out before it is destroyed as a member. Null is set and not the former
    // host, so scopes must not overlap.
    ~Scope() { setDesignHost(nullptr); }
    lxtest::ReaderHost host;
    formatsuite::KeptMessages kept;
};

// Points of one CgPoints group, sorted by name as the group keeps them.
struct LandXmlTraits
{
    static constexpr const char* kName = "LandXML";
    static constexpr const char* kSuffix = ".xml";
    static constexpr Takes kEmptyFile = Takes::Refused;
    // Well-formed XML of another kind is an empty design.
    static constexpr Takes kGarbage = Takes::Either;
    static constexpr Takes kTruncation = Takes::Refused; // no longer well-formed
    static const char* NoReader() { return nullptr; }
    static const char* NoWriter() { return nullptr; }
    static const char* NoPeer()
    {
        return formatsuite::MissingTool("xmllint", "xmllint (Debian package libxml2-utils) is not installed");
    }

    // The names are already in sorted order, the order in which Read hands points back. Point 2
    // has no description, and T17 has the characters XML must escape.
    static Items Sample()
    {
        return {{QStringLiteral("1"), QStringLiteral("brass cap"), 500.25, 1000.5, 101.125},
                {QStringLiteral("2"), QString(), -12.5, 7.75, -3.0},
                {QStringLiteral("T17"), QStringLiteral("A&B <\"old\"> 'oak'"), 0.001, 99999.999, 0.5}};
    }
    // The emoji lies outside the 16-bit range and takes a surrogate pair in the UTF-16 file that
    // PeerWrite makes.
    static Items NonAscii()
    {
        return {{QStringLiteral("Süd-Ø"), QStringLiteral("Straße über Brücke – km 3"), 5, 6, 7},
                {QStringLiteral("基準点"), QStringLiteral("測量杭 №4 😀"), 1, 2, 3}};
    }

    static bool Write(const Items& items, const QString& path, QString* error)
    {
        Scope scope;
        CgPointsQV job;
        job.setName(kGroup);
        for (const Item& i : items) {
            auto* p = new CgPoint(&job);
            p->setName(i.name);
            p->setDesc(i.text);
            p->setEasting(i.x);
            p->setNorthing(i.y);
            p->setElevation(i.z);
            // The map is keyed by name, so items need distinct names: a second one of the same
            // name would take the first one's entry.
            job.GetNameMap().map().insert(p->getName(), p);
        }
        // The document itself gets no points; they reach the writer through the host's
        // jobPointGroup().
        scope.host.job = &job;
        LXDocQV doc;
        const int ok = doc.SaveToFile(path, 0, 1, 0, 0, 0, 0);
        // The job is declared after the scope and so is destroyed first; clearing the pointer
        // keeps the host from holding a dead group.
        scope.host.job = nullptr;
        if (ok != 1)
            *error = scope.kept.messages.join(u'\n');
        return ok == 1;
    }
    static formatsuite::Read Read(const QString& path)
    {
        Scope scope;
        QString error;
        std::unique_ptr<LXDocQV> doc = LandXML::LoadDocument(path, nullptr, &error);
        if (!doc)
            return formatsuite::Refused(error.isEmpty() ? QStringLiteral("refused") : error);
        formatsuite::Read r{true, {}, {}};
        auto* group = doc->GetCgPointsCollection()->findAs<CgPointsQV>(kGroup);
        // A document without the group is a successful read of no points, not a refusal.
        if (!group)
            return r;
        for (Object* o : group->GetNameMap().map())
            if (auto* p = dynamic_cast<CgPoint*>(o))
                r.items.append({p->getName(), p->getDesc(), p->getEasting(), p->getNorthing(), p->getElevation()});
        return r;
    }

    // What xmllint finds of each CgPoint of the group.
    static formatsuite::Read PeerRead(const QString& path)
    {
        auto xpath = [&path](const QString& expr, QString* out) { return qvtest::XmllintXPath(path, expr, out); };
        // Matching on local-name() finds the elements in whatever namespace the file declares. The
        // outer parentheses make a later [2] mean the second point of the whole result and not the
        // second child of each matching group.
        const QString points =
            QStringLiteral("(//*[local-name()='CgPoints'][@name='%1']/*[local-name()='CgPoint'])").arg(kGroup);
        QString count;
        if (!xpath(QStringLiteral("count(%1)").arg(points), &count))
            return formatsuite::Refused(QStringLiteral("xmllint refused the file"));
        formatsuite::Read r{true, {}, {}};
        // XPath counts positions from 1.
        for (int n = 1; n <= count.toInt(); ++n) {
            QString name, desc, text;
            const QString at = points + QStringLiteral("[%1]").arg(n);
            // A missing attribute comes back as an empty string, so a point without a description
            // passes. normalize-space trims the text and leaves single blanks, which the split
            // below relies on to get three parts.
            if (!xpath(QStringLiteral("string(%1/@name)").arg(at), &name) ||
                !xpath(QStringLiteral("string(%1/@desc)").arg(at), &desc) ||
                !xpath(QStringLiteral("normalize-space(%1)").arg(at), &text))
                return formatsuite::Refused(QStringLiteral("xmllint: point %1").arg(n));
            const QStringList nez = text.split(u' ');
            if (nez.size() != 3)
                return formatsuite::Refused(QStringLiteral("point %1 holds '%2'").arg(name, text));
            // The text holds northing, easting, elevation, while an item holds easting first:
            // "1000.5 500.25 101.125" becomes x 500.25, y 1000.5, z 101.125.
            r.items.append({name, desc, nez[1].toDouble(), nez[0].toDouble(), nez[2].toDouble()});
        }
        return r;
    }
    // xmllint takes a plain file of the points and writes it again in UTF-16.
    static bool PeerWrite(const Items& items, const QString& path, QString* error)
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                                     "<CgPoints name=\"%1\">\n")
                          .arg(kGroup.toHtmlEscaped());
        // Escaping leaves apostrophes alone, which is fine inside double-quoted attributes.
        // Passing all values to one arg call fills them in a single pass, so a %2 inside a name is
        // not taken for a placeholder.
        for (const Item& i : items)
            xml += QStringLiteral("<CgPoint name=\"%1\" desc=\"%2\">%3 %4 %5</CgPoint>\n")
                       .arg(i.name.toHtmlEscaped(), i.text.toHtmlEscaped(), Number(i.y), Number(i.x), Number(i.z));
        xml += QStringLiteral("</CgPoints>\n</LandXML>\n");
        QByteArray out;
        // The lone dash makes xmllint read standard input, where the UTF-8 text is fed; the
        // re-encoded bytes come back in out.
        if (!formatsuite::RunPeer(QStringLiteral("xmllint"),
                                  {QStringLiteral("--encode"), QStringLiteral("UTF-16"), QStringLiteral("-")}, &out,
                                  error, xml.toUtf8()))
            return false;
        QFile f(path);
        // The bytes are written without text translation, which would damage UTF-16, and a short
        // write counts as failure.
        return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(LandXml, FormatSuite, LandXmlTraits);
