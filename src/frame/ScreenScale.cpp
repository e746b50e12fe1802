#include "frame/ScreenScale.h"

#include <QApplication>
#include <QFont>

#include <optional>

#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"

namespace screenscale {

namespace {

// Only the UI thread touches it, as it does the application font.
std::optional<QFont>& UnscaledFont()
{
    static std::optional<QFont> font;
    return font;
}

bool HasWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void Apply(CQVBaseApp* app, int width, int height)
{
    if (!app || !app->GetHiDpi())
        return;
    CHiDpi& dpi = *app->GetHiDpi();
    dpi.InitScaling(width, height);
    app->InitButtonFonts();
    if (!HasWidgets())
        return;
    std::optional<QFont>& unscaled = UnscaledFont();
    if (!unscaled)
        unscaled = QApplication::font();
    QFont f = *unscaled;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * dpi.GetScaleY());
    else if (f.pixelSize() > 0)
        f.setPixelSize(dpi.ScaleY(f.pixelSize()));
    QApplication::setFont(f);
}

QSize WindowSize(const QSize& screen, int settingWidth, int settingHeight)
{
    const QSize followed = screen.isValid() && !screen.isEmpty() ? screen : QSize(640, 480);
    return QSize(settingWidth > 0 ? settingWidth : followed.width(), settingHeight > 0 ? settingHeight : followed.height());
}

void RestoreFont()
{
    std::optional<QFont>& unscaled = UnscaledFont();
    if (!unscaled)
        return;
    if (HasWidgets())
        QApplication::setFont(*unscaled);
    unscaled.reset();
}

} // namespace screenscale
