// The LandXML background documents: the unit question between file and job,
// the numbering of documents, and what removing one takes with it.

#include "view/background/BackgroundFixture.h"

#include "design/AlignmentQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "tools/units/UnitCodes.h"

using namespace bgtest;

namespace {

TEST(BackgroundUnits, FileMatchesOnlyTheJobUnitOfTheSameLength)
{
    const double us = 1200.0 / 3937.0;
    struct Case
    {
        double metresPerUnit;
        int jobUnit;
        bool match;
    };
    const Case cases[] = {
        {1.0, UL_Metre, true},           {0.3048, UL_IntlFoot, true},     {0.3048, UL_IntlFeetInches, true},
        {us, UL_UsFoot, true},           {us, UL_UsFeetInches, true},     {0.3048, UL_UsFoot, false},
        {us, UL_IntlFoot, false},        {0.3048, UL_Metre, false},       {1.0, UL_Millimetre, false},
        {0.001, UL_Millimetre, false},   {0.01, UL_Centimetre, false},    {1.0 + 9e-7, UL_Metre, true},
        {1.0 + 2e-6, UL_Metre, false},   {0.3048 * (1 - 9e-7), UL_IntlFoot, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBackgroundManager::UnitsMatch(c.metresPerUnit, c.jobUnit), c.match)
            << c.metresPerUnit << " in job unit " << c.jobUnit;
}

class BackgroundDocs : public BackgroundApp
{
protected:
    QString Real(const char* name)
    {
        const QString folder = qvtest::sharedData("landxml");
        return folder.isEmpty() ? QString() : folder + "/" + name;
    }
};

// The real files are in international feet: a metre job and a US survey
// foot job are asked, a foot job is not; yes loads, no leaves nothing.
TEST_F(BackgroundDocs, RealFeetFilesAskExactlyWhenTheJobUnitDiffers)
{
    const QString subdivision = Real("subdivision.xml");
    if (subdivision.isEmpty())
        GTEST_SKIP() << "../shared/data/landxml is not beside the project";
    struct Case
    {
        int jobUnit;
        int answer; // -1: no question expected
        bool loaded;
        const char* jobName;
    };
    const Case cases[] = {{UL_Metre, 1, true, "metres"},
                          {UL_Metre, 0, false, "metres"},
                          {UL_UsFoot, 1, true, "US survey feet"},
                          {UL_UsFoot, 0, false, "US survey feet"},
                          {UL_IntlFoot, -1, true, ""}};
    int documents = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobUnit * 10 + c.answer);
        SetJobUnit(c.jobUnit);
        asked.clear();
        if (c.answer >= 0)
            QueueQuestion(c.answer);
        LXDocQV* loaded = nullptr;
        EXPECT_EQ(Documents()->LoadDoc(subdivision, &loaded), c.loaded ? 1 : 0);
        EXPECT_EQ(asked.size(), c.answer >= 0 ? 1 : 0);
        if (c.answer >= 0 && !asked.isEmpty()) {
            EXPECT_TRUE(asked[0].contains("international feet")) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(c.jobName)) << asked[0].toStdString();
        }
        documents += c.loaded ? 1 : 0;
        EXPECT_EQ(Documents()->GetDocCount(), documents);
        if (c.loaded) {
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->GetLXDocFileName(), subdivision);
            EXPECT_EQ(loaded, Documents()->GetDocAt(unsigned(documents - 1)));
        }
    }
    // Every try used up a number.
    EXPECT_EQ(Documents()->GetNextDocNumber(), int(std::size(cases)) + 1);
    // The survey file's points are read into the background document's groups.
    const QString partridge = Real("Partridge_Survey.xml");
    LXDocQV* survey = nullptr;
    ASSERT_EQ(Documents()->LoadDoc(partridge, &survey), 1);
    EXPECT_GT(Documents()->GetPointGroupCount(), 0);
    // The job's own surfaces come first in the enumeration, then the documents'.
    const int jobSurfaces = Documents()->GetSurfaceCount() - [&] {
        int n = 0;
        for (int i = 0; i < Documents()->GetDocCount(); ++i)
            n += Documents()->GetDocAt(unsigned(i))->GetSurfacesCollection()->count();
        return n;
    }();
    EXPECT_EQ(jobSurfaces, doc->GetDesignDoc()->GetSurfacesCollection()->count());
    QString key;
    SurfacesQV* first = Documents()->GetSurfaceAt(jobSurfaces, &key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), Documents()->GetDocAt(0)->GetSurfacesCollection());
    EXPECT_EQ(Documents()->GetSurfaceAt(Documents()->GetSurfaceCount(), &key), nullptr);
}

TEST_F(BackgroundDocs, FileWithoutUnitsPassesAndAFailedReadUsesUpItsNumber)
{
    SetJobUnit(UL_Millimetre);
    data.write("plain.xml", LandXmlFile(""));
    data.write("metres.xml", LandXmlFile(Metres));
    data.write("broken.xml", "<LandXML><CgPoints><CgPoint name=\"A\">1 2");
    // Damaged: the reader's message, nothing kept.
    QueueMessage();
    EXPECT_EQ(Documents()->LoadDoc(data.file("broken.xml"), nullptr), 0);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(Documents()->GetDocCount(), 0);
    // No declared unit: taken in a millimetre job without a question.
    LXDocQV* plain = nullptr;
    ASSERT_EQ(Documents()->LoadDoc(data.file("plain.xml"), &plain), 1);
    EXPECT_TRUE(hk::ShowSegment(hk::Key(plain->getSegmentKey())).endsWith("lxdoc2"))
        << hk::ShowSegment(hk::Key(plain->getSegmentKey())).toStdString();
    // Metres in a millimetre job: asked, since only units 1 to 5 can match.
    QueueQuestion(0);
    EXPECT_EQ(Documents()->LoadDoc(data.file("metres.xml"), nullptr), 0);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Documents()->GetNextDocNumber(), 4);
    EXPECT_EQ(Documents()->GetPointGroupCount(), 1);
    EXPECT_NE(Documents()->GetPointGroupAt(0), nullptr);
    EXPECT_EQ(Documents()->GetPointGroupAt(1), nullptr);
}

TEST_F(BackgroundDocs, RemovingADocumentClearsItsWorkAreaAndActiveSurfaceFirst)
{
    data.write("a.xml", LandXmlFile(Metres, "A"));
    data.write("b.xml", LandXmlFile(Metres, "B"));
    LXDocQV *a = nullptr, *b = nullptr;
    ASSERT_EQ(Documents()->LoadDoc(data.file("a.xml"), &a), 1);
    ASSERT_EQ(Documents()->LoadDoc(data.file("b.xml"), &b), 1);
    Object* parcelA = a->GetParcelsCollection()->map().isEmpty() ? nullptr : *a->GetParcelsCollection()->map().begin();
    ASSERT_NE(parcelA, nullptr);
    doc->SetWorkAreaObject(parcelA);
    // The job's own document is not the manager's.
    EXPECT_EQ(Documents()->RemoveDoc(doc->GetDesignDoc()), 0);
    EXPECT_EQ(Documents()->RemoveDocAt(2), 0);
    EXPECT_EQ(Documents()->RemoveDoc(b), 1);
    EXPECT_EQ(doc->GetWorkAreaObject(), parcelA);
    EXPECT_EQ(Documents()->RemoveDoc(a), 1);
    EXPECT_EQ(doc->GetWorkAreaObject(), nullptr);
    EXPECT_EQ(Documents()->GetDocCount(), 0);
    EXPECT_EQ(Documents()->GetDocAt(0), nullptr);
}

} // namespace
