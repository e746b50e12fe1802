#pragma once

#include "design/DesignCollections.h"
#include "tools/lx/LXModel.h"

// The cross sections of an alignment as the alignment reaches them: a set
// in reading order, each cross section with its surface lines. Writing,
// drawing and the vertex points build on these.

class CrossSectSurfQV : public CrossSectSurf
{
public:
    explicit CrossSectSurfQV(Object* parent = nullptr) : CrossSectSurf(parent) {}
    // "name (desc)" with a description, else the name.
    QString GetLabel() const;
};

class CrossSectQV : public CrossSect
{
public:
    explicit CrossSectQV(Object* parent = nullptr);
    ~CrossSectQV() override;
    void toXml(FStream& s) const override;

    CrossSectSurfCollectionQV* GetSurfaceCollection() const { return m_surfaces; }
    // The first surface whose label equals the text, or null.
    CrossSectSurfQV* FindSurfaceByLabel(const QString& label) const;

private:
    CrossSectSurfCollectionQV* m_surfaces = nullptr;
};

class CrossSectsQV : public CrossSects
{
public:
    explicit CrossSectsQV(Object* parent = nullptr) : CrossSects(parent) {}
    ~CrossSectsQV() override;
    void toXml(FStream& s) const override;

    // Owned, in reading order.
    QList<Object*>& GetCrossSectList() { return m_list.list(); }
    const QList<Object*>& GetCrossSectList() const { return m_list.list(); }
    // The cross section at exactly that station, or null.
    CrossSectQV* FindAtStation(double station) const;

private:
    CrossSectCollectionQV m_list;
};
