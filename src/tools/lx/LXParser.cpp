#include "tools/lx/LXParser.h"

#include <expat.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// UTF-8 bytes as text; ASCII (nearly all of a file) into the memory the
// text holds already.
void setText(QString& out, const char* s, qsizetype len)
{
    const QLatin1StringView bytes(s, len);
    if (!QtPrivate::isAscii(bytes)) {
        out = QString::fromUtf8(s, len);
        return;
    }
    out.resize(0);
    out.append(bytes);
}

// Element names are short: a loop in place beats a call of strcmp.
bool sameName(const std::string& key, const char* name)
{
    if (key.empty())
        return false;
    const char* k = key.c_str();
    size_t i = 0;
    while (k[i] && k[i] == name[i])
        ++i;
    return k[i] == 0 && name[i] == 0;
}

} // namespace

struct LXParser::Impl
{
    XML_Parser parser = nullptr;
    // Why the parser was stopped by us; expat's own text says only "aborted".
    QString refusal;

    // A file repeats a few element and attribute names many thousand times:
    // each is made a text once. A file of endless new names stops adding.
    static constexpr size_t kMaxNames = 4096;
    std::unordered_map<std::string, QString, NameHash, std::equal_to<>> names;
    // The names met last, by their first two characters, a few of each:
    // start and end tags of a long list alternate between a handful of
    // names (CrossSect, CrossSectSurf, ...), which then cost a comparison
    // or two instead of a hash of the name.
    struct Recent
    {
        std::string key;
        QString text;
    };
    static constexpr unsigned kWays = 4;
    std::array<Recent, 32 * kWays> recent;
    std::array<unsigned char, 32> nextWay{};
    // The text stays as it is until the next call: the handlers take it by
    // reference, so a name costs no count of its sharers going up and down.
    const QString& nameOf(const char* name)
    {
        const unsigned c0 = static_cast<unsigned char>(name[0]);
        const unsigned c1 = c0 ? static_cast<unsigned char>(name[1]) : 0;
        const unsigned set = (c0 * 31 + c1) & 31;
        Recent* ways = &recent[set * kWays];
        for (unsigned w = 0; w < kWays; ++w)
            if (sameName(ways[w].key, name))
                return ways[w].text;
        const std::string_view key(name);
        auto it = names.find(key);
        if (it != names.end()) {
            Recent& slot = ways[nextWay[set]];
            nextWay[set] = (nextWay[set] + 1) % kWays;
            slot.key.assign(key);
            slot.text = it->second;
            return it->second;
        }
        spill = QString::fromUtf8(name, qsizetype(key.size()));
        if (names.size() < kMaxNames)
            names.emplace(std::string(key), spill);
        return spill;
    }
    // A name past the table's end, until the next one.
    QString spill;
    // Reused from element to element.
    LXAttrList attrs;
    QString chars;
};

LXParser::LXParser(const char* encoding) : m_impl(new Impl)
{
    m_impl->parser = XML_ParserCreate(encoding);
    XML_SetUserData(m_impl->parser, this);
    XML_SetElementHandler(m_impl->parser, reinterpret_cast<XML_StartElementHandler>(&LXParser::onStart),
                          reinterpret_cast<XML_EndElementHandler>(&LXParser::onEnd));
    XML_SetCharacterDataHandler(m_impl->parser, reinterpret_cast<XML_CharacterDataHandler>(&LXParser::onChars));
    XML_SetParamEntityParsing(m_impl->parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(m_impl->parser,
                                   reinterpret_cast<XML_StartDoctypeDeclHandler>(&LXParser::onDoctype));
    XML_SetExternalEntityRefHandler(m_impl->parser,
                                    reinterpret_cast<XML_ExternalEntityRefHandler>(&LXParser::onExternalEntity));
}

LXParser::~LXParser()
{
    if (m_impl->parser) {
        XML_ParserFree(m_impl->parser);
    }
    delete m_impl;
}

int LXParser::Parse(const char* data, int length, bool isFinal)
{
    return XML_Parse(m_impl->parser, data, length, isFinal ? 1 : 0) == XML_STATUS_OK ? 1 : 0;
}

char* LXParser::GetBuffer(int length)
{
    return static_cast<char*>(XML_GetBuffer(m_impl->parser, length));
}

int LXParser::ParseBuffer(int length, bool isFinal)
{
    return XML_ParseBuffer(m_impl->parser, length, isFinal ? 1 : 0) == XML_STATUS_OK ? 1 : 0;
}

int LXParser::GetErrorCode() const
{
    return int(XML_GetErrorCode(m_impl->parser));
}

QString LXParser::GetErrorString() const
{
    if (!m_impl->refusal.isEmpty()) {
        return m_impl->refusal;
    }
    return QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_impl->parser)));
}

long LXParser::GetCurrentLineNumber() const
{
    return long(XML_GetCurrentLineNumber(m_impl->parser));
}

void LXParser::onStart(void* self, const char* name, const char** attrs)
{
    auto* p = static_cast<LXParser*>(self);
    if (p->m_rawStart && p->m_rawStart(p->m_user, name, attrs)) {
        return;
    }
    if (!p->m_start) {
        return;
    }
    Impl& d = *p->m_impl;
    LXAttrList& list = d.attrs;
    // The values go into the texts of the last element's list: a handler
    // that kept none leaves them to be filled again without allocating.
    qsizetype count = 0;
    for (int i = 0; attrs && attrs[i]; i += 2, ++count) {
        if (count == list.size())
            list.append(LXAttr());
        LXAttr& a = list[count];
        // The same attribute as last time shares its text already.
        const QString& name = d.nameOf(attrs[i]);
        if (a.name.constData() != name.constData() || a.name.size() != name.size())
            a.name = name;
        setText(a.value, attrs[i + 1], qsizetype(std::strlen(attrs[i + 1])));
    }
    list.resize(count);
    p->m_start(p->m_user, d.nameOf(name), list);
}

void LXParser::onEnd(void* self, const char* name)
{
    auto* p = static_cast<LXParser*>(self);
    if (p->m_rawEnd && p->m_rawEnd(p->m_user, name)) {
        return;
    }
    if (p->m_end) {
        p->m_end(p->m_user, p->m_impl->nameOf(name));
    }
}

void LXParser::onChars(void* self, const char* s, int len)
{
    auto* p = static_cast<LXParser*>(self);
    if (p->m_rawChars) {
        p->m_rawChars(p->m_user, s, len);
    } else if (p->m_chars) {
        setText(p->m_impl->chars, s, len);
        p->m_chars(p->m_user, p->m_impl->chars);
    }
}

void LXParser::onDoctype(void* self, const char*, const char* sysid, const char*, int)
{
    auto* p = static_cast<LXParser*>(self);
    if (sysid) {
        p->m_impl->refusal = QStringLiteral("external DTD refused");
        XML_StopParser(p->m_impl->parser, XML_FALSE);
    }
}

int LXParser::onExternalEntity(void*, const char*, const char*, const char*, const char*)
{
    // Refusing here makes expat fail with "error in processing external
    // entity reference"; nothing is opened.
    return XML_STATUS_ERROR;
}
