/*
 * Checks where the unit service's wording comes from: UnitsText takes a text from the
 * application's language module and falls back to built-in English when there is no module or it
 * lacks the id. ModuleApp stands in for the application, so creating one inside a test switches
 * the source from then on.
 */
#include <gtest/gtest.h>

#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/UnitsText.h"

#include <memory>

namespace {

const int kTextIds[] = {15591, 15592, 15593, 15594, 15595, 25053, 25054, 25055,
                        25056, 25057, 25058, 25059, 25060, 25072, 25073};

// An application base whose language module is the given folder.
class ModuleApp : public CQVBaseApp
{
public:
    explicit ModuleApp(const QString& folder) : m_module(CResourceModule::Load(folder)) {}
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    std::unique_ptr<CResourceModule> m_module;
};

TEST(UnitsTexts, EnglishWithoutALanguageModule)
{
    // With an application present, its module could answer and the built-in English would go
    // untested.
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    for (int id : kTextIds)
        EXPECT_FALSE(UnitsText(id).isEmpty()) << id;
    EXPECT_EQ(UnitsText(25072), QStringLiteral("Point Not Found"));
    EXPECT_TRUE(UnitsText(1).isEmpty());
}

TEST(UnitsTexts, ShippedModuleHoldsTheSameWording)
{
    // Read before the application below exists; afterwards both sides of the comparison could come
    // from the module.
    QStringList english;
    for (int id : kTextIds)
        english << UnitsText(id);
    ModuleApp app(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"));
    ASSERT_NE(app.m_module, nullptr);
    for (int i = 0; i < int(std::size(kTextIds)); ++i) {
        // UnitsText falls back to English for an id the module lacks, so comparing the wording
        // alone would hide a gap.
        EXPECT_TRUE(app.m_module->HasString(kTextIds[i])) << kTextIds[i];
        EXPECT_EQ(UnitsText(kTextIds[i]), english[i]) << kTextIds[i];
    }
}

TEST(UnitsTexts, TheLanguageModuleWins)
{
    qvtest::TempFolder dir;
    dir.write("version.txt", "3.1.23.0\n");
    // Each line is an id, a tab and the text. The blank after the colon belongs to the text, and
    // the startsWith check below expects it.
    dir.write("units.txt", "25072\tPunkt nicht gefunden\n15592\tStation unlesbar: \n");
    ModuleApp app(dir.path());
    ASSERT_NE(app.m_module, nullptr);
    EXPECT_EQ(UnitsText(25072), QStringLiteral("Punkt nicht gefunden"));
    EXPECT_EQ(UnitsText(25073), QStringLiteral("The point does not exist in the job.")); // missing: English

    // The unit service's messages and error texts use them.
    CSurveyUtility units;
    std::vector<UnitsMessage> shown;
    units.SetMessageHook([&](const UnitsMessage& m) { shown.push_back(m); });
    EXPECT_FALSE(units.PointExists(QStringLiteral("7"), 1));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Punkt nicht gefunden"));
    QString error;
    bool ok = true;
    units.RecallDistance(QStringLiteral("abc"), 0, 0, 0, &error, 0, 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Station unlesbar: "))) << error.toStdString();
}

} // namespace
