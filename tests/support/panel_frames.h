// Frames as the controller sends them, for the tests that play it.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Synchronised frame from the panel: AA DF type|n payload XOR(bytes 1 on).
inline Bytes sync_frame(uint8_t type, const Bytes &payload) {
  Bytes f{0xAA, 0xDF, static_cast<uint8_t>(type << 4 | payload.size())};
  f.insert(f.end(), payload.begin(), payload.end());
  uint8_t x = 0;
  for (size_t i = 1; i < f.size(); ++i) x ^= f[i];
  f.push_back(x);
  return f;
}
