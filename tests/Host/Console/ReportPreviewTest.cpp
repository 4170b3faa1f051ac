// ReportPreviewTest.cpp: the preview's temporary file goes when the preview ends; a link put in
// its place goes neither itself nor its target.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReportPreview.h"
#include "support/ScopedUnixLink.h"
#include "support/TestSupport.h"

namespace {

std::wstring PreviewFile() {
    wchar_t path[MAX_PATH + 1] = {};
    GetEnvironmentVariableW(L"WYTRACE_REPORT_PREVIEW", path, MAX_PATH);
    return path;
}

TEST(ReportPreview, TheTemporaryFileGoesButALinkInItsPlaceLeavesItsTarget) {
    std::wstring file;
    {
        CReportPreview preview;
        ASSERT_TRUE(preview.Start());
        file = PreviewFile();
        ASSERT_TRUE(WyTest::FileExists(file));
    }
    EXPECT_FALSE(WyTest::FileExists(file));

    WyTest::TempDir outside(L"victim");
    const std::wstring victim = outside / L"victim.txt";
    ASSERT_TRUE(WyTest::WriteFileBytes(victim, "victim"));
    std::unique_ptr<CReportPreview> preview(new CReportPreview);
    ASSERT_TRUE(preview->Start());
    file = PreviewFile();
    ASSERT_TRUE(DeleteFileW(file.c_str()));  // a file of its own, so a plain delete is fine here
    WyTest::ScopedUnixLink link(file, victim);
    ASSERT_TRUE(link.made());
    preview.reset();  // ends while the link stands in its file's place
    EXPECT_TRUE(link.IsIntact());
    SetEnvironmentVariableW(L"WYTRACE_REPORT_PREVIEW", nullptr);
    EXPECT_TRUE(WyTest::FileExists(victim));
}

}  // namespace
