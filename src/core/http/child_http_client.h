#pragma once

#include <memory>
#include <string>

#include "core/ports/child_process.h"
#include "core/ports/http_client.h"

namespace lumivo {

// GETs made by a short-lived copy of the program (`program`, started with kHttpChildSwitch),
// one child per exchange: the child loads the network stack and TLS, answers through its
// standard output (core/http/http_child_lines.h) and ends, so the program that stays running
// never holds them. Destroying an exchange ends its child.
class ChildHttpClient final : public HttpClient {
public:
    // The switch that makes a start of the program this child.
    static constexpr const char* kHttpChildSwitch = "--http-exchange";

    // `program`: the full path of the program's own executable, never a name to search for.
    ChildHttpClient(ChildProcessLauncher& launcher, std::string program);

    // Throws std::invalid_argument for an address that is not http(s), as a client in this
    // process would; whatever else stops the child's request arrives as onFailure.
    std::unique_ptr<HttpExchange> get(const HttpRequest& request,
                                      HttpResponseHandler& handler) override;

private:
    ChildProcessLauncher& _launcher;
    std::string _program;
};

// Whether `url` starts with http:// or https:// (ASCII case ignored) and names a host.
bool isHttpAddress(std::string_view url);

}  // namespace lumivo
