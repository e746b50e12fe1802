// Format: the LandXML 1.2 schema (see LandXML.h).

#include "design/landxml/LandXML.h"
#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/CgPointsCollectionQV.h"
#include "design/ChainCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/GradeModelCollectionQV.h"
#include "design/GradeSurfaceCollectionQV.h"
#include "design/NameMap.h"
#include "design/ParcelCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/PlanFeaturesCollectionQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfSurfCollection.h"
#include "design/ProfileCollection.h"
#include "design/SurfaceCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "tools/lx/Application.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/Imperial.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXF.h"
#include "tools/lx/LXP.h"
#include "tools/lx/LXPnts.h"
#include "tools/lx/Metric.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/PointType.h"
#include "tools/lx/ProfSurf.h"
#include "tools/lx/Roadway.h"
#include "tools/lx/Roadways.h"
#include "tools/lx/RoadwaysCollection.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"
#include "tools/lx/Units.h"
#include "tools/lx/UnitsCollection.h"
#include "tools/lx/UnsymParaCurve.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneCutFill.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/CgPointsQV.h"
#include "design/ChainQV.h"
#include "design/CoordGeomQV.h"
#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/GradeModelQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/ParcelsQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/SourceDataQV.h"
#include "design/SpiralQV.h"
#include "design/ZonesQV.h"
#include <QRegularExpression>
#include "design/surface/SurfaceQV.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/LXParser.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Keys that designText turns into the program's texts. Several of those texts are filled by arg()
// calls further down, such as TextXmlError with an error and a line number, so a changed text must
// keep the places its call fills.
enum Texts {
    TextTitle = 27845,
    TextCannotOpen = 27846,
    TextProgressTitle = 27847,
    TextXmlError = 27848,
    TextProfile = 27849,
    TextProfAlign = 27850,
    TextProfSurf = 27851,
    TextPlanFeatures = 27852,
    TextPlanFeature = 27853,
    TextGradeModels = 27854,
    TextGradeSurface = 27855,
    TextParcelsProgress = 27856,
    TextParcels = 27857,
    TextParcel = 27858,
    TextAlignments = 27859,
    TextPointsProgress = 27865,
    TextPoints = 27866,
    TextFaces = 27868,
    TextSurfacesProgress = 27869,
    TextSurfaceProgress = 27871,
    TextSurface = 27872,
    TextLoadFailed = 15009,
    TextSkippedPoints = 91736,
    TextNoName = 91737,
    TextNotNumbers = 91738,
    TextOutOfRange = 91739,
    TextUnknownDtmWords = 91791,
};

// Farther than any grid reaches, and than the point table's fields hold.
constexpr double kLargestCoordinate = 1e13;
// The first of the skipped points are named; the count says the rest.
constexpr int kSkippedNamed = 5;

// The key under which most named elements are looked up. The fallback stands in when xmlGetAttr
// reports no name, so two unnamed Surface elements under one Surfaces both come to the same
// fallback key, and the second continues the object the first one made.
QString nameOr(const LXAttrList& attrs, const QString& fallback)
{
    QString v;
    return Object::xmlGetAttr(attrs, QStringLiteral("name"), v) ? v : fallback;
}

// The leading numbers of a text the way repeated "%lf" conversions read
// them: each may follow white space, the first character that starts no
// number ends the list. Independent of the C locale, which Qt leaves to the
// user's settings. Values that are not finite end the list too.
// A decimal integer as from_chars reads it (a leading minus, then digits; no
// number when it does not fit): faces hold hundred thousands of them, and
// the library's general one is several times slower. Past the number, or null.
template <typename T>
const char* scanInteger(const char* p, const char* end, T& out)
{
    using U = std::make_unsigned_t<T>;
    // The sign is taken off first and the magnitude gathered in the unsigned type U, which also
    // has room for the smallest negative value. On a null return out is left as it was.
    const bool negative = p < end && *p == '-';
    const char* q = p + (negative ? 1 : 0);
    const char* first = q;
    // The largest magnitude allowed for this sign, split so that overflow is seen before the
    // multiplication. For a 32-bit int it is 2147483647, so cutoff is 214748364 and lastDigit 7;
    // after a minus it is 2147483648 and lastDigit becomes 8.
    const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
    const U cutoff = limit / 10;
    const U lastDigit = limit % 10;
    U v = 0;
    bool fits = true;
    for (; q < end && *q >= '0' && *q <= '9'; ++q) {
        const U digit = U(*q - '0');
        // Once v is 214748364, another digit up to 7 still fits a positive int and an 8 does not.
        // After that fits stays false while the loop walks over the remaining digits, and the
        // number as a whole is refused, not cut short.
        if (v > cutoff || (v == cutoff && digit > lastDigit)) {
            fits = false;
        } else {
            v = v * 10 + digit;
        }
    }
    // A lone minus, an empty range or a letter leaves q at first, which counts as no number just
    // as an overflow does.
    if (q == first || !fits) {
        return nullptr;
    }
    // Negated while still unsigned, because the magnitude of the smallest value has no positive
    // counterpart in T: for -2147483648 a signed negation would overflow.
    out = negative ? T(U(0) - v) : T(v);
    return q;
}

// Fills out with at most max numbers and returns how many were stored; entries from that count on
// are not written, so callers must test it before reading them. For ints, "12 7 x 9" with max 4
// gives 2, and "3.7 4" gives 1, since the point after the 3 starts no integer.
template <typename T>
int scanNumbers(const char* p, const char* end, T* out, int max)
{
    int n = 0;
    while (n < max) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')) {
            ++p;
        }
        // std::from_chars takes a leading minus but no plus, and neither does scanInteger, so the
        // plus is stepped over here.
        if (p < end && *p == '+') {
            ++p;
        }
        T v{};
        if constexpr (std::is_floating_point_v<T>) {
            // Plain decimals take the short way through LXScanPlainDecimal. When it returns null
            // nothing has been consumed, p still stands at the number, and from_chars below
            // decides.
            if constexpr (std::is_same_v<T, double>) {
                if (const char* next = LXScanPlainDecimal(p, end, v)) {
                    p = next;
                    out[n++] = v;
                    continue;
                }
            }
            const auto r = std::from_chars(p, end, v);
            // from_chars also accepts words such as inf and nan, so the result is tested as well
            // as the error code. A value out of range for T comes back as an error and ends the
            // list too.
            if (r.ec != std::errc() || r.ptr == p || !std::isfinite(v)) {
                break;
            }
            p = r.ptr;
        } else {
            const char* next = scanInteger(p, end, v);
            if (!next) {
                break;
            }
            p = next;
        }
        out[n++] = v;
    }
    return n;
}

// The same of a text, its characters taken as 8-bit ones; a character
// beyond them is '?', which ends a number as the character would.
template <typename T>
int scanNumbers(const QString& text, T* out, int max)
{
    // A short text, as a point's or a face's is, on the stack.
    char shortText[256];
    // Stays empty, without an allocation, unless the text is longer than the stack buffer's 256
    // characters. Both cases then run through the same loop, as bytes points at whichever buffer
    // is in use.
    QByteArray longText;
    const qsizetype size = text.size();
    char* bytes = shortText;
    if (size > qsizetype(sizeof shortText)) {
        longText.resize(size);
        bytes = longText.data();
    }
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = u[i] < 0x100 ? char(u[i]) : '?';
    // The bytes are not terminated by a zero, so the end pointer is what stops the scan.
    return scanNumbers(bytes, bytes + size, out, max);
}

// Of UTF-8 bytes: every byte of a character beyond ASCII ends a number too.
template <typename T>
int scanNumbers(const std::string& bytes, T* out, int max)
{
    return scanNumbers(bytes.data(), bytes.data() + bytes.size(), out, max);
}

// The end of an element whose object takes its text, and of one that is
// told it is loaded; either way its slot is cleared.
template <class T>
void EndWithText(T*& slot, const QString& text)
{
    // The slot is null when the matching start refused the element, for instance because its
    // parent was absent or took no content. The end tag then passes without effect.
    if (slot) {
        slot->OnEndElement(text);
    }
    slot = nullptr;
}

template <class T>
void EndLoaded(T*& slot)
{
    // Clearing the slot only forgets the pointer: the object was handed to its collection or
    // parent at the start tag and lives on there.
    if (slot) {
        slot->OnLoaded();
    }
    slot = nullptr;
}

} // namespace

LandXML::LandXML() = default;

// Defined here and not in the header because the unique_ptr members, such as the progress window
// and the pending point, need the complete types of what they own in order to destroy it.
LandXML::~LandXML() = default;

int LandXML::FindElement(const QString& name)
{
    return LXFindElement(name);
}

