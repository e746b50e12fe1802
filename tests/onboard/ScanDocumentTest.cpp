// The onboard project document keeps one scan record while the project is
// open: made on the first scan command, gone with the project's contents.
#include "FrameFixture.h"
#include "ScanTestSupport.h"
#include "app/BuildProfile.h"
#include "app/QuorvexDoc.h"
#include "onboard/scan/ScanParameters.h"

namespace {

using ScanDocument = frametest::FrameFixture;

} // namespace

TEST_F(ScanDocument, TheFirstScanOfTheNextProjectStartsFromTheDefaults)
{
    ASSERT_TRUE(BuildProfile::IsOnboard());
    CQuorvexDoc* doc = app->GetProjDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ScanParametersIfMade(), nullptr) << "none before the first scan command";

    CScanParameters* first = doc->GetScanParameters();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc->GetScanParameters(), first) << "one record while the project is open";
    // The workflow writes its copy back after a scan.
    CScanParameters run(*first);
    run.SetScanType(CScanParameters::TypeRectangle);
    run.SetHzResolution(0.5);
    QString message;
    ASSERT_EQ(run.AddPoint(10.0, 80.0, -99999999.0, 0, 0, message), 1);
    ASSERT_EQ(run.AddPoint(50.0, 100.0, -99999999.0, 0, 0, message), 1);
    run.ResetResult();
    *first = run;
    EXPECT_EQ(doc->GetScanParameters()->GetPointCount(), 2);

    // Another project: the framework empties the document first.
    doc->DeleteContents();
    EXPECT_EQ(doc->ScanParametersIfMade(), nullptr);
    const CScanParameters* next = doc->GetScanParameters();
    ASSERT_NE(next, nullptr);
    CScanParameters defaults;
    defaults.SetStartTime(next->GetStartTime());
    defaults.SetEndTime(next->GetEndTime());
    EXPECT_TRUE(ScanSnapshot(*next) == ScanSnapshot(defaults)) << "nothing of the last project's scan";
}

TEST_F(ScanDocument, EmptyingAProjectWithoutAScanLeavesNoRecord)
{
    CQuorvexDoc* doc = app->GetProjDoc();
    ASSERT_NE(doc, nullptr);
    doc->DeleteContents();
    EXPECT_EQ(doc->ScanParametersIfMade(), nullptr);
    doc->DeleteContents();
    EXPECT_EQ(doc->ScanParametersIfMade(), nullptr) << "twice in a row, as closing after a new project does";
}
