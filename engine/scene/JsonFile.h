#pragma once
// Reading JSON data files with errors that name the file and the place.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// Parses a JSON file; throws DataError naming the file for a missing, unreadable or invalid one.
nlohmann::json readJsonFile(const std::filesystem::path& file);

/// The kind of a JSON value as error messages name it ("a number", "text", "a list", ...).
std::string jsonKind(const nlohmann::json& v);

/// Appends a key or index to a JSON pointer ("/objects" + 2 -> "/objects/2").
std::string jsonPath(const std::string& base, const std::string& key);
std::string jsonPath(const std::string& base, std::size_t index);

} // namespace engine
