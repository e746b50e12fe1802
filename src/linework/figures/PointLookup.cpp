/*
 * Looks points up by name and keeps the store's explanation of a refused name as one pending error
 * shared by all callers. The lookup itself shows no message: a caller calls ShowPointLookupError
 * when it wants the user to see it, and ClearPointLookupError to forget it.
 */
#include "linework/figures/PointLookup.h"

#include "job/points/CSvPnts.h"
#include "linework/figures/FiguresHost.h"
#include "platform/mfc/App.h"

namespace {

PointLookupError g_pending;

bool takeError(CSvPnts* store, const QString& refused)
{
    if (!store) {
        return false;
    }
    QString message, name, third;
    // With nothing to report, an earlier pending error stays as it is.
    if (!store->FormatNameError(message, name, third)) {
        return false;
    }
    // Some codes carry no text of their own (too long): the refused name is
    // what the user needs to see.
    if (name.isEmpty() && !refused.isEmpty()) {
        name = QStringLiteral("\"%1\"").arg(refused);
    }
    // The texts keep the sizes the error box was laid out for.
    g_pending.message = message.left(PointLookupError::MessageSize);
    g_pending.name = name.left(PointLookupError::NameSize);
    g_pending.code = third.left(PointLookupError::CodeSize);
    return true;
}

} // namespace

void TakePointLookupError(CSvPnts* store) { takeError(store, QString()); }

int FindPointByNameChecked(const QString& name, CgPoint*& out, CSvPnts* store)
{
    if (!store) {
        store = figuresHost().pointStore();
    }
    if (!store) {
        out = nullptr;
        return 0;
    }
    if (!store->ValidatePointName(name)) {
        out = nullptr;
        // An empty name is refused silently, without replacing the pending error.
        if (!name.isEmpty()) {
            takeError(store, name);
        }
        return 0;
    }
    if (CgPoint* p = store->FindPoint(name)) {
        out = p;
        return 0;
    }
    return 1;
}

void ShowPointLookupError()
{
    if (g_pending.IsEmpty()) {
        return;
    }
    QString text = g_pending.message;
    // Empty parts are skipped, so no stray blanks appear between the others.
    for (const QString& part : {g_pending.name, g_pending.code}) {
        if (!part.isEmpty()) {
            text += QLatin1Char(' ') + part;
        }
    }
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

const PointLookupError& PendingPointLookupError() { return g_pending; }

void ClearPointLookupError() { g_pending = PointLookupError(); }
