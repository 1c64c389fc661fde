#include "core/services/media_player_scripts.h"

#include <initializer_list>

#include "core/file_uri.h"
#include "core/path_text.h"

namespace lumivo::media_players {

namespace {

std::string linesOf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string openLine(std::string_view mediaUri) {
    return "$p.Open([Uri]::new('" + std::string(mediaUri) + "'))";
}

}  // namespace

std::string psMediaUri(const Path& absolutePath) {
    const std::string uri = fileUri(pathText(absolutePath));
    std::string quoted;
    for (const char c : uri) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted;
}

std::string hostScript(std::string_view mediaUri) {
    // MediaPlayer loads in the background, so a known duration is what tells that the file is
    // open. READY is flushed at once because the reader may be waiting on a pipe. When the input
    // is closed ReadLine gives null and the loop ends, so the host does not wait forever without
    // its parent.
    return linesOf({
        "$ErrorActionPreference = 'Stop'",
        "Add-Type -AssemblyName PresentationCore",
        "$p = New-Object System.Windows.Media.MediaPlayer",
        openLine(mediaUri),
        "$deadline = [DateTime]::UtcNow.AddSeconds(8)",
        "do {",
        "  Start-Sleep -Milliseconds 20",
        "  if ([DateTime]::UtcNow -gt $deadline) { "
        "[Console]::Error.WriteLine('LOAD_FAIL'); exit 2 }",
        "} while (-not $p.NaturalDuration.HasTimeSpan)",
        "[Console]::Out.WriteLine('READY')",
        "[Console]::Out.Flush()",
        "while ($true) {",
        "  $line = [Console]::In.ReadLine()",
        "  if ($null -eq $line) { break }",
        "  switch ($line.Trim().ToLower()) {",
        "    'play' {",
        "      try { $p.Position = [TimeSpan]::Zero } catch {}",
        "      $p.Play()",
        "    }",
        "    'stop' {",
        "      try { $p.Pause() } catch {}",
        "      $p.Stop()",
        "      try { $p.Position = [TimeSpan]::Zero } catch {}",
        "    }",
        "    'quit' { $p.Close(); exit 0 }",
        "  }",
        "}",
    });
}

std::string oneShotScript(std::string_view mediaUri) {
    // The duration is tested again after the wait, since the loop ends both on success and on
    // timeout.
    return linesOf({
        "Add-Type -AssemblyName PresentationCore",
        "$p = New-Object System.Windows.Media.MediaPlayer",
        openLine(mediaUri),
        "$deadline = [DateTime]::UtcNow.AddSeconds(5)",
        "do { Start-Sleep -Milliseconds 20 } while (-not $p.NaturalDuration.HasTimeSpan -and "
        "[DateTime]::UtcNow -lt $deadline)",
        "if (-not $p.NaturalDuration.HasTimeSpan) { exit 2 }",
        "$p.Play()",
        "$end = $p.NaturalDuration.TimeSpan",
        "while ($p.Position -lt $end) { Start-Sleep -Milliseconds 100 }",
        "$p.Close()",
    });
}

std::vector<std::string> powershellArguments(std::string_view script) {
    // PowerShell takes all that follows -Command as the script, so that pair has to stay last.
    return {"-NoProfile",   "-Sta",   "-ExecutionPolicy", "Bypass",
            "-WindowStyle", "Hidden", "-Command",         std::string(script)};
}

}  // namespace lumivo::media_players
