// Names inside an update package, one per line of the input, staged through the whole update
// step: whatever the names, every file lands inside the staging folder, and nothing lands in
// the current folder, where a relative name would go.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "core/services/update_applier.h"
#include "fuzz_contract.h"
#include "support/fake_http_client.h"
#include "support/manual_scheduler.h"
#include "support/recording_launcher.h"
#include "support/system_sha256.h"
#include "support/temp_profile.h"
#include "support/zip_writer.h"

using namespace lumivo;
namespace fs = std::filesystem;

namespace {

// One folder for the whole run, with a folder inside it to be the current one while staging.
struct Workspace {
    Workspace() {
        fs::create_directories(installDir);
        fs::create_directories(cwd);
    }

    testing::TempFolder root;
    const fs::path installDir = root.path() / "install";
    const fs::path workDir = root.path() / "temp" / "LumivoUpdate";
    const fs::path cwd = root.path() / "cwd";
};

// The current folder is the workspace's only while staging: libFuzzer's own paths may be relative.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : _old(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(_old); }

private:
    fs::path _old;
};

void stage(const Workspace& space, const std::string& package) {
    const InFolder inCwd(space.cwd);
    testing::ManualClock clock;
    testing::ManualScheduler loop(clock);
    testing::FakeHttpClient http(loop);
    testing::SystemSha256Provider sha256;
    testing::RecordingLauncher launcher;
    http.server = [&](testing::FakeHttpClient::Exchange& e) { e.serve(200, package); };

    auto digest = sha256.start();
    digest->update(package);
    UpdateApplier applier(http, loop, sha256, launcher, space.installDir, space.workDir);
    applier.captureError = [](std::exception_ptr) {};
    int completions = 0;
    applier.downloadAndStage(
        "http://127.0.0.1:1/Lumivo.zip", digest->finish(), [](double) {},
        [&](UpdateApplyResult) { ++completions; });
    // The download and each step after it are tasks of their own.
    for (int round = 0; round < 8; ++round) loop.advance(std::chrono::milliseconds::zero());
    fuzz::require(completions == 1, "staging did not complete exactly once");
}

// Whether `item` is the staging folder's own or one of the workspace's folders and files.
bool expected(const fs::path& item, const Workspace& space) {
    const fs::path staging = space.workDir / "staged";
    const std::set<fs::path> own = {space.installDir, space.workDir.parent_path(),  space.workDir,
                                    staging,          space.workDir / "update.zip", space.cwd};
    if (own.contains(item)) return true;
    const auto relative = item.lexically_relative(staging);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Workspace space;
    testing::ZipWriter zip;
    for (const std::string& name : fuzz::split(fuzz::textOf(data, size), '\n')) {
        zip.stored(name, "staged");
    }
    stage(space, zip.bytes());
    for (const auto& item : fs::recursive_directory_iterator(space.root.path())) {
        fuzz::require(expected(item.path(), space),
                      "a file outside the staging folder: " + item.path().string());
    }
    return 0;
}
