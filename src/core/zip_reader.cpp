/*
 * Reads a ZIP archive from bytes in memory. The constructor finds the end record, walks the
 * directory it points to and checks each entry's claims and position, throwing ZipError at the
 * first that fails, so an archive that was constructed has passed them all. contents() relies on
 * those checks when it cuts out an entry's data, unpacks it and compares its CRC-32.
 */
#include "core/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace lumivo {

namespace {

// Values as read little-endian: in the file each signature starts with the letters PK.
constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
// These three are the fixed parts of the records; names, extra fields and comments of varying
// length follow them.
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// The comment's length is a 16-bit field, which bounds how far before the end the record can
// start.
constexpr std::size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
// The most that deflate data can expand to: a 258-byte match coded in two bits.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Where an entry or the directory needs more room than ZIP's 32 bits, the field holds this and
// the real value is in a ZIP64 record.
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;

// Little-endian fields at offsets that the caller has checked against the archive's size.
class Fields {
public:
    Fields(std::string_view bytes, std::size_t at) : _bytes(bytes), _at(at) {}

    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
    }
    std::uint32_t u32(std::size_t offset) const {
        // The upper half is widened before the shift, as shifting 0x8000 or more by 16 would not
        // fit a signed int.
        return static_cast<std::uint32_t>(u16(offset)) | static_cast<std::uint32_t>(u16(offset + 2))
                                                             << 16;
    }

private:
    // Without the cast, a signed char of 0xFF would become -1 and spread ones over the higher
    // bits.
    unsigned byte(std::size_t offset) const {
        return static_cast<unsigned char>(_bytes[_at + offset]);
    }

    std::string_view _bytes;
    std::size_t _at;
};

// Offset and size are in bytes, the offset counted from the start of the archive. findDirectory()
// returns them only after checking that they lie before the end record.
struct Directory {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t count = 0;
};

// The end-of-central-directory record: the last one before the end whose comment fits.
Directory findDirectory(std::string_view bytes) {
    if (bytes.size() < kEndOfDirectorySize) throw ZipError("Not a ZIP archive: too short");
    const std::size_t last = bytes.size() - kEndOfDirectorySize;
    const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    // Compares, then decrements, so the body sees `last` down to `first`, and a `first` of 0 ends
    // the loop properly despite the unsigned type. An archive of 22 bytes gets one try, at 0.
    for (std::size_t at = last + 1; at-- > first;) {
        const Fields record(bytes, at);
        if (record.u32(0) != kEndOfDirectorySignature) continue;
        // The signature can also turn up by chance in other bytes; a candidate whose comment would
        // run past the end is passed over. The first one that fits decides, and faults found in it
        // throw instead of resuming the search.
        if (at + kEndOfDirectorySize + record.u16(20) > bytes.size()) continue;

        if (record.u16(4) != 0 || record.u16(6) != 0 || record.u16(8) != record.u16(10)) {
            throw ZipError("ZIP archives split over several disks are not supported");
        }
        const Directory directory{record.u32(16), record.u32(12), record.u16(10)};
        if (directory.count == kZip64Marker16 || directory.size == kZip64Marker32 ||
            directory.offset == kZip64Marker32) {
            throw ZipError("ZIP64 archives are not supported");
        }
        // The offset is compared first so that the subtraction cannot wrap.
        if (directory.offset > at || directory.size > at - directory.offset) {
            throw ZipError("The ZIP directory lies outside the archive");
        }
        // Bounds the count before the constructor reserves room for it: a directory of 460 bytes
        // can hold at most 10 entries.
        if (directory.count > directory.size / kDirectoryEntrySize) {
            throw ZipError("The ZIP directory claims more entries than it holds");
        }
        return directory;
    }
    throw ZipError("Not a ZIP archive: no end of central directory");
}

// Where the entry's data begins, after its local header; checked to end before the directory.
std::uint64_t locateData(std::string_view bytes, std::uint64_t headerOffset,
                         std::uint64_t compressedSize, std::size_t directoryOffset) {
    // As below, the order of the two tests keeps the unsigned subtraction from wrapping.
    if (headerOffset > directoryOffset || directoryOffset - headerOffset < kLocalHeaderSize) {
        throw ZipError("A ZIP entry's header lies outside the archive");
    }
    const Fields header(bytes, static_cast<std::size_t>(headerOffset));
    if (header.u32(0) != kLocalHeaderSignature) throw ZipError("A ZIP entry's header is damaged");
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so they are read here. A header at 0 with a 10-byte name and no extra field puts the data at
    // 40.
    const std::uint64_t dataOffset =
        headerOffset + kLocalHeaderSize + header.u16(26) + header.u16(28);
    if (dataOffset > directoryOffset || directoryOffset - dataOffset < compressedSize) {
        throw ZipError("A ZIP entry's data lies outside the archive");
    }
    return dataOffset;
}

// Runs before anything is unpacked, since contents() later sizes its buffer by the claimed size.
void checkClaims(const ZipEntry& entry, std::uint16_t flags) {
    if (flags & kEncryptedFlag) throw ZipError("Encrypted ZIP entries are not supported");
    if (entry.method != kStored && entry.method != kDeflated) {
        throw ZipError("ZIP compression method " + std::to_string(entry.method) +
                       " is not supported");
    }
    // The name's length is counted, so a zero byte could sit inside it and cut the name short
    // wherever it is used as a C string.
    if (entry.name.find('\0') != std::string::npos) {
        throw ZipError("A ZIP entry's name holds a zero byte");
    }
    if (entry.size > ZipArchive::kMaxEntrySize) throw ZipError("A ZIP entry is too large");
    // Stored data must match its size exactly. For deflate, 100 compressed bytes may claim up to
    // 103200, and no bytes at all may claim only 0. The product is 64 bits wide, so 32-bit sizes
    // cannot overflow it.
    const bool possible = entry.method == kStored
                              ? entry.size == entry.compressedSize
                              : entry.size <= entry.compressedSize * kMaxDeflateRatio;
    if (!possible) throw ZipError("A ZIP entry claims a size its data cannot have");
}

