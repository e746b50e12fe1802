// Rewrites a raw file once with one of two versions, under a file-size limit
// whose signal kills the process as soon as a write crosses it: a kill at a
// chosen byte of the backup or of the new file.
#include <QCoreApplication>
#include <QStringList>

#include <sys/resource.h>

#include "job/TDSRaw.h"

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
    const bool second = argv[3][0] == '1';
    QStringList lines;
    // A short first version and a long second one.
    for (int i = 0; i < (second ? 2000 : 200); ++i)
        lines << (second ? QString("SP,PN%1,N 1.0000,E 2.0000,EL3.0000,--second edit").arg(i)
                         : QString("SP,PN%1,N 5064.5000,E 100.0000,EL100.1700,--first").arg(i));
    CTDSRaw raw;
    raw.OpenForJob(path, 1);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    return raw.RewriteWithBackup(&lines) == 1 ? 0 : 1;
}
