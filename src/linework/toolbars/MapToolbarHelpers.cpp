/*
 * Scales a map bar's height and font on HD displays, and clears the map's prompt before resetting
 * the map operator through a replaceable host. Until a host is set, a default whose reset does
 * nothing answers.
 */
#include "linework/toolbars/MapToolbarHelpers.h"

#include <QFont>
#include <QVariant>
#include <QWidget>

#include "platform/mfc/Wnd.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {
MapToolbarHost g_default;
MapToolbarHost* g_host = nullptr;
constexpr const char* kUnscaledHeight = "qvUnscaledHeight";
} // namespace

void MapToolbarHost::resetMapOperator() {}

MapToolbarHost& mapToolbarHost() { return g_host ? *g_host : g_default; }
// The host is not owned and must outlive its use; null brings the default back.
void setMapToolbarHost(MapToolbarHost* host) { g_host = host; }

void ApplyScaling(CWnd* bar)
{
    const CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* hiDpi = app ? app->GetHiDpi() : nullptr;
    QWidget* w = bar ? bar->GetWidget() : nullptr;
    if (!hiDpi || !hiDpi->IsHD() || !w) {
        return;
    }
    QVariant unscaled = w->property(kUnscaledHeight);
    // The first height seen is kept on the widget, so repeated calls scale from it and the bar
    // does not grow each time.
    if (!unscaled.isValid()) {
        unscaled = w->height();
        w->setProperty(kUnscaledHeight, unscaled);
    }
    // The place is kept in the parent's frame, where a child bar lives.
    w->setGeometry(w->x(), w->y(), w->width(), hiDpi->ScaleY2(unscaled.toInt()));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(hiDpi->ScaleY2(80) / 10.0);
    w->setFont(font);
}

void ClearPromptAndRefreshView()
{
    if (NDCView* view = SceneView()) {
        view->SetPromptText(QString(), 0);
    }
    mapToolbarHost().resetMapOperator();
}
