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

// Gives the free pages inside the heap back to the system (a heap only shrinks from its
// top by itself, so what a scene load freed below live blocks stays resident). Walks the
// free lists once: 0.3 to 1 ms for the game's heap after a scene load.
void ReturnFreeHeapPages();

}  // namespace platform
