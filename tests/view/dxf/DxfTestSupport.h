/*
 * Gives the DXF tests a live scene to read drawings into, and a way to list what arrived there as
 * plain geometry. Set-up joins model, view, DXF collection and document; tear-down marks the view
 * not ready, then detaches view and model in reverse order. A test reads a file into the model and
 * then walks the scene tree from a segment, following includes, to get points it can compare with
 * the drawing's own numbers.
 */
#pragma once

// A project scene with its DXF layers, the reader they own, and what the
// scene shows of a drawing in survey coordinates (inserts followed through
// their modelling into world coordinates).

#include "design/DesignTestHost.h"
#include "design/LXDocQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "support/TestSupport.h"
#include "tools/lx/DXFObject.h"
#include "view/MapViewFixture.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"
#include "view/dxf/NDCDxf.h"

#include <QProcess>

#include <functional>
#include <vector>

struct SceneItem
{
    QString type; // "polyline", "circle", "circular arc", "marker", "text"
    std::vector<hk::DPt> points;
    QString text;
};

class DxfScene : public DesignTest
{
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        model.Init();
        view.Init();
        view.SetWindowSize(QSize(640, 480));
        SetSceneModel(&model);
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
        host.dxf = &dxf;
        doc.BuildSceneSegments(0, 0);
    }
    void TearDown() override
    {
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        SetSceneModel(nullptr);
        DesignTest::TearDown();
    }

    NDCDxf& reader() { return *dxf.GetDxfReader(); }
    int Read(const QString& path, QString* error = nullptr)
    {
        QString e;
        // The reader gets a string of ours to fill, so a caller that does not want the reason can
        // leave error null.
        const int r = reader().ReadFile(&model, path, &e);
        if (error)
            *error = e;
        return r;
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        folder.write(name, bytes);
        return folder.file(name);
    }

    // Everything drawn below a segment, in survey coordinates.
    std::vector<SceneItem> Items(hk::Key segment) const
    {
        std::vector<SceneItem> out;
        // The walk starts with a mapping that changes nothing, because points below the top
        // segment are already in world coordinates. The model's origin is added once, after the
        // walk, and so not again for each nested include.
        Collect(segment, [](const hk::DPt& p) { return p; }, out);
        for (SceneItem& i : out)
            for (hk::DPt& p : i.points) {
                p.x += model.OriginX();
                p.y += model.OriginY();
                p.z += model.OriginZ();
            }
        return out;
    }
    std::vector<SceneItem> AllItems() const { return Items(hk::Key(dxf.getSegmentKey())); }
    static int Count(const std::vector<SceneItem>& items, const QString& type)
    {
        int n = 0;
        for (const SceneItem& i : items)
            n += i.type == type;
        return n;
    }
    DXFObject* Layer(const QString& name) const { return dxf.FindLayer(name); }

    // Runs the peer script; false (with the reason) when python3-ezdxf is missing.
    static bool RunEzdxf(const QStringList& args, QString* why)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), args);
        // A start that fails, a run of more than 50 seconds and a non-zero exit code all end here.
        // The text is empty when the process never started.
        if (!p.waitForFinished(50000) || p.exitCode() != 0) {
            *why = QString::fromUtf8(p.readAllStandardError());
            return false;
        }
        return true;
    }

    HDB db;
    NDCModel model;
    // Declared after the model whose address it takes, so it is built after the model and
    // destroyed before it.
    NDCView view{&model};
    DXFCollectionQV dxf;
    LXDocQV doc;
    ShippedTextsApp app;
    qvtest::TempFolder folder;

private:
    using Outer = std::function<hk::DPt(const hk::DPt&)>;
    static void Collect(hk::Key seg, const Outer& outer, std::vector<SceneItem>& out)
    {
        auto toWorld = [seg](const hk::DPt& p) {
            hk::DPt w;
            hk::ComputeCoordinates(seg, QStringLiteral("object"), p, QStringLiteral("world"), &w);
            return w;
        };
        for (const hk::Found& f : hk::FindContents(hk::ShowSegment(seg), QStringLiteral("everything"))) {
            if (f.type == QLatin1String("segment")) {
                Collect(f.key, outer, out);
            } else if (f.type == QLatin1String("include")) {
                // World coordinates of the included tree are object coordinates of the segment
                // that includes it. A block point (1, 0) included at scale 2 and moved by (10, 0)
                // becomes (12, 0), and outer then applies the enclosing includes the same way.
                const Outer through = [outer, toWorld](const hk::DPt& q) { return outer(toWorld(q)); };
                Collect(hk::ShowIncludeTarget(f.key), through, out);
            } else {
                hk::GeometryInfo gi;
                if (!hk::ShowGeometry(f.key, &gi))
                    continue;
                SceneItem item{f.type, {}, gi.text};
                for (const hk::Pt& p : gi.points)
                    item.points.push_back(outer(toWorld({p.x, p.y, p.z})));
                out.push_back(item);
            }
        }
    }
};
