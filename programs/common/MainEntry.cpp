#include "common/MainEntry.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "platform/win/StartFolder.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int QvMain(int argc, char** argv)
{
    // The one argument the program reads is the program folder its launcher
    // passes; nothing else on the command line changes its behaviour, and
    // Qt is handed only the program name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication qtApp(qtArgc, argv);
    if (argc > 1 && !SetStartFolder(QString::fromLocal8Bit(argv[1])))
        std::fprintf(stderr, "%s: \"%s\" is not a program folder; the program's own folder is used.\n", argv[0],
                     argv[1]);
    // One name for all builds, so they share the user's configuration folder
    // (and with it the key that protects stored secrets).
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvex"));

    // A termination request (session end, service stop) ends the program at
    // any point: during start-up the open box or dialog ends as cancelled and
    // start-up runs to its end; later the program shuts down in order, as
    // the exit command would, without asking. The handler is in place before
    // anything is made; a request that comes before the application exists
    // waits in the pipe.
    const bool havePipe = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0;
    if (havePipe) {
        std::signal(SIGTERM, OnTerminate);
        std::signal(SIGINT, OnTerminate);
    }

    CQuorvexApp theApp;

    if (havePipe) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &qtApp);
        QObject::connect(notifier, &QSocketNotifier::activated, &qtApp, [&theApp] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            theApp.RequestEnd();
        });
    }
    // The libraries ask the program for settings through their hosts; these
    // must be in place before the first window is made.
    InstallProgramHosts(&theApp);
    const int result = theApp.Run();
    RemoveProgramHosts();
    return result;
}
