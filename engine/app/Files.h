#pragma once
// File-system services that depend on the operating system.
#include <filesystem>
#include <string>

namespace engine {

/// Replaces `file` with `contents` so that a crash at any moment leaves either the old or the new
/// file: write a temporary file in the same folder, flush it to disk, rename it over the target.
/// Throws std::system_error on failure (the old file is then untouched).
void writeFileAtomic(const std::filesystem::path& file, const std::string& contents);

/// Removes temporary files that writeFileAtomic left next to `file` when its process was killed
/// mid-write (their writer is no longer running).
void removeStaleTempFiles(const std::filesystem::path& file);

/// The folder where the game keeps the user's data: $XDG_DATA_HOME/parkrider, or
/// ~/.local/share/parkrider.
std::filesystem::path userDataDir();

} // namespace engine
