#pragma once

// Attribute members of the LandXML element classes. A class lists its
// attributes once, in the order they are written:
//
//   LX_PROPERTIES(((StringObject, Name, "name"))((DoubleObject, StaStart, "staStart")))
//
// and gets, per attribute, getX, setX (stores and marks present), hasValue_X
// and resetValue_X (clears the mark, keeps the value), plus lxReadOwn (sets
// every attribute found in a start tag that parses), lxReadOwnUtf8 (the same
// of a tag as the parser hands it over) and lxWriteOwn (writes the present
// ones as  name="value").

#include <boost/preprocessor/cat.hpp>
#include <boost/preprocessor/seq/for_each.hpp>
#include <boost/preprocessor/tuple/elem.hpp>

#include "tools/lx/LXEnums.h"
#include "tools/lx/LXObject.h"
#include "tools/lx/LXStream.h"

template <typename T>
struct LXValue
{
    T value{};
    bool has = false;
};

// An attribute value as UTF-8 read the way the type's parse reads its text;
// texts come from the cache.
template <typename Kind>
bool LXParseUtf8(const char* utf8, typename Kind::value_type& out, LXTextCache&)
{
    return Kind::parse(QString::fromUtf8(utf8), out);
}
template <>
inline bool LXParseUtf8<StringObject>(const char* utf8, QString& out, LXTextCache& texts)
{
    out = texts.text(utf8);
    return true;
}
template <>
inline bool LXParseUtf8<DoubleObject>(const char* utf8, double& out, LXTextCache&)
{
    return DoubleObject::parseUtf8(utf8, out);
}

#define LX_P_KIND(e) BOOST_PP_TUPLE_ELEM(3, 0, e)
#define LX_P_NAME(e) BOOST_PP_TUPLE_ELEM(3, 1, e)
#define LX_P_XML(e) BOOST_PP_TUPLE_ELEM(3, 2, e)
#define LX_P_M(e) BOOST_PP_CAT(m_, LX_P_NAME(e))

#define LX_P_DECL(r, d, e) \
public: \
    const LX_P_KIND(e)::value_type& BOOST_PP_CAT(get, LX_P_NAME(e))() const { return LX_P_M(e).value; } \
    void BOOST_PP_CAT(set, LX_P_NAME(e))(const LX_P_KIND(e)::value_type& v) \
    { \
        LX_P_M(e).value = v; \
        LX_P_M(e).has = true; \
    } \
    bool BOOST_PP_CAT(hasValue_, LX_P_NAME(e))() const { return LX_P_M(e).has; } \
    void BOOST_PP_CAT(resetValue_, LX_P_NAME(e))() { LX_P_M(e).has = false; } \
\
protected: \
    LXValue<LX_P_KIND(e)::value_type> LX_P_M(e);

#define LX_P_READ(r, d, e) \
    { \
        QString v_; \
        if (Object::xmlGetAttr(attrs, QStringLiteral(LX_P_XML(e)), v_)) { \
            LX_P_KIND(e)::value_type x_{}; \
            if (LX_P_KIND(e)::parse(v_, x_)) { \
                BOOST_PP_CAT(set, LX_P_NAME(e))(x_); \
            } \
        } \
    }

#define LX_P_READ_UTF8(r, d, e) \
    if (const char* v_ = Object::xmlGetAttrUtf8(attrs, LX_P_XML(e))) { \
        LX_P_KIND(e)::value_type x_{}; \
        if (LXParseUtf8<LX_P_KIND(e)>(v_, x_, texts)) { \
            BOOST_PP_CAT(set, LX_P_NAME(e))(x_); \
        } \
    }

#define LX_P_WRITE(r, d, e) \
    if (LX_P_M(e).has) { \
        s.write(" " LX_P_XML(e) "=\""); \
        LX_P_KIND(e)::streamOut(s, LX_P_M(e).value); \
        s.write("\""); \
    }

#define LX_PROPERTIES(seq) \
    BOOST_PP_SEQ_FOR_EACH(LX_P_DECL, _, seq) \
public: \
    void lxReadOwn(const LXAttrList& attrs) { BOOST_PP_SEQ_FOR_EACH(LX_P_READ, _, seq) } \
    /* Names and values as UTF-8, ended by a null; every name ASCII. */ \
    void lxReadOwnUtf8(const char* const* attrs, LXTextCache& texts) \
    { \
        BOOST_PP_SEQ_FOR_EACH(LX_P_READ_UTF8, _, seq) \
    } \
    void lxWriteOwn(FStream& s) const { BOOST_PP_SEQ_FOR_EACH(LX_P_WRITE, _, seq) } \
\
private:
