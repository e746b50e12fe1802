#pragma once

// A map view on its own model, made ready and set as the program's main view.

#include "platform/graphics/HDB.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <gtest/gtest.h>

#include <memory>

class MapViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.Init();
        view.Init();
        NDCView::SetMainView(&view);
        NDCView::SetReady(1);
    }
    void TearDown() override
    {
        NDCView::SetReady(0);
        NDCView::SetMainView(nullptr);
        viewServices() = NDCViewServices();
    }
    HDB db;
    NDCModel model;
    NDCView view{&model};
};

// An application base whose texts come from the shipped language module.
class ShippedTextsApp : public CQVBaseApp
{
public:
    ShippedTextsApp() : m_module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"))) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    std::unique_ptr<CResourceModule> m_module;
};
