#include "platform/graphics/HBase.h"

#include <QWidget>

#include <algorithm>

namespace {
int g_models = 0;
int g_views = 0;
} // namespace

HBaseModel::HBaseModel() = default;

HBaseModel::~HBaseModel()
{
    if (m_modelKey != hk::InvalidKey && hk::IsValidKey(m_modelKey))
        hk::DeleteByKey(m_modelKey);
}

void HBaseModel::Init()
{
    if (m_modelKey != hk::InvalidKey && hk::IsValidKey(m_modelKey))
        return;
    m_modelKey = hk::CreateSegment(QStringLiteral("?include library/model_%1").arg(g_models++));
}

void HBaseModel::Flush()
{
    if (m_modelKey != hk::InvalidKey && hk::IsValidKey(m_modelKey))
        hk::FlushContentsByKey(m_modelKey, QStringLiteral("everything"));
}

void HEventInfo::SetWindowPoint(Type type, double x, double y, unsigned flags)
{
    const QSize size = m_view ? hk::ShowWindowSize(m_view->GetViewKey()) : QSize();
    SetPoint(type, (x + 1) / 2 * size.width(), (1 - y) / 2 * size.height(), flags);
}

hk::DPt HEventInfo::GetMouseWindowPos() const
{
    const QSize size = m_view ? hk::ShowWindowSize(m_view->GetViewKey()) : QSize();
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    return {2 * m_pixel.x() / size.width() - 1, 1 - 2 * m_pixel.y() / size.height(), 0};
}

hk::DPt HEventInfo::GetMouseWorldPos() const
{
    hk::DPt world;
    if (!m_view || !hk::ComputeCoordinates(m_view->GetSceneKey(), QStringLiteral("local window"),
                                           GetMouseWindowPos(), QStringLiteral("world"), &world))
        return {};
    return world;
}

void HSelectionSet::Select(hk::Key key)
{
    if (!IsSelected(key))
        m_keys.push_back(key);
}

void HSelectionSet::DeSelect(hk::Key key)
{
    m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), key), m_keys.end());
}

bool HSelectionSet::IsSelected(hk::Key key) const
{
    return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

HBaseView::HBaseView(HBaseModel* model, const QString& alias, const QString& driver, const QString& instance,
                     QWidget* window)
    : m_model(model), m_alias(alias), m_driver(driver), m_widget(window)
{
    QString name = instance.isEmpty() ? QStringLiteral("window%1").arg(g_views++) : instance;
    m_windowKey = hk::CreateWindow(name, window ? window->size() : QSize(320, 240));
    if (!alias.isEmpty())
        hk::DefineAlias(alias, hk::ShowSegment(m_windowKey));
}

HBaseView::~HBaseView()
{
    if (hk::IsValidKey(m_windowKey)) {
        hk::DetachWidget(m_windowKey);
        hk::DeleteByKey(m_windowKey);
    }
}

void HBaseView::Init()
{
    hk::OpenSegmentByKey(m_windowKey);
    m_sceneKey = hk::OpenSegment(QStringLiteral("scene"));
    hk::Camera cam;
    cam.position = {0, 0, 1000};
    cam.target = {0, 0, 0};
    cam.width = cam.height = 100;
    hk::SetCamera(cam);
    m_lightKey = hk::InsertDistantLight(1, 1, 1);
    if (m_model) {
        m_model->Init();
        hk::IncludeSegmentByKey(m_model->GetModelKey());
    }
    m_constructionKey = hk::OpenSegment(QStringLiteral("construction"));
    hk::CloseSegment();
    hk::CloseSegment();
    // window space: drawn over the scene in pixels of a -1..1 window
    m_windowspaceKey = hk::OpenSegment(QStringLiteral("windowspace"));
    hk::SetCameraByVolume(QStringLiteral("stretched"), -1, 1, -1, 1);
    hk::CloseSegment();
    hk::CloseSegment();
    if (m_widget)
        AttachWidget(m_widget);
}

void HBaseView::AttachWidget(QWidget* widget)
{
    m_widget = widget;
    hk::AttachWidget(m_windowKey, widget);
}

void HBaseView::SetWindowSize(QSize size)
{
    hk::SetWindowSize(m_windowKey, size);
}

QImage HBaseView::RenderImage()
{
    return hk::RenderImage(m_windowKey);
}

void HBaseView::Update()
{
    hk::UpdateDisplay();
}