// Turns a tag name into its index in the element table through three steps, cheapest first: the
// slot chosen by the address of the name's characters, the hash of names met before, then
// FindElement. Names FindElement does not know are remembered with its answer too, so an unknown
// tag is searched for once.
int LandXML::ElementIndex(const QString& name)
{
    // Only a name that owns its data is kept by it: while kept here, no
    // other text can take over that memory.
    const bool owned = name.data_ptr().isMutable();
    // The low four bits of the address are dropped, as they hardly differ between allocations, and
    // the rest is masked down to a slot. The mask covers the slots properly only while their
    // number is a power of two.
    RecentName& slot = m_recentNames[(quintptr(name.constData()) >> 4) & (m_recentNames.size() - 1)];
    // Equal address and equal length mean the same characters without comparing them. This holds
    // because the slot's own copy shares the data and keeps it from being freed and reused for
    // another name.
    if (owned && slot.name.constData() == name.constData() && slot.name.size() == name.size()) {
        return slot.index;
    }
    // Files repeat a handful of names many thousand times.
    auto it = m_names.constFind(name);
    const int index = it != m_names.constEnd() ? it.value() : FindElement(name);
    if (it == m_names.constEnd()) {
        m_names.insert(name, index);
    }
    if (owned) {
        slot.name = name;
        slot.index = index;
    }
    return index;
}

// Reads one file into doc and returns 1 only if the file was parsed to its end and the document
// reports no load error. Without a document nothing is opened and the result is 0. The error text
// comes from the document alone; failures to open or parse are shown by ParseFile, so error may be
// empty although 0 is returned.
int LandXML::Load(const QString& path, LXDocQV* doc, Units* extraUnits, QString& error)
{
    m_doc = doc;
    m_extraUnits = extraUnits;
    // What an earlier Load left behind must not reach this one: a unit scale from another file
    // would convert lengths that need no converting, and a kept depth above 0 would swallow the
    // elements as part of a superelevation.
    m_scale.Reset();
    m_skipped.clear();
    m_unknownDtmWords.clear();
    m_kept.clear();
    m_keptDepth = 0;
    m_keptTextStart = -1;
    const int parsed = doc ? ParseFile(path) : 0;
    // The progress window goes before the notice is shown, so that the two do not stand on the
    // screen together.
    m_progress.reset();
    if (parsed && !m_quiet)
        ReportSkipped();
    // A record begun by an OsXML root or Point and not closed by a Point end tag is dropped here
    // without being added.
    m_osPoint.reset();
    // A file that ended inside a point leaves it pending.
    m_cgPoint.reset();
    m_cgPointKey.clear();
    QString docError;
    const int hasError = doc ? doc->GetLoadErrorStr(docError) : 0;
    error = docError;
    return (parsed && !hasError) ? 1 : 0;
}

std::unique_ptr<LXDocQV> LandXML::LoadDocument(const QString& path, Units* extraUnits, QString* error)
{
    // Builds a document and fills it with a reader of its own. The caller gets the document or
    // null; on null, error, if given, holds the document's text or a general one when that is
    // empty.
    auto doc = std::make_unique<LXDocQV>();
    doc->SetLXDocFileName(path);
    QString text;
    int ok = 0;
    {
        // The reader's slots point at objects inside the document, so the reader is ended by this
        // scope before the document is returned or destroyed.
        LandXML reader;
        ok = reader.Load(path, doc.get(), extraUnits, text);
    }
    if (!ok) {
        if (error) {
            *error = text.isEmpty() ? designText(TextLoadFailed) : text;
        }
        return nullptr;
    }
    return doc;
}

void LandXML::ShowError(const QString& text) const
{
    CPrompt prompt(designText(TextTitle));
    prompt.ShowMessage(text);
}

// Feeds the file block by block to the parser, whose handlers build the document while this loop
// runs. Returns 1 after the last block has been accepted; each failure shows its message and
// returns 0, leaving in the document what was read up to then.
int LandXML::ParseFile(const QString& path)
{
    QFile file(path);
    const QFileInfo info(path);
    // The blocks are the parser's; a buffer of the file's own is one more copy.
    if (!info.exists() || !info.isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        ShowError(designText(TextCannotOpen).arg(path));
        return 0;
    }
    m_fileSize = file.size();
    m_filePos = 0;

    m_progress = std::make_unique<CProgressWnd>(nullptr, designText(TextProgressTitle), FALSE, FALSE);
    m_progress->SetRange(0, 100, 1);
    // One step is a hundredth of the file, and the threshold is counted in bytes still to be read.
    // A file of 1,000,000 bytes has a step of 10,000 and a first threshold of 990,000, so the bar
    // first moves once fewer than 990,000 bytes remain.
    m_progressStep = m_fileSize / 100;
    m_nextThreshold = m_fileSize - m_progressStep;
    m_stepsDue = 0;
    // An invalid clock lets the first due step be drawn at once, without waiting for the 40 ms
    // between repaints.
    m_progressClock.invalidate();

    LXParser parser;
    // The handlers are static functions that get this object back as their self argument. The raw
    // ones are offered a tag first and return true when they have dealt with it; false sends the
    // tag on to startHandler or endHandler as texts.
    parser.SetUserData(this);
    parser.SetElementHandler(&LandXML::startHandler, &LandXML::endHandler);
    parser.SetRawCharacterDataHandler(&LandXML::charHandler);
    parser.SetRawElementHandler(&LandXML::rawStartHandler, &LandXML::rawEndHandler);

    for (;;) {
        // Straight into the parser's buffer: no copy of the file's bytes.
        char* block = parser.GetBuffer(BlockSize);
        const qint64 got = block ? file.read(block, BlockSize) : 0;
        if (got < 0) {
            ShowError(designText(TextCannotOpen).arg(path));
            return 0;
        }
        // Counted before the block is parsed, so Progress sees the position of the block's end for
        // every element in it: the bar follows blocks read, not single tags.
        m_filePos += got;
        // A read shorter than a block marks the end of the file. If the size is an exact multiple
        // of BlockSize, one more round reads 0 bytes and passes an empty last block, which the
        // parser needs to tell a complete document from one that was cut off.
        const bool last = got < BlockSize;
        if (!block || !parser.ParseBuffer(int(got), last)) {
            ShowError(designText(TextXmlError).arg(parser.GetErrorString()).arg(parser.GetCurrentLineNumber()));
            return 0;
        }
        if (last) {
            return 1;
        }
    }
}

void LandXML::startHandler(void* self, const QString& name, const LXAttrList& attrs)
{
    static_cast<LandXML*>(self)->OnStart(name, attrs);
}

void LandXML::endHandler(void* self, const QString& name)
{
    static_cast<LandXML*>(self)->OnEnd(name);
}

// Gathers character data, which expat may deliver in several calls for one element. Hence the
// appending; the numbers are converted only at the end tag, when the text is complete.
void LandXML::charHandler(void* self, const char* utf8, int length)
{
    auto* x = static_cast<LandXML*>(self);
    x->m_bytes.append(utf8, size_t(length));
    if (x->m_keptDepth > 0) {
        // The parser has already resolved the entities, so these three characters are escaped
        // again; otherwise a kept text such as "a < b" would go back to the file as broken XML.
        for (const QChar c : QString::fromUtf8(utf8, length)) {
            switch (c.unicode()) {
            case '&': x->m_kept += QLatin1String("&amp;"); break;
            case '<': x->m_kept += QLatin1String("&lt;"); break;
            case '>': x->m_kept += QLatin1String("&gt;"); break;
            default: x->m_kept += c; break;
            }
        }
    }
}

// Tells whether the raw handlers may take a tag as a surface point or face. The match is exact in
// case, and inside a kept element the answer is no, since a tag there has to be copied as text. A
// file in another unit is no hindrance: EndP scales the numbers itself.
int LandXML::SurfaceItemKind(const char* name) const
{
    if (m_keptDepth > 0 || name[0] == 0 || name[1] != 0)
        return -1;
    return name[0] == 'P' ? LXK_P : name[0] == 'F' ? LXK_F : -1;
}

// The same question for cross sections, their surfaces and their point lists, answered by a kind
// or -1. Start and end tag must get the same answer, or one would take the raw way and the other
// the general one.
int LandXML::SectionItemKind(const char* name) const
{
    // Lengths of a file in another unit are scaled as texts.
    if (m_keptDepth > 0 || m_scale.Converts())
        return -1;
    // Every tag of a file passes here: compared in place, the first
    // character most often deciding.
    auto startsWith = [](const char* text, std::string_view word) {
        // The comparison stops at the first character that differs, the terminating zero included,
        // so a short name is not read past its end. That also makes the look at name[9] valid,
        // since it comes only after nine characters have matched.
        for (size_t i = 0; i < word.size(); ++i)
            if (text[i] != word[i])
                return false;
        return true;
    };
    if (name[0] == 'P')
        return startsWith(name, "PntList2D") && name[9] == 0 ? LXK_PntList2D : -1;
    if (name[0] != 'C' || !startsWith(name, "CrossSect"))
        return -1;
    // Nine characters make CrossSect, and four more make CrossSectSurf, which must end at index
    // 13. A longer name that begins the same way gives -1 and goes the general way.
    return name[9] == 0 ? LXK_CrossSect : startsWith(name + 9, "Surf") && name[13] == 0 ? LXK_CrossSectSurf : -1;
}

