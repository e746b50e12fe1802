// Labels and check texts come from the language module, in English without one.

#include "CoordSysTestSupport.h"

#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"

#include <memory>

namespace {

// Tests build one as a local, so its module is in use from construction to the end of that test.
// The folder decides which texts it holds.
class ModuleApp : public CQVBaseApp
{
public:
    explicit ModuleApp(const QString &folder) : m_module(CResourceModule::Load(folder)) {}
    const CResourceModule *GetResourceModule() override { return m_module.get(); }
    // Stays null when the folder gives no module, so tests assert on it before relying on any
    // text.
    std::unique_ptr<CResourceModule> m_module;
};

QStringList ellipsoidLabels()
{
    CGeoCoordSys cs;
    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    cs.GetEllipsoidParameters(nullptr, ids, labels, values, kinds);
    return labels;
}

QString nameError(const QString &name)
{
    CGeoCoordSys cs;
    QString error;
    int code = 0;
    EXPECT_EQ(cs.InitUserDefinition(name, "d", &error, &code), 0);
    return error;
}

// The field shows 1/f (298.257... for WGS84), and its label says so.
const QStringList kEnglishEllipsoid{"Semi-Major Axis", "Semi-Minor Axis", "Inverse Flattening"};

} // namespace

TEST(CoordSysTexts, EnglishWithoutALanguageModule)
{
    // Precondition of the whole test: an application left over from elsewhere could bring its own
    // texts.
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    EXPECT_EQ(ellipsoidLabels(), kEnglishEllipsoid);
    EXPECT_EQ(nameError(""), "A name is required.");
}

TEST(CoordSysTexts, ShippedModuleHoldsTheSameWording)
{
    ModuleApp app(QV_SOURCE_DIR "/resources/kvresources");
    ASSERT_NE(app.m_module, nullptr);
    // The built-in English reads the same as the module's, so comparing texts alone would hide an
    // id missing from the module.
    for (int id : {15446, 15447, 15448, 15449, 15450, 16513})
        EXPECT_TRUE(app.m_module->HasString(id)) << id;
    EXPECT_EQ(ellipsoidLabels(), kEnglishEllipsoid);
    EXPECT_EQ(nameError("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "The name is too long.");
}

TEST(CoordSysTexts, TheLanguageModuleWins)
{
    qvtest::TempFolder dir;
    dir.write("version.txt", "3.1.23.0\n");
    // Just two ids are translated. The other two labels must still come out in English, each text
    // falling back on its own.
    dir.write("coordsys.txt", "15446\tGrosse Halbachse\n15450\tEin Name fehlt.\n");
    ModuleApp app(dir.path());
    ASSERT_NE(app.m_module, nullptr);
    EXPECT_EQ(ellipsoidLabels(), (QStringList{"Grosse Halbachse", "Semi-Minor Axis", "Inverse Flattening"}));
    EXPECT_EQ(nameError(""), "Ein Name fehlt.");
}
