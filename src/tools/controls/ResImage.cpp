/*
 * Loads numbered images through a cache and cuts strips into lists of pixmaps. A number becomes a
 * path through the default resource module, the path keys the cache, and CImageList::Create takes
 * the resulting image, clears the mask colour and slices it. A null image ends as a failed Create.
 */
#include "tools/controls/ResImage.h"

#include <QHash>
#include <QMutex>

#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"

QImage LoadToolsImage(int id)
{
    if (id <= 0)
        return QImage();
    CQVBaseApp* app = QVGetBaseApp();
    const CResourceModule* module = app ? app->GetDefaultResourceModule() : nullptr;
    if (!module)
        return QImage();
    const QString path = module->GetImagePath(id);
    if (path.isEmpty())
        return QImage();
    // Buttons and headers repaint often; decode each file once.
    static QMutex lock;
    // A file that fails to decode is cached as a null image too, so it is not tried again.
    static QHash<QString, QImage> cache;
    QMutexLocker g(&lock);
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, QImage(path));
    return it.value();
}

bool CImageList::Create(int bitmapId, int cx, COLORREF mask)
{
    return Create(LoadToolsImage(bitmapId), cx, mask);
}

// With cx 16, a 320 x 32 strip passes the high-resolution test and is cut into ten 32 x 32 images,
// which keep that size until ScaleTo.
bool CImageList::Create(const QImage& strip, int cx, COLORREF mask)
{
    m_images.clear();
    if (strip.isNull() || cx <= 0)
        return false;
    // A high-resolution strip draws its square images at a whole multiple of
    // the size asked for: cut by its height, then scaled by the caller.
    if (strip.height() >= 2 * cx && strip.height() % cx == 0 && strip.width() % strip.height() == 0)
        cx = strip.height();
    QImage all = strip.convertToFormat(QImage::Format_ARGB32);
    // COLORREF and QRgb order their channels differently, so the key is rebuilt channel by
    // channel; alpha is left out of the comparison.
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0xFFFFFF;
    for (int y = 0; y < all.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(all.scanLine(y));
        for (int x = 0; x < all.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
        }
    }
    // A remainder narrower than cx is dropped: 100 pixels at 16 give six images.
    for (int x = 0; x + cx <= all.width(); x += cx)
        m_images.push_back(QPixmap::fromImage(all.copy(x, 0, cx, all.height())));
    return !m_images.empty();
}

void CImageList::ScaleTo(int size)
{
    if (size <= 0)
        return;
    for (QPixmap& p : m_images) {
        if (p.width() != size || p.height() != size)
            p = p.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
}

int CImageList::Add(const QImage& image)
{
    if (image.isNull())
        return -1;
    m_images.push_back(QPixmap::fromImage(image));
    return int(m_images.size()) - 1;
}

QPixmap CImageList::Get(int index) const
{
    if (index < 0 || index >= int(m_images.size()))
        return QPixmap();
    return m_images[size_t(index)];
}

QSize CImageList::GetImageSize() const
{
    return m_images.empty() ? QSize() : m_images.front().size();
}
