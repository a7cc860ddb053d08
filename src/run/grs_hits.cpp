// The GRS hit list and the program text made from it.
#include "run/grs_hits.h"

#include <cstring>

namespace {

// Stops at N - 1 characters before looking at the next one, so the source needs no terminator: a
// 13-byte field takes 12 characters. The memset always has at least one byte left to clear, which
// ends the text. A null source gives an empty field.
template <std::size_t N>
void copyField(char (&to)[N], const char* from) {
  std::size_t n = 0;
  while (from && n < N - 1 && from[n] != '\0') {
    to[n] = from[n];
    ++n;
  }
  std::memset(to + n, 0, N - n);
}

template <std::size_t N>
bool sameText(const char (&a)[N], const char (&b)[N]) {
  return std::strncmp(a, b, N) == 0;
}

bool sameHit(const GrsHit& a, const GrsHit& b) {
  return sameText(a.freqA, b.freqA) && sameText(a.freqB, b.freqB) && sameText(a.dutyA, b.dutyA) &&
         sameText(a.dutyB, b.dutyB);
}

}  // namespace

void clearHits(GrsHitList& list) {
  list.hitCount = 0;
}

// The first of equal hits keeps its place, so the list stays in order of first appearance. Once it
// is full, new hits are dropped.
void addHit(const GrsHit& hit, GrsHitList& list) {
  if (list.hitCount >= GRS_HIT_CAPACITY) return;
  for (std::size_t i = 0; i < list.hitCount; ++i) {
    if (sameHit(list.hits[i], hit)) return;
  }
  list.hits[list.hitCount] = hit;
  ++list.hitCount;
}

GrsHit makeGrsHit(const char* freqA, const char* dutyA, const char* freqB, const char* dutyB) {
  GrsHit hit;
  copyField(hit.freqA, freqA);
  copyField(hit.dutyA, dutyA);
  copyField(hit.freqB, freqB);
  copyField(hit.dutyB, dutyB);
  return hit;
}

std::string grsHitsText(const GrsHitList& list) {
  std::string text;
  for (std::size_t i = 0; i < list.hitCount && i < GRS_HIT_CAPACITY; ++i) {
    const GrsHit& hit = list.hits[i];
    // Row A leads when it has a frequency. With A "1000" at "50" and B "200" at "25" the lines are
    // "backfreq b 200 25", "duty 50", "1000" and a blank one; without A they are "program b",
    // "duty 25", "200" and a blank one.
    if (hit.freqA[0] != '\0') {
      if (hit.freqB[0] != '\0') {
        text.append("backfreq b ").append(hit.freqB).append(" ").append(hit.dutyB).append("\n");
      }
      text.append("duty ").append(hit.dutyA).append("\n").append(hit.freqA).append("\n\n");
    } else {
      text.append("program b\nduty ")
          .append(hit.dutyB)
          .append("\n")
          .append(hit.freqB)
          .append("\n\n");
    }
  }
  return text;
}
