#pragma once

// The bars that make job points from others: baseline offsets (mode 24),
// invert points (14), line partition (27) and point patterns (17).
void InstallPointToolbars();
void RemovePointToolbars();
