#pragma once
// How the C library's allocator hands out memory in a windowed run.

namespace platform {

// Blocks of 128 KiB and more (decoded pictures, their copies on the way to a texture,
// the renderer's own buffers) get pages of their own, given back when freed, instead of
// the allocator's default of raising that bound to the largest block freed so far; in
// the shared heap such blocks leave megabytes of holes that no later allocation fills.
// Nothing large is allocated from frame to frame, so this costs no time. Does nothing
// where the C library has no such setting.
void KeepLargeBlocksApart();

}  // namespace platform
