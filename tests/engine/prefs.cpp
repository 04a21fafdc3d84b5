// The preferences store: typed values, write-through, survival of a kill in the middle of a
// write, and a corrupt or unreadable file moved aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/prefs/Preferences.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Dir {
    fs::path path = fs::temp_directory_path() / ("prefs_" + std::to_string(::getpid()));
    Dir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() { fs::remove_all(path); }
    fs::path file() const { return path / "prefs.json"; }
    void write(const std::string& text) const { std::ofstream(file()) << text; }
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& e : fs::directory_iterator(path))
            n += e.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    }
};

} // namespace

TEST(Preferences, StoresTextAndIntegersAndReadsThemBackStrictly) {
    Dir d;
    Engine e;
    {
        Preferences p(e, d.file());
        EXPECT_FALSE(p.has("muted"));
        EXPECT_EQ(p.getInt("Quality", 2), 2);
        EXPECT_EQ(p.getString("soundcontrol", "on"), "on");
        p.setInt("muted", 0);
        p.setString("soundcontrol", "off");
        p.setInt("GlobalPoints", -12);
        p.setString("pts_record_", "");
    }
    Preferences again(e, d.file()); // every write reached the file
    EXPECT_TRUE(again.has("muted"));
    EXPECT_EQ(again.getInt("muted", 1), 0);
    EXPECT_EQ(again.getString("soundcontrol", "on"), "off");
    EXPECT_EQ(again.getInt("GlobalPoints"), -12);
    EXPECT_TRUE(again.has("pts_record_"));
    // A value of the other type reads as absent.
    EXPECT_EQ(again.getString("muted", "dflt"), "dflt");
    EXPECT_EQ(again.getInt("soundcontrol", 7), 7);
    EXPECT_EQ(
        again.toJson(),
        nlohmann::json({{"muted", 0}, {"soundcontrol", "off"}, {"GlobalPoints", -12}, {"pts_record_", ""}}));
}

TEST(Preferences, AnIntegerStoredAsTextIsNoInteger) {
    Dir d;
    d.write(R"({"Quality": "2", "GlobalPoints": 40, "half": 2.5, "big": 5000000000, "flag": true})");
    Engine e;
    Preferences p(e, d.file());
    EXPECT_EQ(p.getInt("Quality", 0), 0);
    EXPECT_EQ(p.getString("Quality"), "2");
    EXPECT_EQ(p.getInt("GlobalPoints"), 40);
    // Values that are neither text nor a 32-bit integer are dropped, not guessed at.
    EXPECT_FALSE(p.has("half"));
    EXPECT_FALSE(p.has("big"));
    EXPECT_FALSE(p.has("flag"));
    EXPECT_EQ(d.count("prefs.json.corrupt"), 0);
}

TEST(Preferences, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    Dir d;
    Engine e;
    const char* broken[] = {"{\"Quality\": 2", "[1, 2]", "", "\x01\x02garbage"};
    int n = 0;
    for (const char* text : broken) {
        d.write(text);
        Log::clear();
        Preferences p(e, d.file());
        ++n;
        EXPECT_FALSE(p.has("Quality")) << text;
        EXPECT_FALSE(fs::exists(d.file())) << text;
        EXPECT_TRUE(fs::exists(d.path / ("prefs.json.corrupt-" + std::to_string(n)))) << text;
        ASSERT_FALSE(Log::lines().empty());
        EXPECT_NE(Log::lines().back().find("moved aside to"), std::string::npos) << Log::lines().back();
        p.setInt("Quality", 0); // and the store works on
        EXPECT_EQ(Preferences(e, d.file()).getInt("Quality", 2), 0);
    }
    // The set-aside copies keep what was there.
    std::ifstream first(d.path / "prefs.json.corrupt-1");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "{\"Quality\": 2");
}

TEST(Preferences, AKillDuringAWriteLeavesTheOldOrTheNewFile) {
    Dir d;
    // A large value makes every write long, so the kills land inside writes.
    constexpr std::size_t kBlob = 1 << 20;
    for (int round = 0; round < 6; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            Engine e;
            Preferences p(e, d.file());
            for (int i = p.getInt("counter", 0) + 1;; ++i) {
                p.setString("blob", std::string(kBlob, static_cast<char>('a' + i % 26)));
                p.setInt("counter", i);
                if (i % 2 == 0) (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        char c;
        // Let the child finish a few writes first, then kill it at a varying point.
        for (int k = 0; k < 2 + round; ++k)
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        Engine e;
        Log::clear();
        Preferences p(e, d.file());
        EXPECT_EQ(d.count("prefs.json.corrupt"), 0) << "round " << round;
        const int counter = p.getInt("counter", -1);
        ASSERT_GT(counter, 0) << "round " << round;
        const std::string blob = p.getString("blob");
        ASSERT_EQ(blob.size(), kBlob);
        // The blob is written just before the counter: it belongs to `counter` or to the next write.
        const char expected = static_cast<char>('a' + counter % 26),
                   next = static_cast<char>('a' + (counter + 1) % 26);
        EXPECT_TRUE(blob[0] == expected || blob[0] == next) << "round " << round;
        EXPECT_EQ(std::count(blob.begin(), blob.end(), blob[0]), static_cast<long>(kBlob));
    }
    // Temporary files of killed writers are cleared at the next start.
    EXPECT_TRUE(fs::exists(d.file()));
    EXPECT_EQ(d.count("prefs.json.tmp-"), 0);
}

TEST(Preferences, TheDefaultFileIsInTheUsersDataDirectory) {
    Dir d;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", d.path.c_str(), 1);
    {
        Engine e;
        e.prefs().setInt("Quality", 1);
        EXPECT_EQ(e.prefs().file(), d.path / "parkrider" / "prefs.json");
        EXPECT_TRUE(fs::exists(d.path / "parkrider" / "prefs.json"));
        // EngineConfig::prefsFile overrides it.
        Engine other(EngineConfig{.prefsFile = d.file()});
        EXPECT_EQ(other.prefs().file(), d.file());
        EXPECT_FALSE(other.prefs().has("Quality"));
    }
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(Preferences, AFileThatCannotBeReadStartsAnEmptyStoreWithAWarning) {
    // A directory in the file's place: it cannot be read as a file, even by root.
    Dir d;
    fs::create_directories(d.file());
    std::ofstream(d.file() / "keep.txt") << "mine";
    std::ofstream(d.path / "prefs.json.bak") << "{\"Quality\": 1}";
    Engine e;
    Log::clear();
    Preferences p(e, d.file());
    EXPECT_TRUE(p.toJson().empty());
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0], "warning: prefs: " + d.file().string() + ": cannot be read; moved aside to " +
                                   d.file().string() + ".corrupt-1; starting with an empty store");
    // Only the unreadable entry moved, whole; its neighbours stay as they were.
    std::ifstream kept(d.path / "prefs.json.corrupt-1" / "keep.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    std::ifstream bak(d.path / "prefs.json.bak");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bak), {}), "{\"Quality\": 1}");
    EXPECT_EQ(d.count("prefs.json"), 2);
    // The store works on and saves to a fresh file.
    p.setInt("Quality", 0);
    EXPECT_EQ(Preferences(e, d.file()).getInt("Quality", 2), 0);
}
