#pragma once

#include <memory>
#include <vector>

class AlignmentQV;
class CoordGeomQV;
class Object;
class StaEquation;

// The alignment editor's changes to an alignment, free of widgets: where a
// new element goes and where it starts, re-chaining after an edit, and the
// copy that Cancel puts back.
namespace alignedit {

// Puts the element into the alignment's first coordinate geometry right
// after `after` (at the end when `after` is null or not in the list) and
// starts it where its predecessor ends: end point, end direction and start
// station plus length; with no predecessor at the alignment's start point
// and start station, direction 0. A chain takes no start. 1 when the start
// was set, 0 when the predecessor has no end point (the element keeps its
// own start) or the element is a chain.
int InsertElement(AlignmentQV* alignment, Object* element, Object* after);

// After an element editor closed: the elements after it start where it
// ends, turned by the direction change; dynamicHorizontal 0 keeps a line's
// own direction. Then an invalid station equation, or an element without a
// length or of length 0, is removed and destroyed. True when it was removed.
bool ElementChanged(AlignmentQV* alignment, Object* element, double directionChange, int dynamicHorizontal);

// Removes and destroys an element or a station equation of the alignment.
// False when it is neither.
bool DeleteEntry(AlignmentQV* alignment, Object* entry);

// The element list and the station equations as they were when taken.
class SavedAlignment
{
public:
    SavedAlignment();
    ~SavedAlignment();
    SavedAlignment(const SavedAlignment&) = delete;
    SavedAlignment& operator=(const SavedAlignment&) = delete;

    void Take(AlignmentQV* alignment);
    // Puts the copies back into the alignment they were taken from; the
    // alignment's current elements and equations are destroyed.
    void Restore(AlignmentQV* alignment) const;
    bool IsTaken() const { return m_taken; }
    void Clear();

private:
    std::unique_ptr<CoordGeomQV> m_elements;
    std::vector<std::unique_ptr<StaEquation>> m_equations;
    bool m_taken = false;
};

} // namespace alignedit
