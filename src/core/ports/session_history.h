#pragma once

#include "core/services/session_origin.h"

namespace lumivo {

// Where the sessions are recorded as they start and end.
class SessionHistory {
public:
    virtual ~SessionHistory() = default;
    // Remembers now as the start of the session in progress, and how it started.
    virtual void sessionStarted(SessionSource source) = 0;
    // Records the session in progress, if any. Throws when the record cannot be written; it is
    // kept and written with the next one.
    virtual void sessionEnded() = 0;
};

}  // namespace lumivo
