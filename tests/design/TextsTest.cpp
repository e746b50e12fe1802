/*
 * Checks that design texts are looked up by number, first with no application, then with the
 * shipped resource folder and with a small folder written by the test. The application is never
 * passed to designText; having a ModuleApp alive is enough, so each one is local to its test.
 */
#include <gtest/gtest.h>

#include "design/DesignHost.h"
#include "design/ParcelsQV.h"
#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"

#include <memory>

namespace {

class ModuleApp : public CQVBaseApp
{
public:
    explicit ModuleApp(const QString& folder) : m_module(CResourceModule::Load(folder)) {}
    // Null when the folder could not be loaded, hence the assertions on m_module before any text
    // is compared.
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    std::unique_ptr<CResourceModule> m_module;
};

struct TextCase
{
    int id;
    const char* english;
};
const TextCase kTexts[] = {{27641, "Figures"}, {27826, "DXF Layer"}, {27827, ": "}, {27971, "Parcel: "}};

QString parcelHud()
{
    ParcelQV p;
    p.setName(QStringLiteral("L1"));
    p.setDesc(QStringLiteral("corner"));
    QString hud;
    p.getHUDInfo(hud);
    return hud;
}

TEST(DesignTexts, EnglishWithoutALanguageModuleAndTheNumberPastIt)
{
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    for (const TextCase& c : kTexts)
        EXPECT_EQ(designText(c.id), QString::fromLatin1(c.english)) << c.id;
    // A number without a text comes back as its own digits.
    EXPECT_EQ(designText(15115), QStringLiteral("15115"));
}

TEST(DesignTexts, ShippedModuleHoldsTheSameWording)
{
    ModuleApp app(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"));
    ASSERT_NE(app.m_module, nullptr);
    for (const TextCase& c : kTexts) {
        EXPECT_TRUE(app.m_module->HasString(c.id)) << c.id;
        EXPECT_EQ(designText(c.id), QString::fromLatin1(c.english)) << c.id;
    }
}

TEST(DesignTexts, TheLanguageModuleWins)
{
    qvtest::TempFolder dir;
    dir.write("version.txt", "3.1.23.0\n");
    dir.write("design.txt", "27971\tFlurstueck: \n");
    ModuleApp app(dir.path());
    ASSERT_NE(app.m_module, nullptr);
    EXPECT_EQ(parcelHud(), QStringLiteral("Flurstueck: L1  corner\n"));
    // The folder holds only 27971, so other numbers fall back to the built-in English.
    EXPECT_EQ(designText(27641), QStringLiteral("Figures"));
}

} // namespace
