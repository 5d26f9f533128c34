#pragma once
// ALSA's library prints its own error lines to the terminal (eight of them when a machine
// has no sound card) before SDL reports that no device opens. Once SDL has loaded the
// library, its error handler can be replaced: the lines then go into our log at debug
// level, which the terminal does not show. ALSA speaks on whatever thread calls it (the
// device is opened on a thread of its own), so its lines are kept until the main thread
// writes them: the log's time stamps come from the game clock, the main thread's.

namespace platform {

// Sets ALSA's error handler when the library is loaded in this process (nothing
// otherwise). Looked up at run time: the program does not link against ALSA.
void RouteAlsaMessagesToLog();
// Writes the ALSA lines kept since the last call into the log (main thread).
void LogAlsaMessages();

}  // namespace platform