// A road's cross sections, their surfaces and point lists are read from
// expat's bytes too, as long as every attribute name is ASCII (another
// name may fold to an ASCII one): thousands of sections make no texts of
// names nor of attributes but those kept. The start and the end do what
// the general way does, through the same StartSectionItem.
bool LandXML::StartSectionItemRaw(const char* name, const char** attrs)
{
    const int kind = SectionItemKind(name);
    if (kind < 0)
        return false;
    // The array alternates names and values and ends with a null, so a step of 2 visits the names
    // only. Values may hold any characters. The test comes before any state is changed, because
    // after a false the general handler does the whole start.
    for (int i = 0; attrs[i]; i += 2)
        for (const char* c = attrs[i]; *c; ++c)
            if (static_cast<unsigned char>(*c) >= 0x80)
                return false;
    // From here on the steps mirror OnStart: text emptied, element noted, progress moved. A change
    // to one of the two belongs in the other as well.
    m_bytes.clear();
    m_text.resize(0);
    m_element = kind;
    Progress();
    StartSectionItem(kind, nullptr, attrs);
    return true;
}

// Counterpart of StartSectionItemRaw. It does not look at attributes, so it also closes a section
// whose start went the general way because of an attribute name; both ways fill the same slots.
bool LandXML::EndSectionItemRaw(const char* name)
{
    const int kind = SectionItemKind(name);
    if (kind < 0)
        return false;
    m_element = kind;
    // Neither a section's nor a surface's end hook reads the text.
    if (kind == LXK_CrossSect) {
        EndWithText(m_crossSect, QString());
    } else if (kind == LXK_CrossSectSurf) {
        EndWithText(m_crossSectSurf, QString());
    } else {
        // The list reads its numbers from the gathered bytes while they are still there; the next
        // start tag empties them. The slot is null when the list had no surface to belong to.
        if (m_pntList2D)
            m_pntList2D->ReadValues(m_bytes.data(), qsizetype(m_bytes.size()));
        m_pntList2D = nullptr;
    }
    return true;
}

// A surface's points and faces, hundred thousands in a file, are read from
// expat's bytes: their names and ids become no texts. Every other tag, and
// these in another spelling, go the general way, which ends in the same
// StartP, StartF, EndP and EndF.
bool LandXML::rawStartHandler(void* self, const char* name, const char** attrs)
{
    auto* x = static_cast<LandXML*>(self);
    const int kind = x->SurfaceItemKind(name);
    if (kind < 0)
        return x->StartSectionItemRaw(name, attrs);
    // Emptied for every point and face, so that EndP and EndF find just the numbers of their own
    // element.
    x->m_bytes.clear();
    x->m_text.resize(0);
    x->m_element = kind;
    x->Progress();
    if (kind == LXK_F) {
        x->StartF();
        return true;
    }
    // The first attribute named id, in any case, as the general way finds it.
    for (int i = 0; attrs[i]; i += 2) {
        const char* n = attrs[i];
        // Setting bit 0x20 turns a capital ASCII letter into its small one, so id, ID and Id all
        // match. The zero test at index 2 keeps out longer names such as idx.
        if ((n[0] | 0x20) == 'i' && (n[1] | 0x20) == 'd' && n[2] == 0) {
            const char* v = attrs[i + 1];
            qint64 id = 0;
            // An id without a leading number starts no point. The slot m_p then stays null and
            // EndP passes over the coordinates.
            if (scanNumbers<qint64>(v, v + std::strlen(v), &id, 1) == 1)
                x->StartP(id);
            break;
        }
    }
    return true;
}

bool LandXML::rawEndHandler(void* self, const char* name)
{
    auto* x = static_cast<LandXML*>(self);
    const int kind = x->SurfaceItemKind(name);
    if (kind < 0)
        return x->EndSectionItemRaw(name);
    x->m_element = kind;
    if (kind == LXK_P)
        x->EndP();
    else
        x->EndF();
    return true;
}

// Copies a start tag into the kept text and returns true when the element is not to be
// interpreted. It begins at a Superelevation inside an open alignment, and from there takes every
// element below it, whatever its name, until EndKeptElement has counted the depth back to 0.
bool LandXML::KeepElement(const QString& name, const LXAttrList& attrs)
{
    // No Part of the program reads an alignment's superelevation: the
    // element goes back to the file as it came, its children uninterpreted.
    if (m_keptDepth == 0 && !(m_alignment && name.compare(QLatin1String("Superelevation"), Qt::CaseInsensitive) == 0))
        return false;
    // Its stations are in the job's unit like the rest of the document,
    // which the written file declares.
    const bool scale = m_scale.Converts();
    m_kept += u'<' + name;
    for (const LXAttr& a : attrs) {
        // The parser delivers attribute values with their entities resolved, so XmlEscape has to
        // put them back before the value is set in quotes again.
        const QString value = scale && LandXMLUnitScale::KeptAttributeIsStation(a.name) ? m_scale.Number(a.value)
                                                                                        : a.value;
        m_kept += u' ' + a.name + QLatin1String("=\"") + XmlEscape(value) + u'"';
    }
    m_kept += u'>';
    // Remembers where the text of this element begins. A child's start tag moves the mark and its
    // end tag sets it to -1, so at the end of a parent the mark is -1 and tells that the element
    // held more than text.
    m_keptTextStart = m_kept.size();
    ++m_keptDepth;
    return true;
}

// Closes one kept element and returns true if there was one. The order matters: the text is
// converted while it is still the last thing in m_kept, then the end tag is appended, and only
// then is the depth lowered and, at 0, the whole piece handed over.
bool LandXML::EndKeptElement(const QString& name)
{
    if (m_keptDepth == 0)
        return false;
    // Only an element holding text alone, no child, is one figure.
    if (m_keptTextStart >= 0 && m_scale.Converts() && LandXMLUnitScale::KeptTextIsStation(name)) {
        const QString text = m_kept.mid(m_keptTextStart).trimmed();
        const QString scaled = m_scale.Number(text);
        // Replaced only if the conversion changed something; an unconverted text keeps its white
        // space exactly as it came.
        if (scaled != text)
            m_kept.replace(m_keptTextStart, m_kept.size() - m_keptTextStart, scaled);
    }
    m_keptTextStart = -1;
    m_kept += QLatin1String("</") + name + u'>';
    if (--m_keptDepth == 0) {
        // An alignment already loaded takes nothing more of the file.
        if (m_alignment && m_alignment->acceptsContent())
            m_alignment->AddSuperelevation(m_kept);
        m_kept.clear();
    }
    return true;
}

// Called for each element that is interpreted, and takes at most one step per call. When a whole
// block has gone by at once, the elements that follow catch up one step each, and m_stepsDue
// collects them until the bar is drawn again.
void LandXML::Progress()
{
    if (!m_progress) {
        return;
    }
    if (m_fileSize - m_filePos >= m_nextThreshold) {
        return;
    }
    m_nextThreshold -= m_progressStep;
    ++m_stepsDue;
    // A repaint costs as much as reading thousands of elements: the bar
    // takes the steps passed since it last moved at most every 40 ms.
    if (m_progressClock.isValid() && m_progressClock.elapsed() < 40) {
        return;
    }
    m_progressClock.start();
    // SetStep gives back the step that was set before. The bar is moved by all due steps in one
    // StepIt, and the former step is put back afterwards.
    const int step = m_progress->SetStep(m_stepsDue);
    m_progress->StepIt();
    m_progress->SetStep(step);
    m_stepsDue = 0;
    // Lets waiting window messages through, since the parse runs in this thread and the bar could
    // not repaint otherwise.
    m_progress->PeekAndPump(FALSE);
}

void LandXML::ProgressText(int textId)
{
    ProgressText(designText(textId));
}

void LandXML::ProgressText(const QString& text)
{
    if (m_progress) {
        m_progress->SetText(text);
    }
}

// ------------------------------------------------------------------ start tags

void LandXML::OnStart(const QString& name, const LXAttrList& attrs)
{
    // Emptied at each start tag, so an element without children finds exactly its own text at its
    // end.
    m_bytes.clear();
    m_text.resize(0);
    if (KeepElement(name, attrs))
        return;
    m_element = ElementIndex(name);
    Progress();
    // Skipped elements and names not in the table have no start; their
    // children are still read.
    if (m_element >= 0 && m_element < LXK_Count)
        if (const auto start = ElementTable()[m_element].start) {
            if (m_scale.Converts())
                start(*this, m_element, m_scale.Attributes(m_element, attrs));
            else
                start(*this, m_element, attrs);
        }
}

// Finds the group by name or creates it, so a file whose group the document already has adds to
// that one. The same pattern serves the other named elements: look up, create and register if
// absent, fill the slot, then let the object read its attributes.
void LandXML::StartAlignments(const LXAttrList& attrs)
{
    ProgressText(TextAlignments);
    const QString key = nameOr(attrs, QString());
    AlignmentsCollectionQV* coll = m_doc->GetAlignmentsCollection();
    auto* a = coll->findAs<Alignments>(key);
    if (!a) {
        a = new Alignments(coll);
        coll->setAt(key, a);
        coll->setCache();
    }
    m_alignments = a;
    a->OnStartElement(attrs);
}

// An Alignment outside an Alignments group has no owner and is ignored; its children then find no
// alignment slot either. The name is set only on a new object, as one found under this key already
// has it.
void LandXML::StartAlignment(const LXAttrList& attrs)
{
    if (!m_alignments) {
        return;
    }
    const QString key = nameOr(attrs, QString());
    AlignmentQV* a = m_alignments->findAlignment(key);
    if (!a) {
        a = new AlignmentQV(m_alignments);
        a->setVisible();
        a->setName(key);
        m_alignments->alignment()->setCache();
        m_alignments->alignment()->setAt(key, a);
    }
    m_alignment = a;
    a->OnStartElement(attrs);
}

