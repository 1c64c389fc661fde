#include "core/services/crash_report_delivery.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/http/http_child_lines.h"

namespace lumivo {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kStatus = "status ";
constexpr const char* kNotAPost = "Not a crash report line";
constexpr const char* kNotAnAnswer = "Not a crash report answer";

}  // namespace

std::string envelopePostLine(const EnvelopePost& post) {
    const Json line = {
        {"url", post.url}, {"auth", post.authHeader}, {"timeout_ms", post.timeLimit.count()}};
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

EnvelopePost parseEnvelopePostLine(std::string_view line) {
    const Json value = Json::parse(line, nullptr, false);
    if (!value.is_object()) throw std::invalid_argument(kNotAPost);
    try {
        return {value.at("url").get<std::string>(), value.at("auth").get<std::string>(),
                std::chrono::milliseconds(value.at("timeout_ms").get<std::int64_t>())};
    } catch (const Json::exception&) {
        throw std::invalid_argument(kNotAPost);
    }
}

std::string envelopeStatusLine(int status) { return std::string(kStatus) + std::to_string(status); }

int parseEnvelopeAnswer(std::string_view line) {
    if (line.starts_with(kStatus)) {
        const std::string_view digits = line.substr(kStatus.size());
        int status = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), status);
        if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
            return status;
        }
        throw std::invalid_argument(kNotAnAnswer);
    }
    const HttpChildEvent event = parseHttpChildLine(line);
    if (event.kind != HttpChildEvent::Kind::failure) throw std::invalid_argument(kNotAnAnswer);
    throw std::runtime_error(event.text);
}

}  // namespace lumivo
