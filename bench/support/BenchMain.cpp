// The main of every bench that needs no set-up of its own.
#include "BenchMain.h"

int main(int argc, char** argv) { return qvbench::RunBenchmarks(argc, argv); }
