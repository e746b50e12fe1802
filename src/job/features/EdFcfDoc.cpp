/*
 * Loads an automap library CSV into two linked sets: features held by the document and entries
 * held by an automap collection, where each entry points at its feature. OpenLibrary checks the
 * path and the file first, then empties both sets, sets a default feature and hands the open file
 * to ReadRecords. ReadRecords keeps the first line as the collection's header and turns each later
 * line into a feature, plus an entry when there is a collection and the line is not empty. Because
 * of the pointers, entries have to be cleared before the features they refer to.
 */
#include "job/features/EdFcfDoc.h"

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

// Ends in a line break, the same form in which ReadRecords stores a header taken from a file.
const char* const CEdFcfDoc::StandardHeader =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,CONNECT,"
    "LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";
const char* const CEdFcfDoc::NoCodeStyle = AutomapObjectQV::NoCodeStyle;

namespace {

// A text missing from the resources falls back to built-in English; an id without a fallback shows
// as its number, so the result is never empty.
QString FeatureText(int id)
{
    const QString text = CLoadStr(id);
    if (!text.isEmpty())
        return text;
    switch (id) {
    case CEdFcfDoc::TextOpenTitle: return QStringLiteral("Automap Library");
    case CEdFcfDoc::TextOpenFailed: return QStringLiteral("The automap library file could not be opened.");
    case CEdFcfDoc::TextNoCode: return QStringLiteral("<No Description>");
    default: return QString::number(id);
    }
}

// The number a field starts with, as the C library reads it: 0 when it does
// not start with one.
double LeadingNumber(const QString& field)
{
    // Trailing text is ignored: "12.5ft" gives 12.5, ".5" gives 0.5 and "ft" gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = re.match(field);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

int LeadingInt(const QString& field)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d+"));
    const QRegularExpressionMatch m = re.match(field);
    if (!m.hasMatch())
        return 0;
    // Digits that do not fit an int make toInt fail, so "99999999999" counts as 0.
    bool ok = false;
    const int v = m.captured(0).trimmed().toInt(&ok);
    return ok ? v : 0;
}

int MapForegroundIndex()
{
    const NDCModel* model = SceneModel();
    return model ? model->GetMapTextColourIndex() : 0;
}

// Field positions (0-based) and how many commas a line needs to hold them.
enum : int {
    // The standard header names 19 columns, positions 0 to 18, so the positions from 20 up lie
    // beyond it and are filled only by longer lines.
    PosKey = 0, PosDesc = 1, PosConnect = 11, PosLineLayer = 12, PosColour = 14, PosLines = 16, PosSymbol = 20,
    PosScale = 21, PosSymbolColour = 22, PosExclude = 23, PosZone = 31
};

} // namespace

// The base part, which took the features through InsertFeature, is destroyed after this body, so
// the entries go first.
CEdFcfDoc::~CEdFcfDoc()
{
    // The entries point at these features.
    if (AutomapCollectionQV* automap = GetAutomapCollection())
        automap->Clear();
}

AutomapCollectionQV* CEdFcfDoc::GetAutomapCollection() const
{
    // Can be null when neither source has a collection; callers test for that, and ReadRecords
    // then builds features alone.
    return m_automap ? m_automap : designHost().automapCollection();
}

FeatureControl* CEdFcfDoc::MakeDefaultFeature() const
{
    auto* f = new FeatureControl();
    f->SetDescription(FeatureText(TextNoCode));
    // Marker size and feature scale both start from half the screen factor: a factor of 2 gives
    // 1.0 for each.
    const int factor = AutomapObjectQV::ScreenScaleFactor();
    f->SetSymbolScale(0.5f * float(factor));
    const int foreground = MapForegroundIndex();
    f->SetSymbolColour(short(foreground));
    f->SetConnect('N');
    // The attribute calls act on the segment that is open, so they must stay between OpenSegment
    // and CloseSegment.
    const hk::Key key = hk::OpenSegment(QString::fromLatin1(NoCodeStyle));
    hk::SetMarkerSymbol(QStringLiteral("+"));
    hk::SetMarkerSize(0.5 * factor);
    hk::SetTextAlignment(QStringLiteral("**|"));
    hk::SetColorByIndex(QStringLiteral("edges,lines,markers"), foreground);
    hk::SetColorByIndex(QStringLiteral("faces"), 127);
    hk::CloseSegment();
    f->SetStyleKey(key);
    return f;
}

