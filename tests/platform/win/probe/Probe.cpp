// Second process for the platform tests.
//   guard <name>             takes the named guard, prints "owner" or "exists",
//                            then waits for its standard input to close
//   args <file> <arg>...     writes each argument on its own line to <file>
//   heap <bytes>             on a fresh thread of a fresh process: reserves
//                            that much of its heap (0: none), then prints the
//                            writable stretch a small allocation lands in and
//                            the resident memory the reserve added, in bytes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/win/NamedObjects.h"
#include "platform/win/ThreadHeap.h"

namespace {

// The writable stretch of the memory map that holds address; 0 when none.
unsigned long writableStretchAround(const void* address)
{
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return 0;
    char line[512];
    unsigned long size = 0;
    const auto at = reinterpret_cast<unsigned long>(address);
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3 && at >= from && at < to) {
            size = perms[0] == 'r' && perms[1] == 'w' ? to - from : 0;
            break;
        }
    }
    std::fclose(maps);
    return size;
}

unsigned long residentBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long total = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu %lu", &total, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4096;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "guard") == 0) {
        CSingleInstanceGuard guard(QString::fromLocal8Bit(argv[2]));
        std::cout << (guard.AlreadyExists() ? "exists" : "owner") << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "args") == 0) {
        const std::string tmp = std::string(argv[2]) + ".part";
        {
            std::ofstream out(tmp);
            for (int i = 3; i < argc; ++i)
                out << argv[i] << "\n";
        }
        std::rename(tmp.c_str(), argv[2]);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "heap") == 0) {
        const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
        unsigned long stretch = 0, growth = 0;
        std::thread([&] {
            void* first = std::malloc(64); // the thread's heap exists from here
            const unsigned long before = residentBytes();
            if (bytes)
                ReserveThreadHeap(bytes);
            const unsigned long after = residentBytes();
            growth = after > before ? after - before : 0;
            void* next = std::malloc(64);
            std::memset(next, 1, 64);
            stretch = writableStretchAround(next);
            std::free(next);
            std::free(first);
        }).join();
        std::cout << stretch << " " << growth << std::endl;
        return 0;
    }
    return 2;
}
