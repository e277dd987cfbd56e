// Pictures placed in an atlas that is sampled linearly sit in a block one pixel larger on every
// side, its rim a copy of the picture's edge, so that a sample at the picture's rim reads what
// sampling the picture's own clamped texture would. Internal to the desktop drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

/// Makes `block` the (w + 2) x (h + 2) RGBA block of the w x h RGBA picture `rgba` (rows in the
/// picture's order), each edge pixel repeated once outwards.
inline void PadWithEdges(const uint8_t* rgba, int w, int h, std::vector<uint8_t>& block) {
  const size_t rowBytes = size_t(w) * 4, blockRowBytes = rowBytes + 8;
  block.resize(blockRowBytes * (size_t(h) + 2));
  for (int by = 0; by < h + 2; ++by) {
    const int sy = by == 0 ? 0 : (by > h ? h - 1 : by - 1);
    uint8_t* row = &block[size_t(by) * blockRowBytes];
    std::memcpy(row + 4, rgba + size_t(sy) * rowBytes, rowBytes);
    std::memcpy(row, row + 4, 4);
    std::memcpy(row + rowBytes + 4, row + rowBytes, 4);
  }
}

}  // namespace engine
