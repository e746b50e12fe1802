#include "tools/IniConfig.h"

#include <utility>

#include "tools/QvConst.h"
#include "platform/win/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr int kMaxLine = 1999;
// A settings file is a few kilobytes; anything this large is not one.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

struct Item
{
    QString key;
    QString value;
};

struct Group
{
    QString name;
    std::vector<Item> items;
    QHash<QString, int> index;

    Item* find(const QString& key)
    {
        auto it = index.constFind(key.toUpper());
        return it == index.constEnd() ? nullptr : &items[static_cast<size_t>(it.value())];
    }

    void set(const QString& key, const QString& value)
    {
        if (Item* item = find(key)) {
            item->value = value;
            return;
        }
        index.insert(key.toUpper(), static_cast<int>(items.size()));
        items.push_back({key, value});
    }
};

struct Store
{
    std::vector<Group> groups;
    QHash<QString, int> index;

    Group* find(const QString& name)
    {
        auto it = index.constFind(name.toUpper());
        return it == index.constEnd() ? nullptr : &groups[static_cast<size_t>(it.value())];
    }

    Group& get(const QString& name)
    {
        if (Group* g = find(name))
            return *g;
        index.insert(name.toUpper(), static_cast<int>(groups.size()));
        groups.push_back(Group{name, {}, {}});
        return groups.back();
    }

    void clear()
    {
        groups.clear();
        index.clear();
    }

    void merge(const Group& from)
    {
        Group& to = get(from.name);
        for (const Item& item : from.items)
            to.set(item.key, item.value);
    }
};

struct State
{
    std::mutex mutex;
    QString fileName;
    bool readOpen = false;
    Store file;  // what the opened file holds
    Store store; // what callers read and set
    bool writeOpen = false;
    QStringList written; // groups written in this write session, in order
    QStringList unreadNumbers; // "GROUP/Key=\"value\"" of number reads that failed
    QString lastError;   // why the last read or write failed
};

State& state()
{
    static State s;
    return s;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

// Bytes to text by their byte-order mark; false when the bytes cannot be a
// settings file.
bool decode(const QByteArray& bytes, QString& text)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = dec(bytes.mid(3));
        if (dec.hasError())
            return false;
    } else if (bytes.startsWith("\xFF\xFE")) {
        if ((bytes.size() % 2) != 0)
            return false;
        QStringDecoder dec(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        text = dec(bytes.mid(2));
        if (dec.hasError())
            return false;
        // Unpaired surrogates are not text.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate()) {
                if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                    return false;
                ++i;
            } else if (c.isLowSurrogate()) {
                return false;
            }
        }
    } else {
        // The device code page; every byte is a character.
        text = QString::fromLatin1(bytes);
    }
    // Old editors end a text file with Ctrl-Z; that alone is no damage.
    if (text.endsWith(QChar(0x1A)))
        text.chop(1);
    for (QChar c : text) {
        if (isControl(c))
            return false;
    }
    return true;
}

void parse(const QString& text, Store& out)
{
    out.clear();
    Group* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.lastIndexOf(u']');
            const QString name = close > 0 ? trimmed.mid(1, close - 1).trimmed() : QString();
            current = name.isEmpty() ? nullptr : &out.get(name);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        current->set(key, line.mid(eq + 1));
    }
}

