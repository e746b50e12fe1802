#pragma once

#include <QPixmap>
#include <vector>

// The four state icons of the layer and surface trees, in index order: not
// drawn, drawn, partly drawn, group; scaled for the screen.
std::vector<QPixmap> LoadTreeStateIcons();
