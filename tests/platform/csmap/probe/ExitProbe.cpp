// A program whose static object converts positions and releases the library
// in its destructor, during exit, after main has filled the library's caches.
//   exit_probe <dictionary folder>
// Prints "main E N" from main and "exit E N" from the destructor.
#include <cstdio>

#include "platform/csmap/CsMap.h"

namespace {

void convert(const char *when)
{
    CsCsprm *prm = CS_csloc("UTM84-11N");
    if (!prm) {
        std::printf("%s failed\n", when);
        return;
    }
    const double ll[3] = {-117.5, 34.2, 100.0};
    double xy[3] = {0, 0, 0};
    if (CS_ll2cs(prm, xy, ll) == 0)
        std::printf("%s %.4f %.4f\n", when, xy[0], xy[1]);
    else
        std::printf("%s failed\n", when);
    CS_free(prm);
}

// Made before main, so it is destroyed after everything main brought up.
struct ConvertsAtExit
{
    ~ConvertsAtExit()
    {
        convert("exit");
        CS_recvr();
        std::fflush(stdout);
    }
} convertsAtExit;

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    CS_setMainDictionary(argv[1]);
    convert("main");
    return 0;
}
