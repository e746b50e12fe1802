#pragma once

#include <QString>
#include <memory>

#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

// The application base a benchmark needs: the program's texts and a unit
// service of its own.
class BenchApp : public CQVBaseApp
{
public:
    BenchApp() : m_module(CResourceModule::Load(QStringLiteral(QV_TEST_DATA "/../../resources/kvresources")))
    {
        m_pUtility = &units;
    }
    ~BenchApp() override { m_pUtility = nullptr; }
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    const CResourceModule* GetDefaultResourceModule() override { return m_module.get(); }
    CSurveyUtility units;

private:
    std::unique_ptr<CResourceModule> m_module;
};
