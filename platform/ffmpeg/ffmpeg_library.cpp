/*
 * Opens the FFmpeg libraries at run time and fills the function pointers that callers use in place
 * of linked functions. The constructor opens the names in order and then has Bind look up each
 * function through Find. The first failure is kept as the problem text, and the handles are
 * dropped, so callers must check IsLoaded before they use a pointer.
 */
#include "platform/ffmpeg/ffmpeg_library.h"

#include <dlfcn.h>

namespace platform {

// The major version comes from the headers used in the build: a major of 60 for avcodec gives
// "libavcodec.so.60". Another major may lay out its structs differently from what this code was
// compiled against.
std::vector<std::string> FfmpegLibrary::DefaultNames() {
  auto name = [](const char* library, int major) {
    return std::string("lib") + library + ".so." + std::to_string(major);
  };
  return {name("avutil", LIBAVUTIL_VERSION_MAJOR), name("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
          name("swscale", LIBSWSCALE_VERSION_MAJOR), name("avcodec", LIBAVCODEC_VERSION_MAJOR),
          name("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

// As the libraries are opened with RTLD_NODELETE, this gives up the reference but leaves the code
// in memory.
void FfmpegLibrary::Closer::operator()(void* handle) const {
  dlclose(handle);
}

FfmpegLibrary::FfmpegLibrary(const std::vector<std::string>& names) {
  // RTLD_NOW resolves a library's functions as it opens, so an unusable one fails here and not in
  // the middle of a clip.
  for (const std::string& name : names) {
    // Kept in memory once opened: a codec library's threads and tables must not vanish
    // under a later clip.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      // Read once and before the handles are cleared: dlerror forgets its message when read, and
      // the dlclose calls could replace it. It may also return null.
      const char* why = dlerror();
      problem = "cannot open " + name + (why ? std::string(": ") + why : std::string());
      handles.clear();
      return;
    }
    handles.emplace_back(handle);
  }
  loaded = Bind();
  // Pointers found before the failure stay set, so a non-null pointer does not mean that the set
  // is usable.
  if (!loaded) handles.clear();
}

FfmpegLibrary::~FfmpegLibrary() = default;

// Tries the libraries in the order they were opened and takes the first match. The pointer type
// comes from the member passed in, which is declared from FFmpeg's own header.
template <typename Function>
bool FfmpegLibrary::Find(const char* name, Function& function) {
  for (const auto& handle : handles) {
    if (void* found = dlsym(handle.get(), name)) {
      function = reinterpret_cast<Function>(found);
      return true;
    }
  }
  if (problem.empty()) problem = std::string("no function ") + name;
  return false;
}

bool FfmpegLibrary::Bind() {
  // Every lookup runs, so that the problem names the first missing function.
  bool ok = true;
  // Unlike &&, &= still calls Find after a failure. If av_strerror and sws_scale are both missing,
  // the result is false and the problem reads "no function av_strerror".
  ok &= Find("av_log_set_level", av_log_set_level);
  ok &= Find("av_strerror", av_strerror);
  ok &= Find("av_dict_set", av_dict_set);
  ok &= Find("av_dict_free", av_dict_free);
  ok &= Find("av_frame_alloc", av_frame_alloc);
  ok &= Find("av_frame_free", av_frame_free);
  ok &= Find("av_frame_unref", av_frame_unref);
  ok &= Find("av_packet_alloc", av_packet_alloc);
  ok &= Find("av_packet_free", av_packet_free);
  ok &= Find("av_packet_unref", av_packet_unref);
  ok &= Find("avcodec_find_decoder", avcodec_find_decoder);
  ok &= Find("avcodec_get_name", avcodec_get_name);
  ok &= Find("avcodec_alloc_context3", avcodec_alloc_context3);
  ok &= Find("avcodec_free_context", avcodec_free_context);
  ok &= Find("avcodec_parameters_to_context", avcodec_parameters_to_context);
  ok &= Find("avcodec_open2", avcodec_open2);
  ok &= Find("avcodec_flush_buffers", avcodec_flush_buffers);
  ok &= Find("avcodec_send_packet", avcodec_send_packet);
  ok &= Find("avcodec_receive_frame", avcodec_receive_frame);
  ok &= Find("avformat_alloc_context", avformat_alloc_context);
  ok &= Find("avformat_open_input", avformat_open_input);
  ok &= Find("avformat_close_input", avformat_close_input);
  ok &= Find("avformat_find_stream_info", avformat_find_stream_info);
  ok &= Find("av_find_best_stream", av_find_best_stream);
  ok &= Find("av_guess_frame_rate", av_guess_frame_rate);
  ok &= Find("av_read_frame", av_read_frame);
  ok &= Find("av_seek_frame", av_seek_frame);
  ok &= Find("sws_getCachedContext", sws_getCachedContext);
  ok &= Find("sws_freeContext", sws_freeContext);
  ok &= Find("sws_scale", sws_scale);
  ok &= Find("swr_alloc_set_opts2", swr_alloc_set_opts2);
  ok &= Find("swr_init", swr_init);
  ok &= Find("swr_free", swr_free);
  ok &= Find("swr_get_out_samples", swr_get_out_samples);
  ok &= Find("swr_convert", swr_convert);
  return ok;
}

}  // namespace platform
