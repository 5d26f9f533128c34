#pragma once
// ALSA's library prints its own error lines to the terminal (eight of them when a machine
// has no sound card) before SDL reports that no device opens. Once SDL has loaded the
// library, its error handler can be replaced: the lines then go into our log at debug
// level, which the terminal does not show.

namespace platform {

// Sets ALSA's error handler when the library is loaded in this process (nothing
// otherwise). Looked up at run time: the program does not link against ALSA.
void RouteAlsaMessagesToLog();

}  // namespace platform
