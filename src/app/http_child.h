#pragma once

namespace lumivo {

// The program started as the child of ChildHttpClient: reads one request line from its
// standard input, makes the exchange over WinHTTP, writes each event to its standard output and
// returns the exit code (0 once the exchange has ended either way, 1 when it could not answer).
int runHttpChild();

}  // namespace lumivo
