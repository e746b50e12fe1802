#pragma once

// Where the road editors draw: the sub-segment "alignment" under
// "workarea" of the map's scene, and its "selected" part.
namespace roadscene {

// Opens workarea/alignment of the scene; false (nothing opened) without one.
bool OpenAlignment();
// Closes what OpenAlignment opened.
void CloseAlignment();
// Empties the "selected" part.
void FlushSelected();
// Empties the map's template section picture, workarea/xsect of the scene.
void FlushCrossSection();

} // namespace roadscene