// Lines, curves and spirals go into one list in the order of the file, which is the order along
// the geometry. Each also has a slot of its own, through which its Start, End, Center and PI
// children find it.
void LandXML::StartGeometryElement(int kind, const LXAttrList& attrs)
{
    if (!m_coordGeom || !m_coordGeom->acceptsContent()) {
        return;
    }
    CoordGeomType* e = nullptr;
    if (kind == LXK_Line) {
        e = m_line = new LineQV(m_coordGeom);
    } else if (kind == LXK_Curve) {
        e = m_curve = new CurveQV(m_coordGeom);
    } else {
        e = m_spiral = new SpiralQV(m_coordGeom);
    }
    e->OnStartElement(attrs);
    m_coordGeom->GeomList().append(e);
}

// Start occurs in several parents, so the innermost open one is looked for: the geometry elements
// first, then the alignment, then the grade surface. This works because the end tags of Line,
// Curve and Spiral clear their slots; one left set would catch the Start of a later element.
void LandXML::StartStartPoint(const LXAttrList& attrs)
{
    PointType* p = nullptr;
    if (m_spiral) {
        p = m_spiral->getStart();
    } else if (m_curve) {
        p = m_curve->getStart();
    } else if (m_line) {
        p = m_line->getStart();
    } else if (m_alignment) {
        // The geometry elements bring their point with them, whereas an alignment and a grade
        // surface get theirs only when the file has one. An existing Start is reused, so a second
        // one overwrites its values.
        if (!m_alignment->getStart()) {
            m_alignment->setStart(new Start(m_alignment));
        }
        p = m_alignment->getStart();
    } else if (m_gradeSurface) {
        if (!m_gradeSurface->getStart()) {
            m_gradeSurface->setStart(new Start(m_gradeSurface));
        }
        p = m_gradeSurface->getStart();
    }
    // Set even when no parent was found: the null keeps the text at the end tag from going to the
    // point of an earlier element.
    m_start = p;
    StartGeometryPoint(p, attrs);
}

void LandXML::StartEndPoint(const LXAttrList& attrs)
{
    PointType* p = nullptr;
    if (m_spiral) {
        p = m_spiral->getEnd();
    } else if (m_curve) {
        p = m_curve->getEnd();
    } else if (m_line) {
        p = m_line->getEnd();
    }
    m_end = p;
    StartGeometryPoint(p, attrs);
}

// A curve's center comes before the parcel's, because a curve lies inside a parcel's CoordGeom and
// both slots are set at that time.
void LandXML::StartCenterPoint(const LXAttrList& attrs)
{
    PointType* p = nullptr;
    if (m_curve) {
        p = m_curve->getCenter();
    } else if (m_parcel) {
        p = m_parcel->getCenter();
    }
    m_center = p;
    StartGeometryPoint(p, attrs);
}

void LandXML::StartPIPoint(const LXAttrList& attrs)
{
    PointType* p = nullptr;
    if (m_spiral) {
        p = m_spiral->getPI();
    } else if (m_curve) {
        p = m_curve->getPI();
    }
    m_pi = p;
    StartGeometryPoint(p, attrs);
}

// Both stations are required; without either the equation is dropped, and desc may be absent. The
// element needs no slot and no end, as everything is taken from its attributes here.
void LandXML::StartStaEquation(const LXAttrList& attrs)
{
    QString internal, ahead, desc;
    if (!m_alignment || !Object::xmlGetAttr(attrs, QStringLiteral("staInternal"), internal)
        || !Object::xmlGetAttr(attrs, QStringLiteral("staAhead"), ahead)) {
        return;
    }
    Object::xmlGetAttr(attrs, QStringLiteral("desc"), desc);
    auto* e = new StaEquation(m_alignment->staequation());
    // The equation belongs to the alignment's collection only after AddStaEquation. One whose
    // values AssignFromXML does not accept has no owner yet and is deleted here.
    if (e->AssignFromXML(internal, ahead, desc) == 1) {
        m_alignment->staequation()->AddStaEquation(e);
    } else {
        delete e;
    }
}

void LandXML::StartCgPoints(const LXAttrList& attrs)
{
    ProgressText(TextPointsProgress);
    const QString key = nameOr(attrs, designText(TextPoints));
    CgPointsCollectionQV* coll = m_doc->GetCgPointsCollection();
    auto* g = coll->findAs<CgPointsQV>(key);
    if (!g) {
        g = new CgPointsQV(coll);
        g->setVisible();
        coll->setAt(key, g);
    }
    m_cgPoints = g;
    g->OnStartElement(attrs);
    // Asked right after the attributes were read. The word is noted with the group's name and
    // shown in the one notice at the end of the load, not while the file is still being parsed.
    if (const QString word = g->getUnknownDTMWord(); !word.isEmpty())
        m_unknownDtmWords << QStringLiteral("%1: \"%2\"").arg(key, word);
    // Counts the CgPoint elements of this group, the skipped ones too. It gives a point without a
    // name its place in the notice and is handed to the group at the end tag.
    m_cgPointCount = 0;
}

void LandXML::StartGeometryPoint(PointType* point, const LXAttrList& attrs)
{
    if (point) {
        point->OnStartElement(attrs);
    }
}

// Decides which open parent the geometry belongs to: the alignment, else the plan feature, else
// the parcel, each only with a nonzero flag word and while it takes content. Alignments and plan
// features collect any number of geometries; a parcel has one, which is reused if it is already
// there.
void LandXML::StartCoordGeom(const LXAttrList& attrs)
{
    CoordGeomQV* g = nullptr;
    auto inCollection = [&g](CoordGeomCollectionQV* coll) {
        g = new CoordGeomQV(coll);
        coll->append(g);
        coll->setCache();
        coll->addFlags(Object::FlagDrawn);
    };
    if (m_alignment && m_alignment->getFlags() != 0 && m_alignment->acceptsContent()) {
        inCollection(m_alignment->GetCoordGeoms());
    } else if (m_planFeature && m_planFeature->getFlags() != 0 && m_planFeature->acceptsContent()) {
        inCollection(m_planFeature->GetCoordGeoms());
    } else if (m_parcel && m_parcel->getFlags() != 0 && m_parcel->acceptsContent()) {
        g = m_parcel->GetCoordGeom();
        if (!g) {
            g = new CoordGeomQV(m_parcel);
            m_parcel->SetCoordGeom(g);
        }
    }
    // Null when no parent takes the geometry. The lines, curves and chains inside then test this
    // slot and are skipped with it.
    m_coordGeom = g;
    if (g) {
        // Chains test the geometry's flag word; a geometry read is shown.
        g->setVisible();
        g->OnStartElement(attrs);
    }
}

// A chain inside a CoordGeom becomes one more member of its geometry list, in file order and
// without a name. One inside source data is kept by name, so a second chain of the same name there
// continues the first object instead of adding one.
void LandXML::StartChain(const LXAttrList& attrs)
{
    ChainQV* c = nullptr;
    if (m_coordGeom && m_coordGeom->getFlags() != 0 && m_coordGeom->acceptsContent()) {
        c = new ChainQV(m_coordGeom);
        c->OnStartElement(attrs);
        m_coordGeom->GeomList().append(c);
    } else if (m_sourceData && m_sourceData->getFlags() != 0 && m_sourceData->acceptsContent()) {
        const QString key = nameOr(attrs, QStringLiteral("Chain"));
        ChainCollectionQV* chains = m_sourceData->GetChains();
        c = chains->findAs<ChainQV>(key);
        if (!c) {
            c = new ChainQV(m_sourceData);
            chains->setAt(key, c);
        }
        c->OnStartElement(attrs);
    }
    m_chain = c;
}

