#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "gnss/config/CGPSConfig.h"
#include "platform/mfc/Wnd.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/units/CSurveyUtility.h"

namespace gnsscfg {

// The application as the profile store sees it: instrument type, the debug
// switch and the controller model are set by the test.
class TestApp : public CQVBaseApp
{
public:
    TestApp() : m_utility(std::make_unique<CSurveyUtility>()) { m_pUtility = m_utility.get(); }
    ~TestApp() override { m_pUtility = nullptr; }

    int GetInstrumentType() override { return instrumentType; }
    int IsViewDebug() override { return viewDebug; }
    CSurveyUtility& Utility() { return *m_utility; }

    int instrumentType = 4;
    int viewDebug = 0;

private:
    std::unique_ptr<CSurveyUtility> m_utility;
};

// A combo box on a window of its own, so it can be filled and read.
struct Combo
{
    Combo()
    {
        parent.Create(nullptr, CRect(0, 0, 320, 240));
        combo.Create(&parent, CRect(10, 10, 200, 200), 3001);
    }
    QStringList Texts() const
    {
        QStringList out;
        for (int i = 0; i < combo.GetCount(); ++i)
            out << combo.GetLBText(i);
        return out;
    }
    QList<int> Data() const
    {
        QList<int> out;
        for (int i = 0; i < combo.GetCount(); ++i)
            out << int(combo.GetItemData(i));
        return out;
    }
    CWnd parent;
    CComboEx combo;
};

inline QStringList ProfileNames(const CGPSConfig& config)
{
    QStringList out;
    for (int i = 0; i < config.GetProfileCount(); ++i)
        out << config.GetProfile(i)->Description;
    return out;
}

} // namespace gnsscfg
