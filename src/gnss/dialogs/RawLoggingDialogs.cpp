/*
 * Picks one of two logging dialogs by receiver family and runs it as a local object until closed.
 */
#include "gnss/dialogs/RawLoggingDialogs.h"

#include "gnss/dialogs/GPSDlgLogCtrl.h"
#include "gnss/dialogs/GPSDlgLogCtrlCHC.h"

int RunRawLoggingDialog(G2& manager, bool chcFamily, CWnd* parent)
{
    if (chcFamily) {
        CGPSDlgLogCtrlCHC dialog(manager);
        return dialog.DoModal();
    }
    CGPSDlgLogCtrl dialog(manager, parent);
    return dialog.DoModal();
}
