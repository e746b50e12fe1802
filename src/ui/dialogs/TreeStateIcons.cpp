/*
 * Loads four bitmaps by id and scales each to a square; one that fails to load leaves an empty
 * pixmap, so the later icons keep their index.
 */
#include "ui/dialogs/TreeStateIcons.h"

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

std::vector<QPixmap> LoadTreeStateIcons()
{
    static constexpr int ids[4] = {2843, 2841, 2842, 2844};
    std::vector<QPixmap> images;
    CQVBaseApp* app = QVGetBaseApp();
    const int size = DlgScaleX(16);
    for (int id : ids) {
        const QImage image = app ? app->LoadAppBitmap(id) : QImage();
        images.push_back(image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(size, size)));
    }
    return images;
}
