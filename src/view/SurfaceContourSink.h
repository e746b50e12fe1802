#pragma once

// The scene side of the surface engine's contours: lines asked for with
// output 0 go as polylines into the graphics segment that is open.

// Registers the sink with the engine; safe to repeat.
void RegisterSurfaceContourSink();
