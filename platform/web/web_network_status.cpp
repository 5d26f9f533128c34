/*
 * Asks the browser's navigator.onLine afresh on each call; nothing is cached.
 */
#include "platform/web/web_network_status.h"

#include <emscripten.h>

namespace platform {

bool WebNetworkStatus::IsInternetAvailable() const {
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

}  // namespace platform
