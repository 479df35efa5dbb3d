// Parser of regedit's export format ("Windows Registry Editor Version 5.00"
// or "REGEDIT4"). Lines that cannot be read are skipped, as regedit's import
// does; a file without the header is no export at all.
#include <cstdlib>

#include "registry.h"
#include "text.h"

namespace platform {
namespace {

// Parse keeps only keys below this root and stores their paths without it.
const std::wstring kMachineRoot = L"HKEY_LOCAL_MACHINE";

// The carriage return counts as blank, so trimming a line also removes the rest of a CRLF ending.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; }

std::wstring Trim(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::wstring(s.substr(b, e - b));
}

// The file's physical lines, decoded one at a time, so that only the file's
// bytes and the line at hand are held besides the hive.
class PhysicalLines {
 public:
  explicit PhysicalLines(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.size() >= 2 && static_cast<unsigned char>(bytes_[0]) == 0xFF &&
        static_cast<unsigned char>(bytes_[1]) == 0xFE) {
      utf16_ = true;
      bytes_.remove_prefix(2);
    } else if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") {
      bytes_.remove_prefix(3);
    }
  }

  // The next line without its LF; false after the last one.
  bool Next(std::wstring& line) {
    if (done_) return false;
    return utf16_ ? NextUtf16(line) : NextUtf8(line);
  }

 private:
  bool NextUtf8(std::wstring& line) {
    const size_t end = bytes_.find('\n', pos_);
    line = Utf8ToWide(bytes_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_));
    if (end == std::string_view::npos) done_ = true;
    pos_ = end + 1;
    return true;
  }

  bool NextUtf16(std::wstring& line) {
    line.clear();
    for (; pos_ + 1 < bytes_.size(); pos_ += 2) {
      const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes_[pos_]) |
                                                (static_cast<unsigned char>(bytes_[pos_ + 1]) << 8));
      if (unit == L'\n') {
        pos_ += 2;
        return true;
      }
      line.push_back(unit);
    }
    done_ = true;
    return true;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  bool utf16_ = false;
  bool done_ = false;
};

// Logical lines, trimmed: a line ending in a backslash continues on the next
// one (regedit wraps long hex data that way).
class LogicalLines {
 public:
  explicit LogicalLines(std::string_view bytes) : physical_(bytes) {}

  bool Next(std::wstring& line) {
    std::wstring part;
    bool any = false;
    line.clear();
    while (physical_.Next(part)) {
      any = true;
      line += Trim(part);
      const bool continues = !line.empty() && line.back() == L'\\' && line.front() != L'[';
      if (!continues) return true;
      line.pop_back();
    }
    return any;
  }

 private:
  PhysicalLines physical_;
};

