#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The snapshot file's lines (see BlacklistSnapshot), shared by its writer and its reader.
namespace zoobrix::snapshotformat {

inline constexpr std::string_view magicLine = "ZoobrixBlacklistSnapshot 2";
inline constexpr std::string_view endLine = "End";

inline constexpr std::string_view keyFilter = "Filter";
inline constexpr std::string_view keyBlacklistRule = "Kindonvriendelijk";
inline constexpr std::string_view keyMaker = "MakerSiteHost";
inline constexpr std::string_view keyProduct = "ProductSiteHost";
inline constexpr std::string_view keyShortener = "ShortenerHost";
inline constexpr std::string_view keyDataFolder = "DataFolder";
inline constexpr std::string_view keyIndex = "Index";
inline constexpr std::string_view keyGeneration = "Generation";
inline constexpr std::string_view keyChange = "Change";

// A value as a line holds it: "\\", "\n", "\r" and "\0" for those characters.
std::string escape(std::string_view value);
// Nothing for a value with an escape that is none of those.
std::optional<std::string> unescape(std::string_view value);

} // namespace zoobrix::snapshotformat
