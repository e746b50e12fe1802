/*
 * Takes the line colour from the scene model, and draws the marker from a bitmap that the model
 * converts and a static map then keeps.
 */
#include "design/SectionDrawing.h"

#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

#include <QByteArray>

#include <map>

namespace {

constexpr int kMarkerBitmap = 2639;
constexpr int kMarkerBitmapLegacy = 3185;

struct Converted
{
    QByteArray rgb;
    int width = 0;
    int height = 0;
};

} // namespace

int ApplicationLineColourIndex()
{
    const NDCModel* model = SceneModel();
    return model ? model->GetMapTextColourIndex() : 255;
}

void InsertSectionMarkerImage(float x, float y, float z)
{
    // Keyed by bitmap id, so switching between the two sets keeps both conversions.
    static std::map<int, Converted> converted;
    const int id = viewServices().useLegacyBitmap() == 1 ? kMarkerBitmapLegacy : kMarkerBitmap;
    auto it = converted.find(id);
    if (it == converted.end()) {
        NDCModel* model = SceneModel();
        if (!model) {
            // Nothing is stored here, so a later call that finds a model can still convert.
            return;
        }
        Converted c;
        c.rgb = model->BitmapToRGB(id, &c.width, &c.height);
        // An empty result is stored too: that id then draws nothing and is not tried again.
        it = converted.emplace(id, c).first;
    }
    if (!it->second.rgb.isEmpty()) {
        hk::InsertImage(x, y, z, QStringLiteral("rgb"), it->second.width, it->second.height, it->second.rgb.constData());
    }
}
