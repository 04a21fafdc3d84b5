#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
constexpr int kInitialChannels = 32;

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

int mixerVolume(float gain) {
    const float g = gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
    return static_cast<int>(std::lround(g * MIX_MAX_VOLUME));
}
} // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string* why) {
    Mix_Init(MIX_INIT_OGG); // OGG may also decode without the plug-in; a failure here is not fatal
    bool dummy = false;
    if (!openDevice()) {
        const std::string first = SDL_GetError();
        // No device (a server, a container): SDL's dummy driver keeps the mixer's clock running.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!openDevice()) {
            if (why) *why = first + "; dummy driver: " + SDL_GetError();
            Mix_Quit();
            return nullptr;
        }
        dummy = true;
    }
    // SDL_mixer marks a paused channel with the tick count of the pause, so a pause in SDL's first
    // millisecond (tick 0) would not hold the channel at all. Start-up code pauses that early.
    while (SDL_GetTicks64() == 0)
        SDL_Delay(1);
    auto b = std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(dummy));
    b->channelVoice_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [serial, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::chunk(const AudioClip& clip) {
    auto it = chunks_.find(clip.serial());
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (!clip.file().empty()) {
        c = Mix_LoadWAV(clip.file().string().c_str());
        if (!c) Log::warning(clip.file().string() + ": cannot decode: " + Mix_GetError());
    }
    chunks_[clip.serial()] = c; // a failure is remembered: the clip then plays nothing
    return c;
}

void MixerAudioBackend::prepare(const AudioClip& clip) {
    chunk(clip);
}

int MixerAudioBackend::freeChannel() {
    for (std::size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == 0 || !Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    const std::size_t old = channelVoice_.size();
    channelVoice_.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(old * 2))), 0);
    return channelVoice_.size() > old ? static_cast<int>(old) : -1;
}

int MixerAudioBackend::channelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    for (std::size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == voice) return static_cast<int>(i);
    return -1;
}

VoiceId MixerAudioBackend::play(const VoiceStart& start) {
    if (!start.clip) return 0;
    Mix_Chunk* c = chunk(*start.clip);
    if (!c) return 0;
    const int ch = freeChannel();
    if (ch < 0) return 0;
    // Silent until paused (when the pause is on), so not even the first mixed block is heard.
    Mix_Volume(ch, 0);
    if (Mix_PlayChannel(ch, c, start.loop ? -1 : 0) < 0) return 0;
    if (paused_) Mix_Pause(ch);
    Mix_Volume(ch, mixerVolume(start.gain));
    const VoiceId id = next_++;
    channelVoice_[static_cast<std::size_t>(ch)] = id;
    return id;
}

void MixerAudioBackend::stop(VoiceId voice) {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelVoice_[static_cast<std::size_t>(ch)] = 0;
}

void MixerAudioBackend::setGain(VoiceId voice, float gain) {
    const int ch = channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, mixerVolume(gain));
}

bool MixerAudioBackend::isPlaying(VoiceId voice) const {
    const int ch = channelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

bool MixerAudioBackend::isChannelPaused(VoiceId voice) const {
    const int ch = channelOf(voice);
    return ch >= 0 && Mix_Paused(ch) != 0;
}

void MixerAudioBackend::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

} // namespace engine
