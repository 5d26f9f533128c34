#pragma once
// The desktop URL opener: hands checked links to the system's browser or store app
// through SDL_OpenURL (no shell is involved).

#include "engine/links/url_opener.h"

namespace platform {

class SdlUrlOpener : public engine::UrlOpener {
 protected:
  bool Launch(const std::string& url) override;
};

}  // namespace platform
