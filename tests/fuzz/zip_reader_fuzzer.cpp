// Any bytes as an update package: the reader opens them or throws ZipError, and reads each entry
// or throws ZipError. Each entry it reads has the size the directory claims, and the entries
// it read, written into a new archive, read back the same.
#include <utility>
#include <vector>

#include "core/zip_reader.h"
#include "fuzz_contract.h"
#include "support/zip_writer.h"

using namespace lumivo;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, contents

// Every entry whose contents can be read, in the directory's order.
Files readableEntries(const ZipArchive& archive) {
    Files files;
    for (const ZipEntry& entry : archive.entries()) {
        try {
            std::string contents = archive.contents(entry);
            fuzz::require(contents.size() == entry.size, "an entry read to another size");
            files.emplace_back(entry.name, std::move(contents));
        } catch (const ZipError&) {
        }
    }
    return files;
}

std::string archiveOf(const Files& files) {
    testing::ZipWriter zip;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Both methods, so that each is written and read back.
        if (i % 2 == 0) {
            zip.stored(files[i].first, files[i].second);
        } else {
            zip.deflated(files[i].first, files[i].second);
        }
    }
    return zip.bytes();
}

Files filesIn(const std::string& bytes) { return readableEntries(ZipArchive(bytes)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Files files;
    try {
        files = readableEntries(ZipArchive(fuzz::textOf(data, size)));
    } catch (const ZipError&) {
        return 0;
    }
    fuzz::requireRoundTrip(files, archiveOf, filesIn,
                           "readable entries written again read differently");
    return 0;
}
