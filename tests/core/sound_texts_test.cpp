// The exact texts the sound service hands to MCI and PowerShell, and how they are quoted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/file_uri.h"
#include "core/line_splitter.h"
#include "core/path_text.h"
#include "core/services/mci_commands.h"
#include "core/services/media_player_scripts.h"
#include "core/services/sound_import.h"

namespace lumivo {
namespace {

using Strings = std::vector<std::string>;

TEST(FileUri, IsTheRfc8089UriWithUtf8PercentEncoding) {
    // Backslashes become slashes. A drive path gets three slashes, while a network path gets two
    // because its server becomes the host part. Bytes are encoded one by one, so the dash E2 80 93
    // turns into %E2%80%93. A single quote stays as it is, which psMediaUri has to deal with.
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"C:\\Users\\Ann\\Music\\alarm.mp3", "file:///C:/Users/Ann/Music/alarm.mp3"},
        {"C:\\My Music\\a b.wav", "file:///C:/My%20Music/a%20b.wav"},
        {"C:\\Music\\Don't Stop.mp3", "file:///C:/Music/Don't%20Stop.mp3"},
        {"C:\\Music\\say \"hi\".mp3", "file:///C:/Music/say%20%22hi%22.mp3"},
        {"C:\\Musik\\Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x80\x93 1.mp3",
         "file:///C:/Musik/Gr%C3%BC%C3%9Fe%20%E2%80%93%201.mp3"},
        {"C:\\50% #1 [x]{y}^`|<>?.mp3",
         "file:///C:/50%25%20%231%20%5Bx%5D%7By%7D%5E%60%7C%3C%3E%3F.mp3"},
        {"C:\\keep\\-._~!$&()*+,;=@.mp3", "file:///C:/keep/-._~!$&()*+,;=@.mp3"},
        {"\\\\server\\share\\alarm.mp3", "file://server/share/alarm.mp3"},
        {"/tmp/a b.wav", "file:///tmp/a%20b.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(fileUri(c.path), c.uri) << c.path;
}

TEST(PsMediaUri, DoublesSingleQuotesForPowerShellsSingleQuotedString) {
    // The URI keeps single quotes, and one of them would end the PowerShell string early. Doubled,
    // each reads back as one quote, so PowerShell sees the plain URI again.
    EXPECT_EQ(media_players::psMediaUri(std::filesystem::path("C:\\Ann's 'x'.mp3")),
              "file:///C:/Ann''s%20''x''.mp3");
}

TEST(QuoteArgument, FollowsTheWindowsCommandLineRules) {
    const struct {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"-NoProfile", "-NoProfile"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"two\nlines\n", "\"two\nlines\n\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\path\\", "C:\\path\\"},
        {"C:\\a dir\\", "\"C:\\a dir\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"a\\b c", "\"a\\b c\""},
        {"'single' $quotes", "\"'single' $quotes\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteArgument(c.argument), c.quoted) << c.argument;
}

TEST(CommandLine, QuotesTheProgramOnlyForWhiteSpace) {
    // The program name follows a simpler rule than the arguments: quotes are put round it when it
    // holds white space, and its backslashes stay single.
    EXPECT_EQ(commandLine("taskkill.exe", {"/F", "/T", "/PID", "4242"}),
              "taskkill.exe /F /T /PID 4242");
    EXPECT_EQ(commandLine("C:\\Program Files\\x\\stand in.exe", {"a b"}),
              "\"C:\\Program Files\\x\\stand in.exe\" \"a b\"");
}

// The script is one side of the protocol the service speaks. It prints READY once the duration is
// known, or exits with 2 after eight seconds, and only then reads play, stop and quit, trimmed and
// in any case. Closed input reads as null and ends it.
TEST(MediaHostCommandLine, IsWhatPowerShellReceives) {
    // The name has both a space and a single quote, so O'Neil shows percent encoding and quote
    // doubling together: Ann%20O''Neil.
    const std::string uri =
        media_players::psMediaUri(std::filesystem::path("C:\\Users\\Ann O'Neil\\timer_sound.mp3"));
    // Compared byte for byte, line breaks and the final one included. The whole script is one
    // quoted argument and holds no double quote, so nothing inside is escaped; a double quote
    // added to it would appear here as \".
    EXPECT_EQ(
        commandLine("powershell.exe",
                    media_players::powershellArguments(media_players::hostScript(uri))),
        R"(powershell.exe -NoProfile -Sta -ExecutionPolicy Bypass -WindowStyle Hidden -Command "$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName PresentationCore
$p = New-Object System.Windows.Media.MediaPlayer
$p.Open([Uri]::new('file:///C:/Users/Ann%20O''Neil/timer_sound.mp3'))
$deadline = [DateTime]::UtcNow.AddSeconds(8)
do {
  Start-Sleep -Milliseconds 20
  if ([DateTime]::UtcNow -gt $deadline) { [Console]::Error.WriteLine('LOAD_FAIL'); exit 2 }
} while (-not $p.NaturalDuration.HasTimeSpan)
[Console]::Out.WriteLine('READY')
[Console]::Out.Flush()
while ($true) {
  $line = [Console]::In.ReadLine()
  if ($null -eq $line) { break }
  switch ($line.Trim().ToLower()) {
    'play' {
      try { $p.Position = [TimeSpan]::Zero } catch {}
      $p.Play()
    }
    'stop' {
      try { $p.Pause() } catch {}
      $p.Stop()
      try { $p.Position = [TimeSpan]::Zero } catch {}
    }
    'quit' { $p.Close(); exit 0 }
  }
}
")");
}

// This script takes no input. It allows five seconds for the duration and exits with 2 without
// one; otherwise it plays until the position reaches the duration. The end of the process is
// therefore the end of the sound.
TEST(OneShotCommandLine, IsWhatPowerShellReceives) {
    const std::string uri =
        media_players::psMediaUri(std::filesystem::path("C:\\Sounds\\bell.wav"));
    EXPECT_EQ(
        commandLine("powershell.exe",
                    media_players::powershellArguments(media_players::oneShotScript(uri))),
        R"(powershell.exe -NoProfile -Sta -ExecutionPolicy Bypass -WindowStyle Hidden -Command "Add-Type -AssemblyName PresentationCore
$p = New-Object System.Windows.Media.MediaPlayer
$p.Open([Uri]::new('file:///C:/Sounds/bell.wav'))
$deadline = [DateTime]::UtcNow.AddSeconds(5)
do { Start-Sleep -Milliseconds 20 } while (-not $p.NaturalDuration.HasTimeSpan -and [DateTime]::UtcNow -lt $deadline)
if (-not $p.NaturalDuration.HasTimeSpan) { exit 2 }
$p.Play()
$end = $p.NaturalDuration.TimeSpan
while ($p.Position -lt $end) { Start-Sleep -Milliseconds 100 }
$p.Close()
")");
}

TEST(MciCommands, OpenAttemptsNameThePathInQuotesThenTheDeviceThenTheAlias) {
    // The index is the order in which the service tries the clauses. The first two differ only in
    // case, and the last names no type, which leaves the choice of device to MCI. openCommand puts
    // the quotes round the path, so the path must hold none, which mediaPath sees to.
    const char* media = "C:/Music/a b.mp3";
    EXPECT_EQ(mci_commands::openCommand(media, mci_commands::kOpenDeviceClauses[0]),
              "open \"C:/Music/a b.mp3\" type mpegvideo alias lumivo_timer");
    EXPECT_EQ(mci_commands::openCommand(media, mci_commands::kOpenDeviceClauses[1]),
              "open \"C:/Music/a b.mp3\" type MPEGVideo alias lumivo_timer");
    EXPECT_EQ(mci_commands::openCommand(media, mci_commands::kOpenDeviceClauses[2]),
              "open \"C:/Music/a b.mp3\" type waveaudio alias lumivo_timer");
    EXPECT_EQ(mci_commands::openCommand(media, mci_commands::kOpenDeviceClauses[3]),
              "open \"C:/Music/a b.mp3\" alias lumivo_timer");
}

TEST(MciCommands, MediaPathIsAbsoluteWithForwardSlashesAndNoDoubleQuotes) {
    const std::string cwd = pathText(std::filesystem::current_path());
    // Relative paths are resolved against the folder the test happens to run in, so the expected
    // text is built from it, with the slashes turned as mediaPath turns them.
    std::string cwdSlashed = cwd;
    std::replace(cwdSlashed.begin(), cwdSlashed.end(), '\\', '/');
    // The rows differ by platform because a backslash separates folders only on Windows, and a
    // file name can hold a double quote only elsewhere.
    const struct {
        std::string path;
        std::string media;
    } cases[] = {
        {"alarm.wav", cwdSlashed + "/alarm.wav"},
        {"sub/Don't.mp3", cwdSlashed + "/sub/Don't.mp3"},
#ifdef _WIN32
        {"C:\\Music\\a b.mp3", "C:/Music/a b.mp3"},
        {"sub\\x.mp3", cwdSlashed + "/sub/x.mp3"},
#else
        {"/tmp/say \"hi\".mp3", "/tmp/say hi.mp3"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mci_commands::mediaPath(std::filesystem::path(c.path)), c.media) << c.path;
    }
}

TEST(SoundImportNames, TheCopyKeepsAnAcceptedExtensionInLowerCase) {
    // An extension that is not accepted falls back to mp3. Only the last one counts, so x.mp3.bak
    // is a bak file; a leading dot starts a name, not an extension; and the wav in dir.wav/x
    // belongs to the folder.
    const struct {
        const char* picked;
        const char* copy;
    } cases[] = {
        {"Song.MP3", "timer_sound.mp3"},    {"alarm.flac", "timer_sound.flac"},
        {"a.WAV", "timer_sound.wav"},       {"x.m4a", "timer_sound.m4a"},
        {"x.aac", "timer_sound.aac"},       {"x.Ogg", "timer_sound.ogg"},
        {"x.wma", "timer_sound.wma"},       {"clip.MP4", "timer_sound.mp4"},
        {"noextension", "timer_sound.mp3"}, {".hidden", "timer_sound.mp3"},
        {"x.opus", "timer_sound.mp3"},      {"x.mp3.bak", "timer_sound.mp3"},
        {"ends.", "timer_sound.mp3"},       {"dir.wav/x", "timer_sound.mp3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sound_import::copyFileName(std::filesystem::path(c.picked)), c.copy) << c.picked;
    }
}

TEST(SoundImportNames, ThePickerOffersSevenExtensions) {
    // The order is checked too. This is not the list copyFileName accepts, which also keeps mp4.
    EXPECT_EQ(sound_import::pickerFilter().extensions,
              (Strings{"mp3", "wav", "m4a", "aac", "ogg", "flac", "wma"}));
}

TEST(LineSplitter, CutsAtEveryKindOfLineBreakAcrossPieces) {
    // A \r\n pair is one break even when split between pieces, so the splitter has to remember a
    // \r at the end of a piece. Two \r in a row are two breaks with an empty line between them:
    // a\r\rb gives a, an empty line and b.
    const struct {
        Strings pieces;
        Strings lines;
    } cases[] = {
        {{"READY\n"}, {"READY"}},
        {{"RE", "ADY\r", "\nnext\n"}, {"READY", "next"}},
        {{"a\r\rb\n\n"}, {"a", "", "b", ""}},
        {{"one\rtwo\r\n"}, {"one", "two"}},
        {{"unfinished"}, {"unfinished"}},
    };
    for (const auto& c : cases) {
        LineSplitter splitter;
        Strings lines;
        const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
        for (const auto& piece : c.pieces) splitter.feed(piece, collect);
        // Hands over a last line that has no break, such as "unfinished". After text that ended in
        // a break it adds nothing, so READY\n stays one line.
        splitter.finish(collect);
        EXPECT_EQ(lines, c.lines) << c.pieces.front();
    }
}

}  // namespace
}  // namespace lumivo
