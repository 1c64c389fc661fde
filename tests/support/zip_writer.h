/*
 * Assembles ZIP archives field by field for tests. Each adding method fills an Entry with the true
 * checksum and sizes and returns the writer, so calls can be chained. bytes() then writes the
 * entries without checking them: local headers with their data, the central directory, and the end
 * record. Entries are read only at that point, so a change made through last() shows up in both of
 * the entry's headers.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivo::testing {

// Builds small ZIP archives in memory, stored or deflated, and can make each one lie: every
// header field can be overridden after the honest values were filled in.
class ZipWriter {
public:
    // The values both headers of an entry will state. Nothing ties them to data: changing size or
    // crc later leaves the written bytes as they are.
    struct Entry {
        std::string name;
        std::string data;  // as written: already compressed for method 8
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
    };

    ZipWriter& stored(std::string name, const std::string& content) {
        return add(std::move(name), content, content, 0);
    }
    // The checksum and size describe the plain content, while compressedSize is the length of the
    // deflated bytes.
    ZipWriter& deflated(std::string name, const std::string& content) {
        return add(std::move(name), content, rawDeflate(content), 8);
    }
    // The name is written as given, so the caller supplies the trailing slash that marks a folder
    // in a ZIP.
    ZipWriter& folder(std::string name) { return stored(std::move(name), ""); }

    // The last entry added, to be made to lie.
    Entry& last() { return _entries.back(); }

    // Pads the archive's comment so that the whole archive has `size` bytes.
    ZipWriter& totalSize(std::size_t size) {
        // Cleared first, so that bytes() measures the archive without a comment. If that gives 120
        // and size is 200, 80 filler bytes are added. Entries added later make the archive larger
        // again.
        _comment.clear();
        const std::size_t without = bytes().size();
        // The comment's length is a 16-bit field, which limits the padding to 65535 bytes. The
        // smaller-than test comes first because the unsigned subtraction would wrap.
        if (size < without || size - without > 0xFFFF) throw std::logic_error("size out of reach");
        _comment.assign(size - without, 'c');
        return *this;
    }

    std::string bytes() const {
        std::string out;
        std::vector<std::uint32_t> offsets;
        for (const Entry& e : _entries) {
            // Noted before the header is written, since the directory entry must point at the
            // header's first byte.
            offsets.push_back(static_cast<std::uint32_t>(out.size()));
            u32(out, 0x04034b50);
            u16(out, 20);
            commonFields(out, e);
            u16(out, 0);  // extra field
            out += e.name;
            out += e.data;
        }
        const auto directoryOffset = static_cast<std::uint32_t>(out.size());
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            const Entry& e = _entries[i];
            u32(out, 0x02014b50);
            u16(out, 20);  // made by
            u16(out, 20);  // needed
            commonFields(out, e);
            u16(out, 0);  // extra field
            u16(out, 0);  // comment
            u16(out, 0);  // disk
            u16(out, 0);  // internal attributes
            u32(out, 0);  // external attributes
            u32(out, offsets[i]);
            out += e.name;
        }
        // Taken before the end record is appended, so it covers the directory headers alone.
        const auto directorySize = static_cast<std::uint32_t>(out.size() - directoryOffset);
        u32(out, 0x06054b50);
        // This disk's number and the number of the disk where the directory starts, both 0 for an
        // archive in one piece.
        u16(out, 0);
        u16(out, 0);
        // Entries on this disk, then entries in total: equal, as there is one disk.
        u16(out, static_cast<std::uint16_t>(_entries.size()));
        u16(out, static_cast<std::uint16_t>(_entries.size()));
        u32(out, directorySize);
        u32(out, directoryOffset);
        u16(out, static_cast<std::uint16_t>(_comment.size()));
        out += _comment;
        return out;
    }

    static std::string rawDeflate(const std::string& content) {
        z_stream stream{};
        // Negative window bits make zlib write a raw deflate stream without its own header and
        // checksum, the form ZIP method 8 stores.
        if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2");
        }
        // deflateBound gives the worst-case size, so a single Z_FINISH call can complete; the
        // string is cut to the real length afterwards.
        std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        stream.avail_in = static_cast<uInt>(content.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int status = deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        // The stream is released before the status is tested, so the throw below does not leak it.
        deflateEnd(&stream);
        if (status != Z_STREAM_END) throw std::runtime_error("deflate");
        return out;
    }

    static std::uint32_t crcOf(const std::string& content) {
        return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(content.data()),
                                                static_cast<uInt>(content.size())));
    }

private:
    ZipWriter& add(std::string name, const std::string& content, std::string data,
                   std::uint16_t method) {
        Entry e;
        e.name = std::move(name);
        e.method = method;
        e.crc = crcOf(content);
        // Read before data is moved into the entry below.
        e.compressedSize = static_cast<std::uint32_t>(data.size());
        e.size = static_cast<std::uint32_t>(content.size());
        e.data = std::move(data);
        _entries.push_back(std::move(e));
        return *this;
    }

    // Low byte first, as ZIP is little-endian: 0x1234 is written as 34 12.
    static void u16(std::string& out, std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    }
    static void u32(std::string& out, std::uint32_t v) {
        u16(out, static_cast<std::uint16_t>(v & 0xFFFF));
        u16(out, static_cast<std::uint16_t>(v >> 16));
    }
    // From "flags" to the extra field's length: the same in both headers.
    static void commonFields(std::string& out, const Entry& e) {
        u16(out, e.flags);
        u16(out, e.method);
        u16(out, 0);       // time
        // Day 1 sits in the low five bits, month 1 in the four above and the years since 1980 on
        // top: 1 + (1 << 5) = 0x21.
        u16(out, 0x0021);  // date: 1 January 1980
        u32(out, e.crc);
        u32(out, e.compressedSize);
        u32(out, e.size);
        u16(out, static_cast<std::uint16_t>(e.name.size()));
    }

    std::vector<Entry> _entries;
    std::string _comment;
};

}  // namespace lumivo::testing
