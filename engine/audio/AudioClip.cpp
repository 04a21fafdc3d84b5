/*
 * Reads just enough of a WAV or Ogg Vorbis file to learn its sample rate, channel count and
 * length, and wraps them in a shared clip. load() pulls the whole file into memory, picks a parser
 * by the leading magic bytes and builds the clip from the Header that parser returns; silent()
 * skips all of that. Every rejection goes through fail(), which throws, so a caller never receives
 * a half-filled clip. The asset loader registered at the end goes through load() as well.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/scene/AssetStore.h"
#include "engine/scene/DataError.h"

namespace engine {

namespace {
// Nothing resets this counter, and it is atomic so that clips constructed on different threads
// still get distinct serials.
std::atomic<uint64_t> g_nextSerial{1};

// Assembles the bytes least significant first, so neither host byte order nor alignment matters:
// 44 AC 00 00 (hex) gives 44100. The caller must make sure four bytes are there.
uint32_t readU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t readU16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint64_t readU64(const unsigned char* p) {
    return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32;
}

struct Header {
    AudioClip::Format format;
    float duration;
    int sampleRate;
    int channels;
};

// Marked noreturn so that the parsers and load() can end a branch here without producing a Header.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
    throw DataError(file.string(), "header", what);
}

// RIFF/WAVE: walk the chunks for "fmt " and "data"; the length is the data size over the byte rate.
Header readWav(const std::filesystem::path& file, const std::vector<unsigned char>& b) {
    bool haveFmt = false;
    int channels = 0, rate = 0;
    uint32_t byteRate = 0;
    // Chunks start after the 12-byte RIFF/size/WAVE prefix, which load() has already checked.
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = readU32(&b[pos + 4]);
        const unsigned char* body = &b[pos + 8];
        // What the file really holds after the chunk header; `size` is only what the header
        // claims.
        const std::size_t left = b.size() - (pos + 8);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            if (size < 16 || left < 16) fail(file, "the fmt chunk is shorter than 16 bytes");
            channels = readU16(body + 2);
            rate = static_cast<int>(readU32(body + 4));
            byteRate = readU32(body + 8);
            haveFmt = true;
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (!haveFmt) fail(file, "the data chunk comes before the fmt chunk");
            if (channels <= 0 || rate <= 0 || byteRate == 0)
                fail(file, "the fmt chunk has a zero rate or channel count");
            // A truncated file plays what it holds.
            const std::size_t bytes = std::min<std::size_t>(size, left);
            // 88200 data bytes at 176400 bytes per second give 0.5 s.
            return {AudioClip::Format::Wav, static_cast<float>(double(bytes) / byteRate), rate, channels};
        }
        pos += 8 + size + (size & 1u); // chunks are padded to even sizes
    }
    fail(file, haveFmt ? "no data chunk" : "no fmt chunk");
}

// Ogg Vorbis: the identification packet of the first page gives channels and rate; the granule
// position of the last page is the total number of sample frames.
Header readOgg(const std::filesystem::path& file, const std::vector<unsigned char>& b) {
    // 58 is a 27-byte page header, one segment length and the 30-byte identification packet. The
    // test also keeps the `b.size() - 27` below from wrapping.
    if (b.size() < 58) fail(file, "the Ogg file is shorter than its first page");
    const std::size_t segments = b[26];
    // The segment table holds one byte per segment and sits between the fixed header and the
    // packet. With one segment the packet starts at 28, the channel count is at 39 and the rate at
    // 40.
    const std::size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(&b[packet + 1], "vorbis", 6) != 0)
        fail(file, "the first Ogg packet is not a Vorbis identification header");
    const int channels = b[packet + 11];
    const int rate = static_cast<int>(readU32(&b[packet + 12]));
    if (channels <= 0 || rate <= 0) fail(file, "the Vorbis header has a zero rate or channel count");
    uint64_t granule = 0;
    // Searches backwards, so the first match is the last page. For 100 bytes the first offset
    // tried is 73, the last one with room for a 27-byte header, which keeps the granule read in
    // bounds.
    for (std::size_t i = b.size() - 27 + 1; i-- > 0;) {
        if (std::memcmp(&b[i], "OggS", 4) == 0) {
            granule = readU64(&b[i + 6]);
            break;
        }
    }
    // A granule of 96000 at 48000 Hz gives 2 s.
    return {AudioClip::Format::Ogg, static_cast<float>(double(granule) / rate), rate, channels};
}
} // namespace

// Each construction takes a new serial, so loading one file twice yields two clips that the mixer
// decodes and caches separately.
AudioClip::AudioClip(std::string name, std::filesystem::path file, Format format, float duration,
                     int sampleRate, int channels)
    : name_(std::move(name)), file_(std::move(file)), format_(format), duration_(duration),
      sampleRate_(sampleRate), channels_(channels), serial_(g_nextSerial++) {}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, "cannot open the file");
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    Header h;
    // The size tests come first because memcmp would otherwise read past the end of a very short
    // file.
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
        h = readWav(file, b);
    else if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0)
        h = readOgg(file, b);
    else
        fail(file, "not a WAV or Ogg Vorbis file");
    return std::make_shared<AudioClip>(file.stem().string(), file, h.format, h.duration, h.sampleRate,
                                       h.channels);
}

std::shared_ptr<AudioClip> AudioClip::silent(std::string name, float duration) {
    // The empty path is what tells the mixer there is nothing to decode; the recorder needs only
    // the duration.
    return std::make_shared<AudioClip>(std::move(name), std::filesystem::path{}, Format::Wav, duration, 44100,
                                       1);
}

namespace {
std::shared_ptr<AudioClip> loadClipAsset(const std::filesystem::path& file, AssetStore&) {
    return AudioClip::load(file);
}
} // namespace
ENGINE_REGISTER_ASSET_LOADER(AudioClip, loadClipAsset);

} // namespace engine
