// Audio and camera components from scene data: clips load as assets, settings load by field
// name, playOnStart plays in the first frame, the runner's report lists the sounds, and a broken
// clip file fails the load naming the clip file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/app/RunHooks.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene/DataError.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes small scene files into a temporary asset folder, loads them through a real Engine and
// reads the results back from components, the sound recorder and the run report. SetUp lays out
// the folder before the test body runs; scene() adds a scene file to it and config() points the
// engine at it. The tests keep their Engine as a local variable, so it is gone before TearDown
// deletes the files it loaded from.
class SceneData : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "audio");
        fs::create_directories(dir / "scenes");
        // The copy gets a new name, so the clip name checked later must come from this file's
        // name. copy_file throws if the target exists, so the folder has to start out empty.
        fs::copy_file(fs::path(PARKRIDER_ASSETS_DIR) / "audio" / "music_menu_loop.wav",
                      dir / "audio" / "music.wav");
        // The temporary stream closes at the end of the statement, which puts the text on disk
        // before a load can read it.
        std::ofstream(dir / "audio" / "broken.wav") << "not a sound";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes objects as a scene file and returns its path. Calling it twice with one name
    // overwrites the first file.
    fs::path scene(const std::string& name, const nlohmann::json& objects) {
        const fs::path p = dir / "scenes" / (name + ".scene.json");
        std::ofstream(p) << nlohmann::json{{"name", name}, {"objects", objects}}.dump(2);
        return p;
    }
    EngineConfig config() {
        EngineConfig c;
        c.assetsDir = dir;
        return c;
    }

    // The process id keeps test processes running side by side out of each other's folder; within
    // one process, TearDown clears it before the next test.
    fs::path dir = fs::temp_directory_path() / ("parkrider_audio_scene_" + std::to_string(::getpid()));
};

TEST_F(SceneData, SourcesAndCamerasLoadTheirSettings) {
    Engine engine(config());
    // VirtualCamera finds its target by the id "proxy", not by the object's name. In the braces, a
    // list made up of string-keyed pairs becomes a JSON object, so the components need one more
    // pair around them to become an array.
    engine.loadSceneFile(
        scene("Home", {
                          {{"name", "BackgroundMusic"},
                           {"components",
                            {{{"type", "AudioSource"},
                              {"clip", "asset:audio/music.wav"},
                              {"loop", true},
                              {"playOnStart", true},
                              {"volume", 0.5}}}}},
                          {{"id", "proxy"}, {"name", "CameraProxy"}, {"position", {0, 1, 0}}},
                          {{"name", "FollowVCam"},
                           {"components",
                            {{{"type", "VirtualCamera"}, {"follow", "#proxy"}, {"priority", 5}},
                             {{"type", "OrbitalFollow"},
                              {"radius", 2.0},
                              {"verticalAxis", 0.0},
                              {"targetOffset", {0.2, 0, 0}},
                              {"positionDamping", 0.0}}}}},
                          {{"name", "MainCamera"},
                           {"tag", "MainCamera"},
                           {"components", {{{"type", "Camera"}, {"fieldOfView", 50}}}}},
                      }));
    auto* music = engine.findObject("BackgroundMusic")->getComponent<AudioSource>();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_EQ(music->clip()->name(), "music");
    EXPECT_NEAR(music->clip()->duration(), 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);
    EXPECT_TRUE(music->loop());

    engine.advanceFrame(1.0f / 60.0f);
    EXPECT_TRUE(music->isPlaying());
    // The orbit starts from its authored settings: 2 m straight behind the proxy, 0.2 m to its right.
    const Vec3 cam = Camera::main(engine)->position();
    // The unturned proxy at (0, 1, 0) faces +z, so radius 2 at vertical angle 0 gives z = -2 and y
    // = 1, and the offset adds x = 0.2.
    EXPECT_NEAR(cam.x, 0.2f, 1e-4f);
    EXPECT_NEAR(cam.y, 1.0f, 1e-4f);
    EXPECT_NEAR(cam.z, -2.0f, 1e-4f);

    const auto report = RunHooks::buildReport(engine);
    ASSERT_TRUE(report.contains("sounds"));
    // Comparing the whole array also catches a second or stray event.
    EXPECT_EQ(report["sounds"],
              (nlohmann::json::array(
                  {{{"frame", 1}, {"event", "play"}, {"source", "BackgroundMusic"}, {"clip", "music"}}})));
}

TEST_F(SceneData, KeptMusicPlaysOnAndThePauseOutlivesTheSceneLoad) {
    Engine engine(config());
    // Shared by the three objects below, so what differs between them comes from the scene load
    // and not from their settings.
    const nlohmann::json source = {
        {"type", "AudioSource"}, {"clip", "asset:audio/music.wav"}, {"loop", true}, {"playOnStart", true}};
    engine.loadSceneFile(scene("Home", {{{"name", "Music"}, {"components", {source}}},
                                        {{"name", "Ambience"}, {"components", {source}}}}));
    engine.advanceFrame(1.0f / 60.0f);
    auto* music = engine.findObject("Music")->getComponent<AudioSource>();
    // Without this the load would destroy the object and leave the music pointer dangling.
    engine.keepAlive(music->object());
    auto& audio = engine.system<AudioSystem>();
    audio.setPaused(true);

    engine.loadSceneFile(scene("Map", {{{"name", "Cue"}, {"components", {source}}}}));
    engine.advanceFrame(1.0f / 60.0f);
    EXPECT_TRUE(music->isPlaying()) << "the kept music is not restarted or stopped";
    EXPECT_TRUE(audio.isPaused());
    EXPECT_EQ(audio.recorder()->voiceCount(), 2u) << "the old scene's source stopped; the new one plays";
    // Voices 1 and 2 began in Home and voice 3 in Map. The stopped one is checked too, so the loop
    // need not know which id it had.
    for (VoiceId v = 1; v <= 3; ++v)
        EXPECT_FALSE(audio.recorder()->isAudible(v)) << "voice " << v;

    int musicPlays = 0, stops = 0;
    // The list spans both scenes, so a second start of the kept source would show up as another
    // Play.
    for (const auto& e : audio.events()) {
        musicPlays += e.kind == SoundEvent::Kind::Play && e.source == "Music";
        stops += e.kind == SoundEvent::Kind::Stop;
    }
    EXPECT_EQ(musicPlays, 1);
    EXPECT_EQ(stops, 1) << "unloading recorded the one source it cut off";
}

TEST_F(SceneData, BrokenClipFailsTheLoadNamingTheClipFile) {
    Engine engine(config());
    const auto file = scene(
        "Bad",
        {{{"name", "Cue"}, {"components", {{{"type", "AudioSource"}, {"clip", "asset:audio/broken.wav"}}}}}});
    // Caught by hand instead of with EXPECT_THROW because the message itself is under test.
    try {
        engine.loadSceneFile(file);
        FAIL() << "loaded";
    } catch (const DataError& e) {
        // Searching from the file name onwards leaves out the temporary folder, which differs from
        // run to run.
        EXPECT_NE(std::string(e.what()).find("broken.wav: header: not a WAV or Ogg Vorbis file"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SceneData, ReportHasAnEmptySoundListWithoutAudio) {
    Engine engine(config());
    engine.advanceFrame(1.0f / 60.0f);
    // A null would not equal the empty array, so this pins the type as well as the lack of
    // entries.
    EXPECT_EQ(RunHooks::buildReport(engine)["sounds"], nlohmann::json::array());
}

} // namespace
