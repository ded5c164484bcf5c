#pragma once
// Gives the memory that start-up used and freed back to the system: the C library keeps
// freed heap pages for reuse, and a gadget that runs for days never needs them again.
namespace dravik {

void returnFreedMemory();

// Large blocks (a save's text, a picture of the window) are given back the moment they are
// freed, whatever thread freed them. Without this the C library keeps the largest freed so
// far in the heap of the thread that freed it: a megabyte for the store's writer alone. Call
// before any thread starts.
void returnLargeBlocksAtOnce();

} // namespace dravik
