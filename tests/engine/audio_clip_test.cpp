// Clip headers: the generated WAV clips and an Ogg Vorbis header give name, length, rate and
// channels; broken files fail with a message naming the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/DataError.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const fs::path kAudio = fs::path(PARKRIDER_ASSETS_DIR) / "audio";

// Expected header values for one clip; `rate` is in samples per second.
struct ClipCase {
    const char* file;
    float seconds;
    int rate;
};

TEST(AudioClip, GeneratedClipsReadTheirLengthFromTheHeader) {
    const ClipCase cases[] = {
        {"sfx_tyre_hit_01.wav", 0.22f, 16000}, {"sfx_tyre_squeak.wav", 0.50f, 16000},
        {"sfx_crash.wav", 1.00f, 16000},       {"loop_freewheel.wav", 0.80f, 11025},
        {"sfx_countdown_5.wav", 4.50f, 8000},  {"music_menu_loop.wav", 4.00f, 11025},
    };

    for (const auto& c : cases) {
        const auto clip = AudioClip::load(kAudio / c.file);
        // The clip is named after the file without directory or extension: "sfx_crash.wav" gives
        // "sfx_crash".
        EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
        EXPECT_EQ(clip->format(), AudioClip::Format::Wav);
        EXPECT_NEAR(clip->duration(), c.seconds, 1e-3f) << c.file;
        EXPECT_EQ(clip->sampleRate(), c.rate) << c.file;
        EXPECT_EQ(clip->channels(), 1) << c.file;
    }
}

// Gives a test an empty place for hand-made files. GoogleTest builds a new fixture for each test
// and runs SetUp and TearDown around it, so files do not carry over from one test to the next.
class BrokenFiles : public ::testing::Test {
  protected:
    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir / name;
        // Binary mode keeps the bytes exactly as given, with no newline translation. The temporary
        // stream closes the file at the end of the statement, before the path is handed to the
        // loader.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir = fs::temp_directory_path() / ("parkrider_clip_" + std::to_string(::getpid()));
};

// Least significant byte first, as WAV and Ogg store numbers: 8000 is 0x1F40 and becomes 40 1F 00
// 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters, so shorter tags need their padding spaces, as in "fmt ".
void putTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(t[i]));
}

// Builds a WAV file in memory with chunks left out or swapped on request. `dataFirst` matters only
// when `data` is set. `dataBytes` is the size the data chunk claims, which can be more than what
// is written.
std::vector<uint8_t> riff(bool fmt, bool data, bool dataFirst = false, uint32_t dataBytes = 8) {
    std::vector<uint8_t> b;
    b.reserve(256);
    putTag(b, "RIFF");
    // The overall size stays 0, so these files load only if the reader does not depend on it.
    put32(b, 0);
    putTag(b, "WAVE");
    auto addFmt = [&] {
        putTag(b, "fmt ");
        put32(b, 16);
        put16(b, 1);     // PCM
        put16(b, 2);     // stereo
        put32(b, 8000);  // Hz
        // Derived from the other fields: 8000 frames of 2 channels at 2 bytes each make 32000.
        // Duration is data bytes divided by this rate.
        put32(b, 32000); // bytes per second
        put16(b, 4);
        put16(b, 16);
    };
    auto addData = [&] {
        putTag(b, "data");
        put32(b, dataBytes);
        // Writes at most 64 bytes whatever the header claims: 8 gives a complete chunk, 32000 a
        // truncated one.
        b.insert(b.end(), std::min<uint32_t>(dataBytes, 64), 0);
    };
    putTag(b, "LIST"); // an extra chunk of odd size (padded) comes first
    // Claims 3 bytes but is followed by 4, because RIFF pads chunks to an even length. A reader
    // that skipped only 3 would look for the next tag one byte too early.
    put32(b, 3);
    b.insert(b.end(), 4, 'x');
    if (dataFirst && data) addData();
    if (fmt) addFmt();
    if (!dataFirst && data) addData();
    return b;
}

TEST_F(BrokenFiles, WavChunksAreFoundAfterOtherChunksAndTruncationIsTolerated) {
    const auto clip = AudioClip::load(write("ok.wav", riff(true, true)));
    EXPECT_FLOAT_EQ(clip->duration(), 8.0f / 32000.0f);
    EXPECT_EQ(clip->channels(), 2);
    // The data chunk claims 32000 bytes (1 s) but the file ends after 64: it plays what it has.
    const auto cut = AudioClip::load(write("cut.wav", riff(true, true, false, 32000)));
    // 64 bytes at 32000 per second is 2 ms.
    EXPECT_FLOAT_EQ(cut->duration(), 64.0f / 32000.0f);
}

TEST_F(BrokenFiles, BadFilesNameTheFileAndTheFault) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"text.wav", {'h', 'e', 'l', 'l', 'o'}, "not a WAV or Ogg Vorbis file"},
        {"nofmt.wav", riff(false, true), "data chunk comes before the fmt chunk"},
        {"nodata.wav", riff(true, false), "no data chunk"},
        {"order.wav", riff(true, true, true), "data chunk comes before the fmt chunk"},
        {"short.ogg", {'O', 'g', 'g', 'S', 0, 2}, "shorter than its first page"},
    };
    for (const auto& c : cases) {
        const fs::path p = write(c.name, c.bytes);
        try {
            AudioClip::load(p);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const DataError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(p.string() + ": header: "), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        }
    }
    // This file was never written; failing to open it must raise the same exception type as a bad
    // header.
    EXPECT_THROW(AudioClip::load(dir / "missing.wav"), DataError);
}

TEST_F(BrokenFiles, OggLengthComesFromTheLastPagesGranule) {
    std::vector<uint8_t> b;
    // Appends one Ogg page to `b`. The packet is stored as a single segment whose length must fit
    // in one byte, so keep packets under 255 bytes. An empty packet gives a page with no segments.
    auto page = [&](uint8_t type, uint64_t granule, const std::vector<uint8_t>& packet) {
        putTag(b, "OggS");
        b.push_back(0);
        b.push_back(type);
        // The granule position is 64 bits wide and is written low half first.
        put32(b, static_cast<uint32_t>(granule));
        put32(b, static_cast<uint32_t>(granule >> 32));
        put32(b, 1); // stream serial
        put32(b, 0); // page number
        put32(b, 0); // checksum (not checked)
        b.push_back(packet.empty() ? 0 : 1);
        if (!packet.empty()) b.push_back(static_cast<uint8_t>(packet.size()));
        b.insert(b.end(), packet.begin(), packet.end());
    };
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    put32(id, 0);
    id.push_back(2); // channels
    put32(id, 44100);
    // The fields so far take 16 bytes; zeros fill the packet up to the 30 bytes of a Vorbis
    // identification header.
    id.resize(30, 0);
    page(2, 0, id);
    page(0, 44100, std::vector<uint8_t>(40, 7));
    // Ends the stream at granule 110250, and 110250 / 44100 Hz = 2.5 s. Stopping at the page
    // before would give 1 s, so the check on the duration tells the two apart.
    page(4, 88200 + 22050, {});
    const auto clip = AudioClip::load(write("tune.ogg", b));
    EXPECT_EQ(clip->format(), AudioClip::Format::Ogg);
    EXPECT_EQ(clip->name(), "tune");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_FLOAT_EQ(clip->duration(), 2.5f);
}

} // namespace