// Starts everything below an alignment's profiles and cross sections. Each case requires its
// parent's slot and ends quietly without it. The three section kinds are passed on to
// StartSectionItem, which the raw handler uses as well.
void LandXML::StartProfiles(int kind, const LXAttrList& attrs)
{
    switch (kind) {
    case LXK_Profile: {
        if (!m_alignment || m_alignment->getFlags() == 0) {
            break;
        }
        const QString key = nameOr(attrs, designText(TextProfile));
        if (m_alignment->acceptsContent()) {
            ProfileCollection* coll = m_alignment->GetProfiles();
            auto* p = coll->findAs<Profile>(key);
            if (!p) {
                p = new Profile(coll);
                coll->setAt(key, p);
                coll->setCache();
            }
            m_profile = p;
            p->OnStartElement(attrs);
        }
        break;
    }
    case LXK_ProfAlign: {
        if (!m_profile) {
            break;
        }
        const QString key = nameOr(attrs, designText(TextProfAlign));
        ProfAlignCollectionQV* coll = m_profile->GetProfAlignCollection();
        // A ProfAlign found under this name only fills the slot: its attributes are not read
        // again. What follows is still added to it as far as acceptsContent allows.
        if (auto* found = coll->findAs<ProfAlignQV>(key)) {
            m_profAlign = found;
            break;
        }
        auto* p = new ProfAlignQV(coll);
        p->setName(key);
        p->OnStartElement(attrs);
        coll->setAt(key, p);
        m_profAlign = p;
        break;
    }
    case LXK_ProfSurf: {
        if (!m_profile) {
            break;
        }
        const QString key = nameOr(attrs, designText(TextProfSurf));
        ProfSurfCollection* coll = m_profile->GetProfSurfCollection();
        if (auto* found = coll->findAs<ProfSurf>(key)) {
            m_profSurf = found;
            break;
        }
        auto* p = new ProfSurf(coll);
        p->OnStartElement(attrs);
        p->setName(key);
        coll->setAt(key, p);
        m_profSurf = p;
        break;
    }
    case LXK_PVI:
    case LXK_ParaCurve:
    case LXK_UnsymParaCurve:
    case LXK_CircCurve: {
        if (!m_profAlign || !m_profAlign->acceptsContent()) {
            break;
        }
        // The four kinds of vertical points share the base PVI, one slot and one list, so the
        // profile keeps them in file order whatever their kind, and their end tags share one
        // handler.
        PVI* e = nullptr;
        if (kind == LXK_PVI) {
            e = new PVI(m_profAlign);
        } else if (kind == LXK_ParaCurve) {
            e = new ParaCurve(m_profAlign);
        } else if (kind == LXK_UnsymParaCurve) {
            e = new UnsymParaCurve(m_profAlign);
        } else {
            e = new CircCurve(m_profAlign);
        }
        m_pvi = e;
        e->OnStartElement(attrs);
        m_profAlign->PVIElements().append(e);
        break;
    }
    case LXK_CrossSects: {
        if (!m_alignment || !m_alignment->acceptsContent()) {
            break;
        }
        m_crossSects = m_alignment->GetCrossSects();
        m_crossSects->OnStartElement(attrs);
        break;
    }
    case LXK_CrossSect:
    case LXK_CrossSectSurf:
    case LXK_PntList2D: StartSectionItem(kind, &attrs, nullptr); break;
    default:
        break;
    }
}

// Serves both ways of reading. Exactly one of attrs and utf8 is given: the attribute list from the
// general handler, or expat's own array from the raw one. Everything apart from reading the
// attributes is the same for both.
void LandXML::StartSectionItem(int kind, const LXAttrList* attrs, const char* const* utf8)
{
    switch (kind) {
    case LXK_CrossSect: {
        if (!m_crossSects || !m_crossSects->acceptsContent()) {
            break;
        }
        auto* c = new CrossSectQV(m_crossSects);
        c->setVisible();
        m_crossSect = c;
        // Sections are appended without looking for one at the same station, so a file with two
        // sections at one station gives two entries.
        m_crossSects->GetCrossSectList().append(c);
        if (attrs)
            c->OnStartElement(*attrs);
        else
            c->OnStartElementUtf8(utf8, m_sectionTexts);
        break;
    }
    case LXK_CrossSectSurf: {
        if (!m_crossSect || m_crossSect->getFlags() == 0 || !m_crossSect->acceptsContent()) {
            break;
        }
        auto* c = new CrossSectSurfQV(m_crossSect);
        m_crossSectSurf = c;
        m_crossSect->GetSurfaceCollection()->append(c);
        if (attrs)
            c->OnStartElement(*attrs);
        else
            c->OnStartElementUtf8(utf8, m_attributeTexts);
        break;
    }
    case LXK_PntList2D: {
        PntList2D* list = nullptr;
        // The section's surface has to be asked first. Its slot is cleared at its end tag, while
        // that of a ProfSurf stays set after the element is over, so asked the other way round a
        // profile read earlier would take the lists of the cross sections.
        if (m_crossSectSurf && m_crossSectSurf->acceptsContent()) {
            list = new PntList2D(m_crossSectSurf);
            m_crossSectSurf->getPntList2D().append(list);
        } else if (m_profSurf && m_profSurf->acceptsContent()) {
            list = new PntList2D(m_profSurf);
            m_profSurf->getPntList2D().append(list);
        }
        m_pntList2D = list;
        break;
    }
    default:
        break;
    }
}

// Builds the surface tree from Surfaces down to single points and faces, each case hanging its
// object on the slot of the level above. Surfaces too are looked up by name, so a Surface that
// comes again continues the existing object.
void LandXML::StartSurfaces(int kind, const LXAttrList& attrs)
{
    switch (kind) {
    case LXK_Surfaces: {
        ProgressText(TextSurfacesProgress);
        // Every Surfaces element of a file joins one set.
        const QString key = QStringLiteral("LandXML Surfaces");
        SurfacesCollectionQV* coll = m_doc->GetSurfacesCollection();
        auto* s = coll->findAs<SurfacesQV>(key);
        if (!s) {
            s = new SurfacesQV(coll);
            coll->setAt(key, s);
        }
        m_surfaces = s;
        s->OnStartElement(attrs);
        break;
    }
    case LXK_Surface: {
        ProgressText(TextSurfaceProgress);
        if (!m_surfaces) {
            break;
        }
        const QString key = nameOr(attrs, designText(TextSurface));
        SurfaceCollectionQV* coll = m_surfaces->GetSurfaceCollection();
        auto* s = coll->findAs<SurfaceQV>(key);
        if (!s) {
            s = new SurfaceQV(m_surfaces);
            s->setVisible();
            s->setName(key);
            coll->setAt(key, s);
        }
        m_surface = s;
        s->OnStartElement(attrs);
        break;
    }
    case LXK_Definition: {
        if (!m_surface || !m_surface->loadCache()) {
            break;
        }
        // A surface has one definition. If it is there already it is taken over as it is, without
        // reading the attributes, and its points are continued below.
        if (Definition* d = m_surface->getDefinition()) {
            m_definition = d;
            break;
        }
        auto* d = new Definition(m_surface);
        m_definition = d;
        m_surface->setDefinition(d);
        d->OnStartElement(attrs);
        break;
    }
    case LXK_Pnts: {
        if (!m_definition || !m_definition->acceptsContent()) {
            break;
        }
        // A second Pnts element adds to the first one's points, whereas a Faces element further
        // down replaces the faces of the same name.
        LXPnts* p = m_definition->getPnts();
        if (!p) {
            p = new LXPnts();
            m_definition->setPnts(p);
        }
        m_pnts = p;
        break;
    }
    case LXK_P: {
        // The general way for a point, used when the tag was not taken raw. It finds the id in any
        // case of letters, as rawStartHandler does, so both ways accept the same files.
        const auto idAttr = std::find_if(attrs.cbegin(), attrs.cend(), [](const LXAttr& a) {
            return a.name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
        });
        qint64 id = 0;
        // No number: faces could never refer to it.
        if (idAttr != attrs.cend() && scanNumbers<qint64>(idAttr->value, &id, 1) == 1)
            StartP(id);
        break;
    }
    case LXK_Faces: {
        if (!m_definition || !m_definition->acceptsContent()) {
            break;
        }
        auto* f = new Faces();
        m_faces = f;
        QMap<QString, Faces*>& map = m_definition->FacesMap();
        const QString key = nameOr(attrs, designText(TextFaces));
        // The new object takes the place in the map before the old one is deleted, so the map at
        // no time holds a pointer to a deleted object. If there was none, old is null and the
        // delete does nothing.
        Faces* old = map.value(key, nullptr);
        map.insert(key, f);
        delete old;
        break;
    }
    case LXK_F:
        StartF();
        break;
    case LXK_SourceData: {
        if (!m_surface || m_surface->getFlags() == 0) {
            break;
        }
        if (auto* own = dynamic_cast<SourceDataQV*>(m_surface->GetSourceData())) {
            m_sourceData = own;
            break;
        }
        auto* sd = new SourceDataQV(m_surface);
        // The document keeps source data by surface name; the figures
        // collection owns it.
        FiguresCollectionQV* figures = m_doc->GetFiguresCollection();
        figures->setAt(m_surface->getName(), sd);
        sd->setParent(figures);
        sd->setVisible();
        m_sourceData = sd;
        sd->OnStartElement(attrs);
        break;
    }
    default:
        break;
    }
}

// Begins a point but does not yet put it into the group; EndCgPoint does that after looking at its
// coordinates. A group that takes no content gets no point and no entry in the notice, yet the
// element is still counted.
void LandXML::StartCgPoint(const LXAttrList& attrs)
{
    if (!m_cgPoints) {
        return;
    }
    QString key;
    if (m_cgPoints->acceptsContent()) {
        if (Object::xmlGetAttr(attrs, QStringLiteral("name"), key) && !key.trimmed().isEmpty()) {
            // Kept aside until its coordinates have been read: a point that
            // cannot be used must not replace one of the same name.
            m_cgPoint = std::make_unique<CgPoint>(m_cgPoints);
            m_cgPointKey = key;
        } else {
            // The count is raised only at the end of this method, hence the + 1: the first point
            // of a group is named as number 1.
            m_skipped << designText(TextNoName).arg(m_cgPointCount + 1);
        }
    }
    if (m_cgPoint) {
        m_cgPoint->OnStartElement(attrs);
    }
    ++m_cgPointCount;
}

