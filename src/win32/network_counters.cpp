#include "win32/network_counters.h"

// In this order: the IP helper declares the interface table only after the IP definitions.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <memory>
#include <stdexcept>
#include <string>

#include "win32/system_library.h"

namespace lumivo::win32 {

namespace {

// The IP helper (and the name and network-store libraries it brings) is loaded when a rule
// first watches the network, not at every start.
struct IpHelperApi {
    SystemLibrary library{"iphlpapi.dll"};
    decltype(&::GetIfTable2) getIfTable2 = library.find("GetIfTable2");
    decltype(&::FreeMibTable) freeMibTable = library.find("FreeMibTable");
};

const IpHelperApi& ipHelper() {
    static const IpHelperApi api;
    return api;
}

struct InterfaceTableFreer {
    decltype(&::FreeMibTable) freeTable;
    void operator()(MIB_IF_TABLE2* table) const { freeTable(table); }
};

}  // namespace

std::vector<InterfaceOctets> networkInterfaceOctets() {
    const IpHelperApi& api = ipHelper();
    PMIB_IF_TABLE2 table = nullptr;
    const DWORD result = api.getIfTable2(&table);
    if (result != NO_ERROR) {
        throw std::runtime_error("Cannot read the network counters (" + std::to_string(result) +
                                 ")");
    }
    const std::unique_ptr<MIB_IF_TABLE2, InterfaceTableFreer> owner(table, {api.freeMibTable});
    std::vector<InterfaceOctets> counters;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        if (row.Type == IF_TYPE_SOFTWARE_LOOPBACK ||
            row.InterfaceAndOperStatusFlags.FilterInterface)
            continue;
        counters.push_back({row.InterfaceLuid.Value, row.InOctets + row.OutOctets});
    }
    return counters;
}

}  // namespace lumivo::win32
