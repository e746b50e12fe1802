/*
 * Keeps one code's comma-separated record, its feature definition and its style segment in step.
 * The Apply methods check a value, then change the feature and, if the segment key is valid, the
 * segment. The Set methods do the same to the feature and then go through Commit, which rewrites
 * one record field and has the parent collection save the whole library. UpdateFromFeature copies
 * from the feature to the record without saving. SetFeature must come before CreateStyle, which
 * makes the segment the Apply methods draw into.
 */
#include "design/AutomapObjectQV.h"

#include "design/AutomapCollectionQV.h"
#include "design/DXFCollectionQV.h"

#include "platform/graphics/Kit.h"
#include "tools/FeatureControl.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <algorithm>

const char* const AutomapObjectQV::StyleLibrary = "?style library/featurecodes";

namespace {

// Program-wide: every style made without a number takes the next one.
int g_styleCounter = 1;

// Indexed by symbol number, so the order must match the numbers stored in records; entry 10, "[]",
// also serves numbers out of range.
const char* const kGlyphs[27] = {"*",    "X",   "+",   ".",   "()",  "(*)", "(.)", "(+)", "(x)",
                                 "(())", "[]",  "[*]", "[.]", "[x]", "<>",  "<*>", "<.>", "<+>",
                                 "/\\",  "/*\\", "/.\\", "|>",  "|*>", "<|",  "<*|", "\\/", "\\*/"};

} // namespace

AutomapObjectQV::~AutomapObjectQV()
{
    AutomapObjectQV::CacheUnload();
}

void AutomapObjectQV::SetRecord(const QString& line)
{
    m_record = line;
    // Strips any mix of trailing CR and LF, because the collection adds its own line end to each
    // record when saving.
    while (m_record.endsWith(u'\n') || m_record.endsWith(u'\r'))
        m_record.chop(1);
    const int count = GetFieldCount();
    // A bare code such as "OAK" has one field and gets 31 commas, so the fields up to 24 that the
    // setters write exist.
    if (count < FieldCount)
        m_record += QString(FieldCount - count, u',');
}

int AutomapObjectQV::GetFieldCount() const
{
    return int(m_record.count(u',')) + 1;
}

int AutomapObjectQV::GetFieldStart(int n) const
{
    // Field 1 starts at 0 even in an empty record. In "A,B,C" field 3 skips the commas at 1 and 3
    // and starts at 4.
    if (n < 1)
        return -1;
    qsizetype pos = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype comma = m_record.indexOf(u',', pos);
        if (comma < 0)
            return -1;
        pos = comma + 1;
    }
    return int(pos);
}

QString AutomapObjectQV::GetField(int n) const
{
    const int start = GetFieldStart(n);
    if (start < 0)
        return QString();
    qsizetype end = m_record.indexOf(u',', start);
    if (end < 0)
        end = m_record.size();
    return m_record.mid(start, end - start);
}

QString AutomapObjectQV::FieldText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            continue;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // one blank for a CR LF pair
        out += (c == u',' || c == u'\n' || c == u'\r') ? QChar(u' ') : c;
    }
    return out;
}

int AutomapObjectQV::SetField(int n, const QString& text)
{
    const int start = GetFieldStart(n);
    if (start < 0)
        return 0;
    const qsizetype end = m_record.indexOf(u',', start);
    const QString after = end > 0 ? m_record.mid(end) : QString();
    m_record = m_record.left(start) + FieldText(text) + after;
    return 1;
}

// ------------------------------------------------------------------ style

int AutomapObjectQV::ScreenScaleFactor()
{
    const CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    // The factor is truncated, so 1.5 counts as 1; the floor of 1 lets callers divide by it.
    return hiDpi ? std::max(1, int(hiDpi->GetScaleY())) : 1;
}

QString AutomapObjectQV::MarkerGlyph(int symbol)
{
    return QString::fromLatin1(kGlyphs[(symbol < 0 || symbol > 26) ? 10 : symbol]);
}

int AutomapObjectQV::DrawnColour(int colour)
{
    const NDCModel* model = SceneModel();
    // Without a scene model scheme 2 is assumed. There 255 and 7 both draw as 0; under another
    // scheme 0 draws as 255 and 7 stays 7.
    const int scheme = model ? model->GetMapColourScheme() : 2;
    const int text = scheme == 2 ? 0 : 255;
    const int background = scheme == 2 ? 255 : 0;
    // A colour that would vanish into the map background draws as text does.
    if (colour == background || (colour == 7 && scheme == 2))
        return text;
    return colour;
}

int AutomapObjectQV::CreateStyle(const QString& /*code*/)
{
    if (!m_feature)
        return 0;
    // The number is taken once, so a repeated call opens the same segment name again.
    if (m_styleNumber == 0)
        m_styleNumber = g_styleCounter++;
    hk::OpenSegment(QString::fromLatin1(StyleLibrary));
    const hk::Key key = hk::OpenSegment(QStringLiteral("csvrec%1").arg(m_styleNumber));
    // The key must be stored before the Apply calls below, which reopen the segment by it.
    m_feature->SetStyleKey(key);
    setSegmentKey(key);
    hk::SetTextAlignment(QStringLiteral("**|"));
    hk::CloseSegment();
    hk::CloseSegment();
    // The feature's own values are passed back through the checks; one that is refused, such as a
    // scale of 0, leaves that attribute unset and the result is still 1.
    ApplySymbol(m_feature->GetSymbol());
    ApplySymbolScale(m_feature->GetSymbolScale());
    ApplySymbolColour(m_feature->GetSymbolColour());
    ApplyLineColour(m_feature->GetLineColour());
    return 1;
}