int CEdFcfDoc::OpenLibrary(const QString& path)
{
    if (!path.toUpper().contains(QStringLiteral(".CSV")))
        return 0;
    // The encoding is found from the path before the file is opened here, and ReadRecords relies
    // on it to decode the bytes.
    const int encoding = CProjectFiles::CheckBOM(path);
    QFile file(path);
    // Both tests come before anything is cleared, so a failed open leaves the loaded library as it
    // was.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        CPrompt prompt(FeatureText(TextOpenTitle));
        prompt.ShowMessage(FeatureText(TextOpenFailed));
        return -1;
    }
    // The entries point at the features, so they go together.
    AutomapCollectionQV* automap = GetAutomapCollection();
    if (automap)
        automap->Clear();
    ResetContents();
    if (automap)
        automap->SetFileName(path);
    // The default feature goes in before the records, which follow it in the document.
    SetDefaultFeature(MakeDefaultFeature());
    ReadRecords(file, encoding);
    // Done once, after the last record is in, so the strings cover the whole library.
    RebuildListStrings();
    return 1;
}

int CEdFcfDoc::ReadRecords(QIODevice& file, int encoding)
{
    // Everything is read into memory at once, so the file can be closed before any parsing starts.
    QByteArray bytes = file.readAll();
    file.close();
    QString text;
    if (encoding == 3) {
        if (bytes.startsWith("\xFF\xFE"))
            bytes.remove(0, 2);
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    } else if (encoding == 2) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        text = QString::fromUtf8(bytes);
    } else {
        // Latin-1 turns each byte into one character, so no byte value can fail to decode.
        text = QString::fromLatin1(bytes);
    }

    // Lines are taken whole, however long.
    QStringList lines = text.split(u'\n');
    // "a\nb\n" splits into "a", "b" and an empty string. An empty text splits into a single empty
    // string, so removing it leaves the empty list tested below.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }

    AutomapCollectionQV* automap = GetAutomapCollection();
    if (lines.isEmpty()) {
        // An empty file: a later save writes the standard header.
        if (automap)
            automap->SetHeader(QString::fromLatin1(StandardHeader));
        return 0;
    }
    if (automap)
        automap->SetHeader(lines.first() + u'\n');

    const float defaultScale = 0.5f * float(AutomapObjectQV::ScreenScaleFactor());
    int count = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int commas = int(line.count(u','));
        auto field = [&line](int pos, int limit) { return get_string_segment(line, pos, limit); };
        // A field is there when the line has enough commas and it is not empty.
        auto present = [&](int pos) { return commas >= pos && !field(pos, -1).isEmpty(); };

        auto* f = new FeatureControl();
        const QString key = field(PosKey, -1);
        // The feature's code is cut to 64 characters, and the name copies the cut code. The
        // collection entry below uses the uncut key.
        f->SetCode(key.left(64));
        f->SetName(f->GetCode());
        if (commas >= PosDesc)
            f->SetDescription(field(PosDesc, 50));
        const bool connected = LeadingInt(field(PosConnect, 99)) == 1;
        f->SetConnect(connected ? 'y' : 'n');
        // The flag is the reverse of the field: 1 in the lines column gives 0, anything else gives
        // 1. Unconnected features keep their initial value.
        if (connected)
            f->SetSuppressLines(LeadingInt(field(PosLines, 99)) == 1 ? 0 : 1);
        if (present(PosLineLayer))
            f->SetLineLayer(field(PosLineLayer, 50));
        // Numbers are read whole: a cut would change their value.
        auto colour = [](int v) { return short(v >= 0 && v <= 255 ? v : 0); };
        if (present(PosColour))
            f->SetLineColour(colour(LeadingInt(field(PosColour, -1))));
        if (present(PosSymbol))
            f->SetSymbol(short(LeadingInt(field(PosSymbol, -1))));
        f->SetSymbolScale(defaultScale);
        if (present(PosScale)) {
            // Only scales above 0 and up to 9.99 replace the default; "0", "12" or plain text keep
            // it.
            const double s = LeadingNumber(field(PosScale, -1));
            if (s > 0 && s <= 9.99)
                f->SetSymbolScale(float(s));
        }
        if (present(PosSymbolColour))
            f->SetSymbolColour(colour(LeadingInt(field(PosSymbolColour, -1))));
        if (present(PosExclude))
            f->SetExcludeFromSurface(LeadingInt(field(PosExclude, -1)));
        if (present(PosZone))
            f->SetZone(LeadingInt(field(PosZone, -1)));
        ++count;
        // Numbers run from 1 in file order and include blank lines, so the record on the file's
        // third line is number 2.
        f->SetNumber(QString::number(count));
        InsertFeature(f);

        // A line of nothing but its line break is a feature and no entry.
        if (line.isEmpty() || !automap)
            continue;
        // The entry keeps the raw line beside the feature, so columns not parsed here stay
        // available in the collection.
        auto* entry = new AutomapObjectQV();
        entry->SetFeature(f);
        entry->SetRecord(line);
        entry->setName(key);
        entry->CreateStyle(key);
        automap->AddRecord(key, entry);
    }
    return count;
}