bool validGroupName(const QString& name)
{
    if (name.isEmpty() || name != name.trimmed())
        return false;
    for (QChar c : name) {
        if (c == u']' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool validKey(const QString& key)
{
    if (key.isEmpty() || key != key.trimmed())
        return false;
    if (key.startsWith(u'[') || key.startsWith(u';') || key.startsWith(u'#'))
        return false;
    for (QChar c : key) {
        if (c == u'=' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString cleanValue(const QString& value)
{
    QString v = value;
    for (QChar& c : v) {
        if (c.unicode() < 0x20 && c != u'\t')
            c = u' ';
    }
    return v;
}

int setItem(const QString& group, const QString& key, const QString& value)
{
    if (!validGroupName(group) || !validKey(key))
        return 0;
    const QString v = cleanValue(value);
    if (key.size() + 1 + v.size() > kMaxLine)
        return 0;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.store.get(group).set(key, v);
    return 1;
}

// The raw value, or nullptr when the key is missing. Caller holds the lock.
const QString* findValue(State& s, const QString& group, const QString& key)
{
    Group* g = s.store.find(group);
    if (!g)
        return nullptr;
    Item* item = g->find(key);
    return item ? &item->value : nullptr;
}

bool parseInteger(const QString& text, qint64& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = (t.at(0) == u'+' || t.at(0) == u'-') ? 1 : 0;
    if (i == t.size())
        return false;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (!t.at(j).isDigit() || t.at(j).unicode() > 0x7F)
            return false;
    }
    bool ok = false;
    out = t.toLongLong(&ok, 10);
    if (!ok) // beyond 64 bits: keep the sign, clamp below
        out = t.startsWith(u'-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return true;
}

std::int32_t clampTo32(qint64 v)
{
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

QString formatDouble(double v)
{
    char buf[64];
    const double a = std::fabs(v);
    std::to_chars_result r;
    if (std::isfinite(v) && (a == 0.0 || (a >= 1e-5 && a < 1e15)))
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QByteArray render(State& s)
{
    QString text;
    for (const QString& name : std::as_const(s.written)) {
        Group* g = s.store.find(name);
        if (!g)
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += QLatin1Char('[') + g->name + QLatin1String("]\n");
        for (const Item& item : g->items)
            text += item.key + u'=' + item.value + u'\n';
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

int writeFile(State& s)
{
    s.lastError.clear();
    return qvfile::WriteFileAtomically(s.fileName, render(s), &s.lastError) ? 1 : 0;
}

} // namespace

int config_setIniFileName(const QString& path)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.readOpen = false;
    s.file.clear();
    s.writeOpen = false;
    s.written.clear();
    s.fileName = path;
    return path.isEmpty() ? 0 : 1;
}

QString config_getIniFileName()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.fileName;
}

int config_openIniFile()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.readOpen = false;
    s.file.clear();
    s.lastError.clear();
    if (s.fileName.isEmpty())
        return 0;
    QFile f(s.fileName);
    if (!QFileInfo(s.fileName).isFile() || !f.open(QIODevice::ReadOnly)) {
        s.lastError = f.errorString();
        return 0;
    }
    // In pieces: asking for the whole limit at once reserves all of it for
    // every small file.
    QByteArray bytes;
    while (bytes.size() <= kMaxFileSize) {
        const QByteArray piece = f.read(64 * 1024);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > kMaxFileSize || f.error() != QFileDevice::NoError)
        return 0;
    QString text;
    if (!decode(bytes, text))
        return 0;
    parse(text, s.file);
    s.readOpen = true;
    return 1;
}

int config_loadAllGroups()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.readOpen)
        return 0;
    for (const Group& g : s.file.groups)
        s.store.merge(g);
    return 1;
}

int config_loadGroup(const QString& group)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.readOpen)
        return 0;
    if (Group* g = s.file.find(group))
        s.store.merge(*g);
    return 1;
}

int config_loadGroupTest(const QString& group)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.store.find(group))
        return 1;
    return (s.readOpen && s.file.find(group)) ? 1 : 0;
}

QString config_getItemValue(const QString& group, const QString& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QString* v = findValue(s, group, key);
    return v ? *v : QString();
}

QList<QPair<QString, QString>> config_getGroupItems(const QString& group)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    QList<QPair<QString, QString>> out;
    if (const Group* g = s.store.find(group))
        for (const Item& item : g->items)
            out.append({item.key, item.value});
    return out;
}

QStringList config_getGroupNames()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    QStringList out;
    for (const Group& g : s.store.groups)
        out << g.name;
    return out;
}

int config_hasItem(const QString& group, const QString& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return findValue(s, group, key) ? 1 : 0;
}

