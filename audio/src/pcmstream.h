// WAVSTREAM1 and RAWSTREAM1 share one implementation (pcmstream.cpp); this is
// what the rest of the library and its tests see of it.
#pragma once

namespace kx {

// True when `stream` (a WAVSTREAM1 or RAWSTREAM1) is initialised and streams
// through three segments rather than holding its data whole.
bool pcmStreamIsStreaming(const void* stream);

}  // namespace kx
