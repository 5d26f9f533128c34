#pragma once
// In a browser: the internet counts as available when the browser says it is online
// (navigator.onLine); nothing is sent.

#include "engine/rate/network_status.h"

namespace platform {

class WebNetworkStatus : public engine::NetworkStatus {
 public:
  bool IsInternetAvailable() const override;
};

}  // namespace platform