// Handles parcels and plan features alike: the group is found by name or made, then the member
// within it. A Parcel or PlanFeature without its group is ignored.
void LandXML::StartParcels(int kind, const LXAttrList& attrs)
{
    switch (kind) {
    case LXK_Parcels: {
        ProgressText(TextParcelsProgress);
        const QString key = nameOr(attrs, designText(TextParcels));
        ParcelsCollectionQV* coll = m_doc->GetParcelsCollection();
        auto* p = coll->findAs<ParcelsQV>(key);
        if (!p) {
            p = new ParcelsQV(coll);
            coll->setAt(key, p);
            coll->setCache();
        }
        m_parcels = p;
        p->OnStartElement(attrs);
        break;
    }
    case LXK_Parcel: {
        if (!m_parcels) {
            break;
        }
        const QString key = nameOr(attrs, designText(TextParcel));
        ParcelCollectionQV* map = m_parcels->GetParcelMap();
        auto* p = map->findAs<ParcelQV>(key);
        if (!p) {
            p = new ParcelQV(m_parcels);
            p->setVisible();
            p->setName(key);
            auto* c = new Center(p);
            m_center = c;
            p->setCenter(c);
            map->setAt(key, p);
            map->setCache();
        }
        m_parcel = p;
        p->OnStartElement(attrs);
        break;
    }
    case LXK_PlanFeatures: {
        const QString key = nameOr(attrs, designText(TextPlanFeatures));
        PlanFeaturesCollectionQV* coll = m_doc->GetPlanFeaturesCollection();
        auto* p = coll->findAs<PlanFeaturesQV>(key);
        if (!p) {
            p = new PlanFeaturesQV(m_doc);
            coll->setAt(key, p);
        }
        m_planFeatures = p;
        p->OnStartElement(attrs);
        break;
    }
    case LXK_PlanFeature: {
        if (!m_planFeatures) {
            break;
        }
        const QString key = nameOr(attrs, designText(TextPlanFeature));
        NameMap& map = m_planFeatures->GetFeatureMap().map();
        // The map holds pointers to the base type, so the cast also guards against an entry of
        // another type; such an entry counts as not found and is replaced through SetInNameMap.
        auto* p = dynamic_cast<PlanFeatureQV*>(map.value(key, nullptr));
        if (!p) {
            p = new PlanFeatureQV(m_planFeatures);
            p->setVisible();
            p->setName(key);
            SetInNameMap(map, key, p);
        }
        m_planFeature = p;
        p->OnStartElement(attrs);
        break;
    }
    default:
        break;
    }
}

// Grade models, grade surfaces, zones and their runs are appended as new objects each time, while
// Roadways and Roadway are looked up by name like most other elements. Reading a file with a grade
// model twice into one document therefore gives two models.
void LandXML::StartRoad(int kind, const LXAttrList& attrs)
{
    switch (kind) {
    case LXK_GradeModel: {
        ProgressText(TextGradeModels);
        GradeModelCollectionQV* coll = m_doc->GetGradeModelCollection();
        auto* g = new GradeModelQV(coll);
        coll->append(g);
        m_gradeModel = g;
        g->OnStartElement(attrs);
        break;
    }
    case LXK_GradeSurface: {
        if (!m_gradeModel) {
            break;
        }
        auto* g = new GradeSurfaceQV(m_gradeModel);
        m_gradeSurface = g;
        GradeSurfaceCollectionQV* coll = m_gradeModel->GetSurfaceCollection();
        QString key = g->getName();
        // Numbers the surfaces of a model: the loop tries the text with 1, 2, 3 and so on and
        // stops at the first name the collection does not have. With the first two taken, the
        // third try gives the key.
        for (int n = 1; key.isEmpty(); ++n) {
            const QString candidate = designText(TextGradeSurface).arg(n);
            if (!coll->find(candidate)) {
                key = candidate;
            }
        }
        coll->setAt(key, g);
        g->OnStartElement(attrs);
        break;
    }
    case LXK_Zones: {
        if (!m_gradeSurface) {
            break;
        }
        auto* z = new ZonesQV(m_gradeSurface);
        m_zones = z;
        m_gradeSurface->GetZonesCollection()->append(z);
        z->OnStartElement(attrs);
        break;
    }
    case LXK_Zone: {
        if (!m_zones) {
            break;
        }
        auto* z = new Zone(m_zones);
        m_zone = z;
        m_zones->zone().append(z);
        z->OnStartElement(attrs);
        break;
    }
    case LXK_ZoneWidth: {
        // The three runs, width, slope and cut and fill, are lists of the zone, filled in file
        // order. A run without an open zone is ignored.
        if (!m_zone) {
            break;
        }
        auto* w = new ZoneWidth(m_zone);
        m_zoneWidth = w;
        m_zone->zonewidth().append(w);
        w->OnStartElement(attrs);
        break;
    }
    case LXK_ZoneSlope: {
        if (!m_zone) {
            break;
        }
        auto* w = new ZoneSlope(m_zone);
        m_zoneSlope = w;
        m_zone->zoneslope().append(w);
        w->OnStartElement(attrs);
        break;
    }
    case LXK_ZoneCutFill: {
        if (!m_zone) {
            break;
        }
        auto* w = new ZoneCutFill(m_zone);
        m_zoneCutFill = w;
        m_zone->zonecutfill().append(w);
        w->OnStartElement(attrs);
        break;
    }
    case LXK_Roadways: {
        const QString key = nameOr(attrs, QStringLiteral("Roadways"));
        RoadwaysCollection* coll = m_doc->roadways();
        auto* r = coll->findAs<Roadways>(key);
        if (!r) {
            r = new Roadways(coll);
            coll->setAt(key, r);
        }
        m_roadways = r;
        r->OnStartElement(attrs);
        break;
    }
    case LXK_Roadway: {
        if (!m_roadways) {
            break;
        }
        const QString key = nameOr(attrs, QStringLiteral("Roadway"));
        auto* r = dynamic_cast<Roadway*>(m_roadways->Roadway().value(key, nullptr));
        if (!r) {
            r = new Roadway(m_roadways);
            r->setName(key);
            SetInNameMap(m_roadways->Roadway(), key, r);
        }
        m_roadway = r;
        r->OnStartElement(attrs);
        break;
    }
    default:
        break;
    }
}

// Reads what the file declares about its units and the program that wrote it. The unit sets the
// scale that the later handlers use, so it has to be met before the first length; LandXML places
// Units near the top.
void LandXML::StartUnits(int kind, const LXAttrList& attrs)
{
    switch (kind) {
    case LXK_Units: {
        // A document loaded before keeps its own units. The slot m_units then stays null, but the
        // unit element inside is still read, because the scale and the caller's copy depend on it.
        if (m_doc->isLoadedCache()) {
            break;
        }
        auto* u = new Units();
        m_units = u;
        m_doc->units()->AddUnits(u);
        break;
    }
    case LXK_Imperial:
    case LXK_Metric: {
        // Creates the unit object afresh on each call. One goes to m_extraUnits and another to
        // declared below, since two owners cannot share one object.
        auto make = [kind, &attrs]() -> Object* {
            Object* o = kind == LXK_Imperial ? static_cast<Object*>(new Imperial()) : new Metric();
            o->OnStartElement(attrs);
            return o;
        };
        // Also when the document keeps units it already has: the caller
        // compares the file's own.
        if (m_extraUnits) {
            m_extraUnits->setSelectedUnits(make());
        }
        std::unique_ptr<Object> declared(make());
        const double fileScale = kind == LXK_Imperial ? static_cast<Imperial*>(declared.get())->linearScale()
                                                      : static_cast<Metric*>(declared.get())->linearScale();
        // What follows is read in the job's unit, and the document says so.
        m_scale.Set(fileScale, designHost().jobBaseLengthUnit());
        if (!m_units) {
            break;
        }
        // If lengths are converted, the document gets a description of the job's unit and the
        // file's own is destroyed with declared at the end of this block. If not, release passes
        // the file's object itself to the document's units.
        m_system = m_scale.Converts() ? LXDocQV::JobUnitSystem(declared.get()) : declared.release();
        m_units->setSelectedUnits(m_system);
        break;
    }
    case LXK_Application: {
        Application* app = m_doc->GetApplication();
        if (!app) {
            break;
        }
        // All six values are reset before the attributes are read, so an attribute this file lacks
        // ends up unset and does not keep the value of a file read earlier.
        app->resetValue_Name();
        app->resetValue_Version();
        app->resetValue_Desc();
        app->resetValue_Manufacturer();
        app->resetValue_ManufacturerURL();
        app->resetValue_TimeStamp();
        QString v;
        if (Object::xmlGetAttr(attrs, QStringLiteral("name"), v)) {
            app->setName(v);
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("version"), v)) {
            app->setVersion(v);
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("desc"), v)) {
            app->setDesc(v);
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("manufacturer"), v)) {
            app->setManufacturer(v);
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("ManufacturerURL"), v)) {
            app->setManufacturerURL(v);
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("timeStamp"), v)) {
            app->setTimeStamp(v);
        }
        break;
    }
    default:
        break;
    }
}

