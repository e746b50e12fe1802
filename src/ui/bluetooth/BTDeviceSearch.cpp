#include "ui/bluetooth/BTDeviceSearch.h"

#include <QGuiApplication>

#include "link/CGPSSerial.h"
#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/bluetooth/BTDeviceDlg.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"

#include <memory>

namespace {

enum Text
{
    TextSearching = 16078,
    TextTitle = 27086,
    TextFailed = 27089,
    TextNoneFound = 27088,
    TextChooserTitle = 27090,
    TextSearchAgain = 27091,
};

QString addressText(quint64 address)
{
    return QStringLiteral("%1").arg(address, 12, 16, QLatin1Char('0')).toUpper();
}

// 1 when the inquiry ran; else the reason.
int inquire(QList<QPair<QString, quint64>>& found, int seconds, CProgressWnd* progress, QString* reason)
{
    if (progress) {
        progress->SetText(CLoadStr(TextSearching));
        progress->Show();
        progress->PeekAndPump(TRUE);
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    CGPSSerial port;
    const int r = port.InquireBluetoothDevices(found, seconds);
    *reason = port.GetLastErrorText();
    if (progress)
        progress->Hide();
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    return r;
}

} // namespace

int FindBluetoothDevice(CBTDevice** device, int seconds, CProgressWnd* progress, CWnd* parent,
                        const CBTDeviceCollection* stored)
{
    if (!device)
        return 0;
    *device = nullptr;
    QList<QPair<QString, quint64>> found;
    int chosen = -1;
    while (chosen < 0) {
        QString reason;
        const int ran = inquire(found, seconds, progress, &reason);
        if (ran != 1 || found.isEmpty()) {
            QString text = CLoadStr(ran != 1 ? TextFailed : TextNoneFound);
            if (ran != 1 && !reason.isEmpty())
                text += QStringLiteral("\n") + reason;
            CPrompt(CLoadStr(TextTitle), parent).ShowMessage(text);
            // Without an adapter a further search cannot find anything.
            if (ran < 0)
                return 0;
        }
        CMenu1Dlg menu(parent);
        menu.SetTitle(CLoadStr(TextChooserTitle));
        menu.SetLeftButton(CLoadStr(TextSearchAgain), -1, -1);
        for (int i = 0; i < found.size(); ++i)
            menu.AddItem(QStringLiteral("%1\n(%2)").arg(found[i].first, addressText(found[i].second)), i + 1, 0);
        const int r = menu.RunMenu(1);
        if (r == CMenu1Dlg::ResultOk)
            continue; // search again
        if (r != CMenu1Dlg::ResultChosen)
            return 0;
        const int id = menu.GetChosenId();
        if (id < 1 || id > found.size())
            return 0;
        chosen = id - 1;
    }

    const QString name = found[chosen].first;
    const QString address = QStringLiteral("0x") + addressText(found[chosen].second);
    auto made = std::make_unique<CBTDevice>();
    if (!made->SetFields(name, name, address, QString(), QString()))
        return 0;
    CBTDeviceDlg dlg(parent);
    dlg.SetDevice(1, made.get(), stored);
    if (dlg.DoModal() != IDOK)
        return 0;
    QString userName, pin;
    dlg.GetResult(&userName, &pin);
    if (!made->SetFields(userName, name, address, pin, QString()))
        return 0;
    *device = made.release();
    return 1;
}
