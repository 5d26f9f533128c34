/*
 * Converts decoded pictures of the pixel formats the scaler accepts to tightly packed RGBA.
 * Convert has FFmpeg write into an aligned scratch buffer with spare room behind the rows, checks
 * a guard pattern there for overruns, and then copies the rows without their alignment bytes to
 * the caller's vector. The scratch buffer and the scaler are kept between calls, so pictures of
 * one size and format reuse them.
 */
#include "platform/ffmpeg/picture_converter.h"

#include <algorithm>
#include <cstring>

#include "platform/ffmpeg/ffmpeg_library.h"

namespace platform {

namespace {
constexpr uint8_t GUARD_BYTE = 0xA5;
}  // namespace

void PictureConverter::SwsFree::operator()(SwsContext* c) const {
  lib->sws_freeContext(c);
}

PictureConverter::PictureConverter(const FfmpegLibrary& library)
    : ff(library), scaler(nullptr, {&library}) {}

PictureConverter::~PictureConverter() = default;

void PictureConverter::Fit(int newWidth, int newHeight) {
  if (newWidth == width && newHeight == height && !scratch.empty()) return;
  width = newWidth;
  height = newHeight;
  const size_t row = static_cast<size_t>(width) * 4;
  // Rounds up: at 64-byte alignment a width of 100 takes 400 bytes a row, stored as 448.
  stride = (row + ROW_ALIGN - 1) / ROW_ALIGN * ROW_ALIGN;
  rowsBytes = stride * static_cast<size_t>(height);
  // ROW_ALIGN more, so that the first row can start on a 64-byte boundary.
  scratch.assign(rowsBytes + PADDING + GUARD + ROW_ALIGN, 0);
}

uint8_t* PictureConverter::Rows() {
  const auto address = reinterpret_cast<uintptr_t>(scratch.data());
  // The outer remainder makes an aligned address move by 0, not by a full ROW_ALIGN.
  return scratch.data() + (ROW_ALIGN - address % ROW_ALIGN) % ROW_ALIGN;
}

bool PictureConverter::GuardIntact() {
  const uint8_t* guard = Rows() + rowsBytes + PADDING;
  return std::all_of(guard, guard + GUARD, [](uint8_t b) { return b == GUARD_BYTE; });
}

bool PictureConverter::Convert(const AVFrame& picture, std::vector<uint8_t>& rgba,
                               std::string& why) {
  if (picture.width <= 0 || picture.height <= 0) {
    why = "the picture has no size";
    return false;
  }
  // The old scaler is given up to FFmpeg, which returns it or frees it and makes another; keeping
  // ownership here could free it twice.
  scaler.reset(ff.sws_getCachedContext(
      scaler.release(), picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
      picture.width, picture.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) {
    why = "the picture format cannot be converted";
    return false;
  }
  Fit(picture.width, picture.height);
  std::memset(Rows() + rowsBytes + PADDING, GUARD_BYTE, GUARD);
  uint8_t* planes[4] = {Rows(), nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  const int rows =
      ff.sws_scale(scaler.get(), picture.data, picture.linesize, 0, height, planes, strides);
  if (!GuardIntact()) {
    why = "the picture converter wrote past its picture of " + std::to_string(width) + "x" +
          std::to_string(height);
    return false;
  }
  if (rows != height) {
    why = "the picture could not be converted";
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(rgba.data() + row * static_cast<size_t>(y),
                Rows() + stride * static_cast<size_t>(y), row);
  }
  return true;
}

}  // namespace platform
