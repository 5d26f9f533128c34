/*
 * Holds one pointer to the backend in use and falls back to a static headless instance while none
 * is set.
 */
#include "engine/rate/network_status.h"

namespace engine {

namespace {
NetworkStatus*& CurrentStorage() {
  static NetworkStatus* current = nullptr;
  return current;
}
}  // namespace

NetworkStatus::~NetworkStatus() {
  // Another backend may have taken the slot since.
  if (CurrentStorage() == this) CurrentStorage() = nullptr;
}

NetworkStatus& NetworkStatus::Current() {
  if (NetworkStatus* current = CurrentStorage()) return *current;
  static NetworkStatus headless;
  return headless;
}

void NetworkStatus::SetCurrent(NetworkStatus* status) {
  CurrentStorage() = status;
}

}  // namespace engine
