#pragma once

#include <QString>

#include "tools/lx/LXObject.h"

// Streaming XML parser with the expat calling pattern: create, user data,
// element and character-data handlers, parse in blocks, error code, error
// text and line number. Names, attributes and text reach the handlers as
// QString; the attribute list keeps the file's order.
//
// Files come from outside: the parser never reads an external entity or an
// external DTD (a document that names either is refused with an error), and
// expat's own limit on entity expansion stays in force.
class LXParser
{
public:
    using StartHandler = void (*)(void* userData, const QString& name, const LXAttrList& attrs);
    using EndHandler = void (*)(void* userData, const QString& name);
    using CharacterDataHandler = void (*)(void* userData, const QString& text);
    using RawCharacterDataHandler = void (*)(void* userData, const char* utf8, int length);
    // A tag as expat hands it over: UTF-8 name, attributes as name and value
    // pairs ended by a null. True when the tag was dealt with; the handlers
    // above then see nothing of it.
    using RawStartHandler = bool (*)(void* userData, const char* name, const char** attrs);
    using RawEndHandler = bool (*)(void* userData, const char* name);

    // encoding: null lets the document's declaration decide.
    explicit LXParser(const char* encoding = nullptr);
    ~LXParser();

    LXParser(const LXParser&) = delete;
    LXParser& operator=(const LXParser&) = delete;

    void SetUserData(void* data) { m_user = data; }
    void SetElementHandler(StartHandler start, EndHandler end)
    {
        m_start = start;
        m_end = end;
    }
    void SetCharacterDataHandler(CharacterDataHandler h) { m_chars = h; }
    // Text as the UTF-8 bytes expat hands over, in place of the handler
    // above: a reader that wants numbers of most elements makes no text of
    // them.
    void SetRawCharacterDataHandler(RawCharacterDataHandler h) { m_rawChars = h; }
    // Asked first at every tag, so that the many small elements of a long
    // list can be read without making texts of their names and attributes.
    void SetRawElementHandler(RawStartHandler start, RawEndHandler end)
    {
        m_rawStart = start;
        m_rawEnd = end;
    }

    // Feeds one block; isFinal marks the last. Returns 1, or 0 on an error.
    int Parse(const char* data, int length, bool isFinal);
    // The parser's own room for the next block of up to length bytes, which
    // a file can be read straight into; null when there is no memory for it
    // (an error, as Parse gives). ParseBuffer then parses the length bytes
    // put there.
    char* GetBuffer(int length);
    int ParseBuffer(int length, bool isFinal);

    int GetErrorCode() const;
    QString GetErrorString() const;
    long GetCurrentLineNumber() const;

private:
    static void onStart(void* self, const char* name, const char** attrs);
    static void onEnd(void* self, const char* name);
    static void onChars(void* self, const char* s, int len);
    static void onDoctype(void* self, const char* name, const char* sysid, const char* pubid, int internal);
    static int onExternalEntity(void* parser, const char* context, const char* base, const char* sysid,
                                const char* pubid);

    struct Impl;
    Impl* m_impl;
    void* m_user = nullptr;
    StartHandler m_start = nullptr;
    EndHandler m_end = nullptr;
    CharacterDataHandler m_chars = nullptr;
    RawCharacterDataHandler m_rawChars = nullptr;
    RawStartHandler m_rawStart = nullptr;
    RawEndHandler m_rawEnd = nullptr;
};
