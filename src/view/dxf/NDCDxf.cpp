/*
 * Reads an ASCII DXF file into the map scene, one group (a code line and a value line) at a time.
 * ReadFile drives it: ReadLine cuts lines out of a chunked buffer, ReadGroup turns two of them
 * into the current group, and the section readers act on that group through the shared members
 * m_groupCode, m_value, m_intValue and m_doubleValue. Readers of tables and blocks often leave the
 * record that ended them as the current group, and their caller goes on from there without reading
 * again. Layers are made through the host between BeginDxfRead and EndDxfRead, and a failed read
 * is undone from the keys and folder name collected on the way.
 */
#include "view/dxf/NDCDxf.h"

#include "tools/lx/LiveObjects.h"

#include "view/dxf/DxfLayerHost.h"

#include "platform/mfc/App.h"
#include "platform/win/CodePage.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/DXFObject.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The file is read in pieces of 1 MiB; a line that spans two pieces is joined in ReadLine.
constexpr qint64 ChunkSize = 1 << 20;
// Counts reads for the whole run, not per reader, so two readers never share a block folder.
int g_readSerial = 0;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The bytes without white space at their end.
QByteArrayView TrimEnd(QByteArrayView v)
{
    qsizetype n = v.size();
    while (n > 0 && IsBlank(v[n - 1]))
        --n;
    return v.first(n);
}

// Leading integer after leading white space; 0 without digits.
int LeadingInt(QByteArrayView v, bool* whole = nullptr)
{
    // std::from_chars takes neither leading white space nor a plus sign, so both are stepped over
    // here.
    qsizetype i = 0;
    while (i < v.size() && IsBlank(v[i]))
        ++i;
    const char* b = v.data() + i;
    const char* e = v.data() + v.size();
    if (b < e && *b == '+')
        ++b;
    int value = 0;
    const auto r = std::from_chars(b, e, value);
    // A number too large for int also ends here and gives 0, and whole is then false.
    if (r.ec != std::errc())
        value = 0;
    // Whole means that nothing but white space follows the digits: " 70 " gives 70 and true, "12a"
    // gives 12 and false.
    if (whole) {
        const char* p = r.ptr;
        while (p < e && IsBlank(*p))
            ++p;
        *whole = r.ec == std::errc() && p == e;
    }
    return value;
}

// Checks lead bytes and the count of continuation bytes. The flag ascii stays true only if no byte
// of 0x80 or above was met, which lets DecodeLine take the plain conversion.
bool ValidUtf8(QByteArrayView v, bool* ascii)
{
    *ascii = true;
    const auto* p = reinterpret_cast<const unsigned char*>(v.data());
    const auto* e = p + v.size();
    while (p < e) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        *ascii = false;
        // n is the number of continuation bytes the lead byte asks for, or -1 for a byte that
        // cannot lead. For example 0xC3 asks for 1, 0xE2 for 2 and 0xF0 for 3, while 0xC0 and 0xFF
        // are refused.
        int n = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? (c <= 0xEF ? 2 : -1) : c >= 0xC2 ? 1 : -1;
        // A sequence cut off by the end of the line is refused too, so the loop below never reads
        // past e.
        if (n < 0 || e - p <= n)
            return false;
        for (int i = 1; i <= n; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += n + 1;
    }
    return true;
}

// Decides how ReadGroup converts a value. A Skipped group is never handed to the section readers.
enum class GroupClass { String, Real, Integer, Skipped };

// The ranges decide which member holds the value: code 8 is text, 10 a real, 62 an integer. Codes
// in no range, such as 100 or 999, are skipped, so a 999 comment may stand anywhere a group may.
GroupClass ClassOf(int code)
{
    if ((code >= 0 && code <= 9) || (code >= 1000 && code <= 1009))
        return GroupClass::String;
    if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239)
        || (code >= 1010 && code <= 1059))
        return GroupClass::Real;
    if ((code >= 60 && code <= 79) || code == 90 || (code >= 170 && code <= 175) || (code >= 1060 && code <= 1079))
        return GroupClass::Integer;
    return GroupClass::Skipped;
}

} // namespace

// ------------------------------------------------------------------ inserts

// A bar may hold an insert across a later read; it asks IsLiveObject first.
CDxfInsert::CDxfInsert()
{
    MarkLiveObject(this);
}

// Takes the insert off the live list before its points go, so a holder that asks afterwards is
// told it is gone.
CDxfInsert::~CDxfInsert()
{
    UnmarkLiveObject(this);
    qDeleteAll(points);
}

// Leaves block and points as they are; those are filled separately.
void CDxfInsert::Set(const QString& insertName, hk::Key segment, double px, double py, double pz)
{
    name = insertName;
    segmentKey = segment;
    x = px;
    y = py;
    z = pz;
}

// The destructor deletes every entry, so a point must be added only once and must not be deleted
// elsewhere. Null is ignored.
void CDxfInsert::AddPoint(CgPoint* point)
{
    if (point)
        points.append(point);
}

// ------------------------------------------------------------------ the reader

NDCDxf::NDCDxf(DxfLayerHost* layers) : m_host(layers) {}

// m_progress is null except while ReadFile runs, so the delete normally does nothing.
NDCDxf::~NDCDxf()
{
    ClearTables();
    CloseFile();
    delete m_progress;
}

// Pointers handed out earlier by Inserts, FindInsert, LayerRecords or LineTypeRecords dangle after
// this. ReadFile calls it before opening the new file, so even a read that cannot open its file
// empties the tables.
void NDCDxf::ClearTables()
{
    qDeleteAll(m_layers);
    m_layers.clear();
    qDeleteAll(m_lineTypes);
    m_lineTypes.clear();
    for (CDxfInsert* i : m_inserts)
        delete i;
    m_inserts.clear();
}

// The comparison is exact in letter case, and the first match in file order wins.
CDxfInsert* NDCDxf::FindInsert(const QString& name) const
{
    for (CDxfInsert* i : m_inserts)
        if (i->name == name)
            return i;
    return nullptr;
}

