// tools/levelgen: the small deterministic generator (xorshift32) both level generators draw
// from, so their output is the same everywhere.
//
// Contract
// - XorShift32(seed, salt): the state seed * 2654435761 + salt, then 8 steps. Next: one
//   xorshift32 step (13, 17, 5). Int(lo, hi): lo..hi inclusive, by Next modulo the span.
#pragma once

#include <cstdint>

struct XorShift32 {
  uint32_t s;
  XorShift32(uint32_t seed, uint32_t salt) : s(seed * 2654435761u + salt) {
    for (int i = 0; i < 8; ++i) Next();
  }
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int Int(int lo, int hiInclusive) {
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hiInclusive - lo + 1));
  }
};