// Collects the scattered elements of an OsXML point into one record, which the end tag of Point
// hands over and clears. Grid and PointCode only add to a record that exists.
void LandXML::StartOsXml(int kind, const LXAttrList& attrs)
{
    QString v;
    switch (kind) {
    case LXK_OstrelLandXML:
        ProgressText(QStringLiteral("OsXML Point Data"));
        // Done at the root tag, before the first point of the new file is read.
        m_doc->GetCgPointsCollection()->UnloadFileGroups();
        [[fallthrough]];
    case LXK_Point:
        // The root's record serves the first Point, which names it.
        if (!m_osPoint) {
            m_osPoint = std::make_unique<OsPointRecord>();
        }
        // The root and the first Point both pass here with the same record, so the Point's
        // uniqueID overwrites the root's, and a Point without one leaves the field empty.
        m_osPoint->uniqueId = Object::xmlGetAttr(attrs, QStringLiteral("uniqueID"), v) ? v : QString();
        break;
    case LXK_Grid:
        // Each value is replaced only if its attribute is present, so several Grid elements of one
        // point complete each other; where two give the same value, the later one stands.
        if (!m_osPoint) {
            break;
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("hghthO"), v)) {
            m_osPoint->orthometricHeight = v;
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("hghtE"), v)) {
            m_osPoint->ellipsoidHeight = v;
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("n"), v)) {
            m_osPoint->northing = v;
        }
        if (Object::xmlGetAttr(attrs, QStringLiteral("e"), v)) {
            m_osPoint->easting = v;
        }
        break;
    case LXK_PointCode:
        if (m_osPoint) {
            m_osPoint->code = Object::xmlGetAttr(attrs, QStringLiteral("code"), v) ? v : QString();
        }
        break;
    default:
        break;
    }
}

// Common to the raw and the general way. The point enters the set with its id before its
// coordinates are known; EndP fills them in through m_p.
void LandXML::StartP(qint64 id)
{
    if (!m_pnts || !m_pnts->acceptsContent()) {
        return;
    }
    auto* p = new LXP(m_pnts);
    p->setId(id);
    // Keyed by the whole id: large surfaces use ids past 65535.
    m_pnts->add(p);
    m_p = p;
}

// The face is appended at once and empty; EndF gives it its corners through m_f.
void LandXML::StartF()
{
    if (!m_faces || !m_faces->acceptsContent()) {
        return;
    }
    auto* f = new LXF();
    m_f = f;
    m_faces->Flist().append(f);
}

// ------------------------------------------------------------------ end tags

void LandXML::EndP()
{
    if (!m_p) {
        return;
    }
    double v[3];
    const int n = scanNumbers<double>(m_bytes, v, 3);
    // Northing comes first in the text, then easting, then elevation. Fewer than two numbers leave
    // the point's coordinates as its constructor made them.
    if (n >= 2) {
        m_p->setNorthing(m_scale.Length(v[0]));
        m_p->setEasting(m_scale.Length(v[1]));
        // A point with two numbers gets this fixed value as its elevation. It does not pass
        // through the scale, so it is the same figure whatever the file's unit.
        m_p->setElevation(n >= 3 ? m_scale.Length(v[2]) : -99999999.0);
    }
    m_p->setCache();
    m_p = nullptr;
}

void LandXML::EndF()
{
    if (!m_f) {
        return;
    }
    int v[4];
    const int n = scanNumbers<int>(m_bytes, v, 4);
    // Three or four corners are accepted and n tells setIndices which; numbers after the fourth
    // are not read. With fewer than three the face stays in the list without indices from here.
    if (n >= 3) {
        m_f->setIndices(v, n);
    }
    m_f = nullptr;
}

// Decides what becomes of the point that StartCgPoint set aside. It is either reported, dropped
// because the group takes no content, or put into the group's map, and then the marks on the
// drawing are brought into line with the map.
void LandXML::EndCgPoint()
{
    // Both members are emptied at once, whatever follows, so the next CgPoint starts clean. Unless
    // release is called further down, the point is destroyed at the end of this method and one of
    // the same name in the group stays untouched.
    std::unique_ptr<CgPoint> point = std::move(m_cgPoint);
    const QString key = std::exchange(m_cgPointKey, QString());
    if (!point)
        return;
    point->OnEndElement(m_text);
    const QString why = UnreadablePoint(key, m_text);
    if (!why.isEmpty()) {
        m_skipped << why;
    } else if (m_cgPoints && m_cgPoints->acceptsContent()) {
        NameMap& map = m_cgPoints->GetNameMap().map();
        // A point of the same name that goes takes its mark with it.
        QList<CgPoint*> replaced;
        // The point may be registered under two names, the attribute as written and the name it
        // reports itself, so each of them can displace an older point. The older marks are erased
        // while those points certainly still exist, which is before SetInNameMap changes the
        // entries.
        for (const QString& k : {key, point->getName()})
            if (auto* old = dynamic_cast<CgPoint*>(map.value(k, nullptr)); old && old != point.get()) {
                CgPointsQV::EraseMark(*old);
                replaced << old;
            }
        CgPoint* kept = point.release();
        SetInNameMap(map, key, kept);
        if (kept->getName() != key)
            SetInNameMap(map, kept->getName(), kept);
        // A displaced point may still be in the map under its other name and then gets its mark
        // back. The search compares pointers alone, so it does not touch a point that is gone.
        for (CgPoint* old : std::as_const(replaced))
            if (std::find(map.cbegin(), map.cend(), old) != map.cend())
                CgPointsQV::DrawMark(*old);
        CgPointsQV::DrawMark(*kept);
    }
}

// Returns the sentence for the notice, or an empty text if the point can be used. Parts are
// separated by white space or commas: "100.5 200.5" passes, "100.5" alone and "100.5 abc" are no
// numbers, and "1e14 5" is out of range.
QString LandXML::UnreadablePoint(const QString& name, const QString& text) const
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    // A point without coordinates is one; one with words for them is not.
    bool numbers = parts.isEmpty() || parts.size() >= 2;
    bool inRange = true;
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i) {
        bool ok = false;
        const double v = parts[i].toDouble(&ok);
        numbers = numbers && ok;
        // A part that is no number is left out of the range test, so that it is reported for what
        // it is; the number message is also tried first below.
        inRange = inRange && (!ok || (std::isfinite(v) && std::fabs(v) < kLargestCoordinate));
    }
    if (!numbers)
        return designText(TextNotNumbers).arg(name, text.trimmed().left(40));
    if (!inRange)
        return designText(TextOutOfRange).arg(name, text.trimmed().left(40));
    return QString();
}

void LandXML::ReportSkipped() const
{
    if (m_skipped.isEmpty() && m_unknownDtmWords.isEmpty())
        return;
    // One notice for the whole file, however much it holds.
    QStringList parts;
    if (!m_skipped.isEmpty()) {
        // With seven skipped points the notice gives the count 7, the first five lines and a line
        // of dots; with five or fewer there are no dots. The unknown words are cut the same way
        // but without a count.
        QStringList named = m_skipped.mid(0, kSkippedNamed);
        if (m_skipped.size() > kSkippedNamed)
            named << QStringLiteral("...");
        parts << designText(TextSkippedPoints).arg(m_skipped.size()).arg(named.join(QStringLiteral("\r\n")));
    }
    if (!m_unknownDtmWords.isEmpty()) {
        QStringList named = m_unknownDtmWords.mid(0, kSkippedNamed);
        if (m_unknownDtmWords.size() > kSkippedNamed)
            named << QStringLiteral("...");
        parts << designText(TextUnknownDtmWords).arg(named.join(QStringLiteral("\r\n")));
    }
    CPrompt prompt(designText(TextTitle));
    prompt.ShowNotice(parts.join(QStringLiteral("\r\n\r\n")));
}

// The general end of an element. Kept elements go first, as their names must not reach the table.
// Then the gathered bytes become m_text, converted to the job's unit where the element holds
// lengths, and the handler of the table gets it.
void LandXML::OnEnd(const QString& name)
{
    if (EndKeptElement(name))
        return;
    m_element = ElementIndex(name);
    // Profile, ProfSurf, Zones, Zone and the zone runs have no end: they keep
    // their slot until the next element of their kind.
    if (m_element >= 0 && m_element < LXK_Count)
        if (const auto end = ElementTable()[m_element].end) {
            // A road's cross sections hold thousands of point lists: their
            // numbers are read from the bytes, as a text would give them.
            if (m_element == LXK_PntList2D && !m_scale.Converts()) {
                // Only for files that need no conversion: otherwise the list has to go on below,
                // where its text is scaled first and then read by its own end handler.
                if (m_pntList2D)
                    m_pntList2D->ReadValues(m_bytes.data(), qsizetype(m_bytes.size()));
                m_pntList2D = nullptr;
                return;
            }
            // Points and faces read their numbers from the bytes; the
            // thousands of them make no text.
            if (m_element != LXK_P && m_element != LXK_F)
                m_text = QString::fromUtf8(m_bytes.data(), qsizetype(m_bytes.size()));
            if (m_scale.Converts() && LandXMLUnitScale::TextIsLengths(m_element))
                m_text = m_scale.Text(m_text);
            // For a point or a face m_text was not set for this element; their handlers ignore the
            // argument and read m_bytes.
            end(*this, m_text);
        }
}

