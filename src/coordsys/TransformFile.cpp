// The project's transformation settings file: a foreign localization part
// (control points another surveying program also reads) and our own
// complete settings.

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"

#include "tools/AtomicFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr const char* kUnits = "WGS84, Decimal Degrees, Metric";
// Longer text is cut, not refused: a description of 300 characters keeps its first 260.
constexpr int kMaxText = 260;
constexpr int kTextTransformationTitle = 20412;

QString fixed(double v, int decimals)
{
    return QString::asprintf("%.*f", decimals, v);
}

QString boolText(int v)
{
    return v == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The foreign part spells its flags Yes and No, while our own part uses TRUE and FALSE.
QString yesNo(int v)
{
    return v == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Numbers are read in the "C" locale and only when finite.
bool readNumber(const QString& text, double& out)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

QString readText(const QString& text)
{
    return text.left(kMaxText);
}

// A small element tree, enough to look elements up by name.
struct Node
{
    QString name;
    std::vector<std::pair<QString, QString>> attrs;
    std::vector<std::unique_ptr<Node>> children;

    // The pointer refers into this node, so it is good while the node lives. Null means the
    // attribute is absent, which differs from an empty value.
    const QString* attr(const char* key) const
    {
        for (const auto& a : attrs)
            if (a.first == QLatin1String(key))
                return &a.second;
        return nullptr;
    }
    // Looks at direct children and returns the first match, with case respected; repeated elements
    // have to be walked through children.
    const Node* child(const char* key) const
    {
        for (const auto& c : children)
            if (c->name == QLatin1String(key))
                return c.get();
        return nullptr;
    }
};

// Null with the reason in error when the bytes are not a plain well-formed
// document. Type declarations are refused so no entity is ever expanded.
std::unique_ptr<Node> parse(const QByteArray& bytes, QString& error)
{
    // The file holds two top-level elements (the foreign part and ours), as
    // the other program and older files expect; they are read inside a
    // wrapper element so the parser takes them as one document.
    QByteArray body = bytes;
    // The byte order mark and the XML declaration are legal only at the start of a document, so
    // both go before the wrapper is put in front.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    if (body.startsWith("<?xml")) {
        const qsizetype end = body.indexOf("?>");
        if (end < 0) {
            error = QStringLiteral("the file is not well-formed XML (bad declaration)");
            return nullptr;
        }
        body.remove(0, end + 2);
    }
    // A fresh declaration fixes UTF-8 for the bytes, whatever the removed one named.
    QXmlStreamReader r(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qv-document>") + body +
                       QByteArray("</qv-document>"));
    // An artificial root above the wrapper, so the stack is not empty when the first element
    // arrives.
    auto root = std::make_unique<Node>();
    std::vector<Node*> stack{root.get()};
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            error = QStringLiteral("the file holds a document type declaration");
            return nullptr;
        case QXmlStreamReader::EntityReference:
            error = QStringLiteral("the file uses an undeclared entity");
            return nullptr;
        case QXmlStreamReader::StartElement: {
            auto n = std::make_unique<Node>();
            n->name = r.name().toString();
            for (const auto& a : r.attributes())
                n->attrs.emplace_back(a.name().toString(), a.value().toString());
            // The raw pointer is taken before the move empties n. It stays valid as children
            // grows, because the vector moves the owning pointers and not the nodes.
            Node* raw = n.get();
            stack.back()->children.push_back(std::move(n));
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        // Text, comments and white space are dropped; the loader reads its data from attributes.
        default:
            break;
        }
    }
    // The loop also ends on a parse error, so a partly built tree is discarded here.
    if (r.hasError()) {
        error = QStringLiteral("the file is not well-formed XML (line %1: %2)")
                    .arg(r.lineNumber())
                    .arg(r.errorString());
        return nullptr;
    }
    // The first test guards front(); the second catches an input with nothing inside the wrapper.
    if (root->children.empty() || root->children.front()->children.empty()) {
        error = QStringLiteral("the file holds no XML element");
        return nullptr;
    }
    // Hands back the wrapper node, so the caller finds the file's top-level elements as its
    // children.
    return std::move(root->children.front());
}

