// Byte scans over program texts, sixteen bytes at a time where the processor
// has SSE2, one at a time elsewhere; both give the same results. Used by the
// comment removal, the lower-casing and the line index, which must keep up
// with texts of tens of thousands of lines. No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bytescan {

inline char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

#if defined(__SSE2__)
// Bit k set where byte k of the sixteen at p equals c.
inline unsigned matches16(const char* p, char c) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// "A" to "Z" of sixteen bytes made "a" to "z"; every other byte stays.
inline __m128i lowerCase16(__m128i v) {
  // Shifted so that "A".."Z" become the 26 smallest signed values.
  const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(128 - 'A')));
  const __m128i upper = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
  return _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

// The first c in [p, end), or end.
inline const char* find(const char* p, const char* end, char c) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    if (const unsigned m = matches16(p, c)) return p + __builtin_ctz(m);
  }
#endif
  for (; p < end; ++p) {
    if (*p == c) return p;
  }
  return end;
}

// Copies [p, end) to out up to, not including, the first "#", lower-cased
// when Lower; returns where it stopped (the "#" or end) and advances out.
// out may be written up to sixteen bytes past what it keeps, never beyond
// out + (end - p).
template <bool Lower>
inline const char* copyUpToHash(const char* p, const char* end, char*& out) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16, out += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned hash =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('#'))));
    if (Lower) v = lowerCase16(v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    if (hash != 0) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(hash));
      out += k;
      return p + k;
    }
  }
#endif
  for (; p < end && *p != '#'; ++p) *out++ = Lower ? lowerCase(*p) : *p;
  return p;
}

// Lower-cases the n bytes at p in place.
inline void lowerCaseInPlace(char* p, std::size_t n) {
  char* const end = p + n;
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lowerCase16(v));
  }
#endif
  for (; p < end; ++p) *p = lowerCase(*p);
}

// Offsets of the line starts in [text + 1, text + length]: just after every
// "\n" of the text, or one further when a "\r" stands there. Writes at most
// room offsets into out and returns how many it wrote; endTrim[k] is how far
// the line that ends at the "\n" which gave out[k] ends before out[k]: 1 for
// the "\n", plus 1 for a "\r" before it and 1 for a "\r" skipped after it.
// text[length] must be readable (the text's NUL).
inline std::size_t lineStarts(const char* text, std::size_t length, std::uint32_t* out,
                              std::size_t room, std::uint8_t* endTrim) {
  std::size_t count = 0;
  auto add = [&](std::size_t feed) {
    const int before = feed > 0 && text[feed - 1] == '\r' ? 1 : 0;
    const int after = text[feed + 1] == '\r' ? 1 : 0;
    endTrim[count] = static_cast<std::uint8_t>(1 + before + after);
    out[count++] = static_cast<std::uint32_t>(feed + 1 + after);
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= length && count + 16 <= room; i += 16) {
    for (unsigned m = matches16(text + i, '\n'); m != 0; m &= m - 1)
      add(i + static_cast<std::size_t>(__builtin_ctz(m)));
  }
#endif
  for (; i < length && count < room; ++i) {
    if (text[i] == '\n') add(i);
  }
  return count;
}

}  // namespace bytescan
