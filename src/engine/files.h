#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qmv::engine {

std::optional<std::string> readFile(const std::filesystem::path& path);

// Writes a temporary file beside the target and renames it over the target, so that a reader
// (or a crash at any moment) sees either the old content or the new, never a torn file.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         bool ownerOnly = false);

}  // namespace qmv::engine