// Accepts either form of the name: an insert of block "*U5" is found by "*u5" and by "_star_U5".
CDxfInsert* NDCDxf::FindInsertByBlockName(const QString& block) const
{
    for (CDxfInsert* i : m_inserts)
        if (i->block.compare(block, Qt::CaseInsensitive) == 0
            || MakeBlockName(i->block).compare(block, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

// Leaves the text untouched when it returns 0.
int NDCDxf::GetSkippedReport(QString* text) const
{
    if (!text || m_skippedNames.isEmpty())
        return 0;
    *text = CLoadStr(16297);
    for (int i = 0; i < m_skippedNames.size(); ++i)
        *text += CLoadStr(16298).arg(m_skippedNames[i]).arg(m_skippedCounts[i]);
    return 1;
}

// m_skippedNames and m_skippedCounts are parallel lists: entry i of one belongs to entry i of the
// other, so they must grow and be cleared together.
void NDCDxf::RecordSkippedEntity(const QString& name)
{
    if (name.isEmpty())
        return;
    const int i = m_skippedNames.indexOf(name);
    if (i >= 0) {
        ++m_skippedCounts[i];
        return;
    }
    m_skippedNames << name;
    m_skippedCounts << 1;
}

// The order matters: state is reset first, then the file opened, then the host told. Every return
// before BeginDxfRead may therefore leave without an EndDxfRead, and everything after it runs down
// to the single exit at the end.
int NDCDxf::ReadFile(NDCModel* model, const QString& fileName, QString* errorText)
{
    // A read started while another pumps messages must not touch the
    // running read's state.
    if (m_file) {
        if (errorText)
            *errorText = CLoadStr(16173);
        return 0;
    }
    m_skippedNames.clear();
    m_skippedCounts.clear();
    m_model = model;
    m_fileName = fileName;
    // The general failure text is set in advance. OpenFile replaces it with a more exact one, and
    // only success empties it.
    if (errorText)
        *errorText = CLoadStr(15238);
    ClearTables();
    m_bytesRead = 0;
    m_fileSize = 0;
    m_tablesFlag = 1;
    m_codePage = 1252;
    m_groupCode = -1;
    m_readLayerKeys.clear();
    m_addedElsewhere.clear();
    m_colourSegments.clear();
    m_blockIncludes.clear();
    m_blockOwnItems.clear();
    m_blockInsertCounts.clear();
    m_insertedItems = 0;
    m_textSegments.clear();
    m_blockName.clear();
    if (!OpenFile(errorText))
        return 0;
    if (!m_model || !m_host) {
        CloseFile();
        return 0;
    }
    // Each read gets a folder of its own, dxf1, dxf2 and so on, so blocks of the same name in two
    // drawings stay apart and a failed read can drop its folder whole.
    m_blockFolder = QStringLiteral("?include library/block/dxf%1").arg(++g_readSerial);
    // The progress pumps the loop: an end or a close of the program asked
    // meanwhile waits for the read, which then stops as if cancelled, so
    // nothing frees the collection and the tables the read works in.
    AfxBusySection busy;
    m_host->BeginDxfRead();

    // One progress step is a hundredth of the file. Below 100 bytes it is 0, and ReadLine then
    // leaves the progress alone.
    m_step = m_fileSize / 100;
    m_nextStep = m_step;
    m_progress = new CProgressWnd(nullptr, CLoadStr(28193), TRUE, TRUE);
    m_progress->SetRange(0, 99, 1);

    // Holds the outcome of the last section, so a file that simply ends after a good section,
    // without an EOF record, still counts as read. An empty file leaves it at 0.
    int result = 0;
    for (;;) {
        bool eof = false;
        // On a bad code line only that one line has been consumed, so the next try starts one line
        // further on and the pairing of codes and values can recover.
        if (!ReadGroup(&eof)) {
            // Junk between sections is passed over, a cancel is not.
            if (eof || m_progress->Cancelled() || AfxEndWaiting())
                break;
            continue;
        }
        // Between sections only code 0 records are accepted; any other group that ReadGroup
        // returns fails the read.
        if (m_groupCode != 0) {
            result = 0;
            break;
        }
        if (ValueIs("SECTION")) {
            result = ReadSection();
            if (!result)
                break;
        } else if (ValueIs("EOF")) {
            result = 1;
            break;
        } else {
            result = 0;
            break;
        }
    }
    CloseFile();

    if (result) {
        m_host->EndDxfRead(true);
    } else {
        // Only what this read added goes; earlier drawings stay.
        for (hk::Key k : m_addedElsewhere)
            if (hk::IsValidKey(k))
                DeleteGeometryByKey(k);
        // Once the layers of this read are gone, its block folder and its insert records go too.
        m_host->EndDxfRead(false);
        DeleteSegmentByName(m_blockFolder);
        for (CDxfInsert* i : m_inserts)
            delete i;
        m_inserts.clear();
        RefreshSceneView();
    }
    m_addedElsewhere.clear();
    m_colourSegments.clear();

    m_progress->SetPos(99);
    m_progress->DestroyWindow();
    delete m_progress;
    // ReadLine tests this pointer, so it must be null once the window is deleted.
    m_progress = nullptr;
    if (result && errorText)
        errorText->clear();
    return result;
}

// An open m_file doubles as the mark of a running read, so it is set only after every check has
// passed. An empty file opens normally and fails later, when no section is found.
int NDCDxf::OpenFile(QString* errorText)
{
    auto fail = [errorText](int text) {
        if (errorText)
            *errorText = CLoadStr(text);
        return 0;
    };
    if (m_file)
        return fail(16173);
    if (m_fileName.isEmpty())
        return fail(16171);
    const QFileInfo info(m_fileName);
    if (!info.exists() || !info.isFile())
        return fail(16174);
    m_fileSize = info.size();
    if (m_fileSize < 0)
        return fail(16172);
    auto file = std::make_unique<QFile>(m_fileName);
    if (!file->open(QIODevice::ReadOnly))
        return fail(15239);
    m_file = std::move(file);
    m_buffer.clear();
    m_bufferPos = 0;
    m_eof = false;
    return 1;
}

void NDCDxf::CloseFile()
{
    m_file.reset();
    m_buffer.clear();
    m_bufferPos = 0;
}

// One whole line of any length, without its line break and cut at a NUL.
bool NDCDxf::ReadLine(bool* eof)
{
    // Without an open file the reader reports the end rather than an error.
    if (!m_file) {
        if (eof)
            *eof = true;
        return false;
    }
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n', m_bufferPos);
        // A line is complete at its line break or, once the file is exhausted, at the end of the
        // buffer. Until then the loop refills and searches again.
        if (nl >= 0 || m_eof) {
            if (nl < 0 && m_bufferPos >= m_buffer.size()) {
                if (eof)
                    *eof = true;
                return false;
            }
            const qsizetype end = nl >= 0 ? nl : m_buffer.size();
            QByteArrayView line(m_buffer.constData() + m_bufferPos, end - m_bufferPos);
            // The line break counts as read, so that m_bytesRead keeps pace with the file size
            // used for the progress steps.
            m_bytesRead += end - m_bufferPos + (nl >= 0 ? 1 : 0);
            m_bufferPos = end + (nl >= 0 ? 1 : 0);
            if (!line.isEmpty() && line.back() == '\r')
                line.chop(1);
            if (const void* nul = std::memchr(line.data(), 0, size_t(line.size())))
                line.truncate(static_cast<const char*>(nul) - line.data());
            // into the bytes already held: a copy made per line was the
            // read's largest share of allocations
            m_value.resize(line.size());
            if (!line.isEmpty())
                std::memcpy(m_value.data(), line.data(), size_t(line.size()));
            break;
        }
        // Refill: keep the unread tail, read the next chunk.
        m_buffer.remove(0, m_bufferPos);
        // The unread tail now starts at the front of the buffer, so the position must go back to 0
        // before the next search.
        m_bufferPos = 0;
        const QByteArray chunk = m_file->read(ChunkSize);
        if (chunk.isEmpty())
            m_eof = true;
        else
            m_buffer.append(chunk);
    }
    // The test for m_step also keeps the loop below from running for ever on a step of 0.
    if (m_progress && m_step > 0 && m_bytesRead >= m_nextStep) {
        // A single long line may cross several steps; the mark moves past all of them, but the bar
        // advances once.
        while (m_nextStep <= m_bytesRead)
            m_nextStep += m_step;
        m_progress->StepIt();
        // A stop asked for by the user returns false without setting eof. That is how ReadFile
        // tells it from the end of the file, by asking Cancelled and AfxEndWaiting.
        if (m_progress->PeekAndPump() || m_progress->Cancelled() || AfxEndWaiting())
            return false;
    }
    return true;
}

// Loops until it has a group of a class that is used. Only the member for that class is updated;
// m_intValue and m_doubleValue keep older values otherwise, so callers must look at m_groupCode
// first.
bool NDCDxf::ReadGroup(bool* eof)
{
    for (;;) {
        if (!ReadLine(eof))
            return false;
        bool whole = false;
        const int code = LeadingInt(m_value, &whole);
        // A code line that is not a number loses the pairing of codes and
        // values; nothing after it can be trusted.
        if (!whole)
            return false;
        m_groupCode = code;
        const GroupClass c = ClassOf(code);
        if (!ReadLine(eof))
            return false;
        switch (c) {
        case GroupClass::String:
            return true;
        case GroupClass::Real: {
            const QByteArrayView v = TrimEnd(m_value);
            qsizetype i = 0;
            while (i < v.size() && IsBlank(v[i]))
                ++i;
            const char* b = v.data() + i;
            const char* e = v.data() + v.size();
            // As in LeadingInt, the plus sign has to go before std::from_chars.
            if (b < e && *b == '+')
                ++b;
            double d = 0;
            const auto r = std::from_chars(b, e, d);
            // A value that does not scan keeps the previous one.
            if (r.ec == std::errc() && std::isfinite(d))
                m_doubleValue = d;
            return true;
        }
        case GroupClass::Integer:
            m_intValue = LeadingInt(m_value);
            return true;
        case GroupClass::Skipped:
            break;
        }
    }
}

// White space at the end is ignored, but leading white space and letter case count.
bool NDCDxf::ValueIs(const char* name) const
{
    return TrimEnd(m_value) == QByteArrayView(name);
}

// The choice is made line by line: UTF-8 if the bytes are valid as such, then the code page from
// the header, then 1252, and Latin-1 as the last resort, which cannot fail.
QString NDCDxf::DecodeLine(const QByteArray& bytes) const
{
    bool ascii = true;
    if (ValidUtf8(bytes, &ascii))
        return ascii ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    // An 8-bit drawing: its header names the code page.
    QString out;
    if (codepage::ToUnicode(m_codePage, bytes, out) || codepage::ToUnicode(1252, bytes, out))
        return out;
    return QString::fromLatin1(bytes);
}

QString NDCDxf::GetStringValue() const
{
    QString s = DecodeLine(TrimEnd(m_value).toByteArray());
    // Names (of layers, blocks and table entries) of characters outside the
    // drawing's code page are written as \U+XXXX escapes.
    if (m_groupCode == 8 || m_groupCode == 2)
        s = DecodeUnicodeEscapes(s);
    return s;
}

// An escape is seven characters long: "\U+00E9" becomes one character. A malformed one is copied
// as it stands. Each escape gives one UTF-16 unit, so a character beyond the basic plane comes
// from two escapes in a row.
QString NDCDxf::DecodeUnicodeEscapes(const QString& in)
{
    if (!in.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return in;
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size();) {
        if (in[i] == QLatin1Char('\\') && i + 7 <= in.size()
            && (in[i + 1] == QLatin1Char('U') || in[i + 1] == QLatin1Char('u')) && in[i + 2] == QLatin1Char('+')) {
            const QString digits = in.mid(i + 3, 4);
            bool ok = std::all_of(digits.begin(), digits.end(), [](QChar c) { return isxdigit(c.unicode()) != 0 && c.unicode() < 128; });
            const uint unit = ok ? digits.toUInt(&ok, 16) : 0;
            if (ok) {
                // A NUL unit is dropped, and its escape is still consumed.
                if (unit != 0)
                    out += QChar(char16_t(unit));
                i += 7;
                continue;
            }
        }
        out += in[i];
        ++i;
    }
    return out;
}

// For example "*U5" becomes "_star_U5", "A_B" becomes "A__B" and "A B" becomes "A_x20_B". An empty
// name gets a name of its own, so the path built from it has no empty part.
QString NDCDxf::MakeBlockName(const QString& name)
{
    // Letters and digits stay; every other character is written as an
    // escape that cannot be read as path syntax, and "_" starts every
    // escape, so two names never give one segment name.
    QString out;
    out.reserve(name.size() + 8);
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-'))
            out += c;
        else if (c == QLatin1Char('*'))
            out += QLatin1String("_star_");
        else if (c == QLatin1Char('?'))
            out += QLatin1String("_what_");
        else if (c == QLatin1Char('_'))
            out += QLatin1String("__");
        else
            out += QStringLiteral("_x%1_").arg(c.unicode(), 0, 16);
    }
    return out.isEmpty() ? QStringLiteral("_empty_") : out;
}

int NDCDxf::s_insertCounter = 0;

int NDCDxf::InsertCounter()
{
    return s_insertCounter;
}

// ------------------------------------------------------------------ sections

int NDCDxf::ReadSection()
{
    if (!ReadGroup() || m_groupCode != 2)
        return 0;
    if (ValueIs("HEADER"))
        return SkipSection(true);
    if (ValueIs("TABLES"))
        return ReadTables();
    if (ValueIs("BLOCKS"))
        return ReadBlocks();
    if (ValueIs("ENTITIES")) {
        // ReadEntities starts from a group that is already current, so the first one is read here.
        // ReadBlock has it at hand from its own loop.
        if (!ReadGroup())
            return 0;
        return ReadEntities(0) != 0 ? 1 : 0;
    }
    return SkipSection(false);
}

// Works on raw lines instead of ReadGroup, so a code line that is not a number does not fail a
// section whose contents are not needed.
int NDCDxf::SkipSection(bool header)
{
    bool codePageNext = false;
    QByteArray last;
    for (;;) {
        if (!ReadLine())
            return 0;
        const int code = LeadingInt(m_value);
        if (!ReadLine())
            return TrimEnd(last) == QByteArrayView("EOF") ? 1 : 0;
        last = m_value;
        if (code == 0 && ValueIs("ENDSEC"))
            return 1;
        if (!header)
            continue;
        if (code == 9) {
            // The value follows its variable name in a later group. The next code 9 resets the
            // flag, so a code 3 of another variable is not taken for the code page.
            codePageNext = ValueIs("$DWGCODEPAGE");
        } else if (code == 3 && codePageNext) {
            // "ANSI_1252" and the like
            const QByteArray v = TrimEnd(m_value).toByteArray();
            // "ANSI_1252" gives 1252; text without a number gives 0 and is ignored.
            const int cp = v.mid(v.lastIndexOf('_') + 1).toInt();
            QString probe;
            // The code page is adopted only if a trial conversion works; otherwise 1252 stays in
            // force.
            if (cp > 0 && codepage::ToUnicode(cp, QByteArray("A"), probe))
                m_codePage = cp;
            codePageNext = false;
        }
    }
}

// Swaps colours that would not show: with scheme 2, indices 7 and 255 become 0; with the others, 0
// becomes 255. Everything else passes unchanged.
int NDCDxf::SubstituteColour(int c) const
{
    const int scheme = m_model ? m_model->GetMapColourScheme() : 1;
    const int text = scheme == 2 ? 0 : 255;
    const int background = scheme == 2 ? 255 : 0;
    if ((scheme == 2 && (c == 7 || c == 255)) || c == background)
        return text;
    return c;
}

// Layers are applied only after the whole section has been read, so a broken table section makes
// no layer at all. A section without tables is accepted and gives the default layer.
int NDCDxf::ReadTables()
{
    m_tablesFlag = 1;
    bool anyTable = false;
    for (;;) {
        if (!ReadGroup() || m_groupCode != 0) {
            m_tablesFlag = 0;
            return 0;
        }
        if (ValueIs("ENDSEC"))
            break;
        if (ValueIs("TABLE")) {
            if (!ReadTable()) {
                m_tablesFlag = 0;
                return 0;
            }
            // Records other than TABLE are passed over only after a first table has been read;
            // before that they fail the section.
            anyTable = true;
        } else if (!anyTable) {
            m_tablesFlag = 0;
            return 0;
        }
    }
    ApplyLayerTable();
    m_tablesFlag = 1;
    return 1;
}

// An entry has no end mark of its own: the next code 0 record, be it another entry or ENDTAB,
// closes and stores it. Tables other than LAYER and LTYPE are read through to ENDTAB without
// storing anything.
int NDCDxf::ReadTable()
{
    if (!ReadGroup() || m_groupCode != 2)
        return 0;
    enum { Layer, LineType, Other } kind = ValueIs("LAYER") ? Layer : ValueIs("LTYPE") ? LineType : Other;
    const char* entryName = kind == Layer ? "LAYER" : "LTYPE";
    DxfLayerRecord layer;
    layer.colour = m_model ? m_model->GetMapTextColourIndex() : 255;
    DxfLineTypeRecord lineType;
    bool inEntries = false;
    if (!ReadGroup())
        return 0;
    for (;;) {
        if (m_groupCode == 0) {
            if (kind != Other && inEntries) {
                if (kind == Layer) {
                    m_layers.push_back(new DxfLayerRecord(layer));
                } else {
                    m_lineTypes.push_back(new DxfLineTypeRecord(lineType));
                }
            }
            if (ValueIs("ENDTAB"))
                return 1;
            if (kind != Other && ValueIs(entryName))
                inEntries = true;
        } else if (inEntries) {
            const int c = m_groupCode;
            if (kind == Layer) {
                if (c == 2)
                    layer.name = GetStringValue();
                else if (c == 6)
                    layer.lineType = GetStringValue();
                else if (c == 62)
                    layer.colour = m_intValue;
                else if (c == 70)
                    layer.flags = m_intValue;
            } else {
                if (c == 2)
                    lineType.name = GetStringValue();
                else if (c == 3)
                    lineType.description = GetStringValue();
                else if (c == 70)
                    lineType.flags = m_intValue;
            }
        }
        if (!ReadGroup())
            return 0;
    }
}

// Makes one layer object for each record and sets its colour and visibility. A layer whose segment
// key is not valid still gets its visibility state.
void NDCDxf::ApplyLayerTable()
{
    const QString layerTypes = QStringLiteral("markers,text,edges,lines,faces,polylines");
    for (const DxfLayerRecord* r : m_layers) {
        DXFObject* o = m_host->AddDxfLayer(r->name.isEmpty() ? QStringLiteral("NO_NAME") : r->name, m_fileName);
        if (!o)
            continue;
        const hk::Key key = hk::Key(o->getSegmentKey());
        const bool frozen = (r->flags & 1) != 0;
        // The sign of the colour carries the off state and its absolute value the colour: -5 is an
        // off layer of colour 5.
        const bool off = r->colour < 0;
        if (key && hk::IsValidKey(key)) {
            // Marks the segment as made by this read.
            m_readLayerKeys.insert(key);
            hk::OpenSegmentByKey(key);
            if (frozen || off) {
                hk::SetVisibility(QStringLiteral("everything=off"));
                o->SetDxfLayerVisible(0);
            }
            hk::SetColorByIndex(layerTypes, SubstituteColour(std::abs(r->colour)));
            hk::CloseSegment();
        } else if (frozen || off) {
            o->SetDxfLayerVisible(0);
        }
        // An off layer is as hidden as a frozen one.
        if (frozen || off)
            o->resetVisible();
        else
            o->setVisible();
    }
    // Without any layer record a single layer "0" is made, so that the drawing has a layer to go
    // into.
    if (!m_layers.empty())
        return;
    DXFObject* o = m_host->AddDxfLayer(QStringLiteral("0"), m_fileName);
    if (!o)
        return;
    const hk::Key key = hk::Key(o->getSegmentKey());
    if (key && hk::IsValidKey(key)) {
        m_readLayerKeys.insert(key);
        hk::OpenSegmentByKey(key);
        const int scheme = m_model ? m_model->GetMapColourScheme() : 1;
        // Scheme 2 can only come from a model, so m_model is not null in that branch.
        hk::SetColorByIndex(layerTypes, scheme == 2 ? m_model->GetMapTextColourIndex() : 7);
        hk::CloseSegment();
    }
    o->setVisible();
}

// Reads no group between blocks: ReadBlock must leave the record after the block current, or this
// loop would stop on a wrong group.
int NDCDxf::ReadBlocks()
{
    if (!ReadGroup())
        return 0;
    for (;;) {
        if (m_groupCode != 0)
            return 0;
        if (ValueIs("ENDSEC"))
            return 1;
        if (!ValueIs("BLOCK") || !ReadBlock())
            return 0;
    }
}

// Collects the name and base point up to the first code 0 record, then hands that record to
// ReadEntities with the block's segment open. A base point not given is the origin.
int NDCDxf::ReadBlock()
{
    QString name;
    double base[3] = {0, 0, 0};
    for (;;) {
        if (!ReadGroup())
            return 0;
        if (m_groupCode == 0)
            break;
        switch (m_groupCode) {
        case 2: name = GetStringValue(); break;
        case 10: base[0] = m_doubleValue; break;
        case 20: base[1] = m_doubleValue; break;
        case 30: base[2] = m_doubleValue; break;
        default: break;
        }
    }
    // A block cut short by the end of the section is accepted; ReadBlocks sees the same ENDSEC and
    // finishes.
    if (ValueIs("ENDSEC"))
        return 1;
    if (name.isEmpty())
        name = QStringLiteral("NO_NAME");
    // The bookkeeping tables use the lower-case name, so definitions that differ only in letter
    // case share one entry.
    m_blockName = MakeBlockName(name).toLower();
    std::copy(base, base + 3, m_base);
    // One definition per block and read: a second one of the name replaces
    // the first rather than adding to it.
    hk::OpenSegment(m_blockFolder + QLatin1Char('/') + MakeBlockName(name));
    FlushSegmentContents(QStringLiteral("."), QStringLiteral("everything"));
    // The records of what the block includes and costs belong to the old contents and go with
    // them.
    m_blockIncludes.remove(m_blockName);
    m_blockOwnItems.remove(m_blockName);
    m_blockInsertCounts.remove(m_blockName);
    const int r = ReadEntities(1);
    // Closed before the result is looked at, so a failed block leaves no segment open and no block
    // name set.
    hk::CloseSegment();
    m_blockName.clear();
    m_tablesFlag = r;
    if (r == 0)
        return 0;
    // With result 2 the rest of the closing record is still unread; its groups are passed over
    // until the next code 0 record is current.
    if (r == 2) {
        do {
            if (!ReadGroup())
                return 0;
        } while (m_groupCode != 0);
    }
    return 1;
}
