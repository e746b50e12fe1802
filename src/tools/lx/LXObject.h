#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <string>

class FStream;
class LXDoc;

// One attribute of an element as the parser hands it over.
struct LXAttr
{
    QString name;
    QString value;
};
using LXAttrList = QList<LXAttr>;

// Texts of attribute values a long list repeats (the names of a road's
// section surfaces, one in each of thousands of sections): the same bytes
// give the text made last time, shared, instead of a new one each.
class LXTextCache
{
public:
    // keeps false: every text is made anew, for values that seldom repeat
    // (a section's own name), which would only push the others out.
    explicit LXTextCache(bool keeps = true) : m_keeps(keeps) {}
    // The text of the UTF-8 bytes ended by a null.
    QString text(const char* utf8);

private:
    struct Entry
    {
        std::string bytes;
        QString text;
        unsigned lastUse = 0; // 0: never used
    };
    // Texts longer than this are seldom repeated; they are made each time.
    static constexpr size_t kLongest = 32;
    std::array<Entry, 8> m_entries;
    unsigned m_clock = 0;
    bool m_keeps = true;
};

// Base of every design object: parent, flag word, kind code, graphics segment
// and the cache marks that decide whether a parent takes children from a file.
class Object
{
public:
    enum Flags {
        FlagVisible = 0x1,
        FlagDrawn = 0x8,
    };

    explicit Object(Object* parent = nullptr);
    virtual ~Object();

    // For the faces of a surface, of which a file holds hundred thousands:
    // nothing keeps one by bare pointer (no segment carries it), so they stay
    // out of the live objects that IsLiveObject knows.
    struct Unlisted
    {
    };
    Object(Object* parent, Unlisted) : m_parent(parent), m_listed(false) {}

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual int IsValid() const { return 1; }
    virtual void toXml(FStream& s) const;
    virtual int InputCallback(int event, void* data);
    virtual void getHUDInfo(QString& text) const;
    virtual int CreateNDCSegment(const QString& name);
    virtual int CacheLoad() { return 1; }
    virtual int CacheUnload();
    virtual bool IsMetric() const;

    // The element's attributes and, at its end tag, its text.
    virtual void OnStartElement(const LXAttrList& attrs);
    virtual void OnEndElement(const QString& text);

    Object* getParent() const { return m_parent; }
    void setParent(Object* p) { m_parent = p; }

    int getFlags() const { return m_flags; }
    void setFlags(int f) { m_flags = f; }
    void addFlags(int bits) { m_flags |= bits; }
    void clearFlags(int bits) { m_flags &= ~bits; }
    bool isVisible() const { return (m_flags & FlagVisible) != 0; }
    bool isDrawn() const { return (m_flags & FlagDrawn) != 0; }

    int getKind() const { return m_kind; }
    void setKind(int k) { m_kind = k; }

    std::intptr_t getSegmentKey() const { return m_segment; }
    void setSegmentKey(std::intptr_t k) { m_segment = k; }

    // Cache marks: content loaded from a file.
    void setCache() { m_loaded = true; }
    void resetCache() { m_loaded = false; }
    bool loadCache() const { return m_loadable; }
    bool isLoadedCache() const { return m_loaded; }
    // Whether this object accepts children from a file being read.
    bool acceptsContent() const { return loadCache() && !isLoadedCache(); }
    void setLoadable(bool on) { m_loadable = on; }

    void setVisible();
    void resetVisible();
    void UpdateVisibility();

    // The document this object belongs to, or null.
    LXDoc* GetLXDocParent() const;
    // Distance below which two positions are the same, in document units.
    double GetLinearTol() const;

    // Value of the named attribute (name compared ignoring case).
    static int xmlGetAttr(const LXAttrList& attrs, const QString& name, QString& value);
    // The same of attributes as the parser hands them over (name and value
    // pairs of UTF-8, ended by a null) whose names are ASCII: the value, or
    // null. ASCII folds only A-Z to a-z, as Qt's comparison does those
    // names. In place, for a name the compiler knows: a class reads each of
    // its attributes so, thousands of times in a long list.
    template <size_t N>
    static const char* xmlGetAttrUtf8(const char* const* attrs, const char (&name)[N])
    {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
        for (int i = 0; attrs[i]; i += 2) {
            const char* a = attrs[i];
            size_t k = 0;
            while (k + 1 < N && lower(a[k]) == lower(name[k]))
                ++k;
            if (k + 1 == N && a[k] == 0)
                return attrs[i + 1];
        }
        return nullptr;
    }

protected:
    // Writers shared by the element classes.
    static void writeStartOpen(FStream& s, const char* element);
    static void writeAttr(FStream& s, const char* name, const QString& escapedValue);
    static void writeStartClose(FStream& s);
    static void writeEnd(FStream& s, const char* element);

    Object* m_parent = nullptr;
    int m_flags = 0;
    int m_kind = -1;
    std::intptr_t m_segment = 0;
    bool m_loaded = false;
    bool m_loadable = true;

private:
    bool m_listed = true;
};
