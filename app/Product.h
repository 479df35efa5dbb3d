// The product word and the other fixed words that the launcher names on disk
// and in the registry. The product word is one constant: everything derived
// from it (folder, registry key, records, application id) follows a change.
#pragma once

namespace product {

// Names the launcher folder, begins the start and repetition records, names
// the default main application and stands twice in the registry key.
inline constexpr char kProductWord[] = "Quarnel";

// The brand whose application id is "vqlt"; any other product word is "vxlt".
inline constexpr char kMainBrandWord[] = "Quarnel";
inline constexpr wchar_t kMainBrandAppId[] = L"vqlt";
inline constexpr wchar_t kOtherBrandAppId[] = L"vxlt";

// Launcher folder layout (the folder itself is the product word at the root
// of the system drive).
inline constexpr wchar_t kLogFolderName[] = L"logs";
inline constexpr wchar_t kLogBaseName[] = L"launcher";
inline constexpr wchar_t kRunOnceFlagName[] = L"LauncherNeverRan.flag";
inline constexpr wchar_t kMainApplicationExtension[] = L".exe";

// The launcher's version, written as "26.5.16.0". The version resource
// carries the same numbers; change both together.
inline constexpr unsigned kVersionNumbers[] = {26, 5, 16, 0};

}  // namespace product