// A missing or unreadable attribute keeps the output unchanged, so the value set before the call
// acts as the default.
void readInt(const Node& n, const char* key, int& out)
{
    if (const QString* v = n.attr(key)) {
        bool ok = false;
        const int i = v->trimmed().toInt(&ok);
        if (ok)
            out = i;
    }
}

// A present attribute other than true, in whatever letter case, gives 0, even Yes; an absent one
// keeps the old value.
void readBool(const Node& n, const char* key, int& out)
{
    if (const QString* v = n.attr(key))
        out = v->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

void readDouble(const Node& n, const char* key, double& out)
{
    if (const QString* v = n.attr(key))
        readNumber(*v, out);
}

void readString(const Node& n, const char* key, QString& out)
{
    if (const QString* v = n.attr(key))
        out = readText(*v);
}

// The result is empty when neither the caller nor the service names a file, so callers must test
// for that.
QString resolvePath(const QString& path)
{
    if (!path.isEmpty())
        return path;
    const auto& f = transformServices().projectSettingsPath;
    return f ? f() : QString();
}

}   // namespace

// Stores one named value of a foreign record. The return tells whether the name is known, and ok
// whether its number could be read, so a known name with bad text returns true with ok false.
bool CCtrlPnt::ParseLocValue(const QString& name, const QString& value, bool* ok)
{
    if (ok)
        *ok = true;
    // The six numeric names map to a field here and share one parse below. Lat goes to SourceY and
    // Lon to SourceX, matching X as easting and Y as northing.
    double* number = nullptr;
    if (name == QLatin1String("Lat"))
        number = &SourceY;
    else if (name == QLatin1String("Lon"))
        number = &SourceX;
    else if (name == QLatin1String("Ellipsoid_Elv"))
        number = &SourceZ;
    else if (name == QLatin1String("Local_X"))
        number = &DestX;
    else if (name == QLatin1String("Local_Y"))
        number = &DestY;
    else if (name == QLatin1String("Local_Z"))
        number = &DestZ;
    if (number) {
        if (!readNumber(value, *number) && ok)
            *ok = false;
        return true;
    }
    if (name == QLatin1String("Use_Horizontal") || name == QLatin1String("Use_Vertical")) {
        const int flag = value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        (name == QLatin1String("Use_Horizontal") ? UseHorizontal : UseVertical) = flag;
        return true;
    }
    if (name == QLatin1String("id")) {
        DestId = readText(value);
        return true;
    }
    if (name == QLatin1String("Description")) {
        DestDesc = readText(value);
        return true;
    }
    return false;
}

