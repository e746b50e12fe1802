#include "design/CrossSectsQV.h"

QString CrossSectSurfQV::GetLabel() const
{
    if (hasValue_Desc() && !getDesc().isEmpty()) {
        return QStringLiteral("%1 (%2)").arg(getName(), getDesc());
    }
    return getName();
}

CrossSectQV::CrossSectQV(Object* parent) : CrossSect(parent), m_surfaces(new CrossSectSurfCollectionQV()) {}

CrossSectQV::~CrossSectQV()
{
    delete m_surfaces;
}

void CrossSectQV::toXml(FStream& s) const
{
    writeOpen(s);
    m_surfaces->toXml(s);
    writeEnd(s, "CrossSect");
}

CrossSectSurfQV* CrossSectQV::FindSurfaceByLabel(const QString& label) const
{
    for (Object* o : m_surfaces->list()) {
        auto* surface = dynamic_cast<CrossSectSurfQV*>(o);
        if (surface && surface->GetLabel() == label) {
            return surface;
        }
    }
    return nullptr;
}

CrossSectsQV::~CrossSectsQV()
{
    qDeleteAll(m_list.list());
}

void CrossSectsQV::toXml(FStream& s) const
{
    writeOpen(s);
    for (const Object* o : m_list.list()) {
        o->toXml(s);
    }
    writeEnd(s, "CrossSects");
}

CrossSectQV* CrossSectsQV::FindAtStation(double station) const
{
    for (Object* o : m_list.list()) {
        auto* x = dynamic_cast<CrossSectQV*>(o);
        if (x && x->hasValue_Sta() && x->getSta() == station) {
            return x;
        }
    }
    return nullptr;
}