// Reads the entry at `at` and moves `at` past it, but only once everything has been checked. `end`
// is where the directory stops, and `at` never passes it.
ZipEntry readDirectoryEntry(std::string_view bytes, std::size_t& at, std::size_t end,
                            std::size_t directoryOffset) {
    if (end - at < kDirectoryEntrySize) throw ZipError("The ZIP directory is truncated");
    const Fields fields(bytes, at);
    if (fields.u32(0) != kDirectoryEntrySignature) throw ZipError("The ZIP directory is damaged");
    const std::size_t nameSize = fields.u16(28);
    // Name, extra field and comment follow the fixed part; all three are skipped to reach the next
    // entry, though only the name is kept.
    const std::size_t variable = nameSize + fields.u16(30) + fields.u16(32);
    if (end - at - kDirectoryEntrySize < variable) throw ZipError("The ZIP directory is truncated");

    const std::uint32_t compressedSize = fields.u32(20);
    const std::uint32_t size = fields.u32(24);
    const std::uint32_t headerOffset = fields.u32(42);
    // Tested before the disk number below, so that a marker there is reported as ZIP64 and not as
    // a split archive.
    if (compressedSize == kZip64Marker32 || size == kZip64Marker32 ||
        headerOffset == kZip64Marker32 || fields.u16(34) == kZip64Marker16) {
        throw ZipError("ZIP64 entries are not supported");
    }
    if (fields.u16(34) != 0) {
        throw ZipError("ZIP archives split over several disks are not supported");
    }

    ZipEntry entry;
    entry.name.assign(bytes.substr(at + kDirectoryEntrySize, nameSize));
    entry.method = fields.u16(10);
    entry.crc32 = fields.u32(16);
    entry.compressedSize = compressedSize;
    entry.size = size;
    checkClaims(entry, fields.u16(8));
    // Resolved now, so contents() need not look at the local header again.
    entry.dataOffset = locateData(bytes, headerOffset, compressedSize, directoryOffset);
    at += kDirectoryEntrySize + variable;
    return entry;
}

std::uint32_t crc32Of(std::string_view data) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (!data.empty()) {
        // zlib takes lengths as uInt, which can be narrower than size_t, so long data goes in
        // pieces, each continuing the sum of the last. Empty data gives 0.
        const auto piece =
            static_cast<uInt>(std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.data()), piece);
        data.remove_prefix(piece);
    }
    return static_cast<std::uint32_t>(crc);
}

// Raw deflate data (no zlib or gzip wrapper) that must decompress to exactly `size` bytes.
std::string inflateExactly(std::string_view data, std::size_t size) {
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate data.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw ZipError("Cannot start decompressing");
    // Set up only after the start succeeded; it frees zlib's state on the throwing paths too.
    struct End {
        z_stream* stream;
        ~End() { inflateEnd(stream); }
    } end{&stream};

    // One byte to spare shows data beyond the claimed size.
    std::string out(size + 1, '\0');
    // zlib's input pointer is not const by default, but inflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // All input and output room is there, so one call must reach the end of the stream. With a
    // claimed size of 5 there is room for 6: a stream of 6 bytes fails the size test, and a longer
    // one never reaches its end.
    const int status = inflate(&stream, Z_FINISH);
    if (status != Z_STREAM_END) throw ZipError("A ZIP entry's compressed data is damaged");
    if (stream.total_out != size) throw ZipError("A ZIP entry's data does not match its size");
    out.resize(size);
    return out;
}

}  // namespace

// Either slash counts, as some writers use backslashes. An empty name is not a folder.
bool ZipEntry::isFolder() const {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

ZipArchive::ZipArchive(std::string_view bytes) : _bytes(bytes) {
    const Directory directory = findDirectory(bytes);
    _entries.reserve(directory.count);
    std::size_t at = directory.offset;
    const std::size_t end = directory.offset + directory.size;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < directory.count; ++i) {
        _entries.push_back(readDirectoryEntry(bytes, at, end, directory.offset));
        // Sizes come from 32-bit fields and the sum is checked after each one, so the 64-bit total
        // cannot wrap.
        total += _entries.back().size;
        if (total > kMaxTotalSize) throw ZipError("The ZIP archive is too large when unpacked");
    }
}

std::string ZipArchive::contents(const ZipEntry& entry) const {
    // The range was checked by the constructor, so the entry must be one of this archive's own.
    const std::string_view data = _bytes.substr(static_cast<std::size_t>(entry.dataOffset),
                                                static_cast<std::size_t>(entry.compressedSize));
    // Some writers give an empty file no deflate data at all.
    const bool raw = entry.method == kStored || (data.empty() && entry.size == 0);
    std::string out =
        raw ? std::string(data) : inflateExactly(data, static_cast<std::size_t>(entry.size));
    // Covers stored data as well, which has had no other check of its content.
    if (crc32Of(out) != entry.crc32) throw ZipError("A ZIP entry's CRC-32 does not match");
    return out;
}

}  // namespace lumivo
