// The GRS hits of a monitored run: the frequency and duty texts of channel
// rows A and B each time the generator raised its GRS flag, kept once each,
// and the program text made from them. No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 36 bytes: four NUL-terminated texts at fixed places.
struct GrsHit {
  char freqA[13] = {};  // at most 12 characters
  char dutyA[5] = {};   // at most 4 characters
  char freqB[13] = {};
  char dutyB[5] = {};
};
static_assert(sizeof(GrsHit) == 36, "a GRS hit is 36 bytes");

constexpr std::size_t GRS_HIT_CAPACITY = 1000;

struct GrsHitList {
  GrsHit hits[GRS_HIT_CAPACITY];
  std::uint16_t hitCount = 0;
};

// Sets the hit count to 0; the rows stay as they are.
void clearHits(GrsHitList& list);

// Adds a copy of hit unless the list is full or already holds an equal hit
// (all four texts equal).
void addHit(const GrsHit& hit, GrsHitList& list);

// A hit from the texts of rows A and B, each read within its field:
// frequencies of at most 12 characters, duties of at most 4.
GrsHit makeGrsHit(const char* freqA, const char* dutyA, const char* freqB, const char* dutyB);

// The program text made from the hits in use, in order (single-byte text).
std::string grsHitsText(const GrsHitList& list);
