/*
 * Keeps one lid action as a small JSON file and, at start-up, writes back one that an earlier run
 * left there. save() and load() share two keys, and load() checks both values before returning
 * either, so a damaged file never reaches the power plan. restoreLeftLidAction() ties the steps
 * together: look, load, write to the plan, and only then remove the file.
 */
#include "core/session/lid_action_file.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/atomic_file.h"
#include "core/file_system.h"
#include "core/i18n/translation.h"
#include "core/path_text.h"
#include "core/services/json_values.h"

namespace lumivo {

namespace {

using nlohmann::ordered_json;

// The largest lid action Windows knows: 3, shut down.
constexpr std::int64_t kLastLidAction = 3;

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", as Windows writes a plan's GUID.
bool isSchemeGuid(const std::string& text) {
    // 38 is 32 hexadecimal digits, 4 dashes and 2 braces.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // Index 0 is the brace, so the first group of 8 fills 1 to 8 and its dash is at 9; groups
        // of 4 put the others at 14, 19 and 24.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        // std::isxdigit is undefined for negative values, which a plain char may hold for
        // non-ASCII bytes.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (dash ? c != '-' : !std::isxdigit(c)) return false;
    }
    return true;
}

}  // namespace

bool LidActionFile::exists() const {
    std::error_code error;
    // A file that cannot even be looked at counts as there: it must never be written over.
    return files::exists(_file, error) || error;
}

void LidActionFile::save(const LidAction& action) const {
    ordered_json object = ordered_json::object();
    object["scheme"] = action.scheme;
    object["lid_action_ac"] = action.onAc;
    writeFileAtomically(_file, object.dump(2) + "\n");
}

LidAction LidActionFile::load() const {
    const std::string text = readFile(_file);
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next check.
    const ordered_json object = ordered_json::parse(text, nullptr, false);
    if (!object.is_object()) throw UnreadableJson("the saved lid action is not a JSON object");
    const auto scheme = object.find("scheme");
    const auto onAc = object.find("lid_action_ac");
    // The order matters: get<std::string>() on another type would throw a JSON library exception,
    // which restoreLeftLidAction() does not catch.
    if (scheme == object.end() || !scheme->is_string() || !isSchemeGuid(scheme->get<std::string>()))
        throwUnreadable("scheme", "is not a power plan's GUID");
    // An unsigned number too large for int64 turns negative in the conversion and is refused by
    // the lower bound.
    if (onAc == object.end() || !onAc->is_number_integer() || onAc->get<std::int64_t>() < 0 ||
        onAc->get<std::int64_t>() > kLastLidAction)
        throwUnreadable("lid_action_ac", "is not a lid action");
    return {scheme->get<std::string>(), static_cast<std::uint32_t>(onAc->get<std::int64_t>())};
}

void LidActionFile::remove() const {
    std::error_code ignored;
    files::remove(_file, ignored);
}

Path LidActionFile::keepAside() const {
    Path aside = _file;
    aside += ".bad";
    files::rename(_file, aside);
    return aside;
}

std::optional<std::string> restoreLeftLidAction(const LidActionFile& file, PowerScheme& scheme) {
    if (!file.exists()) return std::nullopt;
    LidAction left;
    try {
        left = file.load();
    } catch (const UnreadableJson& error) {
        // Set first, so the message still names the right place when the rename fails.
        std::string where = pathText(file.path());
        try {
            where = pathText(file.keepAside());
        } catch (const std::system_error&) {
            // It stays where it is, and is looked at again next time.
        }
        return fill(tr("Lumivo could not read the lid action it kept for you ({error}), so it "
                       "left the power plan as it is; the file is {file}."),
                    {{"error", error.what()}, {"file", where}});
    } catch (const std::system_error& error) {
        // Unlike unreadable content, a failed read leaves the file under its own name, to be tried
        // again at the next start.
        return fill(tr("Lumivo could not read the lid action it kept for you: {error}."),
                    {{"error", error.what()}});
    }
    if (!scheme.writeLidAction(left)) {
        return tr(
            "Windows did not let Lumivo put back what closing the lid does; Lumivo tries again "
            "at its next start.");
    }
    // Only after Windows took the value: until then this file is the record of the user's action.
    file.remove();
    return std::nullopt;
}

}  // namespace lumivo
