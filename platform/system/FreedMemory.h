#pragma once
// Gives the memory that start-up used and freed back to the system: the C library keeps
// freed heap pages for reuse, and a gadget that runs for days never needs them again.
namespace dravik {

void returnFreedMemory();

} // namespace dravik
