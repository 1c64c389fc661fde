#pragma once

#include <exception>
#include <string>

namespace lumivo::testing {

// The message of a captured error, as a crash report would carry it.
inline std::string whatOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "(not a std::exception)";
    }
}

}  // namespace lumivo::testing
