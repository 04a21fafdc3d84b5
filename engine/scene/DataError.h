#pragma once
#include <stdexcept>
#include <string>

namespace engine {

/// Bad input data: a scene, prefab, UI document or asset file that cannot be used as it stands.
/// The message reads "file: place: what is wrong".
class DataError : public std::runtime_error {
  public:
    DataError(const std::string& file, const std::string& place, const std::string& what)
        : std::runtime_error(file + ": " + place + ": " + what) {}
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace engine
