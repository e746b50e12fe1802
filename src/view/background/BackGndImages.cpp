// Orthophoto layers: a geo-referenced picture drawn as one textured shell
// under the map, placed by its world file.
#include "view/background/BackGndMgrDlg.h"

#include "platform/graphics/Kit.h"
#include "platform/graphics/KitOrder.h"
#include "platform/image/CxImage.h"
#include "platform/win/SystemStatus.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/background/BackgroundHost.h"
#include "view/background/ImageLayer.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include <sys/mman.h>

namespace {

constexpr double AddMemoryLimit = 10.0; // megabytes

QString FileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The texture reads the record's buffer without a copy; the share it holds
// keeps the pixels alive while the kit still knows the texture.
void ReleaseShare(void* info)
{
    delete static_cast<QByteArray*>(info);
}

QImage TextureOver(const QByteArray& pixels, int width, int height)
{
    auto* share = new QByteArray(pixels);
    return QImage(reinterpret_cast<const uchar*>(share->constData()), width, height, qsizetype(width) * 3,
                  QImage::Format_RGB888, ReleaseShare, share);
}

// An orthophoto's buffer is hundreds of megabytes written once from end to
// end. Its pages are asked for in 2 MB, and made (zeroed by the kernel) by a
// thread of their own ahead of the decoder, which then finds them ready.
// Populating a page that already holds rows leaves them as they are.
class PagesAhead
{
public:
    explicit PagesAhead(QByteArray& buffer)
    {
        constexpr uintptr_t page = uintptr_t(2) << 20;
        const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
        const uintptr_t first = (begin + page - 1) & ~(page - 1);
        const uintptr_t last = (begin + uintptr_t(buffer.size())) & ~(page - 1);
        if (last <= first)
            return;
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        m_thread = std::thread([this, first, last] {
            constexpr uintptr_t chunk = 4 * page;
            for (uintptr_t at = first; at < last && !m_stop.load(std::memory_order_relaxed); at += chunk) {
                if (madvise(reinterpret_cast<void*>(at), std::min(chunk, last - at), MADV_POPULATE_WRITE) != 0)
                    break; // an older kernel: the decoder's own faults make the pages
            }
        });
    }
    ~PagesAhead()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool FreeFor(int width, int height)
{
    MEMORYSTATUS mem{};
    // Linux grants allocations it cannot back; what is available is asked first.
    if (!GlobalMemoryStatus(&mem))
        return true;
    return double(mem.dwAvailPhys) >= orthophoto::BytesToLoad(width, height);
}

} // namespace

void CBackGndMgrDlg::AddImageLayer(const QString& path, const QString& extension, const QString& configuration)
{
    if (configuration.isEmpty() && GetImageCount() > 0) {
        Message(CLoadStr(orthophoto::TextTwoImages));
        return;
    }
    if (backgroundHost().CheckLowMemory(AddMemoryLimit, 1) != 1)
        return;
    RecTree loaded;
    if (!LoadImage(path, extension, &loaded))
        return;
    EnsureTree();
    RecTree* group = FindKind(LayerImages);
    RecTree* r = AddRecord(LayerImage, FileNameOf(path), path, 1, group);
    r->imageData = std::move(loaded.imageData);
    r->imageName = loaded.imageName;
    r->textureName = loaded.textureName;
    r->shellName = loaded.shellName;
    r->imageWidth = loaded.imageWidth;
    r->imageHeight = loaded.imageHeight;
    r->upperLeft = loaded.upperLeft;
    r->lowerRight = loaded.lowerRight;
    r->imageValue = 100;
    if (group && group->item && m_tree.IsCreated())
        m_tree.Expand(group->item, TVE_EXPAND);
    if (!configuration.isEmpty()) {
        if (GetConfValue(configuration, 0) == 0)
            r->visible = 0;
        const int value = GetConfValue(configuration, 1);
        if (value != -1)
            r->imageValue = value;
    }
    ApplyVisibility();
}

bool CBackGndMgrDlg::LoadImage(const QString& path, const QString& extension, RecTree* record)
{
    using namespace orthophoto;
    NDCModel* model = backgroundHost().Model();
    // Without a map there is nothing to draw the picture on.
    if (!model)
        return false;
    CProgressWnd progress(IsCreated() ? this : nullptr, CLoadStr(TextLoading), FALSE, FALSE);
    progress.StepIt();
    progress.PeekAndPump();
    const QString name = FileNameOf(path);
    int error = 0;
    WorldFile world;
    CxImage image;
    int w = 0, h = 0;
    QByteArray pixels;
    if ((error = ReadWorldFile(WorldFilePath(path, extension), &world)) == 0) {
        if (!CxImage::ReadSize(path, &w, &h))
            error = TextNotAnImage;
        else if (!FreeFor(w, h))
            error = TextNoMemory;
    }
    if (!error) {
        try {
            pixels.resize(qsizetype(w) * h * 3);
        } catch (const std::bad_alloc&) {
            error = TextNoMemory;
        }
    }
    if (!error) {
        // The rows are decoded into the layer's own buffer, so reading is
        // the copying too.
        progress.SetText(name + CLoadStr(TextReading));
        progress.SetRange(0, h);
        progress.SetPos(0);
        progress.PeekAndPump();
        const auto rowsDone = [&progress](int rows) {
            progress.SetPos(rows);
            progress.PeekAndPump();
        };
        PagesAhead pages(pixels);
        if (!image.LoadRgb(path, w, h, reinterpret_cast<uchar*>(pixels.data()), rowsDone))
            error = TextNotAnImage;
    }
    if (error) {
        Message(CLoadStr(error));
        progress.Hide();
        return false;
    }

    const int n = m_imageCounter++;
    record->imageName = QStringLiteral("image%1").arg(n);
    record->textureName = QStringLiteral("texture%1").arg(n);
    record->shellName = QStringLiteral("shell%1").arg(n);
    record->imageWidth = w;
    record->imageHeight = h;
    const WorldPoint ul = CornerAt(world, 0, 0), lr = CornerAt(world, w, h);
    record->upperLeft.SetX(ul.x);
    record->upperLeft.SetY(ul.y);
    record->lowerRight.SetX(lr.x);
    record->lowerRight.SetY(lr.y);

    // Lower-left, lower-right, upper-right, upper-left; one face through them.
    const WorldPoint corners[4] = {CornerAt(world, 0, h), CornerAt(world, w, h), CornerAt(world, w, 0), ul};
    hk::Pt shell[4];
    for (int i = 0; i < 4; ++i) {
        double x = corners[i].x, y = corners[i].y, z = 0;
        model->ShiftToOrigin(x, y, z);
        shell[i] = {float(x), float(y), float(z)};
    }
    const int faces[5] = {4, 0, 1, 2, 3};
    const float uvw[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

    // Each image keeps a texture of its own over its own buffer, so a later
    // load leaves the earlier pictures as they are.
    hk::DefineTexture(record->textureName, TextureOver(pixels, w, h));
    record->imageData = std::move(pixels);
    hk::OpenSegmentByKey(model->GetModelKey());
    // Pictures lie under everything else the model draws.
    hk::SendToBackByKey(hk::OpenSegment(QStringLiteral("orthophoto")));
    hk::OpenSegment(record->shellName);
    const hk::Key key = hk::InsertShell(4, shell, 5, faces);
    hk::SetVertexParameters(key, 0, 4, 3, uvw);
    hk::SetColor(QStringLiteral("faces=%1").arg(record->textureName));
    hk::SetVisibility(QStringLiteral("edges=off, lines=off, markers=off"));
    hk::SetRenderingOptions(QStringLiteral("no color interpolation, no lighting interpolation, quantization=threshold"));
    hk::CloseSegment();
    hk::CloseSegment();
    hk::CloseSegment();
    progress.Hide();
    return true;
}

void CBackGndMgrDlg::UnloadImage(const RecTree* record)
{
    if (record->textureName.isEmpty())
        return;
    hk::UnDefineTexture(record->textureName);
    NDCModel* model = backgroundHost().Model();
    if (!model || !hk::IsValidKey(model->GetModelKey()))
        return;
    hk::OpenSegmentByKey(model->GetModelKey());
    if (hk::SegmentExists(QStringLiteral("orthophoto/") + record->shellName))
        hk::DeleteSegment(QStringLiteral("orthophoto/") + record->shellName);
    hk::CloseSegment();
}

void CBackGndMgrDlg::RemoveImage(RecTree* record)
{
    UnloadImage(record);
    RemoveRecords({record});
}
