#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ports/http_client.h"

namespace lumivo {

// What passes between the program and the short-lived copy of itself that makes one HTTP
// exchange for it, so that the network stack is loaded only in a process that ends with the
// exchange. The request goes to the child's standard input as one line; the child answers on
// its standard output with one line per event, in the order HttpResponseHandler hears them.
// No line holds a line break of its own (the body travels as hexadecimal), so the pipe's line
// splitting cannot cut into an event.

std::string httpRequestLine(const HttpRequest& request);
// Throws std::invalid_argument for a line that httpRequestLine() did not write.
HttpRequest parseHttpRequestLine(std::string_view line);

std::string httpHeadLine(const HttpResponseHead& head);
std::string httpBodyLine(std::string_view bytes);
std::string httpCompleteLine();
// The failure's message, kept on one line.
std::string httpFailureLine(std::string_view message);

// One event of the child's answer.
struct HttpChildEvent {
    enum class Kind { head, body, complete, failure };
    Kind kind = Kind::failure;
    HttpResponseHead head;  // head
    std::string text;       // body: the bytes; failure: the message
};

// Throws std::invalid_argument for a line that none of the writers above wrote.
HttpChildEvent parseHttpChildLine(std::string_view line);

}  // namespace lumivo
