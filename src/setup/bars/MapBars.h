#pragma once

// The frame's makers for the view-control and topo slots.
void RegisterMapBars();
