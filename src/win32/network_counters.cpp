/*
 * Takes one snapshot of the system's interface table and reduces it to a traffic total for each
 * interface that passes the filter, identified by its LUID.
 */
#include "win32/network_counters.h"

// In this order: the IP helper declares the interface table only after the IP definitions.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <stdexcept>
#include <string>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

using UniqueInterfaceTable = Unique<PMIB_IF_TABLE2, &::FreeMibTable>;

}  // namespace

std::vector<InterfaceOctets> networkInterfaceOctets() {
    PMIB_IF_TABLE2 table = nullptr;
    const DWORD result = GetIfTable2(&table);
    if (result != NO_ERROR) {
        throw std::runtime_error("Cannot read the network counters (" + std::to_string(result) +
                                 ")");
    }
    // Frees the table on every way out, including an exception while the vector grows.
    const UniqueInterfaceTable owner(table);
    std::vector<InterfaceOctets> counters;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        if (row.Type == IF_TYPE_SOFTWARE_LOOPBACK ||
            row.InterfaceAndOperStatusFlags.FilterInterface)
            continue;
        // Both directions are added: 1000 octets in and 200 out give 1200. These are running
        // totals, so a rate needs the difference between two calls.
        counters.push_back({row.InterfaceLuid.Value, row.InOctets + row.OutOctets});
    }
    return counters;
}

}  // namespace lumivo::win32
