// Scene data: fields set by name with type checks, references resolved after every object exists,
// prefabs with overrides, and every kind of bad input rejected with "file: /json/path: what".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/DataError.h"
#include "engine/scene/ObjectCopy.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Schema.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

enum class Mode { Walk, Ride, Fly };
constexpr const char* kModeNames[] = {"Walk", "Ride", "Fly"};
// The parameter only picks this overload for Mode, and its value is not used. The names stand in
// enumerator order, so "Fly" at index 2 goes with Mode::Fly. A new enumerator needs its name at
// the same position, and the "Swim" case below, which spells out the whole list, must then change
// too.
std::span<const char* const> enumMemberNames(Mode) {
    return kModeNames;
}

/// A text asset: the file's contents.
struct TextAsset {
    std::string text;
};
// A file that cannot be opened gives an asset with empty text rather than an error. The
// dangling-reference case for notes/missing.txt therefore depends on the engine noticing the
// absent file, not on this function.
std::shared_ptr<TextAsset> loadText(const fs::path& file, AssetStore&) {
    std::ifstream in(file);
    // Stream buffer iterators copy the bytes as they are, keeping spaces and line ends, which
    // formatted extraction would drop. The empty braces make the end-of-stream iterator.
    return std::make_shared<TextAsset>(TextAsset{std::string(std::istreambuf_iterator<char>(in), {})});
}
ENGINE_REGISTER_ASSET_LOADER(TextAsset, loadText);

class Partner : public Component {
    ENGINE_COMPONENT(Partner)
  public:
    float weight = 1.0f;
    void describe(Schema& s) override { s.field("weight", weight); }
};

// A plain struct, not a component: it needs no registration and its describe is not virtual. As a
// list element it adds its index to the error path, as in /knots/0/size.
struct Knot {
    Vec3 position;
    float radius = 0.0f;
    void describe(Schema& s) {
        s.field("position", position);
        s.field("radius", radius);
    }
};

// The defaults differ from the values the scenes set, so a field that was skipped on load shows
// up. "default" also marks text that no scene or override has touched.
class Everything : public Component {
    ENGINE_COMPONENT(Everything)
  public:
    bool flag = false;
    int32_t count = 0;
    // Signed storage for a bit mask: the JSON may give it as an unsigned 32-bit number, and the
    // bits are kept.
    int32_t mask = 0;
    float speed = 0.0f;
    std::string text = "default";
    Vec2 v2;
    Vec3 v3;
    Quat q;
    Color color;
    Mode mode = Mode::Walk;
    Ref<SceneObject> other;
    ComponentRef<Partner> partner;
    AssetRef<TextAsset> note;
    std::vector<float> numbers;
    std::vector<ComponentRef<Partner>> partners;
    std::vector<Knot> knots;
    // Left out of describe on purpose, so a copy made by the engine must start at 0 whatever the
    // source object holds.
    int runtimeOnly = 0; // not serialized

    // The strings are the JSON keys and also appear in the error paths. Renaming one breaks the
    // scene texts and the expected messages below, even though the member keeps its name.
    void describe(Schema& s) override {
        s.field("flag", flag);
        s.field("count", count);
        s.field("mask", mask);
        s.field("speed", speed);
        s.field("text", text);
        s.field("v2", v2);
        s.field("v3", v3);
        s.field("q", q);
        s.field("color", color);
        s.field("mode", mode);
        s.field("other", other);
        s.field("partner", partner);
        s.field("note", note);
        s.field("numbers", numbers);
        s.field("partners", partners);
        s.field("knots", knots);
    }
};

class NeedsPartner : public Component {
    ENGINE_COMPONENT(NeedsPartner)
  public:
    ComponentRef<Partner> partner;
    // Unlike field, required rejects both a key that is absent and one set to null. Both cases are
    // in the bad input table.
    void describe(Schema& s) override { s.required("partner", partner); }
};