// The table that connects element kinds with their handlers, built on the first call and shared by
// all readers. To support another element, add its kind here with a start, an end or both; a kind
// without one has a null entry, which OnStart and OnEnd test before calling.
const std::array<LandXML::ElementHandlers, LXK_Count>& LandXML::ElementTable()
{
    using Attrs = const LXAttrList&;
    using Text = const QString&;
    static const std::array<ElementHandlers, LXK_Count> table = [] {
        // The braces make every handler null at first, which is what the tests for a missing start
        // or end rely on.
        std::array<ElementHandlers, LXK_Count> t{};
        // Enters one handler for several kinds. The handler gets the kind back as its second
        // argument, so a method such as StartSurfaces can tell its elements apart in a switch.
        auto start = [&t](std::initializer_list<int> kinds, StartHandler handler) {
            for (int kind : kinds)
                t[kind].start = handler;
        };
        start({LXK_Alignments}, [](LandXML& x, int, Attrs a) { x.StartAlignments(a); });
        start({LXK_Alignment}, [](LandXML& x, int, Attrs a) { x.StartAlignment(a); });
        start({LXK_CoordGeom}, [](LandXML& x, int, Attrs a) { x.StartCoordGeom(a); });
        start({LXK_Line, LXK_Curve, LXK_Spiral}, [](LandXML& x, int k, Attrs a) { x.StartGeometryElement(k, a); });
        start({LXK_Chain}, [](LandXML& x, int, Attrs a) { x.StartChain(a); });
        start({LXK_Start}, [](LandXML& x, int, Attrs a) { x.StartStartPoint(a); });
        start({LXK_End}, [](LandXML& x, int, Attrs a) { x.StartEndPoint(a); });
        start({LXK_Center}, [](LandXML& x, int, Attrs a) { x.StartCenterPoint(a); });
        start({LXK_PI}, [](LandXML& x, int, Attrs a) { x.StartPIPoint(a); });
        start({LXK_StaEquation}, [](LandXML& x, int, Attrs a) { x.StartStaEquation(a); });
        start({LXK_Profile, LXK_ProfAlign, LXK_ProfSurf, LXK_PVI, LXK_ParaCurve, LXK_UnsymParaCurve, LXK_CircCurve,
               LXK_CrossSects, LXK_CrossSect, LXK_CrossSectSurf, LXK_PntList2D},
              [](LandXML& x, int k, Attrs a) { x.StartProfiles(k, a); });
        start({LXK_Surfaces, LXK_Surface, LXK_Definition, LXK_Pnts, LXK_P, LXK_Faces, LXK_F, LXK_SourceData},
              [](LandXML& x, int k, Attrs a) { x.StartSurfaces(k, a); });
        start({LXK_CgPoints}, [](LandXML& x, int, Attrs a) { x.StartCgPoints(a); });
        start({LXK_CgPoint}, [](LandXML& x, int, Attrs a) { x.StartCgPoint(a); });
        start({LXK_Parcels, LXK_Parcel, LXK_PlanFeatures, LXK_PlanFeature},
              [](LandXML& x, int k, Attrs a) { x.StartParcels(k, a); });
        start({LXK_GradeModel, LXK_GradeSurface, LXK_Zones, LXK_Zone, LXK_ZoneWidth, LXK_ZoneSlope, LXK_ZoneCutFill,
               LXK_Roadways, LXK_Roadway},
              [](LandXML& x, int k, Attrs a) { x.StartRoad(k, a); });
        start({LXK_Units, LXK_Imperial, LXK_Metric, LXK_Application},
              [](LandXML& x, int k, Attrs a) { x.StartUnits(k, a); });
        start({LXK_OstrelLandXML, LXK_Point, LXK_Grid, LXK_PointCode},
              [](LandXML& x, int k, Attrs a) { x.StartOsXml(k, a); });

        // Each end handler finishes its object and clears the slot, and that is what stops later
        // elements from being attached to a parent already closed. The handlers differ in whether
        // the object wants the text, a notice that it is loaded, or both.
        t[LXK_Alignments].end = [](LandXML& x, Text) { EndLoaded(x.m_alignments); };
        t[LXK_Alignment].end = [](LandXML& x, Text) { EndLoaded(x.m_alignment); };
        t[LXK_CoordGeom].end = [](LandXML& x, Text s) { EndWithText(x.m_coordGeom, s); };
        t[LXK_Line].end = [](LandXML& x, Text) { EndLoaded(x.m_line); };
        t[LXK_Curve].end = [](LandXML& x, Text) { EndLoaded(x.m_curve); };
        // A spiral is the one geometry element that gets its text and the notice; the text has to
        // go first, since EndLoaded clears the slot.
        t[LXK_Spiral].end = [](LandXML& x, Text s) {
            if (x.m_spiral) {
                x.m_spiral->OnEndElement(s);
            }
            EndLoaded(x.m_spiral);
        };
        t[LXK_Chain].end = [](LandXML& x, Text s) {
            if (x.m_chain) {
                x.m_chain->OnLoadText(s);
            }
            x.m_chain = nullptr;
        };
        t[LXK_Start].end = [](LandXML& x, Text s) { EndWithText(x.m_start, s); };
        t[LXK_End].end = [](LandXML& x, Text s) { EndWithText(x.m_end, s); };
        t[LXK_Center].end = [](LandXML& x, Text s) { EndWithText(x.m_center, s); };
        t[LXK_PI].end = [](LandXML& x, Text s) { EndWithText(x.m_pi, s); };
        t[LXK_ProfAlign].end = [](LandXML& x, Text s) { EndWithText(x.m_profAlign, s); };
        for (int kind : {LXK_PVI, LXK_ParaCurve, LXK_UnsymParaCurve, LXK_CircCurve})
            t[kind].end = [](LandXML& x, Text s) { EndWithText(x.m_pvi, s); };
        t[LXK_CrossSects].end = [](LandXML& x, Text s) { EndWithText(x.m_crossSects, s); };
        t[LXK_CrossSect].end = [](LandXML& x, Text s) { EndWithText(x.m_crossSect, s); };
        t[LXK_CrossSectSurf].end = [](LandXML& x, Text s) { EndWithText(x.m_crossSectSurf, s); };
        t[LXK_PntList2D].end = [](LandXML& x, Text s) { EndWithText(x.m_pntList2D, s); };
        t[LXK_Surfaces].end = [](LandXML& x, Text s) { EndWithText(x.m_surfaces, s); };
        t[LXK_Surface].end = [](LandXML& x, Text s) { EndWithText(x.m_surface, s); };
        t[LXK_Definition].end = [](LandXML& x, Text s) { EndWithText(x.m_definition, s); };
        // The points are settled before the set is marked as loaded, and both happen once for the
        // whole set and not per point.
        t[LXK_Pnts].end = [](LandXML& x, Text) {
            if (x.m_pnts) {
                x.m_pnts->settle();
                x.m_pnts->setCache();
            }
            x.m_pnts = nullptr;
        };
        t[LXK_P].end = [](LandXML& x, Text) { x.EndP(); };
        t[LXK_Faces].end = [](LandXML& x, Text) { x.m_faces = nullptr; };
        t[LXK_F].end = [](LandXML& x, Text) { x.EndF(); };
        t[LXK_SourceData].end = [](LandXML& x, Text) { EndLoaded(x.m_sourceData); };
        // The count is set after the group's own end, and includes the points that were skipped.
        t[LXK_CgPoints].end = [](LandXML& x, Text s) {
            if (x.m_cgPoints) {
                x.m_cgPoints->OnEndElement(s);
                x.m_cgPoints->setCount(x.m_cgPointCount);
            }
            x.m_cgPoints = nullptr;
        };
        t[LXK_CgPoint].end = [](LandXML& x, Text) { x.EndCgPoint(); };
        t[LXK_Parcels].end = [](LandXML& x, Text) { EndLoaded(x.m_parcels); };
        t[LXK_Parcel].end = [](LandXML& x, Text) { EndLoaded(x.m_parcel); };
        t[LXK_PlanFeatures].end = [](LandXML& x, Text s) { EndWithText(x.m_planFeatures, s); };
        t[LXK_PlanFeature].end = [](LandXML& x, Text s) { EndWithText(x.m_planFeature, s); };
        t[LXK_GradeModel].end = [](LandXML& x, Text s) { EndWithText(x.m_gradeModel, s); };
        t[LXK_GradeSurface].end = [](LandXML& x, Text s) { EndWithText(x.m_gradeSurface, s); };
        t[LXK_Roadways].end = [](LandXML& x, Text s) { EndWithText(x.m_roadways, s); };
        t[LXK_Roadway].end = [](LandXML& x, Text s) { EndWithText(x.m_roadway, s); };
        // Only the slots are cleared here, as the units were handed to the document at their start
        // tags.
        t[LXK_Units].end = [](LandXML& x, Text) { x.m_units = nullptr; };
        t[LXK_Imperial].end = t[LXK_Metric].end = [](LandXML& x, Text) { x.m_system = nullptr; };
        // The record is passed on only at the end of Point, when Grid and PointCode have added
        // their parts. Resetting it makes the next Point begin a new record, so no value of this
        // one carries over.
        t[LXK_Point].end = [](LandXML& x, Text) {
            if (x.m_osPoint) {
                designHost().addOsPoint(x.m_doc->GetOsPointCollection(), *x.m_osPoint);
            }
            x.m_osPoint.reset();
        };
        return t;
    }();
    return table;
}
