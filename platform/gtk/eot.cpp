/*
 * Locates the font inside an EOT record and returns it without copying, by checking the header,
 * its sizes and finally the payload's own tag.
 */
#include "eot.h"

namespace platform::gtk {
namespace {

constexpr size_t kMagicOffset = 34;  // after EOTSize .. fsType
constexpr uint16_t kMagic = 0x504C;
constexpr uint32_t kFlagCompressed = 0x00000004;  // TTEMBED_TTCOMPRESSED
constexpr uint32_t kFlagXor = 0x10000000;         // TTEMBED_XORENCRYPTDATA

// Assembles little-endian bytes on any host: 24 03 00 00 gives 0x324, or 804. The caller must
// ensure that four bytes exist.
uint32_t ReadU32(std::string_view b, size_t at) {
  const auto u = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + k])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

uint16_t ReadU16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

bool IsSfntTag(std::string_view data) {
  if (data.size() < 4) return false;
  const std::string_view tag = data.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true";
}

}  // namespace

std::optional<std::string_view> SfntFromEot(std::string_view eot) {
  // These 36 bytes cover every fixed field read below.
  if (eot.size() < kMagicOffset + 2) return std::nullopt;
  const uint32_t eotSize = ReadU32(eot, 0);
  const uint32_t fontDataSize = ReadU32(eot, 4);
  const uint32_t version = ReadU32(eot, 8);
  const uint32_t flags = ReadU32(eot, 12);
  if (ReadU16(eot, kMagicOffset) != kMagic) return std::nullopt;
  if (version != 0x00010000 && version != 0x00020001 && version != 0x00020002)
    return std::nullopt;
  if (flags & (kFlagCompressed | kFlagXor)) return std::nullopt;
  // The order of the tests keeps the unsigned subtraction from wrapping. A record of 1000 bytes
  // with 800 of font data leaves a 200-byte header, so the font starts at offset 200.
  if (eotSize > eot.size() || fontDataSize > eotSize || eotSize - fontDataSize < kMagicOffset + 2)
    return std::nullopt;
  // In every EOT version the font data closes the record.
  const std::string_view data = eot.substr(eotSize - fontDataSize, fontDataSize);
  if (!IsSfntTag(data)) return std::nullopt;
  return data;
}

}  // namespace platform::gtk
