#pragma once

#include <exception>
#include <functional>

namespace lumivo::win32 {

// Where errors that escape a handler (window procedure, timer, callback) end up: the program
// goes on running. Crash reporting installs itself here; without it the error goes to the
// debugger output.
void reportUnhandledError(std::exception_ptr error) noexcept;
void setUnhandledErrorHandler(std::function<void(std::exception_ptr)> handler);

}  // namespace lumivo::win32
