// Field decoding of the status record and the texts of row F.
#include "run/status_reply.h"

#include <cstdio>
#include <cstring>

std::string fieldText(const unsigned char* field, std::size_t size) {
  const void* nul = std::memchr(field, 0, size);
  const std::size_t n = nul ? std::size_t(static_cast<const unsigned char*>(nul) - field) : size;
  return std::string(reinterpret_cast<const char*>(field), n);
}

std::uint32_t StatusReply::number(std::size_t offset, std::size_t size) const {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes_[offset + i];
  return value;
}

std::string StatusReply::text(std::size_t offset, std::size_t size) const {
  return fieldText(bytes_ + offset, size);
}

std::string rowFFrequencyText(std::uint32_t raw) {
  if (raw == 0) return {};
  char text[32];
  // raw × 10^9 / 2^40 hertz
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(raw) / 1099.511627776);
  return text;
}

std::string rowFDutyText(std::uint8_t raw) {
  if (raw == 0) return {};
  char text[16];
  // 64 is 100 %
  std::snprintf(text, sizeof text, "%2.1f", static_cast<double>(raw) / 0.64);
  return text;
}
