// The executable's resources: the bytes of a compiled .res file that the
// build links in between platform_resource_blob and platform_resource_blob_end
// (weak: a program without them has no resources).
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ResourceInfo {
  std::wstring type;  // a name, or "#<number>" for a numbered type
  std::wstring name;  // likewise
  WORD language = 0;
  const void* data = nullptr;
  size_t size = 0;
};

// Type and name are MAKEINTRESOURCEW numbers or texts ("#23" is the number
// 23); texts compare without regard to ASCII letter case.
std::optional<std::pair<const void*, size_t>> FindResourceData(LPCWSTR type, LPCWSTR name);

// Every resource, in the order of the .res file.
std::vector<ResourceInfo> ListResources();

// Replaces the linked resources by the given .res bytes (null: back to the
// linked ones). The bytes must outlive their use.
void SetResourceBlobForTesting(const void* data, size_t size);

}  // namespace platform