// Registration makes the class name usable as "type" in scene data. A name without it, such as
// "Nope", is an error.
ENGINE_REGISTER_COMPONENT(Partner);
ENGINE_REGISTER_COMPONENT(Everything);
ENGINE_REGISTER_COMPONENT(NeedsPartner);

// A scratch asset directory that lives as long as the object. The process id keeps test programs
// running side by side apart, but two instances in one process would share the directory, and the
// first to be destroyed would empty it for both. The tests declare it before the Engine, so the
// engine is destroyed first, while its files still exist.
struct Assets {
    fs::path dir = fs::temp_directory_path() / ("scene_loader_" + std::to_string(::getpid()));
    Assets() {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        // Written in the constructor so that the layer names are on disk before an Engine is given
        // this directory. "RampSurface" is layer 4 in the checks below.
        write("project.json", R"({"layers": {"0": "Default", "4": "RampSurface"}})");
        write("notes/hello.txt", "hello");
    }
    ~Assets() { fs::remove_all(dir); }
    // Creates missing parent directories and replaces a file that already exists. The stream is a
    // temporary, so it is flushed and closed at the end of its statement and the returned path can
    // be read at once.
    fs::path write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

// The text goes straight into the list, so its first object is at /objects/0 in error paths.
// Several objects need commas between them, and the caller supplies those.
std::string sceneWith(const std::string& objects) {
    return R"({"name": "T", "objects": [)" + objects + "]}";
}

} // namespace

