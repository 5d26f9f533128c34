/*
 * Decides whether the device is online by looking for a default route in the kernel's IPv4 and
 * IPv6 tables. The parsing takes plain text, apart from the reading, so it can be run on any
 * table.
 */
#include "platform/linux/route_network_status.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// A file that cannot be opened gives an empty text, which simply holds no routes.
std::string ReadAll(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr unsigned ROUTE_UP = 0x1;

}  // namespace

bool RouteNetworkStatus::HasDefaultRoute(const std::string& ipv4Table,
                                         const std::string& ipv6Table) {
  // IPv4: "Iface Destination Gateway Flags ..." with hexadecimal fields, one header line.
  std::istringstream v4(ipv4Table);
  std::string line;
  std::getline(v4, line);
  while (std::getline(v4, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    // A destination of all zeros matches every address, which makes it the default route; loopback
    // leads nowhere outside.
    if (iface == "lo" || destination != "00000000") continue;
    // Flags are hexadecimal bits: "0003" includes ROUTE_UP, "0002" does not.
    if (std::strtoul(flags.c_str(), nullptr, 16) & ROUTE_UP) return true;
  }
  // IPv6: destination, prefix length, ..., flags (9th field), interface (10th).
  std::istringstream v6(ipv6Table);
  while (std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string f[10];
    bool complete = true;
    for (auto& field : f) complete = complete && static_cast<bool>(fields >> field);
    if (!complete || f[9] == "lo") continue;
    // Both parts count: the zero address with a prefix longer than 0 is not a default route.
    if (f[0] != std::string(32, '0') || f[1] != "00") continue;
    if (std::strtoul(f[8].c_str(), nullptr, 16) & ROUTE_UP) return true;
  }
  return false;
}

bool RouteNetworkStatus::IsInternetAvailable() const {
  return HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"));
}

}  // namespace platform
