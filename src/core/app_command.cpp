#include "core/app_command.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "core/i18n/translation.h"
#include "core/utf8_text.h"

namespace lumivo {

namespace {

// Enough of an argument to recognise it; the rest of a long one adds nothing to a message.
constexpr std::size_t kShownCharacters = 40;

// Besides judging a missing value, this decides whether the next argument is consumed as the
// value.
enum class ValueRule { none, optional, required };

struct OptionSpec {
    std::string_view name;
    AppCommandKind kind;
    ValueRule value;
};

// Names must be in lower case, as findOption() lowers only what was typed. An option that takes a
// value also needs its own case in withValue(), whose default refuses values.
constexpr OptionSpec kOptions[] = {
    {"--on", AppCommandKind::on, ValueRule::optional},
    {"--until", AppCommandKind::until, ValueRule::required},
    {"--while-pid", AppCommandKind::whilePid, ValueRule::required},
    {"--off", AppCommandKind::off, ValueRule::none},
    {"--toggle", AppCommandKind::toggle, ValueRule::none},
    {"--status", AppCommandKind::status, ValueRule::none},
    {"--show", AppCommandKind::show, ValueRule::none},
    {"--quit", AppCommandKind::quit, ValueRule::none},
    {"--tray", AppCommandKind::tray, ValueRule::none},
    {"--help", AppCommandKind::help, ValueRule::none},
    {"/?", AppCommandKind::help, ValueRule::none},
};

std::string quoted(std::string_view text) {
    return "'" + printableExcerpt(text, kShownCharacters) + "'";
}

// Changes A to Z alone, whatever the locale; other bytes, such as those of UTF-8 characters beyond
// ASCII, stay as they are.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Empty text fails, so an empty second argument, as in --on "", is refused as not being a number.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Only plain decimal digits (no sign, no spaces, no exponent) that fit in 64 bits.
std::optional<std::uint64_t> digitsValue(std::string_view text) {
    if (!allDigits(text)) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still be too many: 18446744073709551616 is one past the 64-bit limit and
    // gives an error here.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::variant<AppCommand, AppCommandError> withMinutes(std::string_view value) {
    if (!allDigits(value)) {
        return AppCommandError{
            fill(tr("--on takes a number of minutes, not {value}."), {{"value", quoted(value)}})};
    }
    const auto minutes = digitsValue(value);  // none: beyond 64 bits, so out of range too
    if (!minutes || *minutes < static_cast<std::uint64_t>(kMinCommandMinutes) ||
        *minutes > static_cast<std::uint64_t>(kMaxCommandMinutes)) {
        return AppCommandError{fill(tr("--on takes {min} to {max} minutes, not {value}."),
                                    {{"min", std::to_string(kMinCommandMinutes)},
                                     {"max", std::to_string(kMaxCommandMinutes)},
                                     {"value", quoted(value)}})};
    }
    return AppCommand{.kind = AppCommandKind::on, .minutes = static_cast<std::int64_t>(*minutes)};
}

// "H:MM" or "HH:MM", 00:00 to 23:59.
std::variant<AppCommand, AppCommandError> withTime(std::string_view value) {
    const auto colon = value.find(':');
    const bool shaped =
        colon != std::string_view::npos && (colon == 1 || colon == 2) && value.size() == colon + 3;
    const auto hour = shaped ? digitsValue(value.substr(0, colon)) : std::nullopt;
    const auto minute = shaped ? digitsValue(value.substr(colon + 1)) : std::nullopt;
    if (!hour || !minute || *hour > 23 || *minute > 59) {
        return AppCommandError{
            fill(tr("--until takes a time of day as HH:MM (00:00 to 23:59), not {value}."),
                 {{"value", quoted(value)}})};
    }
    return AppCommand{.kind = AppCommandKind::until,
                      .hour = static_cast<int>(*hour),
                      .minute = static_cast<int>(*minute)};
}

std::variant<AppCommand, AppCommandError> withProcessId(std::string_view value) {
    const auto id = digitsValue(value);
    if (!id || *id == 0 || *id > UINT32_MAX) {
        return AppCommandError{
            fill(tr("--while-pid takes a process id, not {value}."), {{"value", quoted(value)}})};
    }
    return AppCommand{.kind = AppCommandKind::whilePid,
                      .processId = static_cast<std::uint32_t>(*id)};
}

// `value` counts only when `given`.
std::variant<AppCommand, AppCommandError> withValue(const OptionSpec& option, bool given,
                                                    std::string_view value) {
    if (!given) {
        if (option.value == ValueRule::required) {
            return AppCommandError{option.kind == AppCommandKind::until
                                       ? tr("--until needs a time (HH:MM).")
                                       : tr("--while-pid needs a process id.")};
        }
        return AppCommand{.kind = option.kind};
    }
    switch (option.kind) {
        case AppCommandKind::on:
            return withMinutes(value);
        case AppCommandKind::until:
            return withTime(value);
        case AppCommandKind::whilePid:
            return withProcessId(value);
        default:
            return AppCommandError{fill(tr("{option} takes no value."), {{"option", option.name}})};
    }
}

// The result points into the constant table and stays valid; nullptr means an unknown name.
const OptionSpec* findOption(std::string_view name) {
    const std::string lower = lowerAscii(name);
    for (const OptionSpec& option : kOptions) {
        if (lower == option.name) return &option;
    }
    return nullptr;
}

}  // namespace

std::variant<AppCommand, AppCommandError> parseAppCommand(
    const std::vector<std::string>& arguments) {
    if (arguments.empty()) return AppCommand{};
    const std::string_view first = arguments.front();
    const bool longOption = first.starts_with("--");
    const auto equals = longOption ? first.find('=') : std::string_view::npos;
    const OptionSpec* option = findOption(first.substr(0, equals));
    if (!option) {
        const bool looksLikeOption = first.starts_with('-') || first.starts_with('/');
        const std::string named = quoted(first);
        return AppCommandError{looksLikeOption
                                   ? fill(tr("Unknown option {option}."), {{"option", named}})
                                   : fill(tr("Unknown command {command}."), {{"command", named}})};
    }

    bool given = false;
    std::string_view value;
    std::size_t used = 1;
    if (equals != std::string_view::npos) {
        value = first.substr(equals + 1);
        // "--off=" gives a value it cannot take; "--until=" gives none.
        given = !value.empty() || option->value == ValueRule::none;
        if (!given && option->value == ValueRule::optional) {
            return AppCommandError{tr("--on= needs a number of minutes.")};
        }
    } else if (option->value != ValueRule::none && arguments.size() > 1) {
        given = true;
        value = arguments[1];
        used = 2;
    }
    if (arguments.size() > used) {
        return AppCommandError{
            fill(tr("Unexpected argument {argument}: give one command at a time."),
                 {{"argument", quoted(arguments[used])}})};
    }
    return withValue(*option, given, value);
}

std::string appCommandUsage() {
    // One text, so that a translation can keep its columns aligned; the switches stay as they are.
    return tr(
        "Usage: Lumivo.exe [command]\n"
        "  (none)           start Lumivo, or show the copy that runs\n"
        "  --on             keep the PC awake until turned off\n"
        "  --on MINUTES     keep it awake for MINUTES (1 to 100000)\n"
        "  --until HH:MM    keep it awake until the next HH:MM (24-hour, local time)\n"
        "  --while-pid PID  keep it awake while process PID runs\n"
        "  --off            turn keeping awake off\n"
        "  --toggle         turn it off when on, else on with the saved auto-off\n"
        "  --status         print the status line\n"
        "  --show           show the window\n"
        "  --quit           quit Lumivo\n"
        "  --tray           start (or stay) hidden in the notification area\n"
        "  --help, /?       print this help\n"
        "Exit codes: 0 done (--status: on), 1 off, 2 error, 3 Lumivo is not running.\n");
}

std::string appCommandErrorText(const AppCommandError& error) {
    return error.message + "\n" + appCommandUsage();
}

}  // namespace lumivo
