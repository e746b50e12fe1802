// The program as a second process for the project tests: it starts with a
// new project of its own (in the data folder of its QV_PROGRAM_FOLDER), then
//   open <project folder> <count>   opens that project; prints "opened" and
//                                   stores <count> points P<n>, printing
//                                   "stored <count>", or prints "refused" and
//                                   the message it was shown;
// then prints "ready" and waits for its standard input to close.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstring>
#include <iostream>
#include <string>

#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "job/points/CSvPnts.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "platform/mfc/ModalScript.h"
#include "tools/Pnt.h"

namespace {

int answerName(CDialog* dlg, const QString& name)
{
    auto* named = dynamic_cast<CNewProjNameDlg*>(dlg);
    if (!named)
        return IDCANCEL;
    named->NameEdit().SetWindowText(name);
    return IDOK;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    if (argc < 4 || std::strcmp(argv[1], "open") != 0)
        return 2;
    const QString project = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    // Whatever else asks (the automap template of the new project) is
    // answered with its first button.
    ModalScript::SetStrict([](const QString&) { return IDOK; });

    CQuorvexApp app;
    if (!app.InitInstance())
        return 3;
    app.FirstLoadLanguage = 0;
    ModalScript::QueueAnswer(int(CDlgStart::IdNewProject));
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) { return answerName(dlg, QStringLiteral("Probe")); });
    QElapsedTimer t;
    t.start();
    while (app.IsReady() != 1 && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (app.IsReady() != 1)
        return 4;

    QString said;
    ModalScript::QueueAnswer([&said](CDialog*, const QString& text) {
        said += text;
        return IDOK;
    });
    if (app.OpenProject(project) == 1) {
        ModalScript::Clear();
        std::cout << "opened" << std::endl;
        CSvPnts* points = app.GetProjDoc()->GetPoints();
        int stored = 0;
        for (int i = 1; i <= count; ++i) {
            Pnt p(QStringLiteral("P%1").arg(i), 100.0 + i, 200.0 + i, 10.0, QStringLiteral("PROBE"));
            stored += points->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0);
        }
        std::cout << "stored " << stored << std::endl;
    } else {
        std::cout << "refused " << said.simplified().toStdString() << std::endl;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    app.ShutDown();
    app.ExitInstance();
    return 0;
}
