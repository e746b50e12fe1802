// The targets the program comes with: two generic ones and one table per
// family of instrument models. Every table is loaded whatever is connected;
// the connected model's family only decides what the user is offered.
#include "totalstation/config/TargetCollection.h"

#include <cstddef>

namespace {

struct Row
{
    const char* name;
    int type;
    int kind;
    int define; // the reflector code the family's instruments know
    double constant; // stored scale
};

template <std::size_t N>
void addRows(CTargetCollection& list, const Row (&rows)[N], int family)
{
    for (const Row& row : rows) {
        const CTarget target(QString::fromLatin1(row.name), row.type, row.kind, row.define, row.constant, family);
        list.AddTarget(&target);
    }
}

const Row kGeneric[] = {
    {"Default Prism", 0, 1, 9, 0.0},
    {"Default Reflectorless", 1, 2, 9, 0.0},
};

const Row kFamily1[] = {
    {"Tolvane Round Prism", 0, 1, 0, 0.0},
    {"Tolvane 360 Prism", 0, 0, 3, 23.1},
    {"Tolvane Mini Zero", 0, 9, 8, 0.0},
    {"Tolvane Mini Prism", 0, 3, 1, 17.5},
    {"Tolvane Mini 360", 0, 5, 7, 30.0},
    {"VRK604", 0, 8, 12, 28.1},
    {"Tolvane RVX Target", 2, 7, 10, 34.4},
    {"Tolvane Reflective Tape", 2, 6, 2, 34.4},
    {"Reflectorless", 1, 2, 13, 34.4},
};

const Row kFamily2[] = {
    {"Circular Prism", 0, 1, 0, 0.0},
    {"360 Prism", 0, 0, 3, 23.1},
    {"Mini Zero", 0, 9, 8, 0.0},
    {"Mini Prism", 0, 3, 1, 17.5},
    {"Mini 360", 0, 5, 7, 30.0},
    {"Reflective Tape", 2, 6, 2, 34.4},
    {"Reflectorless", 1, 2, 13, 34.4},
};

const Row kFamily3[] = {
    {"Circular", 0, 1, 0, 0.0},
    {"Mini", 0, 3, 1, 17.5},
    {"360", 0, 0, 3, 23.1},
    {"360 Mini", 0, 5, 7, 30.0},
    {"Foil", 2, 6, 2, 34.4},
    {"Reflectorless", 1, 2, 13, 34.4},
};

// This family's instruments number their reflectors differently.
const Row kFamily4[] = {
    {"Circular Prism", 0, 1, 1, 0.0},
    {"360 Prism", 0, 0, 3, 23.1},
    {"Mini(JP)", 0, 3, 6, 34.4},
    {"Mini Prism", 0, 3, 2, 17.5},
    {"Mini 360", 0, 5, 7, 30.0},
    {"Foil", 2, 6, 0, 34.4},
    {"Reflectorless", 1, 2, 13, 34.4},
};

// Rows 5-7 are the instrument's user reflector slots, which the user edits.
const Row kFamily5[] = {
    {"Tolvane Round Prism", 0, 1, 0, 0.0},
    {"Tolvane Mini Prism", 0, 3, 1, 17.5},
    {"Reflective Tape", 2, 6, 2, 34.4},
    {"Tolvane 360 Prism", 0, 0, 3, 23.1},
    {"Tolvane User1", 0, 4, 4, 0.0},
    {"Tolvane User2", 0, 4, 5, 0.0},
    {"Tolvane User3", 0, 4, 6, 0.0},
    {"Tolvane 360 Mini Prism", 0, 5, 7, 30.0},
    {"Reflectorless", 1, 2, 13, 34.4},
};

const Row kFamily6[] = {
    {"Tolvane Round Prism", 0, 1, 0, 0.0},
    {"Tolvane Mini Prism", 0, 3, 1, 17.5},
    {"Reflective Tape", 2, 6, 2, 34.4},
    {"Tolvane 360 Prism", 0, 0, 3, 23.1},
    {"Tolvane 360 Mini Prism", 0, 5, 7, 30.0},
    {"Reflectorless", 1, 2, 13, 34.4},
};

} // namespace

void CTargetCollection::AddBuiltInTargets()
{
    addRows(*this, kGeneric, 0);
    addRows(*this, kFamily1, 1);
    AddFamily2Targets();
    AddFamily3Targets();
    AddFamily4Targets();
    AddFamily5Targets();
    AddFamily6Targets();
}

void CTargetCollection::AddFamily2Targets()
{
    addRows(*this, kFamily2, 2);
}

void CTargetCollection::AddFamily3Targets()
{
    addRows(*this, kFamily3, 3);
}

void CTargetCollection::AddFamily4Targets()
{
    addRows(*this, kFamily4, 4);
}

void CTargetCollection::AddFamily5Targets()
{
    addRows(*this, kFamily5, 5);
}

void CTargetCollection::AddFamily6Targets()
{
    addRows(*this, kFamily6, 6);
}
