// Reader of the .res format: a sequence of records, each a header (data size,
// header size, type, name, data version, memory flags, language, version,
// characteristics) followed by the data, both DWORD-aligned. Types and names
// are either 0xFFFF and a number or a NUL-terminated UTF-16LE text.
#include "resources.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "module.h"

extern "C" {
// Weak symbols: a program linked without a resource blob still links, and both addresses are then
// null, which CurrentTable tests for.
extern const unsigned char platform_resource_blob[] __attribute__((weak));
extern const unsigned char platform_resource_blob_end[] __attribute__((weak));
}

namespace platform {
namespace {

// Holds either a number or a text; numbered tells which of the two counts.
struct ResourceId {
  bool numbered = false;
  WORD number = 0;
  std::wstring text;
};

// The parsed ids serve the matching, while info carries their display text. Its data pointer leads
// into the blob, which must therefore outlive the entry.
struct Entry {
  ResourceId type;
  ResourceId name;
  ResourceInfo info;
};

// begin and size tell which blob the entries came from; CurrentTable compares them to decide
// whether to parse again.
struct Table {
  const unsigned char* begin = nullptr;
  size_t size = 0;
  std::vector<Entry> entries;
};

// Guards the test blob's fields and g_tables. CurrentTable and Lookup do not lock, so their
// callers must hold it.
std::mutex g_resourcesMutex;
const unsigned char* g_testBlob = nullptr;
size_t g_testSize = 0;
bool g_testBlobSet = false;
// Tables are kept for the process's life: an HRSRC points into one.
std::deque<Table> g_tables;

// Put together from single bytes, so neither the alignment of p nor the host's byte order matters.
uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t AlignDword(size_t offset) { return (offset + 3) & ~static_cast<size_t>(3); }

// Reads one type or name and leaves pos behind it. Each read is first checked against end, the end
// of the record's header, so a text without its NUL fails instead of running on into the data.
bool ReadId(const unsigned char* blob, size_t end, size_t& pos, ResourceId& id) {
  if (pos + 2 > end) return false;
  if (Read16(blob + pos) == 0xFFFF) {
    if (pos + 4 > end) return false;
    id.numbered = true;
    id.number = Read16(blob + pos + 2);
    pos += 4;
    return true;
  }
  while (true) {
    if (pos + 2 > end) return false;
    const uint16_t unit = Read16(blob + pos);
    pos += 2;
    if (unit == 0) return true;
    id.text.push_back(static_cast<wchar_t>(unit));
  }
}

// Numbers are shown as "#24", a form that Requested accepts back.
std::wstring DisplayName(const ResourceId& id) {
  return id.numbered ? L"#" + std::to_wstring(id.number) : id.text;
}

std::vector<Entry> Parse(const unsigned char* blob, size_t size) {
  std::vector<Entry> entries;
  size_t pos = 0;
  while (pos + 8 <= size) {
    const uint32_t dataSize = Read32(blob + pos);
    const uint32_t headerSize = Read32(blob + pos + 4);
    // 16 bytes are the two sizes plus two numbered ids of four bytes each. The data size is
    // compared with what remains, because adding it up first could overflow. A record that does
    // not fit ends the scan, and the entries found before it are kept.
    if (headerSize < 16 || pos + headerSize > size || dataSize > size - pos - headerSize) break;
    const size_t headerEnd = pos + headerSize;
    Entry entry;
    size_t cursor = pos + 8;
    if (!ReadId(blob, headerEnd, cursor, entry.type) || !ReadId(blob, headerEnd, cursor, entry.name)) break;
    cursor = AlignDword(cursor);
    // DataVersion (4), MemoryFlags (2), LanguageId (2).
    if (cursor + 8 <= headerEnd) entry.info.language = Read16(blob + cursor + 6);
    // The leading empty record (type 0) marks the file as 32-bit; skip it.
    const bool marker = entry.type.numbered && entry.type.number == 0 && dataSize == 0;
    if (!marker) {
      entry.info.type = DisplayName(entry.type);
      entry.info.name = DisplayName(entry.name);
      entry.info.data = blob + headerEnd;
      entry.info.size = dataSize;
      entries.push_back(std::move(entry));
    }
    // The next record starts on a four-byte boundary: a 32-byte header at 0 with 5 bytes of data
    // ends at 37, so the next begins at 40.
    pos = AlignDword(headerEnd + dataSize);
  }
  return entries;
}

const Table& CurrentTable() {
  // A test blob takes precedence over the linked one. With neither, begin is null and the table
  // stays empty.
  const unsigned char* begin = g_testBlobSet ? g_testBlob : platform_resource_blob;
  size_t size = g_testBlobSet ? g_testSize : 0;
  const unsigned char* linkedBegin = platform_resource_blob;
  const unsigned char* linkedEnd = platform_resource_blob_end;
  if (!g_testBlobSet && linkedBegin && linkedEnd && linkedEnd > linkedBegin) {
    size = static_cast<size_t>(linkedEnd - linkedBegin);
  }
  // Parses only when the address or size differs from the last table's. Appending to a deque
  // leaves the earlier tables where they are, so handles into them stay valid.
  if (g_tables.empty() || g_tables.back().begin != begin || g_tables.back().size != size) {
    g_tables.push_back(Table{begin, size, begin ? Parse(begin, size) : std::vector<Entry>()});
  }
  return g_tables.back();
}

// A requested id: a MAKEINTRESOURCEW number, "#<decimal>", or a text.
ResourceId Requested(LPCWSTR id) {
  ResourceId requested;
  // Must come before any look at the characters: a small number stored in the pointer is not an
  // address to read from.
  if (IS_INTRESOURCE(id)) {
    requested.numbered = true;
    requested.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
    return requested;
  }
  if (id[0] == L'#' && id[1]) {
    // The loop stops once the number passes 0xFFFF, so it cannot overflow. "#24" gives the number
    // 24, while "#70000" and "#12a" are kept as texts.
    unsigned long number = 0;
    const wchar_t* p = id + 1;
    while (*p >= L'0' && *p <= L'9' && number <= 0xFFFF) number = number * 10 + static_cast<unsigned long>(*p++ - L'0');
    if (!*p && number <= 0xFFFF) {
      requested.numbered = true;
      requested.number = static_cast<WORD>(number);
      return requested;
    }
  }
  requested.text = id;
  return requested;
}

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

bool Matches(const ResourceId& stored, const ResourceId& wanted) {
  // A number never matches a text, even one with the same digits.
  if (stored.numbered || wanted.numbered) return stored.numbered == wanted.numbered && stored.number == wanted.number;
  if (stored.text.size() != wanted.text.size()) return false;
  for (size_t i = 0; i < stored.text.size(); ++i) {
    if (AsciiUpper(stored.text[i]) != AsciiUpper(wanted.text[i])) return false;
  }
  return true;
}

// Null with the Windows error when the type or the name is not there.
const Entry* Lookup(LPCWSTR type, LPCWSTR name, DWORD& error) {
  const Table& table = CurrentTable();
  if (table.entries.empty()) {
    error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return nullptr;
  }
  const ResourceId wantedType = Requested(type);
  const ResourceId wantedName = Requested(name);
  bool typeSeen = false;
  for (const Entry& entry : table.entries) {
    if (!Matches(entry.type, wantedType)) continue;
    typeSeen = true;
    if (Matches(entry.name, wantedName)) return &entry;
  }
  error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

}  // namespace

// The same search as FindResourceW, but without setting a last error. The pointer leads into the
// blob and is not the caller's to free.
std::optional<std::pair<const void*, size_t>> FindResourceData(LPCWSTR type, LPCWSTR name) {
  if (!type || !name) return std::nullopt;
  std::lock_guard<std::mutex> lock(g_resourcesMutex);
  DWORD error = 0;
  const Entry* entry = Lookup(type, name, error);
  if (!entry) return std::nullopt;
  return std::make_pair(entry->info.data, entry->info.size);
}

std::vector<ResourceInfo> ListResources() {
  std::lock_guard<std::mutex> lock(g_resourcesMutex);
  std::vector<ResourceInfo> list;
  for (const Entry& entry : CurrentTable().entries) list.push_back(entry.info);
  return list;
}

// Null data switches back to the linked blob. The bytes are not copied, so they must stay in place
// while entries or handles made from them are in use.
void SetResourceBlobForTesting(const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(g_resourcesMutex);
  g_testBlob = static_cast<const unsigned char*>(data);
  g_testSize = data ? size : 0;
  g_testBlobSet = data != nullptr;
}

}  // namespace platform

using platform::Entry;

extern "C" HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // Null stands for the executable; other modules, such as NtdllModule's, have no resources here.
  if (module && module != platform::ExecutableModule()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(platform::g_resourcesMutex);
  DWORD error = 0;
  const Entry* entry = platform::Lookup(type, name, error);
  if (!entry) {
    SetLastError(error);
    return nullptr;
  }
  // The handle is the entry's address. It stays valid after the lock is released because tables
  // are not removed from g_tables.
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(entry));
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The data is already in memory, so this only hands out its address, and LockResource passes the
  // same pointer on. The blob is const: callers must not write through it. The handle must come
  // from FindResourceW, since only null is checked.
  return const_cast<void*>(reinterpret_cast<const Entry*>(resource)->info.data);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

extern "C" DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<const Entry*>(resource)->info.size);
}
