// The release ZIP that `make release` builds, staged by the real update applier as if the site
// had served it: what the package command makes is what the update accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "core/app_version.h"
#include "core/services/release_files.h"
#include "support/applier_fixture.h"
#include "support/file_bytes.h"

namespace lumivo {
namespace {

// Checks the built release from two sides, both starting from the ZIP found through the release
// folder and version compiled into the test. One test compares the manifest beside it with the
// ZIP's name, version and digest; the other passes the same bytes through the fixture's staging
// and examines the folder that results. Both need the release to be built before they run.
class ReleasePackageTest : public testing::ApplierFixture {
protected:
    // Must stay above package, whose initialiser reads it: members are initialised in declaration
    // order.
    const std::filesystem::path releaseDir = LUMIVO_RELEASE_DIR;
    const std::filesystem::path package =
        releaseDir / ("Lumivo-" + std::string(kAppVersion) + ".zip");
};

TEST_F(ReleasePackageTest, TheManifestNamesThisReleaseAndThePackagesDigest) {
    const auto manifest = nlohmann::json::parse(testing::readBytes(releaseDir / "latest.json"));
    const std::string bytes = testing::readBytes(package);
    ASSERT_FALSE(bytes.empty()) << package;

    EXPECT_EQ(manifest.at("version"), std::string(kAppVersion));
    EXPECT_EQ(manifest.at("sha256"), digestOf(bytes));
    EXPECT_TRUE(manifest.at("package_url")
                    .get<std::string>()
                    .ends_with("/lumivo/" + package.filename().string()));
}

TEST_F(ReleasePackageTest, StagesWholeWithTheListOfItsOwnFiles) {
    const std::string bytes = testing::readBytes(package);
    const UpdateApplyResult staged = stageServed(bytes);

    EXPECT_TRUE(staged.ok);
    EXPECT_EQ(staged.message, "Update ready to install.");
    EXPECT_EQ(namesBelow(stagingDir()),
              (std::vector<std::string>{"Lumivo.exe", "assets", "assets/logo.png",
                                        "assets/lumivo.ico", "lumivo-release-files.txt"}));
    // The list inside the package must match the files really staged. Unlike namesBelow() above,
    // it is compared with files as releaseFilesIn() finds them.
    EXPECT_EQ(listedReleaseFiles(stagingDir()), releaseFilesIn(stagingDir()));
    EXPECT_EQ(testing::readBytes(stagingDir() / "Lumivo.exe"), testing::readBytes(LUMIVO_EXE_PATH));
}

}  // namespace
}  // namespace lumivo
