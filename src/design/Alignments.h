#pragma once

#include "design/AlignmentCollectionQV.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/LXStream.h"

class AlignmentQV;

// The LandXML Alignments element: a named container of alignments.
class Alignments : public Object
{
public:
    explicit Alignments(Object* parent = nullptr);
    ~Alignments() override;

    void OnStartElement(const LXAttrList& attrs) override;
    void OnLoaded();
    void toXml(FStream& s) const override;
    void getHUDInfo(QString& text) const override;

    AlignmentCollectionQV* alignment() const { return m_alignments; }
    FeatureCollection* Feature() const { return m_features; }

    // Exact look-up in the alignment map.
    AlignmentQV* findAlignment(const QString& name) const;

    // Whether the alignment list shows the group's alignments (run time
    // only; new groups are open).
    int IsOpen() const { return m_open; }
    void SetOpen(int open) { m_open = open ? 1 : 0; }

private:
    int m_open = 1;
    AlignmentCollectionQV* m_alignments = nullptr;
    FeatureCollection* m_features = nullptr;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
