#pragma once

#include <QList>

#include "tools/lx/LXObject.h"

// Cross sections of a CrossSects element in station order of reading; its
// owner deletes them.
class CrossSectCollectionQV
{
public:
    QList<Object*>& list() { return m_list; }
    const QList<Object*>& list() const { return m_list; }

private:
    QList<Object*> m_list;
};
