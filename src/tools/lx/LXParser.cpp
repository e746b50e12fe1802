#include "tools/lx/LXParser.h"

#include <expat.h>

struct LXParser::Impl
{
    XML_Parser parser = nullptr;
    // Why the parser was stopped by us; expat's own text says only "aborted".
    QString refusal;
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
    if (!p->m_start) {
        return;
    }
    LXAttrList list;
    for (int i = 0; attrs && attrs[i]; i += 2) {
        list.append({QString::fromUtf8(attrs[i]), QString::fromUtf8(attrs[i + 1])});
    }
    p->m_start(p->m_user, QString::fromUtf8(name), list);
}

void LXParser::onEnd(void* self, const char* name)
{
    auto* p = static_cast<LXParser*>(self);
    if (p->m_end) {
        p->m_end(p->m_user, QString::fromUtf8(name));
    }
}

void LXParser::onChars(void* self, const char* s, int len)
{
    auto* p = static_cast<LXParser*>(self);
    if (p->m_chars) {
        p->m_chars(p->m_user, QString::fromUtf8(s, len));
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
