/*
 * Turns a file into parsed JSON and builds the texts that error messages need: the kind of a value
 * and the pointer to its place. A file that cannot be opened and one with bad syntax both end in
 * DataError, so callers catch one type.
 */
#include "engine/scene/JsonFile.h"

#include <fstream>
#include <sstream>

#include "engine/scene/DataError.h"

namespace engine {

nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string(), "/", "cannot be read (missing or no permission)");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message carries the line and column.
        std::string what = e.what();
        // Cuts off the library's bracketed exception id in front of these words; if they are
        // absent, the message stays whole.
        if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
        throw DataError(file.string(), "/", "invalid JSON: " + what);
    }
}

std::string jsonKind(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return "an integer";
    case nlohmann::json::value_t::number_float:
        return "a number";
    case nlohmann::json::value_t::string:
        return "text";
    case nlohmann::json::value_t::array:
        return "a list";
    case nlohmann::json::value_t::object:
        return "an object";
    // Covers the library's binary and discarded kinds, which have no JSON text form.
    default:
        return "an unknown value";
    }
}

std::string jsonPath(const std::string& base, const std::string& key) {
    // JSON pointer escaping: '~' -> "~0", '/' -> "~1".
    std::string k;
    for (char c : key) {
        if (c == '~')
            k += "~0";
        else if (c == '/')
            k += "~1";
        else
            k += c;
    }
    // A base of "/" stands for the document root and counts as empty, so "/" plus "a/b" gives
    // "/a~1b" and not "//a~1b".
    return (base == "/" ? "" : base) + "/" + k;
}

std::string jsonPath(const std::string& base, std::size_t index) {
    return jsonPath(base, std::to_string(index));
}

} // namespace engine
