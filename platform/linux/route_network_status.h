#pragma once
// Desktop Linux: the internet counts as available when the routing table has a default
// route (read from /proc/net/route and /proc/net/ipv6_route); nothing is sent.

#include <string>

#include "engine/rate/network_status.h"

namespace platform {

class RouteNetworkStatus : public engine::NetworkStatus {
 public:
  bool IsInternetAvailable() const override;

  // The tables' text: true when one of them has a default route that is up.
  static bool HasDefaultRoute(const std::string& ipv4Table, const std::string& ipv6Table);
};

}  // namespace platform
