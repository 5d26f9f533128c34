#pragma once
// The system's preferred languages, most preferred first, as "language" or
// "language-COUNTRY" codes ("pt-BR", "de"). Empty when the system names none. Works
// without SDL being initialised, so headless runs use it too.

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> PreferredLanguages();

}  // namespace platform
