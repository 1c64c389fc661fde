/*
 * Builds small ZIP archives in memory with ZipWriter and checks at which point ZipArchive refuses
 * them. Headers are falsified through last() before bytes() serialises the archive, or single
 * bytes are overwritten afterwards. Contradictions visible in the headers must throw ZipError from
 * the constructor; those that only the data can reveal must let the archive open and throw from
 * contents(). Two tests cover archives that have to be accepted, including edge cases such as an
 * empty deflate entry.
 */
#include "core/zip_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/zip_writer.h"

namespace lumivo::testing {
namespace {

using namespace std::string_literals;

TEST(ZipReader, ReadsStoredAndDeflatedEntriesInArchiveOrder) {
    const std::string zeros(3'000'000, '\0');  // deflates about a thousand to one
    // The s suffix keeps all five bytes; a plain literal would end at the zero.
    const std::string binary = "MZ\0\x01\xff"s;
    ZipWriter zip;
    // The calls before totalSize are sequenced before its argument, so zip.bytes() already counts
    // all five entries. The added 65,535 bytes are the most a 16-bit comment length can express,
    // which puts the end record 65,557 bytes before the end of the archive.
    zip.folder("Release/")
        .stored("Release/Lumivo.exe", binary)
        .folder("Release\\data\\")
        .deflated("Release\\data\\zeros.bin", zeros)
        .deflated("Release/empty.txt", "")
        .totalSize(zip.bytes().size() + 0xFFFF);  // the longest archive comment
    const std::string bytes = zip.bytes();
    const ZipArchive archive(bytes);
    const auto& entries = archive.entries();
    // Has to stop the test on failure, since entries up to index 4 are used below.
    ASSERT_EQ(entries.size(), 5u);

    std::vector<std::string> names;
    std::vector<bool> folders;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
        folders.push_back(entry.isFolder());
    }
    // Names come back as written, backslashes included, and either kind of trailing slash marks a
    // folder.
    EXPECT_EQ(names, (std::vector<std::string>{"Release/", "Release/Lumivo.exe", "Release\\data\\",
                                               "Release\\data\\zeros.bin", "Release/empty.txt"}));
    EXPECT_EQ(folders, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(archive.contents(entries[1]), binary);
    EXPECT_EQ(archive.contents(entries[3]), zeros);
    EXPECT_EQ(archive.contents(entries[4]), "");
    EXPECT_EQ(archive.contents(entries[0]), "");
}

TEST(ZipReader, AnEmptyFileMayHaveNoDeflateDataAtAll) {
    ZipWriter zip;
    zip.stored("empty.txt", "");
    // Relabels the entry as deflate while its data stays at zero bytes; even an empty deflate
    // stream normally takes two.
    zip.last().method = 8;
    const std::string bytes = zip.bytes();
    const ZipArchive archive(bytes);
    EXPECT_EQ(archive.contents(archive.entries()[0]), "");
}

// Every way an archive can lie about where its data is or how large it is, caught when it is
// opened, before anything is decompressed or allocated from a claim.
TEST(ZipReader, RejectsWhatItCannotReadWhenOpened) {
    const std::string data(5000, 'a');
    const auto lying = [&](auto change) {
        ZipWriter zip;
        zip.stored("first.txt", "1").deflated("second.txt", data);
        change(zip.last());
        return zip.bytes();
    };
    const std::string honest = ZipWriter().stored("a.txt", "a").bytes();
    // Overwrites fields of the 22-byte end record, counted from the end of the archive: disk
    // number at 18, directory disk at 16, the two entry counts at 14, directory size at 10 and
    // directory offset at 6. Values are little-endian, so 00 00 01 00 is 65,536. The count rows
    // fill both counts alike, so they do not contradict each other.
    const auto patched = [&](std::size_t fromEnd, std::string value) {
        std::string bytes = honest;
        bytes.replace(bytes.size() - fromEnd, value.size(), value);
        return bytes;
    };
    // Several rows sit just past a limit. Deflate yields at most 1032 bytes per input byte, so a
    // factor of 1033 is impossible. The last entry's data ends where the directory begins, so one
    // more compressed byte already overlaps it.
    const struct {
        const char* problem;
        std::string bytes;
    } cases[] = {
        {"too short", "PK\x05\x06"},
        {"no end record", std::string(1000, 'x')},
        {"encrypted", lying([](ZipWriter::Entry& e) { e.flags = 1; })},
        {"strongly encrypted", lying([](ZipWriter::Entry& e) { e.flags = 0x41; })},
        {"bzip2", lying([](ZipWriter::Entry& e) { e.method = 12; })},
        {"implode", lying([](ZipWriter::Entry& e) { e.method = 6; })},
        {"ZIP64 size", lying([](ZipWriter::Entry& e) { e.size = 0xFFFFFFFF; })},
        {"ZIP64 compressed size",
         lying([](ZipWriter::Entry& e) { e.compressedSize = 0xFFFFFFFF; })},
        {"beyond the entry cap", lying([](ZipWriter::Entry& e) { e.size = (512u << 20) + 1; })},
        {"beyond deflate's ratio",
         lying([](ZipWriter::Entry& e) { e.size = e.compressedSize * 1033; })},
        {"stored sizes differ", lying([](ZipWriter::Entry& e) {
             // Stored data occupies exactly its own size, so unequal sizes are a contradiction
             // visible without reading the data.
             e.method = 0;
             e.size = e.compressedSize + 1;
         })},
        {"data past the directory", lying([](ZipWriter::Entry& e) { e.compressedSize += 1; })},
        {"zero byte in a name", lying([](ZipWriter::Entry& e) { e.name = "ok\0../../x"s; })},
        {"entry count beyond the directory", patched(14, "\x09\x00\x09\x00"s)},
        {"ZIP64 entry count", patched(14, "\xff\xff\xff\xff"s)},
        {"directory offset past the end", patched(6, "\x00\x00\x01\x00"s)},
        {"directory size past the end", patched(10, "\x00\x00\x01\x00"s)},
        {"second disk", patched(18, "\x01\x00"s)},
        {"directory on another disk", patched(16, "\x01\x00"s)},
        {"damaged local header",
         [&] {
             // The archive starts with its first local header, so this breaks that signature while
             // the directory still points to it.
             std::string bytes = honest;
             bytes[0] = 'X';
             return bytes;
         }()},
        {"damaged directory entry",
         [&] {
             std::string bytes = honest;
             bytes[bytes.find("PK\x01\x02")] = 'X';
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ZipArchive{c.bytes}, ZipError) << c.problem;
    }
}

TEST(ZipReader, RejectsClaimsBeyondTheTotalCap) {
    // Each claim is possible for its data and below the cap for one entry; together they are
    // more than the cap.
    const std::string data(400'000, '\x03');
    ZipWriter zip;
    for (int i = 0; i < 3; ++i) {
        zip.stored("part" + std::to_string(i), data);
        // Keeps the compressed size at 400,000 bytes, which as deflate data could expand to
        // 412,800,000, so the ratio alone does not rule the claim out.
        zip.last().method = 8;
        // Division rounds down, so the added 1 is what guarantees that three claims exceed the
        // total, whatever the remainder.
        zip.last().size = static_cast<std::uint32_t>(ZipArchive::kMaxTotalSize / 3 + 1);
    }
    const std::string bytes = zip.bytes();
    // The braces matter: ZipArchive(bytes); would declare a new variable called bytes instead of
    // opening the archive.
    EXPECT_THROW(ZipArchive{bytes}, ZipError);
}

TEST(ZipReader, RejectsDataThatBetraysItsClaimsWhenRead) {
    // Hardly compressible, so that half of its deflate data is still a plausible claim.
    std::mt19937 random(7);
    std::string content;
    // Four equally likely letters carry about two bits each, so the data stays near 17,500 bytes
    // or more. The fixed seed and plain modulo give the same content on every platform.
    for (int i = 0; i < 70000; ++i) content += static_cast<char>('a' + random() % 4);
    const auto lying = [&](auto change) {
        ZipWriter zip;
        zip.deflated("file.bin", content);
        change(zip.last());
        return zip.bytes();
    };
    const struct {
        const char* problem;
        std::string bytes;
    } cases[] = {
        {"more data than claimed", lying([](ZipWriter::Entry& e) { e.size -= 1; })},
        {"less data than claimed", lying([](ZipWriter::Entry& e) { e.size += 1; })},
        {"deflate stream cut short", lying([](ZipWriter::Entry& e) {
             e.data.resize(e.data.size() / 2);
             // Keeps the header in step with the shortened data, so the archive opens and the
             // missing end of the stream is found only while inflating.
             e.compressedSize = static_cast<std::uint32_t>(e.data.size());
         })},
        {"not deflate data",
         lying([](ZipWriter::Entry& e) { e.data.assign(e.data.size(), '\xff'); })},
        {"CRC differs", lying([](ZipWriter::Entry& e) { e.crc += 1; })},
        {"stored CRC differs",
         [] {
             ZipWriter zip;
             zip.stored("file.txt", "text");
             zip.last().crc = 0;
             return zip.bytes();
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // Opened outside EXPECT_THROW on purpose: an exception here fails the test, which proves
        // that the refusal comes from contents().
        const ZipArchive archive(c.bytes);
        EXPECT_THROW(archive.contents(archive.entries()[0]), ZipError);
    }
}

}  // namespace
}  // namespace lumivo::testing