// A quoted text starting at s[pos] (the opening quote); \\ and \" are the
// escapes. Leaves pos after the closing quote.
std::optional<std::wstring> ReadQuoted(const std::wstring& s, size_t& pos) {
  // For "C:\\Windows" in quotes the result is C:\Windows. The character after a backslash is taken
  // as it stands, whichever it is, and a missing closing quote gives no result.
  if (pos >= s.size() || s[pos] != L'"') return std::nullopt;
  std::wstring out;
  for (++pos; pos < s.size(); ++pos) {
    const wchar_t c = s[pos];
    if (c == L'"') {
      ++pos;
      return out;
    }
    if (c == L'\\' && pos + 1 < s.size()) {
      out.push_back(s[++pos]);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

// Writes the low byte first, the order in which RegistryValue keeps strings: "A" with its NUL
// gives 41 00 00 00. Quoted text needs the NUL added, while hex data brings its own.
std::vector<BYTE> Utf16Bytes(std::wstring_view units, bool withNul) {
  std::vector<BYTE> bytes;
  for (wchar_t u : units) {
    bytes.push_back(static_cast<BYTE>(u & 0xFF));
    bytes.push_back(static_cast<BYTE>((u >> 8) & 0xFF));
  }
  if (withNul) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The digit limit also guards against overflow: the callers allow at most 8 digits, which fit in
// 32 bits. Empty text, signs and a "0x" prefix are refused.
std::optional<unsigned long> ParseHexNumber(std::wstring_view s, size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  unsigned long value = 0;
  for (wchar_t c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned long>(d);
  }
  return value;
}

// "aa,bb,cc" (blanks allowed around the commas; empty data allowed).
std::optional<std::vector<BYTE>> ParseHexBytes(std::wstring_view s) {
  std::vector<BYTE> bytes;
  const std::wstring data = Trim(s);
  // A bare "hex:" is a valid value with no bytes.
  if (data.empty()) return bytes;
  size_t start = 0;
  while (true) {
    size_t comma = data.find(L',', start);
    const std::wstring item =
        Trim(std::wstring_view(data).substr(start, comma == std::wstring::npos ? std::wstring::npos
                                                                                 : comma - start));
    // One bad item rejects the whole list. A comma at the end leaves an empty item and so rejects
    // it too: "aa,bb," gives no result.
    const auto value = ParseHexNumber(item, 2);
    if (!value) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(*value));
    if (comma == std::wstring::npos) return bytes;
    start = comma + 1;
  }
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The text before the colon picks the type: "dword:" a number, "hex:" binary data, "hex(n):" data
// of type n. Text that opens with a quote is a REG_SZ. No result makes Parse skip the line.
std::optional<RegistryValue> ParseData(const std::wstring& data, bool ansiFile) {
  RegistryValue value;
  if (!data.empty() && data.front() == L'"') {
    size_t pos = 0;
    const auto text = ReadQuoted(data, pos);
    // Only blanks may follow the closing quote.
    if (!text || !Trim(std::wstring_view(data).substr(pos)).empty()) return std::nullopt;
    value.type = REG_SZ;
    value.bytes = Utf16Bytes(*text, true);
    return value;
  }
  const size_t colon = data.find(L':');
  if (colon == std::wstring::npos) return std::nullopt;
  // Folded, so that "dword", "DWORD" and "Hex(2)" are all recognised by the upper-case comparisons
  // below.
  const std::wstring kind = RegistryHive::Fold(Trim(std::wstring_view(data).substr(0, colon)));
  const std::wstring_view rest = std::wstring_view(data).substr(colon + 1);
  if (kind == L"DWORD") {
    const auto number = ParseHexNumber(Trim(rest), 8);
    if (!number) return std::nullopt;
    value.type = REG_DWORD;
    // Stored low byte first: dword:0000000a becomes 0A 00 00 00, the layout that ReadMachineDword
    // reads back.
    for (int i = 0; i < 4; ++i) value.bytes.push_back(static_cast<BYTE>((*number >> (8 * i)) & 0xFF));
    return value;
  }
  if (kind == L"HEX") {
    value.type = REG_BINARY;
  } else if (kind.size() > 5 && kind.compare(0, 4, L"HEX(") == 0 && kind.back() == L')') {
    // Cuts the digits out from between "HEX(" and ")": in "HEX(7)" that is size 6 minus 5, one
    // digit. The type number is hexadecimal as well.
    const auto type = ParseHexNumber(std::wstring_view(kind).substr(4, kind.size() - 5), 8);
    if (!type) return std::nullopt;
    value.type = static_cast<DWORD>(*type);
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexBytes(rest);
  if (!bytes) return std::nullopt;
  // REGEDIT4 files write string data in 8-bit characters.
  if (ansiFile && IsStringType(value.type)) {
    // Widens each byte to one unit, so 41 00 becomes 41 00 00 00. The NUL is already among the
    // bytes, so none is added. Readers then find UTF-16LE whichever header the file had.
    std::wstring units(bytes->begin(), bytes->end());
    *bytes = Utf16Bytes(units, false);
  }
  value.bytes = std::move(*bytes);
  return value;
}

}  // namespace

// Maps unit by unit, so the length stays the same. Parse, HasKey and Value must all fold this way,
// or lookups would miss stored keys.
std::wstring RegistryHive::Fold(std::wstring_view text) {
  std::wstring folded(text);
  for (wchar_t& c : folded) c = UpperUnit(c);
  return folded;
}

RegistryHive RegistryHive::Parse(std::string_view fileBytes) {
  RegistryHive hive;
  LogicalLines lines(fileBytes);
  std::wstring line;
  bool found = false;
  while (lines.Next(line)) {
    if (!line.empty()) {
      found = true;
      break;
    }
  }
  if (!found) return hive;
  bool ansiFile;
  if (line == L"Windows Registry Editor Version 5.00") {
    ansiFile = false;
  } else if (line == L"REGEDIT4") {
    ansiFile = true;
  } else {
    return hive;
  }

  // The values of the key being read; null outside a key of this root.
  std::map<std::wstring, RegistryValue>* currentKey = nullptr;
  const std::wstring foldedRoot = Fold(kMachineRoot);
  while (lines.Next(line)) {
    if (line.empty() || line.front() == L';') continue;
    if (line.front() == L'[') {
      currentKey = nullptr;
      if (line.back() != L']' || line.size() < 2) continue;
      std::wstring path = Fold(std::wstring_view(line).substr(1, line.size() - 2));
      if (!path.empty() && path.front() == L'-') continue;  // a deletion entry
      if (path.compare(0, foldedRoot.size(), foldedRoot) != 0) continue;
      if (path.size() > foldedRoot.size() && path[foldedRoot.size()] != L'\\') continue;
      size_t begin = foldedRoot.size();
      size_t end = path.size();
      while (begin < end && path[begin] == L'\\') ++begin;
      while (end > begin && path[end - 1] == L'\\') --end;
      currentKey = &hive.keys_[path.substr(begin, end - begin)];
      continue;
    }
    if (!currentKey) continue;
    std::wstring name;
    size_t pos = 0;
    if (line.front() == L'@') {
      pos = 1;
    } else {
      const auto quoted = ReadQuoted(line, pos);
      if (!quoted) continue;
      name = *quoted;
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != L'=') continue;
    const std::wstring data = Trim(std::wstring_view(line).substr(pos + 1));
    if (data == L"-") continue;  // a deletion entry
    if (auto value = ParseData(data, ansiFile)) {
      (*currentKey)[Fold(name)] = std::move(*value);
    }
  }
  return hive;
}

bool RegistryHive::HasKey(const std::wstring& keyPath) const {
  const std::wstring path = Fold(keyPath);
  if (path.empty()) return !keys_.empty();
  if (keys_.count(path)) return true;
  // An ancestor of a named key: the first key at or after "path\" begins so.
  const std::wstring below = path + L"\\";
  const auto next = keys_.lower_bound(below);
  return next != keys_.end() && next->first.compare(0, below.size(), below) == 0;
}

const RegistryValue* RegistryHive::Value(const std::wstring& keyPath, const std::wstring& name) const {
  const auto key = keys_.find(Fold(keyPath));
  if (key == keys_.end()) return nullptr;
  const auto value = key->second.find(Fold(name));
  return value == key->second.end() ? nullptr : &value->second;
}

}  // namespace platform
