#pragma once
// Turns a decoded picture into tightly packed RGBA rows (width x 4 bytes, from the top).
//
// libswscale does not write exactly width x 4 bytes a row: its fast converters work in
// blocks of 8 or 16 pixels and leave the last pixels of a row unconverted when the row
// has no room for a whole block, and others write a pixel pair past an odd width. So it
// writes into a scratch picture laid out the way it needs (rows a multiple of 64 bytes,
// 64-byte aligned, with padding after the last row), and the rows are copied out from
// there. Guard bytes after the padding are checked after every picture: a write that
// reached them fails the clip instead of going unnoticed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace platform {

class FfmpegLibrary;

class PictureConverter {
 public:
  static constexpr size_t ROW_ALIGN = 64;  // bytes; covers the widest block swscale writes
  static constexpr size_t PADDING = 64;    // bytes after the last row
  static constexpr size_t GUARD = 64;      // bytes after the padding that must stay untouched

  explicit PictureConverter(const FfmpegLibrary& ff);
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // Converts `picture` (its own size and format) into `rgba`, resized to width x height x 4.
  // False, with `why` filled, when it cannot be converted.
  bool Convert(const AVFrame& picture, std::vector<uint8_t>& rgba, std::string& why);

 private:
  struct SwsFree {
    const FfmpegLibrary* lib;
    void operator()(SwsContext* c) const;
  };

  // Makes the scratch picture fit `width` x `height`; its first row starts at `Rows()`.
  void Fit(int width, int height);
  uint8_t* Rows();
  bool GuardIntact();

  const FfmpegLibrary& ff;
  std::unique_ptr<SwsContext, SwsFree> scaler;
  std::vector<uint8_t> scratch;
  size_t stride = 0;
  size_t rowsBytes = 0;
  int width = 0;
  int height = 0;
};

}  // namespace platform