// A value that is there but is not the number asked for. Caller holds the
// lock.
static void noteUnreadNumber(State& s, const QString& group, const QString& key, const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    const QString entry = QStringLiteral("%1/%2=\"%3\"").arg(group, key, value);
    if (!s.unreadNumbers.contains(entry))
        s.unreadNumbers << entry;
}

int config_getItemIntValue(const QString& group, const QString& key, int* found)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QString* v = findValue(s, group, key);
    if (found)
        *found = v ? 1 : 0;
    qint64 n = 0;
    if (!v)
        return 0;
    if (!parseInteger(*v, n)) {
        noteUnreadNumber(s, group, key, *v);
        return 0;
    }
    return clampTo32(n);
}

int config_itemIsInteger(const QString& group, const QString& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QString* v = findValue(s, group, key);
    qint64 n = 0;
    return v && parseInteger(*v, n) ? 1 : 0;
}

QStringList config_takeUnreadNumbers()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::exchange(s.unreadNumbers, QStringList());
}

std::int32_t config_getItemLongValue(const QString& group, const QString& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QString* v = findValue(s, group, key);
    qint64 n = 0;
    if (!v)
        return -1;
    if (!parseInteger(*v, n)) {
        noteUnreadNumber(s, group, key, *v);
        return -1;
    }
    return clampTo32(n);
}

int config_getItemBoolValue(const QString& group, const QString& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QString* v = findValue(s, group, key);
    if (!v)
        return -1;
    const QString t = v->trimmed().toUpper();
    if (t == u"YES" || t == u"TRUE" || t == u"ON")
        return 1;
    if (t == u"NO" || t == u"FALSE" || t == u"OFF")
        return 0;
    qint64 n = 0;
    if (parseInteger(t, n))
        return n != 0 ? 1 : 0;
    return -1;
}

double config_getItemDblValue(const QString& group, const QString& key)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QString* v = findValue(s, group, key);
    if (!v)
        return NOVALUE;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    if (!(ok && std::isfinite(d))) {
        noteUnreadNumber(s, group, key, *v);
        return NOVALUE;
    }
    return d;
}

int config_setItemValue(const QString& group, const QString& key, const QString& value)
{
    return setItem(group, key, value);
}

int config_setItemIntValue(const QString& group, const QString& key, int value)
{
    return setItem(group, key, QString::number(value));
}

int config_setItemLongValue(const QString& group, const QString& key, std::int32_t value)
{
    return setItem(group, key, QString::number(value));
}

int config_setItemBoolValue(const QString& group, const QString& key, int value)
{
    // False must hold "NO" and true neither "NO" nor "0": the language check
    // searches the raw line for those texts.
    return setItem(group, key, value ? QStringLiteral("YES") : QStringLiteral("NO"));
}

int config_setItemDblValue(const QString& group, const QString& key, double value)
{
    return setItem(group, key, formatDouble(value));
}

int config_openIniFileForWrite()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.writeOpen = false;
    s.written.clear();
    if (s.fileName.isEmpty())
        return 0;
    const QFileInfo info(s.fileName);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return 0;
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return 0;
    s.writeOpen = true;
    return 1;
}

int config_wrtAllGroupsToIniFile()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.writeOpen)
        return 0;
    s.written.clear();
    for (const Group& g : s.store.groups)
        s.written.append(g.name);
    return writeFile(s);
}

int config_wrtGroupToIniFile(const QString& group)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.writeOpen)
        return 0;
    Group* g = s.store.find(group);
    if (!g)
        return 0;
    bool listed = false;
    for (const QString& name : std::as_const(s.written))
        listed = listed || name.compare(g->name, Qt::CaseInsensitive) == 0;
    if (!listed)
        s.written.append(g->name);
    return writeFile(s);
}

int config_openedFileIsEmpty()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.readOpen && s.file.groups.empty() ? 1 : 0;
}

QString config_lastError()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastError;
}

void config_freeAll()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.store.clear();
}

void config_closeFile()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.readOpen = false;
    s.file.clear();
    s.writeOpen = false;
    s.written.clear();
}
