#pragma once

// The entry of every build of the main program; the build profile linked in
// decides which build it is.
int QvMain(int argc, char** argv);
