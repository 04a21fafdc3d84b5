/*
 * Builds scene objects from a JSON scene file and throws DataError, with the place, at the first
 * thing it cannot use. Loader walks the objects, expands prefabs and creates components; each
 * component's describe() then pulls its fields out of the JSON through a FieldReader. References
 * are only queued during that walk, since a target may come later in the data, and resolveRefs()
 * fills them in after the last object. Ids and queued references live in one Loader, which serves
 * a single load.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "engine/app/Engine.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/DataError.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Schema.h"

namespace engine {

using nlohmann::json;

namespace {

// Prefabs may instantiate prefabs; a chain this deep is a cycle in practice.
constexpr int kMaxPrefabDepth = 16;

// Keys that start with "//" are notes in the data, so the strict checks for unknown keys pass over
// them.
bool isComment(const std::string& key) {
    return key.rfind("//", 0) == 0;
}

/// A place in a data file, for error messages.
struct Where {
    std::string file;
    std::string path;
    [[noreturn]] void fail(const std::string& what) const {
        throw DataError(file, path.empty() ? "/" : path, what);
    }
    // Derives a new place and leaves this one unchanged, so one Where can serve a whole loop. From
    // "/objects", index 2 and then key "name" give "/objects/2/name".
    Where at(const std::string& key) const { return {file, jsonPath(path.empty() ? "/" : path, key)}; }
    Where at(std::size_t i) const { return {file, jsonPath(path.empty() ? "/" : path, i)}; }
};

/// A reference written in the data, resolved once every object exists.
struct PendingRef {
    // The texts are copies, because the patches that a prefab instance builds are temporary JSON
    // and are gone when references are resolved.
    Where where;
    std::string text;   // as written, for messages
    std::string id;     // object id
    std::string type;   // component type after '/', may be empty
    std::string prefix; // id scope of the file it came from ("" for the scene, "rider." inside a prefab)
    // One of these two is set, depending on the kind of field. It points at the field itself,
    // which must keep its address until resolveRefs() writes through it.
    Ref<SceneObject>* objectField = nullptr;
    ComponentRefField* componentField = nullptr;
};

class Loader;

/// Reads the fields of one record (a component, a nested struct or a list) from JSON.
class FieldReader : public Schema {
  public:
    // The JSON is held by reference and must outlive the reader. The prefix is the id scope in
    // which references of this record are looked up first.
    FieldReader(Loader& loader, const json& data, Where where, std::string prefix)
        : loader_(loader), data_(data), where_(std::move(where)), prefix_(std::move(prefix)) {}

    /// Keys that belong to the record's owner rather than to its fields.
    void ignoreKey(std::string key) { visited_.insert(std::move(key)); }
    /// Rejects keys no field took and required fields left unset.
    void finish(const std::string& owner) const;

    // As in the other visits, an absent key leaves the field alone: it keeps the component's
    // default or, in a patch on a prefab, the value the prefab gave it.
    void visit(const char* name, bool& v) override {
        if (auto* j = get(name)) {
            if (!j->is_boolean()) fail(name, "expected true or false, got " + jsonKind(*j));
            v = j->get<bool>();
        }
    }
    void visit(const char* name, int32_t& v) override {
        if (auto* j = get(name)) v = readInt(*j, name);
    }
    void visit(const char* name, float& v) override {
        if (auto* j = get(name)) v = readFloat(*j, name);
    }
    void visit(const char* name, std::string& v) override {
        if (auto* j = get(name)) {
            if (!j->is_string()) fail(name, "expected text, got " + jsonKind(*j));
            v = j->get<std::string>();
        }
    }
    void visit(const char* name, Vec2& v) override {
        if (auto* j = get(name)) {
            auto f = readFloats(*j, name, 2, 2);
            v = {f[0], f[1]};
        }
    }
    void visit(const char* name, Vec3& v) override {
        if (auto* j = get(name)) {
            auto f = readFloats(*j, name, 3, 3);
            v = {f[0], f[1], f[2]};
        }
    }
    void visit(const char* name, Quat& v) override {
        if (auto* j = get(name)) v = readRotation(*j, where_.at(name));
    }
    void visit(const char* name, Color& v) override {
        if (auto* j = get(name)) v = readColor(*j, name);
    }
    void visitEnum(const char* name, int32_t& v, std::span<const char* const> members) override;
    void visit(const char* name, Ref<SceneObject>& v) override;
    void visitComponent(const char* name, ComponentRefField& v) override;
    void visitAsset(const char* name, AssetRefBase& v) override;
    void visitList(const char* name, ListField& v) override;
    void visitStruct(const char* name, const std::function<void(Schema&)>& describe) override;
    // Names are only collected while describe() runs; finish() checks them afterwards.
    void markRequired(const char* name) override { required_.push_back(name); }
    void reject(const char* name, const std::string& what) override { fail(name, what); }

    // These two are static because Loader also reads an object's own transform with them, where no
    // FieldReader exists.
    static Quat readRotation(const json& j, const Where& w);
    static std::vector<float> readFloatList(const json& j, const Where& w, std::size_t minN,
                                            std::size_t maxN);

  private:
    // Finds the JSON for a field, or null when there is none, and marks the key as taken for
    // finish(). In a list the name is the index as text, supplied by visitList(), so "2" reads
    // element 2. Elements are not marked, because finish() looks for unknown keys only in objects.
    const json* get(const char* name) {
        if (data_.is_array()) {
            const std::size_t i = std::stoul(name);
            return i < data_.size() ? &data_[i] : nullptr;
        }
        auto it = data_.find(name);
        if (it == data_.end()) return nullptr;
        visited_.insert(name);
        return &*it;
    }
    [[noreturn]] void fail(const char* name, const std::string& what) const { where_.at(name).fail(what); }
    int32_t readInt(const json& j, const char* name) const;
    float readFloat(const json& j, const char* name) const {
        if (!j.is_number()) fail(name, "expected a number, got " + jsonKind(j));
        return j.get<float>();
    }
    std::vector<float> readFloats(const json& j, const char* name, std::size_t minN, std::size_t maxN) const {
        return readFloatList(j, where_.at(name), minN, maxN);
    }
    Color readColor(const json& j, const char* name) const;
    PendingRef parseRef(const json& j, const char* name, bool allowType) const;

    Loader& loader_;
    const json& data_;
    Where where_;
    std::string prefix_;
    std::set<std::string> visited_;
    std::vector<std::string> required_;
};

class Loader {
  public:
    explicit Loader(Engine& engine) : engine_(engine) {}

    std::vector<std::shared_ptr<SceneObject>> loadScene(const std::filesystem::path& file);

    Engine& engine() { return engine_; }
    void addRef(PendingRef r) { refs_.push_back(std::move(r)); }

  private:
    std::shared_ptr<SceneObject> buildObject(const json& j, const Where& w, const std::string& prefix,
                                             SceneObject* parent, int depth);
    std::shared_ptr<SceneObject> instantiatePrefab(const json& j, const Where& w, const std::string& prefix,
                                                   SceneObject* parent, int depth);
    void applyObject(SceneObject& o, const json& j, const Where& w, const std::string& prefix, bool merge,
                     int depth);
    void applyComponent(SceneObject& o, Component& c, const json& j, const Where& w,
                        const std::string& prefix);
    void registerId(const std::string& id, SceneObject& o, const Where& w);
    void resolveRefs();
    SceneObject* findId(const std::string& prefix, const std::string& id) const;
    const json& prefabData(const std::string& path, const Where& w);

    Engine& engine_;
    // Keyed by the full scoped id, such as "rider.wheel". The pointers do not own their objects;
    // the tree under construction does.
    std::unordered_map<std::string, SceneObject*> ids_;
    std::vector<PendingRef> refs_;
    // Parsed prefab files by path. References to entries are held while nested prefabs add more,
    // which works because inserting into an unordered_map never moves its elements.
    std::unordered_map<std::string, json> prefabs_;
    int anonymousPrefabs_ = 0;
};

// FieldReader ------------------------------------------------------------------------------------

void FieldReader::finish(const std::string& owner) const {
    // Must run after describe(), when the fields have marked the keys they know. A mistyped key
    // such as "colr" is then reported instead of leaving a default in place unnoticed.
    if (data_.is_object()) {
        for (auto& [key, v] : data_.items()) {
            if (isComment(key) || visited_.count(key)) continue;
            where_.at(key).fail("unknown field \"" + key + "\" (" + owner + " has no such field)");
        }
    }
    // References are still queued at this point, so the test looks at the JSON and not at the
    // field. An explicit null counts as missing.
    for (auto& name : required_) {
        auto it = data_.is_object() ? data_.find(name) : data_.end();
        if (it == data_.end() || it->is_null())
            where_.fail("missing required reference \"" + name + "\" of " + owner);
    }
}

int32_t FieldReader::readInt(const json& j, const char* name) const {
    // Layer masks use all 32 bits, so unsigned values up to 0xFFFFFFFF are taken as bit patterns.
    if (j.is_number_unsigned()) {
        // This branch comes before the signed one because is_number_integer() is also true for
        // unsigned values. 4294967295, a mask with all bits set, becomes -1 here.
        const auto u = j.get<uint64_t>();
        if (u > 0xFFFFFFFFull) fail(name, "integer out of range");
        return static_cast<int32_t>(static_cast<uint32_t>(u));
    }
    if (j.is_number_integer()) {
        const auto i = j.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            fail(name, "integer out of range");
        return static_cast<int32_t>(i);
    }
    // Whole numbers written with a fraction part pass, so 3.0 reads as 3 while 3.5 is rejected.
    // The range is tested before the cast, since casting a double that does not fit is undefined.
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(d);
        fail(name, "expected an integer, got " + j.dump());
    }
    fail(name, "expected an integer, got " + jsonKind(j));
}

std::vector<float> FieldReader::readFloatList(const json& j, const Where& w, std::size_t minN,
                                              std::size_t maxN) {
    // The wording "3 or 4" fits because callers pass bounds that are equal or one apart.
    const std::string shape =
        minN == maxN ? std::to_string(minN) : std::to_string(minN) + " or " + std::to_string(maxN);
    if (!j.is_array() || j.size() < minN || j.size() > maxN)
        w.fail("expected a list of " + shape + " numbers, got " + (j.is_array() ? j.dump() : jsonKind(j)));
    std::vector<float> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) w.at(i).fail("expected a number, got " + jsonKind(j[i]));
        out.push_back(j[i].get<float>());
    }
    return out;
}

// Three numbers are taken as Euler angles and four as a quaternion, which is brought to length 1:
// [0, 0, 0, 2] becomes [0, 0, 0, 1].
Quat FieldReader::readRotation(const json& j, const Where& w) {
    auto f = readFloatList(j, w, 3, 4);
    if (f.size() == 3) return Quat::euler(f[0], f[1], f[2]);
    const Quat q{f[0], f[1], f[2], f[3]};
    // The limit applies to the squared length, so it rejects lengths below about 0.000001 before
    // normalizing would divide by them.
    if (dot(q, q) < 1e-12f) w.fail("a quaternion of length 0 is no rotation");
    return q.normalized();
}

Color FieldReader::readColor(const json& j, const char* name) const {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string s = j.get<std::string>();
        auto hex = [&](std::size_t at) {
            const std::string part = s.substr(at, 2);
            char* end = nullptr;
            const long v = std::strtol(part.c_str(), &end, 16);
            if (part.size() != 2 || *end != '\0') fail(name, "bad colour \"" + s + "\"");
            return static_cast<float>(v) / 255.0f;
        };
        // The length is tested before any pair is read, because substr() throws an exception of
        // its own, without file or place, when it starts beyond the end.
        if (s.size() != 7 && s.size() != 9)
            fail(name, "expected a colour \"#rrggbb\" or [r, g, b, a], got \"" + s + "\"");
        if (s[0] != '#') fail(name, "bad colour \"" + s + "\"");
        // "#ff8000" gives 255, 128 and 0, so about 1.0, 0.502 and 0.0. Without a fourth pair the
        // colour is opaque.
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    auto f = readFloats(j, name, 3, 4);
    return {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}

// The stored value is the index into members, and the data may give either the exact name or that
// index. With members "Box" and "Sphere", both "Sphere" and 1 store 1, while 2 is out of range.
// The order of members is therefore part of the format for data that uses numbers.
void FieldReader::visitEnum(const char* name, int32_t& v, std::span<const char* const> members) {
    const json* j = get(name);
    if (!j) return;
    std::string list;
    for (const char* m : members)
        list += (list.empty() ? "" : ", ") + std::string(m);
    if (j->is_string()) {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (*j == members[i]) {
                v = static_cast<int32_t>(i);
                return;
            }
        fail(name, "unknown value \"" + j->get<std::string>() + "\" (one of: " + list + ")");
    }
    if (j->is_number_integer()) {
        const auto i = j->get<int64_t>();
        if (i < 0 || i >= static_cast<int64_t>(members.size()))
            fail(name, "value " + std::to_string(i) + " out of range (one of: " + list + ")");
        v = static_cast<int32_t>(i);
        return;
    }
    fail(name, "expected a member name (" + list + "), got " + jsonKind(*j));
}

// Splits the text at its first slash: "#door/Light" gives the id "door" and the type "Light", and
// "#door" leaves the type empty. Only the form is checked here, since the target may not have been
// built yet.
PendingRef FieldReader::parseRef(const json& j, const char* name, bool allowType) const {
    PendingRef r;
    r.where = where_.at(name);
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '#')
        r.where.fail(std::string("expected a reference \"#objectId") + (allowType ? "[/Type]" : "") +
                     "\" or null, got " + (j.is_string() ? "\"" + j.get<std::string>() + "\"" : jsonKind(j)));
    r.text = j.get<std::string>();
    std::string body = r.text.substr(1);
    if (auto slash = body.find('/'); slash != std::string::npos) {
        if (!allowType) r.where.fail("an object reference names no component: \"" + r.text + "\"");
        r.type = body.substr(slash + 1);
        body = body.substr(0, slash);
    }
    r.id = body;
    r.prefix = prefix_;
    return r;
}

void FieldReader::visit(const char* name, Ref<SceneObject>& v) {
    const json* j = get(name);
    if (!j) return;
    if (j->is_null()) {
        v.reset();
        return;
    }
    // The field keeps its old value until resolveRefs() runs, so describe() must not rely on the
    // target.
    PendingRef r = parseRef(*j, name, false);
    r.objectField = &v;
    loader_.addRef(std::move(r));
}

void FieldReader::visitComponent(const char* name, ComponentRefField& v) {
    const json* j = get(name);
    if (!j) return;
    if (j->is_null()) {
        v.assign(nullptr);
        return;
    }
    // Unlike an object reference, this one may name a type after the slash, to choose among the
    // components of the target.
    PendingRef r = parseRef(*j, name, true);
    r.componentField = &v;
    loader_.addRef(std::move(r));
}

void FieldReader::visitAsset(const char* name, AssetRefBase& v) {
    const json* j = get(name);
    if (!j) return;
    if (j->is_null()) {
        v.path.clear();
        v.setLoaded(nullptr);
        return;
    }
    static const std::string kPrefix = "asset:";
    if (!j->is_string() || j->get<std::string>().rfind(kPrefix, 0) != 0)
        fail(name, "expected an asset reference \"asset:path\" or null, got " +
                       (j->is_string() ? "\"" + j->get<std::string>() + "\"" : jsonKind(*j)));
    const std::string path = j->get<std::string>().substr(kPrefix.size());
    // The checks run before loading so that a missing loader or file is reported at this field's
    // place in the data. An asset already in the store passes without a file on disk.
    if (!AssetStore::hasLoader(v.assetType())) fail(name, "no loader for the asset type of \"" + path + "\"");
    AssetStore& store = loader_.engine().assets();
    // With an error code, a failing file system query returns false and ends in the message below
    // instead of a filesystem exception.
    std::error_code ec;
    if (!store.isLoaded(v.assetType(), path) && !std::filesystem::is_regular_file(store.fullPath(path), ec))
        fail(name, "dangling reference \"asset:" + path + "\": no such file in the assets folder");
    v.path = path;
    v.setLoaded(store.loadAny(v.assetType(), path));
}

void FieldReader::visitList(const char* name, ListField& v) {
    const json* j = get(name);
    if (!j) return;
    if (!j->is_array()) fail(name, "expected a list, got " + jsonKind(*j));
    // The full size is set before the first element is visited, because queued references keep the
    // addresses of element fields and growth between elements could move them.
    v.resize(j->size());
    // This reader works on the array itself and is asked for elements by index. A record in the
    // list arrives as visitStruct("0"), which opens a further reader for that one record.
    FieldReader items(loader_, *j, where_.at(name), prefix_);
    for (std::size_t i = 0; i < j->size(); ++i)
        v.visitElement(i, items, std::to_string(i).c_str());
}

void FieldReader::visitStruct(const char* name, const std::function<void(Schema&)>& describe) {
    const json* j = get(name);
    if (!j) return;
    if (!j->is_object()) fail(name, "expected an object, got " + jsonKind(*j));
    // The record gets its own reader, so its keys are checked against its own fields and cannot be
    // confused with equal names in the enclosing record.
    FieldReader inner(loader_, *j, where_.at(name), prefix_);
    describe(inner);
    inner.finish("the record \"" + std::string(name) + "\"");
}

// Loader -----------------------------------------------------------------------------------------

std::vector<std::shared_ptr<SceneObject>> Loader::loadScene(const std::filesystem::path& file) {
    const json doc = readJsonFile(file);
    const Where top{file.string(), ""};
    if (!doc.is_object()) top.fail("a scene is an object with \"objects\", got " + jsonKind(doc));
    for (auto& [key, v] : doc.items()) {
        if (isComment(key) || key == "objects") continue;
        // The scene name is checked for its type but not kept.
        if (key == "name") {
            if (!v.is_string()) top.at(key).fail("expected text, got " + jsonKind(v));
            continue;
        }
        top.at(key).fail("unknown key \"" + key + "\" (a scene has \"name\" and \"objects\")");
    }
    auto objects = doc.find("objects");
    if (objects == doc.end()) top.fail("missing \"objects\"");
    if (!objects->is_array()) top.at("objects").fail("expected a list of objects, got " + jsonKind(*objects));
    std::vector<std::shared_ptr<SceneObject>> roots;
    const Where list = top.at("objects");
    for (std::size_t i = 0; i < objects->size(); ++i)
        roots.push_back(buildObject((*objects)[i], list.at(i), "", nullptr, 0));
    // Runs once all roots are built, so a reference may point forward or into another root. The
    // roots list keeps the objects alive meanwhile.
    resolveRefs();
    return roots;
}

// Builds one object with its whole subtree. With a parent given, the parent's child list shares
// ownership, so applyObject() can ignore the result; a root lives on only through the returned
// pointer.
std::shared_ptr<SceneObject> Loader::buildObject(const json& j, const Where& w, const std::string& prefix,
                                                 SceneObject* parent, int depth) {
    if (!j.is_object()) w.fail("expected an object, got " + jsonKind(j));
    if (j.contains("prefab")) return instantiatePrefab(j, w, prefix, parent, depth);
    if (j.contains("overrides")) w.at("overrides").fail("\"overrides\" belongs to a prefab instance");
    auto o = std::make_shared<SceneObject>(engine_);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    if (auto id = j.find("id"); id != j.end()) {
        if (!id->is_string() || id->get<std::string>().empty())
            w.at("id").fail("expected a non-empty text id, got " + jsonKind(*id));
        // The object stores its id as written, while the table gets the scoped one: "wheel" inside
        // the instance "rider" is registered as "rider.wheel".
        o->setDataId(id->get<std::string>());
        registerId(prefix + id->get<std::string>(), *o, w.at("id"));
    }
    applyObject(*o, j, w, prefix, false, depth);
    return o;
}

// Each path is read and parsed at most once per load. The returned reference stays valid while
// nested prefabs are added to the map.
const json& Loader::prefabData(const std::string& path, const Where& w) {
    if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second;
    const auto file = engine_.config().assetsDir / path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        w.fail("no prefab file \"" + path + "\" in the assets folder");
    return prefabs_[path] = readJsonFile(file);
}

// Builds the prefab's object as if it stood in the scene, then patches it in two steps: first the
// instance's own keys on the root, then "overrides" on objects below it. Later steps win, so the
// instance has the last word over the prefab file.
std::shared_ptr<SceneObject> Loader::instantiatePrefab(const json& j, const Where& w,
                                                       const std::string& prefix, SceneObject* parent,
                                                       int depth) {
    const json& ref = j["prefab"];
    if (!ref.is_string()) w.at("prefab").fail("expected a prefab path, got " + jsonKind(ref));
    // Depth counts prefab levels only; plain children pass it on unchanged. Scene objects start at
    // 0, so 16 nested levels load and the 17th fails, which also stops a prefab that contains
    // itself.
    if (depth >= kMaxPrefabDepth)
        w.at("prefab").fail("prefabs nest too deep (a prefab that contains itself?)");
    const std::string path = ref.get<std::string>();
    const json& data = prefabData(path, w.at("prefab"));
    const Where prefabWhere{(engine_.config().assetsDir / path).string(), ""};
    if (!data.is_object()) prefabWhere.fail("a prefab is one object, got " + jsonKind(data));
    if (data.contains("prefab"))
        prefabWhere.at("prefab").fail("a prefab file cannot itself be a prefab instance");

    // Ids inside the prefab live in their own scope, reachable from the scene as "instance.inner".
    std::string instanceId;
    if (auto id = j.find("id"); id != j.end()) {
        if (!id->is_string() || id->get<std::string>().empty())
            w.at("id").fail("expected a non-empty text id, got " + jsonKind(*id));
        instanceId = id->get<std::string>();
    }
    // An instance "rider" in the scene opens the scope "rider.". One without an id gets
    // "~prefab1.", "~prefab2." and so on, so that equal ids in two unnamed instances do not
    // collide.
    const std::string inner =
        prefix + (instanceId.empty() ? "~prefab" + std::to_string(++anonymousPrefabs_) : instanceId) + ".";
    auto root = buildObject(data, prefabWhere, inner, parent, depth + 1);
    if (!instanceId.empty()) {
        // Replaces the id the prefab root gave itself. The root is then found as "rider" and, if
        // the prefab calls it "body", also as "rider.body".
        root->setDataId(instanceId);
        registerId(prefix + instanceId, *root, w.at("id"));
    }

    // The instance's own keys override the prefab root; "overrides" reaches into its children.
    json own = j;
    // These keys are handled here and are taken out of the copy; applyObject() would reject
    // "prefab" and "overrides" as unknown.
    own.erase("prefab");
    own.erase("id");
    json overrides;
    if (auto it = own.find("overrides"); it != own.end()) {
        overrides = *it;
        own.erase("overrides");
    }
    // The outer prefix is passed, not the inner one, because these keys are written in the file
    // that holds the instance. Its references are looked up there and reach into the prefab as
    // "#rider.wheel".
    applyObject(*root, own, w, prefix, true, depth + 1);
    if (!overrides.is_null()) {
        const Where ow = w.at("overrides");
        if (!overrides.is_object()) ow.fail("expected an object of child paths, got " + jsonKind(overrides));
        for (auto& [childPath, patch] : overrides.items()) {
            if (isComment(childPath)) continue;
            SceneObject* target = root->findByPath(childPath);
            // The root is refused as a target, since the instance's own keys are the way to patch
            // it.
            if (!target || target == root.get())
                ow.at(childPath).fail("the prefab has no child \"" + childPath + "\"");
            if (!patch.is_object()) ow.at(childPath).fail("expected an object, got " + jsonKind(patch));
            // Without this test applyObject() would skip "id" silently, and the author of the data
            // would not learn that the override had no effect.
            if (patch.contains("id") || patch.contains("prefab"))
                ow.at(childPath).fail("an override cannot change \"id\" or \"prefab\"");
            applyObject(*target, patch, ow.at(childPath), prefix, true, depth + 1);
        }
    }
    return root;
}

// Applies the keys of j to an object that already exists. Keys that are absent change nothing,
// which is what lets the same code fill a new object and patch a prefab. The merge flag matters
// only for components: it allows entries to match existing ones instead of always adding.
void Loader::applyObject(SceneObject& o, const json& j, const Where& w, const std::string& prefix, bool merge,
                         int depth) {
    // The object's own settings first, so that errors in its components can name it.
    std::vector<std::pair<std::string, const json*>> keys;
    // The pointers refer into j, which outlives this call, so no values are copied.
    for (auto& [key, v] : j.items())
        keys.emplace_back(key, &v);
    // The library iterates keys in sorted order, which would put "children" and "components" ahead
    // of "name". Both groups keep that order among themselves, so children are built before
    // components.
    std::stable_partition(keys.begin(), keys.end(),
                          [](auto& k) { return k.first != "components" && k.first != "children"; });
    for (auto& [key, value] : keys) {
        const json& v = *value;
        const Where kw = w.at(key);
        // The id was already handled by buildObject() or instantiatePrefab(), which know the scope
        // it belongs to.
        if (isComment(key) || key == "id") continue;
        if (key == "name") {
            if (!v.is_string()) kw.fail("expected text, got " + jsonKind(v));
            o.setName(v.get<std::string>());
        } else if (key == "tag") {
            if (!v.is_string()) kw.fail("expected text, got " + jsonKind(v));
            o.setTag(v.get<std::string>());
        } else if (key == "layer") {
            int layer = -1;
            if (v.is_string()) {
                layer = engine_.project().layerByName(v.get<std::string>());
                if (layer < 0) kw.fail("no layer named \"" + v.get<std::string>() + "\" in project.json");
            } else if (v.is_number_integer()) {
                layer = v.get<int>();
                if (layer < 0 || layer > 31) kw.fail("layer must be 0..31, got " + v.dump());
            } else {
                kw.fail("expected a layer index or name, got " + jsonKind(v));
            }
            o.setLayer(layer);
        } else if (key == "active") {
            if (!v.is_boolean()) kw.fail("expected true or false, got " + jsonKind(v));
            o.setActive(v.get<bool>()); // not live yet: no callbacks
        } else if (key == "position") {
            auto f = FieldReader::readFloatList(v, kw, 3, 3);
            o.setLocalPosition({f[0], f[1], f[2]});
        } else if (key == "rotation") {
            o.setLocalRotation(FieldReader::readRotation(v, kw));
        } else if (key == "scale") {
            // A single number scales all axes alike: 2 means (2, 2, 2).
            if (v.is_number()) {
                const float s = v.get<float>();
                o.setLocalScale({s, s, s});
            } else {
                auto f = FieldReader::readFloatList(v, kw, 3, 3);
                o.setLocalScale({f[0], f[1], f[2]});
            }
        } else if (key == "components") {
            if (!v.is_array()) kw.fail("expected a list of components, got " + jsonKind(v));
            // When merging onto a prefab, the n-th entry of a type patches the n-th component of
            // that type; entries beyond those add components.
            std::unordered_map<std::string, int> seen;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const json& cj = v[i];
                const Where cw = kw.at(i);
                if (!cj.is_object()) cw.fail("expected a component object, got " + jsonKind(cj));
                auto type = cj.find("type");
                if (type == cj.end() || !type->is_string()) cw.fail("a component needs a \"type\" name");
                const std::string typeName = type->get<std::string>();
                Component* target = nullptr;
                if (merge) {
                    // Counts earlier entries of this type in the list. If the prefab has one Light
                    // and the list has two, the first entry gets 0 and patches it; the second gets
                    // 1, finds no match and adds a Light. The countdown below runs only on
                    // components of the same type, so others in between do not shift it.
                    int nth = seen[typeName]++;
                    for (auto& c : o.components_)
                        if (typeName == c->typeName() && nth-- == 0) {
                            target = c.get();
                            break;
                        }
                }
                if (!target) {
                    auto c = ComponentRegistry::instance().create(typeName);
                    if (!c) cw.at("type").fail("unknown component type \"" + typeName + "\"");
                    // The plain pointer is taken before the move below hands the component over to
                    // the object.
                    target = c.get();
                    o.attachComponent(std::move(c));
                }
                applyComponent(o, *target, cj, cw, prefix);
            }
        } else if (key == "children") {
            if (!v.is_array()) kw.fail("expected a list of objects, got " + jsonKind(v));
            // New children are appended even when merging, so an instance adds to the prefab's
            // children here and changes existing ones through "overrides".
            for (std::size_t i = 0; i < v.size(); ++i)
                buildObject(v[i], kw.at(i), prefix, &o, depth);
        } else {
            kw.fail("unknown key \"" + key +
                    "\" (an object has id, name, tag, layer, active, position, rotation, scale, components, "
                    "children, prefab)");
        }
    }
}

// Fills one component from its JSON entry. The keys "type" and "enabled" belong to the entry and
// not to the component's fields, so they are marked as known; otherwise finish() would reject
// them.
void Loader::applyComponent(SceneObject& o, Component& c, const json& j, const Where& w,
                            const std::string& prefix) {
    FieldReader reader(*this, j, w, prefix);
    reader.ignoreKey("type");
    if (auto en = j.find("enabled"); en != j.end()) {
        if (!en->is_boolean()) w.at("enabled").fail("expected true or false, got " + jsonKind(*en));
        c.setEnabled(en->get<bool>()); // not created yet: no callbacks
        reader.ignoreKey("enabled");
    }
    // The component drives the reading: its describe() asks the reader for each field by name.
    // Only after that can finish() tell which keys were not asked for.
    c.describe(reader);
    reader.finish(std::string(c.typeName()) + " on \"" + o.name() + "\"");
}

void Loader::registerId(const std::string& id, SceneObject& o, const Where& w) {
    // emplace() leaves an existing entry alone and reports it, so the first owner of an id stays.
    // A scene object called "rider.wheel" also collides with "wheel" inside the instance "rider",
    // because both have the same key.
    if (!ids_.emplace(id, &o).second) w.fail("duplicate object id \"" + id + "\"");
}

SceneObject* Loader::findId(const std::string& prefix, const std::string& id) const {
    // Innermost scope first: "a.b." tries "a.b.id", then "a.id", then "id".
    std::string scope = prefix;
    while (true) {
        if (auto it = ids_.find(scope + id); it != ids_.end()) return it->second;
        if (scope.empty()) return nullptr;
        // Dropping the trailing dot first lets rfind() find the one before it: "a.b." becomes
        // "a.b" and then "a.". Next, "a" has no dot left, so the scope becomes empty and the plain
        // id is the last one tried.
        scope.pop_back();
        const auto dot = scope.rfind('.');
        scope = dot == std::string::npos ? "" : scope.substr(0, dot + 1);
    }
}

// Works through the queue in the order it was filled. A reference from a prefab instance comes
// after the prefab's own one for the same field, so the instance's target is written last.
void Loader::resolveRefs() {
    for (auto& r : refs_) {
        SceneObject* o = findId(r.prefix, r.id);
        if (!o) r.where.fail("dangling reference \"" + r.text + "\": no object has the id \"" + r.id + "\"");
        if (r.objectField) {
            *r.objectField = o->ref();
            continue;
        }
        const std::string expected = r.componentField->expectedType();
        bool done = false;
        for (auto& c : o->components_) {
            // Without a type in the text, the first component that the field accepts is taken.
            // With a type, the first component of that name decides: if the field refuses it, the
            // load fails at once with a message about the wrong type.
            if (!r.type.empty() && r.type != c->typeName()) continue;
            if (r.componentField->assign(c.get())) {
                done = true;
                break;
            }
            if (!r.type.empty())
                r.where.fail("\"" + r.text + "\" is a " + r.type + ", but the field needs a " + expected);
        }
        // Reached when the object has no component of the written type or, without one, none that
        // the field accepts. The message names whichever was looked for.
        if (!done)
            r.where.fail("dangling reference \"" + r.text + "\": object \"" + r.id + "\" has no " +
                         (r.type.empty() ? expected : r.type));
    }
}

} // namespace

std::vector<std::shared_ptr<SceneObject>> loadSceneData(Engine& engine, const std::filesystem::path& file) {
    // A new Loader for each call keeps ids from colliding between scenes and reads prefab files
    // afresh.
    Loader loader(engine);
    return loader.loadScene(file);
}

} // namespace engine
