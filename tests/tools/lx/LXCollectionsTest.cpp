// Freeing a name map's objects: each object once, however many keys it
// stands under, in the order of its first key.
#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <vector>

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

namespace {

class Counted : public Object
{
public:
    Counted(QString name, QStringList* gone) : m_name(std::move(name)), m_gone(gone) {}
    ~Counted() override { m_gone->append(m_name); }

private:
    QString m_name;
    QStringList* m_gone;
};

} // namespace

TEST(NameMapFree, EachObjectGoesOnceInKeyOrder)
{
    struct Case
    {
        const char* name;
        QStringList keys;  // map keys
        QStringList owners; // the object each key holds, by name
        QStringList gone;   // deletion order
        bool madeBackwards = false; // objects made last key first, so the heap's order is not the keys'
    };
    const std::vector<Case> cases = {
        {"one key each", {"1", "2", "3"}, {"c", "a", "b"}, {"c", "a", "b"}},
        {"an object under two keys", {"1", "2", "3"}, {"a", "b", "a"}, {"a", "b"}},
        {"one object under every key", {"1", "2", "3", "4"}, {"a", "a", "a", "a"}, {"a"}},
        {"empty keys and nothing else", {}, {}, {}},
        {"made in the reverse order of their keys", {"1", "2", "3", "4", "5", "6"}, {"a", "b", "c", "d", "e", "f"},
         {"a", "b", "c", "d", "e", "f"}, true},
        {"shared and made backwards", {"1", "2", "3", "4"}, {"a", "b", "a", "c"}, {"a", "b", "c"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList gone;
        std::map<QString, Counted*> made;
        NameMap map;
        if (c.madeBackwards)
            for (qsizetype i = c.keys.size() - 1; i >= 0; --i)
                if (!made[c.owners[i]])
                    made[c.owners[i]] = new Counted(c.owners[i], &gone);
        for (qsizetype i = 0; i < c.keys.size(); ++i) {
            Counted*& o = made[c.owners[i]];
            if (!o)
                o = new Counted(c.owners[i], &gone);
            map.insert(c.keys[i], o);
        }
        map.insert(QStringLiteral("0 empty"), nullptr);
        DeleteMapValues(map);
        EXPECT_EQ(gone, c.gone);
        EXPECT_TRUE(map.isEmpty());
    }
}
