// Second process for the platform tests.
//   guard <name>             takes the named guard, prints "owner" or "exists",
//                            then waits for its standard input to close
//   args <file> <arg>...     writes each argument on its own line to <file>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/win/NamedObjects.h"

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
    return 2;
}