int AutomapObjectQV::ApplySymbolScale(float scale)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!m_feature || !(scale > 0.0f) || scale > 9.99f)
        return 0;
    m_feature->SetSymbolScale(scale);
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        // Only the drawn size is divided: scale 3 at factor 2 draws at 1.5, while the feature
        // keeps 3.
        hk::SetMarkerSize(double(scale) / ScreenScaleFactor());
        hk::CloseSegment();
    }
    return 1;
}

int AutomapObjectQV::ApplySymbol(int symbol)
{
    if (!m_feature)
        return 0;
    // The number is kept as given: 40 stays 40 in the feature but draws the glyph of 10.
    m_feature->SetSymbol(short(symbol));
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        hk::SetMarkerSymbol(MarkerGlyph(symbol));
        hk::CloseSegment();
    }
    return 1;
}

int AutomapObjectQV::ApplyColour(int colour, const char* types)
{
    if (!m_feature || colour < 0 || colour > 255)
        return 0;
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        // The mapped colour goes to the segment alone; callers store the index they were given, so
        // the record does not depend on the map's scheme.
        hk::SetColorByIndex(QString::fromLatin1(types), DrawnColour(colour));
        hk::CloseSegment();
    }
    return 1;
}

int AutomapObjectQV::ApplySymbolColour(int colour)
{
    if (!ApplyColour(colour, "markers"))
        return 0;
    m_feature->SetSymbolColour(short(colour));
    return 1;
}

int AutomapObjectQV::ApplyLineColour(int colour)
{
    if (!ApplyColour(colour, "edges,lines,faces"))
        return 0;
    m_feature->SetLineColour(short(colour));
    return 1;
}

// ------------------------------------------------------------------ setters

int AutomapObjectQV::SaveLibrary()
{
    // An entry whose parent is not an automap collection has no file to save to.
    auto* library = dynamic_cast<AutomapCollectionQV*>(getParent());
    return library ? library->SaveLibrary() : 0;
}

int AutomapObjectQV::Commit(int accepted, int field, const QString& value)
{
    if (!accepted)
        return 0;
    SetField(field, value);
    // The result reports that the value was accepted, not that the file was written.
    SaveLibrary();
    return 1;
}

int AutomapObjectQV::SetSymbolScale(float scale)
{
    // The Apply call runs as an argument, so the feature and segment have changed before the
    // record does.
    return Commit(ApplySymbolScale(scale), FieldSymbolScale, QString::asprintf("%f", double(scale)));
}

int AutomapObjectQV::SetSymbol(int symbol)
{
    return Commit(ApplySymbol(symbol), FieldSymbol, QString::number(symbol));
}

int AutomapObjectQV::SetSymbolColour(int colour)
{
    return Commit(ApplySymbolColour(colour), FieldSymbolColour, QString::number(colour));
}

int AutomapObjectQV::SetLineColour(int colour)
{
    return Commit(ApplyLineColour(colour), FieldLineColour, QString::number(colour));
}

int AutomapObjectQV::SetConnect(int on)
{
    if (m_feature)
        m_feature->SetConnect(on ? 'y' : 'n');
    return Commit(m_feature != nullptr, FieldConnect, QString::number(on ? 1 : 0));
}

int AutomapObjectQV::SetExcludeFromSurface(int on)
{
    if (m_feature)
        m_feature->SetExcludeFromSurface(on ? 1 : 0);
    return Commit(m_feature != nullptr, FieldExcludeFromSurface, QString::number(on ? 1 : 0));
}

// The feature holds what the file will give back when read again.
int AutomapObjectQV::SetLineLayer(const QString& layer)
{
    if (m_feature)
        m_feature->SetLineLayer(FieldText(layer));
    // The raw text is enough here, since SetField runs FieldText itself.
    return Commit(m_feature != nullptr, FieldLineLayer, layer);
}

int AutomapObjectQV::SetDescription(const QString& text)
{
    if (m_feature)
        m_feature->SetDescription(FieldText(text));
    return Commit(m_feature != nullptr, FieldDescription, text);
}

void AutomapObjectQV::UpdateFromFeature()
{
    if (!m_feature)
        return;
    // These calls need a record set earlier: an empty one has just field 1, and each would return
    // 0. The description field is left alone.
    SetFieldFloat(FieldSymbolScale, m_feature->GetSymbolScale());
    SetFieldInt(FieldSymbol, m_feature->GetSymbol());
    SetFieldInt(FieldSymbolColour, m_feature->GetSymbolColour());
    SetFieldInt(FieldLineColour, m_feature->GetLineColour());
    SetFieldInt(FieldConnect, m_feature->IsConnected() ? 1 : 0);
    SetFieldText(FieldLineLayer, m_feature->GetLineLayer());
    SetFieldInt(FieldExcludeFromSurface, m_feature->GetExcludeFromSurface());
}

int AutomapObjectQV::CacheUnload()
{
    // m_styleNumber is kept, so a later CreateStyle uses the same segment name.
    return UnloadDrawnSegment(this);
}
