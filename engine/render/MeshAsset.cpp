/*
 * Turns a mesh file into a Mesh, picking the JSON or the OBJ reader by extension. Both readers
 * check position indices against the positions already read before using them, and report what
 * they reject as a DataError with the file and either a JSON path or a line number. When the file
 * gives no normals they are computed by recalculateNormals, which needs the positions and indices
 * complete and so comes last. The asset loader registered at the end goes through the same
 * loadMeshFile as direct callers.
 */
#include "engine/render/MeshAsset.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>

#include "engine/scene/AssetStore.h"
#include "engine/scene/DataError.h"

namespace engine {

namespace {

std::shared_ptr<Mesh> loadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string(), "/", "cannot open mesh file");
    // With exceptions turned off, bad syntax yields a discarded value, so the next test can raise
    // a DataError naming the file instead.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw DataError(file.string(), "/", "malformed JSON");
    auto m = std::make_shared<Mesh>();
    m->name = file.stem().string();
    // A missing key leaves the list empty and is no error here: missing normals are computed
    // later, and without positions any index fails. Errors name the entry, such as "/positions/3".
    auto vec3s = [&](const char* key, std::vector<Vec3>& out) {
        if (!j.contains(key)) return;
        const auto& a = j[key];
        if (!a.is_array())
            throw DataError(file.string(), std::string("/") + key, "expected a list of [x, y, z]");
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto& v = a[i];
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                throw DataError(file.string(), "/" + std::string(key) + "/" + std::to_string(i),
                                "expected [x, y, z]");
            out.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        }
    };
    vec3s("positions", m->positions);
    vec3s("normals", m->normals);
    if (j.contains("uvs")) {
        const auto& a = j["uvs"];
        for (std::size_t i = 0; a.is_array() && i < a.size(); ++i) {
            if (!a[i].is_array() || a[i].size() != 2)
                throw DataError(file.string(), "/uvs/" + std::to_string(i), "expected [u, v]");
            m->uvs.push_back({a[i][0].get<float>(), a[i][1].get<float>()});
        }
    }
    if (!j.contains("indices") || !j["indices"].is_array())
        throw DataError(file.string(), "/indices", "expected a list of vertex indices");
    const auto& idx = j["indices"];
    if (idx.size() % 3 != 0) throw DataError(file.string(), "/indices", "not a whole number of triangles");
    for (std::size_t i = 0; i < idx.size(); ++i) {
        // The position count is the limit, so positions must be read first: with 8 of them, 7
        // passes and 8 fails. The unsigned test turns away negative and fractional numbers before
        // the get.
        if (!idx[i].is_number_unsigned() || idx[i].get<uint64_t>() >= m->positions.size())
            throw DataError(file.string(), "/indices/" + std::to_string(i), "not the index of a position");
        m->indices.push_back(idx[i].get<uint32_t>());
    }
    // Normals share the index of their position, so a partial list cannot be matched up.
    if (!m->normals.empty() && m->normals.size() != m->positions.size())
        throw DataError(file.string(), "/normals", "needs one normal per position");
    if (m->normals.empty()) m->recalculateNormals();
    return m;
}

// OBJ keeps positions, uvs and normals in separate lists indexed per face corner; corners with
// the same triple share one vertex here.
std::shared_ptr<Mesh> loadObj(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string(), "line 1", "cannot open mesh file");
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    // Keyed by zero-based position, uv and normal index, with -1 for an absent uv or normal. One
    // position used with two uvs therefore becomes two vertices.
    std::map<std::tuple<long, long, long>, uint32_t> corners;
    auto m = std::make_shared<Mesh>();
    m->name = file.stem().string();
    std::string line;
    int lineNo = 0;
    bool anyNormal = false;
    // Always throws, so the lookups after a failed check are not reached. Capturing lineNo by
    // reference makes the message name the line being read.
    auto fail = [&](const std::string& what) {
        throw DataError(file.string(), "line " + std::to_string(lineNo), what);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "v" || tag == "vn") {
            Vec3 p;
            if (!(ls >> p.x >> p.y >> p.z)) fail("expected three numbers");
            (tag == "v" ? v : vn).push_back(p);
        } else if (tag == "vt") {
            Vec2 t;
            if (!(ls >> t.x >> t.y)) fail("expected two numbers");
            vt.push_back(t);
        } else if (tag == "f") {
            std::vector<uint32_t> face;
            std::string c;
            while (ls >> c) {
                long vi = 0, ti = 0, ni = 0;
                char* end = nullptr;
                vi = std::strtol(c.c_str(), &end, 10);
                // "7/2/5" sets all three, "7//5" leaves ti at 0 and "7/2" leaves ni at 0. OBJ
                // counts from 1, so 0 is free to mean absent.
                if (*end == '/') {
                    ++end;
                    if (*end != '/') ti = std::strtol(end, &end, 10);
                    if (*end == '/') ni = std::strtol(end + 1, &end, 10);
                }
                // Gives a zero-based index: 3 becomes 2, and with 8 entries read -1 becomes 7.
                // Negative values count back from the entries read so far, so they must be
                // resolved here and not after the whole file.
                auto resolve = [&](long i, std::size_t n) -> long { return i < 0 ? long(n) + i : i - 1; };
                vi = resolve(vi, v.size());
                ti = ti ? resolve(ti, vt.size()) : -1;
                ni = ni ? resolve(ni, vn.size()) : -1;
                // Index 0, or text that strtol cannot read as a number, resolves to -1 and is
                // refused here too.
                if (vi < 0 || vi >= long(v.size())) fail("face corner \"" + c + "\" names no vertex");
                if (ti >= long(vt.size()) || ni >= long(vn.size()))
                    fail("face corner \"" + c + "\" is out of range");
                auto key = std::make_tuple(vi, ti, ni);
                auto it = corners.find(key);
                if (it == corners.end()) {
                    anyNormal = anyNormal || ni >= 0;
                    // The up vector keeps normals at one per position; recalculateNormals
                    // overwrites it when no corner in the file names a normal.
                    it = corners
                             .emplace(key, m->addVertex(v[std::size_t(vi)],
                                                        ni >= 0 ? vn[std::size_t(ni)] : Vec3::up(),
                                                        ti >= 0 ? vt[std::size_t(ti)] : Vec2{}))
                             .first;
                }
                face.push_back(it->second);
            }
            if (face.size() < 3) fail("a face needs three corners");
            // Fans around the first corner in file order: corners 0, 1, 2, 3 give (0, 1, 2) and
            // (0, 2, 3).
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                m->addTriangle(face[0], face[k], face[k + 1]);
        }
    }
    if (!anyNormal) m->recalculateNormals();
    return m;
}

// Fits loadMeshFile to the loader signature; the store goes unused because neither reader follows
// references to other assets.
std::shared_ptr<Mesh> loadMeshAsset(const std::filesystem::path& file, AssetStore&) {
    return loadMeshFile(file);
}

} // namespace

std::shared_ptr<Mesh> loadMeshFile(const std::filesystem::path& file) {
    // Only the last suffix counts and the match is exact: "rail.mesh.json" gives ".json", and
    // everything but ".obj" is read as JSON.
    return file.extension() == ".obj" ? loadObj(file) : loadJson(file);
}

ENGINE_REGISTER_ASSET_LOADER(Mesh, loadMeshAsset);

} // namespace engine