TEST(SceneLoader, SetsEveryFieldKindAndResolvesReferences) {
    Assets a;
    Engine e(EngineConfig{.assetsDir = a.dir});
    // "#side" is used before the object with that id appears in the file, so this scene loads only
    // if references are resolved after the objects are created. The lists mix "#side", where the
    // field's type picks the component, with "#main/Partner", which names it.
    a.write("scenes/Full.scene.json", sceneWith(R"(
        {"id": "main", "name": "Main", "tag": "Player", "layer": "RampSurface", "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": 2,
         "components": [{"type": "Everything", "flag": true, "count": 7, "mask": 4294967295, "speed": 2.5,
                         "text": "hi", "v2": [1, 2], "v3": [1, 2, 3], "q": [0, 0, 0, 1], "color": "#ff000080",
                         "mode": "Fly", "other": "#side", "partner": "#side/Partner", "note": "asset:notes/hello.txt",
                         "numbers": [1, 2.5], "partners": ["#side", "#main/Partner"],
                         "knots": [{"position": [0, 1, 0], "radius": 0.5}]},
                        {"type": "Partner", "weight": 3}],
         "children": [{"id": "kid", "name": "Kid", "active": false}]},
        {"id": "side", "name": "Side", "components": [{"type": "Partner", "enabled": false}]})"));
    // The bare name stands for scenes/Full.scene.json under the assets directory.
    e.loadSceneNow("Full");
    EXPECT_EQ(e.activeSceneName(), "Full");

    SceneObject* main = e.findObject("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->tag(), "Player");
    EXPECT_EQ(main->layer(), 4);
    EXPECT_EQ(main->position(), Vec3(1, 2, 3));
    // Three rotation numbers are Euler angles in degrees: a yaw of 90 turns forward from +z to +x.
    // The bad input table shows that four numbers are read as a quaternion.
    EXPECT_EQ(main->forward(), Vec3(1, 0, 0));
    // A single number for scale applies to all three axes.
    EXPECT_EQ(main->localScale(), Vec3(2, 2, 2));
    ASSERT_EQ(main->children().size(), 1u);
    EXPECT_FALSE(main->children()[0]->activeSelf());

    auto* c = main->getComponent<Everything>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->flag);
    EXPECT_EQ(c->count, 7);
    // 4294967295 is 2^32 - 1, all 32 bits set, which reads as -1 in an int32_t.
    EXPECT_EQ(c->mask, -1);
    EXPECT_EQ(c->speed, 2.5f);
    EXPECT_EQ(c->text, "hi");
    EXPECT_EQ(c->v2, Vec2(1, 2));
    EXPECT_EQ(c->v3, Vec3(1, 2, 3));
    // The last pair of digits is alpha: hex 80 is 128, so alpha is 128 / 255, about 0.502, and not
    // exactly one half.
    EXPECT_EQ(c->color, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(c->mode, Mode::Fly);
    SceneObject* side = e.findObject("Side");
    EXPECT_EQ(c->other.get(), side);
    EXPECT_EQ(c->partner.get(), side->getComponent<Partner>());
    // "enabled" is accepted although Partner::describe does not list it, so it belongs to
    // components in general.
    EXPECT_FALSE(side->getComponent<Partner>()->enabled());
    ASSERT_TRUE(c->note);
    EXPECT_EQ(c->note->text, "hello");
    // The stored path is relative to the assets directory and has lost the "asset:" prefix.
    EXPECT_EQ(c->note.path, "notes/hello.txt");
    EXPECT_EQ(c->numbers, (std::vector<float>{1.0f, 2.5f}));
    ASSERT_EQ(c->partners.size(), 2u);
    EXPECT_EQ(c->partners[0].get(), side->getComponent<Partner>());
    EXPECT_EQ(c->partners[1].get(), main->getComponent<Partner>());
    ASSERT_EQ(c->knots.size(), 1u);
    EXPECT_EQ(c->knots[0].radius, 0.5f);
    EXPECT_EQ(main->getComponent<Partner>()->weight, 3.0f);
}

TEST(SceneLoader, PrefabsInstantiateWithOverridesAndTheirOwnIdScope) {
    Assets a;
    Engine e(EngineConfig{.assetsDir = a.dir});
    a.write("prefabs/Rig.json",
            R"({"id": "root", "name": "Rig", "components": [{"type": "Partner", "weight": 1}],
        "children": [{"id": "arm", "name": "Arm", "components": [
            {"type": "Everything", "speed": 1, "partner": "#root"}]}]})");
    // Keys under "overrides" are child names ("Arm"), while references use ids. From outside, an
    // object within a prefab is reached by the instance's id, a dot and its own id, as in
    // "#left.arm".
    a.write("scenes/P.scene.json", sceneWith(R"(
        {"id": "left", "prefab": "prefabs/Rig.json", "name": "Left", "position": [-1, 0, 0],
         "components": [{"type": "Partner", "weight": 5}],
         "overrides": {"Arm": {"components": [{"type": "Everything", "text": "left arm"}]}}},
        {"id": "right", "prefab": "prefabs/Rig.json", "name": "Right"},
        {"name": "Watcher", "components": [{"type": "Everything", "other": "#left.arm", "partner": "#right"}]})"));
    e.loadSceneNow("P");
    SceneObject* left = e.findObject("Left");
    SceneObject* right = e.findObject("Right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->position(), Vec3(-1, 0, 0));
    EXPECT_EQ(left->getComponent<Partner>()->weight, 5.0f);
    // Both instances come from one prefab file. The 1 here shows that patching the left one to 5
    // did not change the data the right one is built from.
    EXPECT_EQ(right->getComponent<Partner>()->weight, 1.0f);
    EXPECT_EQ(left->components().size(), 1u); // the override patched, it did not add

    auto* leftArm = left->findChild("Arm")->getComponent<Everything>();
    auto* rightArm = right->findChild("Arm")->getComponent<Everything>();
    EXPECT_EQ(leftArm->text, "left arm");
    // The override gave only text, so speed keeps the prefab's 1 instead of falling back to the
    // class default of 0.
    EXPECT_EQ(leftArm->speed, 1.0f);
    EXPECT_EQ(rightArm->text, "default");
    // "#root" inside each instance means that instance's root.
    EXPECT_EQ(leftArm->partner.get(), left->getComponent<Partner>());
    EXPECT_EQ(rightArm->partner.get(), right->getComponent<Partner>());

    auto* watcher = e.findObject("Watcher")->getComponent<Everything>();
    EXPECT_EQ(watcher->other.get(), left->findChild("Arm"));
    // The instance's id stands for the prefab's root object, so "#right" finds the Partner that
    // the prefab put there.
    EXPECT_EQ(watcher->partner.get(), right->getComponent<Partner>());
}

TEST(SceneLoader, BadInputNamesTheFileThePlaceAndTheFault) {
    Assets a;
    Engine e(EngineConfig{.assetsDir = a.dir});
    // The prefab contains itself, so expanding it would never end without a limit on nesting
    // depth.
    a.write("prefabs/Loop.json", R"({"name": "L", "children": [{"prefab": "prefabs/Loop.json"}]})");
    // Indexes in the paths count from zero, so the second of two objects with the id "x" is
    // reported at /objects/1/id. Each text holds one fault, which keeps the expected message
    // independent of the order of the checks.
    const struct {
        std::string text;
        std::string message; // after "<file>: "
    } cases[] = {
        {"{\"objects\": [", "/: invalid JSON: parse error"},
        {R"({"objects": {}})", "/objects: expected a list of objects, got an object"},
        {R"({"name": "x"})", "/: missing \"objects\""},
        {R"({"objects": [], "lights": 1})", "/lights: unknown key \"lights\""},
        {sceneWith(R"({"name": "A", "colour": "red"})"), "/objects/0/colour: unknown key \"colour\""},
        {sceneWith(R"({"components": [{"type": "Nope"}]})"),
         "/objects/0/components/0/type: unknown component type \"Nope\""},
        {sceneWith(R"({"components": [{"type": "Partner", "wieght": 2}]})"),
         "/objects/0/components/0/wieght: unknown field \"wieght\" (Partner on \"Object\" has no such "
         "field)"},
        {sceneWith(R"({"components": [{"type": "Partner", "weight": "heavy"}]})"),
         "/objects/0/components/0/weight: expected a number, got text"},
        {sceneWith(R"({"components": [{"type": "Everything", "count": 1.5}]})"),
         "/objects/0/components/0/count: expected an integer, got 1.5"},
        {sceneWith(R"({"components": [{"type": "Everything", "flag": 1}]})"),
         "/objects/0/components/0/flag: expected true or false, got an integer"},
        {sceneWith(R"({"components": [{"type": "Everything", "v3": [1, 2]}]})"),
         "/objects/0/components/0/v3: expected a list of 3 numbers, got [1,2]"},
        {sceneWith(R"({"components": [{"type": "Everything", "mode": "Swim"}]})"),
         "/objects/0/components/0/mode: unknown value \"Swim\" (one of: Walk, Ride, Fly)"},
        {sceneWith(R"({"components": [{"type": "Everything", "knots": [{"radius": 1, "size": 2}]}]})"),
         "/objects/0/components/0/knots/0/size: unknown field \"size\""},
        {sceneWith(R"({"components": [{"type": "Everything", "numbers": [1, "two"]}]})"),
         "/objects/0/components/0/numbers/1: expected a number, got text"},
        {sceneWith(R"({"components": [{"type": "Everything", "other": "#ghost"}]})"),
         "/objects/0/components/0/other: dangling reference \"#ghost\": no object has the id \"ghost\""},
        {sceneWith(R"({"components": [{"type": "Everything", "other": "ghost"}]})"),
         "/objects/0/components/0/other: expected a reference \"#objectId\" or null, got \"ghost\""},
        {sceneWith(R"({"id": "me", "components": [{"type": "Everything", "partner": "#me"}]})"),
         "/objects/0/components/0/partner: dangling reference \"#me\": object \"me\" has no Partner"},
        {sceneWith(R"({"id": "me", "components": [{"type": "Everything", "partner": "#me/Everything"}]})"),
         "/objects/0/components/0/partner: \"#me/Everything\" is a Everything, but the field needs a "
         "Partner"},
        {sceneWith(R"({"components": [{"type": "Everything", "note": "asset:notes/missing.txt"}]})"),
         "/objects/0/components/0/note: dangling reference \"asset:notes/missing.txt\""},
        {sceneWith(R"({"components": [{"type": "NeedsPartner"}], "name": "Rider"})"),
         "/objects/0/components/0: missing required reference \"partner\" of NeedsPartner on \"Rider\""},
        {sceneWith(R"({"components": [{"type": "NeedsPartner", "partner": null}]})"),
         "/objects/0/components/0: missing required reference \"partner\""},
        {sceneWith(R"({"id": "x"}, {"id": "x"})"), "/objects/1/id: duplicate object id \"x\""},
        {sceneWith(R"({"layer": 32})"), "/objects/0/layer: layer must be 0..31"},
        {sceneWith(R"({"layer": "Water"})"), "/objects/0/layer: no layer named \"Water\""},
        {sceneWith(R"({"rotation": [0, 0, 0, 0]})"), "/objects/0/rotation: a quaternion of length 0"},
        {sceneWith(R"({"prefab": "prefabs/None.json"})"),
         "/objects/0/prefab: no prefab file \"prefabs/None.json\""},
        {sceneWith(R"({"prefab": "prefabs/Loop.json"})"), "prefabs nest too deep"},
        {sceneWith(R"({"children": [{"name": "A", "components": [{"type": "Partner", "weight": []}]}]})"),
         "/objects/0/children/0/components/0/weight: expected a number, got a list"},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so the loader has to read it afresh every
        // time.
        const fs::path file = a.write("scenes/Bad.scene.json", c.text);
        // None of the expected messages occurs in this text, so input that is wrongly accepted
        // fails the check below.
        std::string message = "(no error)";
        try {
            loadSceneData(e, file);
        } catch (const DataError& err) {
            message = err.what();
        }
        // A substring search, because some entries give just the stable part of the message, such
        // as "parse error" without the parser's details.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n  gave: " << message;
        // The file at fault leads the message: the scene, or the prefab that nests itself.
        const fs::path atFault = c.message == "prefabs nest too deep" ? a.dir / "prefabs/Loop.json" : file;
        // rfind with position 0 can match only at the start, so this tests for a prefix. The
        // trailing ": /" also demands that a JSON path follows the file name.
        EXPECT_EQ(message.rfind(atFault.string() + ": /", 0), 0u) << message;
    }
}

TEST(SceneLoader, ErrorsInsidePrefabsNameThePrefabFile) {
    Assets a;
    Engine e(EngineConfig{.assetsDir = a.dir});
    const fs::path prefab =
        a.write("prefabs/Broken.json", R"({"components": [{"type": "Partner", "weight": true}]})");
    const fs::path scene = a.write("scenes/S.scene.json", sceneWith(R"({"prefab": "prefabs/Broken.json"})"));
    try {
        loadSceneData(e, scene);
        // Reached only if nothing was thrown. FAIL also returns from the test, so the override
        // check below is then not run.
        FAIL() << "no error";
    } catch (const DataError& err) {
        // The path starts at the prefab's own root, /components/0, and not at /objects/0 of the
        // scene that uses it.
        EXPECT_EQ(std::string(err.what()),
                  prefab.string() + ": /components/0/weight: expected a number, got a boolean");
    }
    // An override that names a missing child is the scene's fault.
    a.write("prefabs/Ok.json", R"({"name": "Ok"})");
    const fs::path bad =
        a.write("scenes/O.scene.json",
                sceneWith(R"({"prefab": "prefabs/Ok.json", "overrides": {"Arm": {"name": "X"}}})"));
    // The inner catch checks the text and throws again, so the outer macro still sees the
    // exception. If the load succeeded, the inner check would be skipped, but EXPECT_THROW would
    // then fail.
    EXPECT_THROW(
        {
            try {
                loadSceneData(e, bad);
            } catch (const DataError& err) {
                EXPECT_EQ(std::string(err.what()),
                          bad.string() + ": /objects/0/overrides/Arm: the prefab has no child \"Arm\"");
                throw;
            }
        },
        DataError);
}

TEST(SceneLoader, ABrokenSceneLeavesTheRunningSceneAsItWas) {
    Assets a;
    Engine e(EngineConfig{.assetsDir = a.dir});
    a.write("scenes/Good.scene.json", sceneWith(R"({"name": "Keep"})"));
    a.write("scenes/Broken.scene.json", sceneWith(R"({"name": "New", "components": [{"type": "Nope"}]})"));
    e.loadSceneNow("Good");
    // The object's name comes before the unknown component type, so a loader that built objects
    // straight into the running scene could leave "New" behind. The checks below look for it.
    EXPECT_THROW(e.loadSceneNow("Broken"), DataError);
    // A scene file that does not exist raises the same exception type as bad content, so callers
    // need one handler.
    EXPECT_THROW(e.loadSceneNow("Missing"), DataError);
    EXPECT_EQ(e.activeSceneName(), "Good");
    EXPECT_NE(e.findObject("Keep"), nullptr);
    EXPECT_EQ(e.findObject("New"), nullptr);
}

TEST(ObjectCopy, CopiesFieldsAndRedirectsReferencesIntoTheCopy) {
    Assets a;
    Engine e(EngineConfig{.assetsDir = a.dir});
    // The Knob refers both to its own parent "#t", inside the tree to be copied, and to
    // "#outside", so one copy exercises both ways of treating a reference.
    a.write("scenes/C.scene.json", sceneWith(R"(
        {"id": "t", "name": "Template", "position": [5, 0, 0], "components": [{"type": "Partner", "weight": 2}],
         "children": [{"id": "k", "name": "Knob", "components": [
             {"type": "Everything", "speed": 4, "text": "t", "partner": "#t", "other": "#outside",
              "partners": ["#t", "#outside"], "knots": [{"radius": 2}], "note": "asset:notes/hello.txt"}]}]},
        {"id": "outside", "name": "Outside", "components": [{"type": "Partner"}]})"));
    e.loadSceneNow("C");
    SceneObject* t = e.findObject("Template");
    // A value other than the default, so that a copy which took over this member would be noticed.
    t->findChild("Knob")->getComponent<Everything>()->runtimeOnly = 9;

    SceneObject& copy = e.copy(*t);
    EXPECT_NE(&copy, t);
    EXPECT_EQ(copy.position(), Vec3(5, 0, 0));
    auto* original = t->findChild("Knob")->getComponent<Everything>();
    // Looked up through the copy, because two objects named "Knob" now exist.
    auto* knob = copy.findChild("Knob")->getComponent<Everything>();
    ASSERT_NE(knob, nullptr);
    EXPECT_NE(knob, original);
    EXPECT_EQ(knob->speed, 4.0f);
    EXPECT_EQ(knob->text, "t");
    EXPECT_EQ(knob->runtimeOnly, 0); // private state starts fresh
    EXPECT_EQ(copy.getComponent<Partner>()->weight, 2.0f);
    // Inside the tree: the copy's own partner. Outside: the same target as the original's.
    EXPECT_EQ(knob->partner.get(), copy.getComponent<Partner>());
    EXPECT_EQ(knob->other.get(), e.findObject("Outside"));
    ASSERT_EQ(knob->partners.size(), 2u);
    // List elements are treated one by one: the first is redirected into the copy, while the
    // second still points outside.
    EXPECT_EQ(knob->partners[0].get(), copy.getComponent<Partner>());
    EXPECT_EQ(knob->partners[1].get(), e.findObject("Outside")->getComponent<Partner>());
    ASSERT_EQ(knob->knots.size(), 1u);
    EXPECT_EQ(knob->knots[0].radius, 2.0f);
    // Asset references share the loaded asset: both hold the same pointer, and the text is not
    // duplicated.
    EXPECT_EQ(knob->note.get(), original->note.get());
}
