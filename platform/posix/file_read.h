// Whole-file reads of small host files (registry, /proc entries).
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace platform
