#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumivo {

// An archive that this reader cannot read: malformed, truncated, encrypted, ZIP64, split over
// several disks, using a compression method other than stored or deflated, or claiming sizes
// beyond its limits.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One member of the central directory.
struct ZipEntry {
    std::string name;  // the stored bytes: '/' or '\' separated, UTF-8 in practice
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;  // decompressed
    std::uint64_t dataOffset = 0;

    // A name ending with a slash or a backslash names a folder; every other entry is a file.
    bool isFolder() const;
};

// A ZIP archive held in memory, read through its central directory. Everything that locates
// data is checked when the archive is opened; the compressed data itself when an entry's
// contents are read.
class ZipArchive {
public:
    // Caps on what the archive may claim. Every claim is also checked against the archive's own
    // size, and a deflated entry cannot claim more than deflate can produce from its data.
    static constexpr std::uint64_t kMaxEntrySize = 512ULL << 20;
    static constexpr std::uint64_t kMaxTotalSize = 1ULL << 30;

    // Reads the central directory of `bytes`, which must outlive the archive.
    // Throws ZipError when the archive cannot be read.
    explicit ZipArchive(std::string_view bytes);
    explicit ZipArchive(std::string&&) = delete;

    const std::vector<ZipEntry>& entries() const { return _entries; }

    // The decompressed bytes of one of entries(), checked against its size and CRC-32.
    // Throws ZipError.
    std::string contents(const ZipEntry& entry) const;

private:
    std::string_view _bytes;
    std::vector<ZipEntry> _entries;
};

}  // namespace lumivo