// Builds the whole file in memory from the live records, not from the published snapshot, and then
// hands the bytes over for an atomic replacement. The foreign part comes first with ControlPoints,
// then our own part with the method and parameters.
bool CTransform::SaveSettings(QString path, QString* error)
{
    path = resolvePath(path);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("there is no project settings file");
        return false;
    }
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement("carlson_xml");
    w.writeAttribute("version", "1.0");
    w.writeStartElement("table");
    w.writeStartElement("record");
    w.writeAttribute("id", "Localization Points");
    // Writes one name and value element, the form ParseLocValue reads back by name.
    auto value = [&w](const char* name, const QString& v) {
        w.writeStartElement("value");
        w.writeAttribute("name", QString::fromLatin1(name));
        w.writeAttribute("value", v);
        w.writeEndElement();
    };
    for (int i = 0; i < ControlPoints.GetCount(); ++i) {
        const CCtrlPnt* p = ControlPoints.GetAt(i);
        w.writeStartElement("record");
        w.writeAttribute("id", p->DestId);
        // Degrees get 13 decimals and metres 4, so a height of 123.45678 is stored as 123.4568.
        value("Lat", fixed(p->SourceY, 13));
        value("Lon", fixed(p->SourceX, 13));
        value("Ellipsoid_Elv", fixed(p->SourceZ, 4));
        value("Local_X", fixed(p->DestX, 4));
        value("Local_Y", fixed(p->DestY, 4));
        value("Local_Z", fixed(p->DestZ, 4));
        value("Use_Horizontal", yesNo(p->UseHorizontal));
        value("Use_Vertical", yesNo(p->UseVertical));
        value("Description", p->DestDesc);
        w.writeEndElement();
    }
    value("Units", QString::fromLatin1(kUnits));
    w.writeEndElement();   // record
    w.writeEndElement();   // table
    w.writeEndElement();   // carlson_xml

    // This is a second top-level element; parse can read it because it wraps the file in one
    // element.
    w.writeStartElement("Varnholt");
    w.writeStartElement("Local_Transformation_Settings");
    w.writeAttribute("Method", QString::number(Method));
    w.writeAttribute("Units", QString::fromLatin1(kUnits));
    w.writeAttribute("AllowPointAdjustment", boolText(AllowPointAdjustment));
    const CTransSimilarity& s = Similarity;
    w.writeStartElement("Similarity");
    w.writeAttribute("Calculate", boolText(s.Calculate));
    w.writeAttribute("CalculateScale", boolText(s.CalculateScale));
    w.writeAttribute("CalculateSlope", boolText(s.CalculateSlope));
    w.writeAttribute("OriginX", fixed(s.OriginX, 4));
    w.writeAttribute("OriginY", fixed(s.OriginY, 4));
    w.writeAttribute("TransX", fixed(s.TransX, 4));
    w.writeAttribute("TransY", fixed(s.TransY, 4));
    w.writeAttribute("Rotation", fixed(s.Rotation, 13));
    // Scale and slopes multiply long distances, so they need many decimals: an error of 1e-13 over
    // 100 km is 1e-8 m.
    w.writeAttribute("Scale", fixed(s.Scale, 13));
    w.writeAttribute("TransZ", fixed(s.TransZ, 4));
    w.writeAttribute("SlopeX", fixed(s.SlopeX, 13));
    w.writeAttribute("SlopeY", fixed(s.SlopeY, 13));
    w.writeEndElement();
    w.writeStartElement("Helmert");
    w.writeAttribute("Tx", fixed(Helmert.Tx, 5));
    w.writeAttribute("Ty", fixed(Helmert.Ty, 5));
    w.writeAttribute("Tz", fixed(Helmert.Tz, 5));
    w.writeAttribute("Rx", fixed(Helmert.Rx, 13));
    w.writeAttribute("Ry", fixed(Helmert.Ry, 13));
    w.writeAttribute("Rz", fixed(Helmert.Rz, 13));
    // At 13 decimals a scale difference of 1 ppb is written 0.0000000010000, which keeps five
    // digits.
    w.writeAttribute("Scale", fixed(Helmert.Scale, 13));
    w.writeEndElement();
    const CTransScale& f = ScaleFactors;
    w.writeStartElement("Scale");
    w.writeAttribute("Method", QString::number(f.Method));
    w.writeAttribute("ScaleGrid", fixed(f.ScaleGrid, 13));
    w.writeAttribute("ScaleElev", fixed(f.ScaleElev, 13));
    w.writeAttribute("Latitude", fixed(f.Latitude, 13));
    w.writeAttribute("Longitude", fixed(f.Longitude, 13));
    w.writeAttribute("Height", fixed(f.Height, 4));
    w.writeEndElement();
    const CTransSimilarity& r = RotateTranslateScale;
    w.writeStartElement("Rotate_Translate_Scale");
    w.writeAttribute("CalculateScale", boolText(r.CalculateScale));
    w.writeAttribute("TransX", fixed(r.TransX, 4));
    w.writeAttribute("TransY", fixed(r.TransY, 4));
    w.writeAttribute("TransZ", fixed(r.TransZ, 4));
    w.writeAttribute("Rotation", fixed(r.Rotation, 13));
    w.writeAttribute("Scale", fixed(r.Scale, 13));
    if (RtsControlPoints.GetCount() > 0) {
        w.writeStartElement("Control_Points");
        for (int i = 0; i < RtsControlPoints.GetCount(); ++i) {
            const CCtrlPnt* p = RtsControlPoints.GetAt(i);
            w.writeStartElement("Control_Point");
            w.writeAttribute("Horizontal", boolText(p->UseHorizontal));
            w.writeAttribute("Vertical", boolText(p->UseVertical));
            w.writeStartElement("Source");
            w.writeAttribute("ID", p->SourceId);
            w.writeAttribute("Desc", p->SourceDesc);
            // These sources are grid coordinates in metres, so 4 decimals do where the geodetic
            // ones need 13.
            w.writeAttribute("X", fixed(p->SourceX, 4));
            w.writeAttribute("Y", fixed(p->SourceY, 4));
            w.writeAttribute("Z", fixed(p->SourceZ, 4));
            w.writeEndElement();
            w.writeStartElement("Destination");
            w.writeAttribute("ID", p->DestId);
            w.writeAttribute("Desc", p->DestDesc);
            w.writeAttribute("X", fixed(p->DestX, 4));
            w.writeAttribute("Y", fixed(p->DestY, 4));
            w.writeAttribute("Z", fixed(p->DestZ, 4));
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();   // Rotate_Translate_Scale
    w.writeEndElement();   // Local_Transformation_Settings
    w.writeEndElement();   // Varnholt
    w.writeEndDocument();
    return qvfile::WriteFileAtomically(path, bytes, error);
}

// Reads and checks the file, resets the job's transformation, fills it from the parsed records and
// publishes the result. Failures before the reset return -1 through fail and leave the records as
// they were.
int CTransform::LoadSettings(QString path, QString* error)
{
    QString why;
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return -1;
    };
    path = resolvePath(path);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open the settings file %1").arg(path));
    const QByteArray bytes = file.readAll();
    const std::unique_ptr<Node> doc = parse(bytes, why);
    if (!doc)
        return fail(why);

    // Everything is read into fresh records first; the job's transformation
    // changes only once the whole file has been taken.
    int result = 1;
    // Foreign pairs wait here because the reset further down empties ControlPoints.
    std::vector<CCtrlPnt> foreign;
    if (const Node* root = doc->child("carlson_xml")) {
        const Node* table = root->child("table");
        // An empty node replaces a missing list, so the loop simply runs zero times.
        static const Node none;
        const Node* list = table ? table->child("record") : nullptr;
        for (const auto& rec : (list ? list : &none)->children) {
            if (rec->name != QLatin1String("record"))
                continue;
            CCtrlPnt p;
            bool good = true;
            // The record's id attribute goes through the same parser and becomes DestId.
            if (const QString* id = rec->attr("id"))
                p.ParseLocValue(QStringLiteral("id"), *id);
            for (const auto& v : rec->children) {
                const QString* name = v->attr("name");
                const QString* text = v->attr("value");
                if (v->name != QLatin1String("value") || !name || !text)
                    continue;
                bool ok = true;
                // Unknown names belong to the other program; they are ignored.
                p.ParseLocValue(*name, *text, &ok);
                good = good && ok;
            }
            // A pair with a bad number is left out and turns the result to 0, while the others
            // still load. Of 5 records with one bad latitude, 4 are kept and 0 is returned.
            if (good)
                foreign.push_back(p);
            else
                result = 0;
        }
    }

    const Node* own = nullptr;
    if (const Node* v = doc->child("Varnholt"))
        own = v->child("Local_Transformation_Settings");

    // Resets without asking or saving, which gives defaults for attributes the file lacks, such as
    // Scale 1 and ScaleGrid 1. LoadedFromFile has to be set afterwards, because the reset clears
    // it.
    Reset(0, 0);
    LoadedFromFile = 1;
    // Kind 0 makes sourceGrid send these sources through the position conversion, as they are
    // latitude and longitude.
    for (CCtrlPnt& p : foreign)
        ControlPoints.Add(&p, 0);
    if (own) {
        // Any integer is accepted here; TransformPoint answers an unknown method with 3.
        readInt(*own, "Method", Method);
        readBool(*own, "AllowPointAdjustment", AllowPointAdjustment);
        // A missing element leaves its whole record at the reset values; the same holds for
        // Helmert and Scale below.
        if (const Node* n = own->child("Similarity")) {
            CTransSimilarity& s = Similarity;
            readBool(*n, "Calculate", s.Calculate);
            readBool(*n, "CalculateScale", s.CalculateScale);
            readBool(*n, "CalculateSlope", s.CalculateSlope);
            // The saved parameters are taken as written and no solve runs here, so they need not
            // be reproducible from the pairs.
            readDouble(*n, "OriginX", s.OriginX);
            readDouble(*n, "OriginY", s.OriginY);
            readDouble(*n, "TransX", s.TransX);
            readDouble(*n, "TransY", s.TransY);
            readDouble(*n, "Rotation", s.Rotation);
            readDouble(*n, "Scale", s.Scale);
            readDouble(*n, "TransZ", s.TransZ);
            readDouble(*n, "SlopeX", s.SlopeX);
            readDouble(*n, "SlopeY", s.SlopeY);
        }
        if (const Node* n = own->child("Helmert")) {
            readDouble(*n, "Tx", Helmert.Tx);
            readDouble(*n, "Ty", Helmert.Ty);
            readDouble(*n, "Tz", Helmert.Tz);
            readDouble(*n, "Rx", Helmert.Rx);
            readDouble(*n, "Ry", Helmert.Ry);
            readDouble(*n, "Rz", Helmert.Rz);
            readDouble(*n, "Scale", Helmert.Scale);
        }
        if (const Node* n = own->child("Scale")) {
            readInt(*n, "Method", ScaleFactors.Method);
            readDouble(*n, "ScaleGrid", ScaleFactors.ScaleGrid);
            readDouble(*n, "ScaleElev", ScaleFactors.ScaleElev);
            readDouble(*n, "Latitude", ScaleFactors.Latitude);
            readDouble(*n, "Longitude", ScaleFactors.Longitude);
            readDouble(*n, "Height", ScaleFactors.Height);
        }
        if (const Node* n = own->child("Rotate_Translate_Scale")) {
            CTransSimilarity& r = RotateTranslateScale;
            readBool(*n, "CalculateScale", r.CalculateScale);
            readDouble(*n, "TransX", r.TransX);
            readDouble(*n, "TransY", r.TransY);
            readDouble(*n, "TransZ", r.TransZ);
            readDouble(*n, "Rotation", r.Rotation);
            readDouble(*n, "Scale", r.Scale);
            if (const Node* cps = n->child("Control_Points")) {
                // The list is replaced, not extended; without this a second load would add the
                // same pairs again.
                RtsControlPoints.RemoveAll();
                for (const auto& cp : cps->children) {
                    const Node* src = cp->child("Source");
                    const Node* dst = cp->child("Destination");
                    // A Control_Point counts only when both ends and both flags are present;
                    // others are skipped without changing the result.
                    if (cp->name != QLatin1String("Control_Point") || !src || !dst || !cp->attr("Horizontal") ||
                        !cp->attr("Vertical"))
                        continue;
                    // All five attributes must exist at both ends, even if empty, or the pair is
                    // skipped.
                    bool complete = true;
                    for (const Node* e : {src, dst})
                        for (const char* k : {"ID", "Desc", "X", "Y", "Z"})
                            complete = complete && e->attr(k);
                    if (!complete)
                        continue;
                    CCtrlPnt p;
                    readBool(*cp, "Horizontal", p.UseHorizontal);
                    readBool(*cp, "Vertical", p.UseVertical);
                    readString(*src, "ID", p.SourceId);
                    readString(*src, "Desc", p.SourceDesc);
                    readDouble(*src, "X", p.SourceX);
                    readDouble(*src, "Y", p.SourceY);
                    readDouble(*src, "Z", p.SourceZ);
                    readString(*dst, "ID", p.DestId);
                    readString(*dst, "Desc", p.DestDesc);
                    readDouble(*dst, "X", p.DestX);
                    readDouble(*dst, "Y", p.DestY);
                    readDouble(*dst, "Z", p.DestZ);
                    // Kind 1 marks the source as a grid position, which sourceGrid uses without
                    // conversion.
                    RtsControlPoints.Add(&p, 1);
                }
            }
        }
    }
    // Reset has already published the default state, so until this call other threads work with
    // method 0 and factors 1.
    Publish();

    // A file from the other program alone becomes the job's similarity.
    if (!foreign.empty() && !own) {
        // Saving writes our own part beside the foreign one, so once that succeeds the next load
        // takes the stored settings and skips this branch.
        Method = 2;
        Similarity.Calculate = 1;
        // Method changed after the publish above, so readers need a second one.
        Publish();
        SaveProjectSettingsTold(kTextTransformationTitle);
        WriteRawRecord();
    }
    return result;
}
