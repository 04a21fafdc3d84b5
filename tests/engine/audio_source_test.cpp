// Audio sources on the recording back end: one-shots overlap, mute silences without stopping,
// the global pause holds every sound (also those started while it is on), play restarts, and a
// destroyed source takes no more orders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

using namespace engine;
using Kind = SoundEvent::Kind;

namespace {

// Drives sources on a fresh engine per test in steps of this fixed frame length, then compares two
// records: the voices alive in the recording back end and the event list kept by AudioSystem.
// Voice ids count up from 1 in the order sounds start, which is why tests can ask for voice 1 or 2
// directly. Because the fixture has already run frame 1, events raised before the next
// advanceFrame carry that number.
constexpr float kFrame = 1.0f / 60.0f;

class AudioSourceTest : public ::testing::Test {
  protected:
    AudioSourceTest() {
        engine.advanceFrame(kFrame); // frame 1: events below are stamped from here on
    }
    // The object belongs to the engine, so the returned reference is good until that object is
    // destroyed. Without a clip the source stays unset, which some tests rely on.
    AudioSource& makeSource(const std::string& name, std::shared_ptr<AudioClip> clip = nullptr) {
        auto& src = engine.createObject(name).addComponent<AudioSource>();
        if (clip) src.setClip(std::move(clip));
        return src;
    }
    // Rounds to whole frames, because a float quotient just below 6 would be cut to 5 by a plain
    // cast: 0.1 s is 6 frames, 0.25 s is 15.
    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            engine.advanceFrame(kFrame);
    }
    AudioSystem& audio() { return engine.system<AudioSystem>(); }
    // Dereferences the recorder unchecked; HeadlessEngineRecordsInsteadOfPlaying asserts that it
    // exists.
    NullAudioBackend& rec() { return *audio().recorder(); }
    // Returns copies in recorded order, so an index into the result is the nth event of that kind.
    std::vector<SoundEvent> eventsOf(Kind kind) {
        std::vector<SoundEvent> out;
        for (const auto& e : audio().events())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    Engine engine;
    // Clip lengths decide the timings below: 1 s, 0.3 s and 0.2 s are 60, 18 and 12 frames.
    std::shared_ptr<AudioClip> loopClip = AudioClip::silent("rolling", 1.0f);
    std::shared_ptr<AudioClip> hit = AudioClip::silent("tyre_hit", 0.3f);
    std::shared_ptr<AudioClip> squeak = AudioClip::silent("squeak", 0.2f);
};

TEST_F(AudioSourceTest, HeadlessEngineRecordsInsteadOfPlaying) {
    EXPECT_STREQ(audio().backend().name(), "null");
    ASSERT_NE(audio().recorder(), nullptr);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheOwnClip) {
    AudioSource& src = makeSource("Bike", loopClip);
    src.setLoop(true);
    src.play();
    src.playOneShot(hit.get());
    src.playOneShot(squeak.get());
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 2);
    // The own clip plus two one-shots; playingOneShots leaves the own clip out.
    EXPECT_EQ(rec().voiceCount(), 3u);

    const auto shots = eventsOf(Kind::OneShot);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0], (SoundEvent{1, Kind::OneShot, "Bike", "tyre_hit"}));
    EXPECT_EQ(shots[1], (SoundEvent{1, Kind::OneShot, "Bike", "squeak"}));

    // Each one-shot ends after its own length; the looping clip goes on.
    run(0.25f);
    // After 0.25 s the 0.2 s squeak has ended and the 0.3 s hit has not.
    EXPECT_EQ(src.playingOneShots(), 1);
    // Brings the total to 0.35 s, past the end of the hit.
    run(0.1f);
    EXPECT_EQ(src.playingOneShots(), 0);
    EXPECT_TRUE(src.isPlaying());
    // The same clip twice overlaps with itself too.
    src.playOneShot(hit.get());
    // Unlike play, a second one-shot of the same clip adds a voice instead of replacing the first.
    src.playOneShot(hit.get());
    EXPECT_EQ(src.playingOneShots(), 2);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStartAndEndsAfterTheClip) {
    AudioSource& src = makeSource("Cue", hit);
    src.play();
    run(0.2f);
    src.play();
    EXPECT_EQ(rec().voiceCount(), 1u) << "a restart replaces the playing voice";
    run(0.2f); // 0.4 s after the first play, 0.2 s after the restart: still playing
    EXPECT_TRUE(src.isPlaying());
    // Now 0.35 s after the restart, longer than the 0.3 s clip.
    run(0.15f);
    EXPECT_FALSE(src.isPlaying());
    ASSERT_EQ(eventsOf(Kind::Play).size(), 2u);
    // The fixture's frame 1 plus the 12 frames of the first 0.2 s.
    EXPECT_EQ(eventsOf(Kind::Play)[1].frame, 13);
}

TEST_F(AudioSourceTest, UnsetClipPlaysNothing) {
    AudioSource& src = makeSource("Empty");
    src.play();
    src.playOneShot(nullptr);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(rec().voiceCount(), 0u);
    // A request with nothing to play leaves no event either, unlike stop on a silent source.
    EXPECT_TRUE(audio().events().empty());
}

TEST_F(AudioSourceTest, StopEndsTheOwnClipAndTheOneShots) {
    AudioSource& src = makeSource("Sound", loopClip);
    src.play();
    src.playOneShot(hit.get());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 0);
    EXPECT_EQ(rec().voiceCount(), 0u);
    src.stop(); // stopping a silent source is still recorded: the game asked for it
    EXPECT_EQ(eventsOf(Kind::Stop).size(), 2u);
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStoppingAndIsRecordedOncePerChange) {
    AudioSource& src = makeSource("Music", loopClip);
    src.setLoop(true);
    src.setVolume(0.5f);
    src.play();
    src.setMute(true);
    // The repeat changes nothing and must not be recorded, hence the single Mute event counted
    // below.
    src.setMute(true);
    src.playOneShot(hit.get()); // a one-shot follows its source's mute
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 1);
    // Voice 1 is the looping clip and voice 2 the one-shot.
    for (VoiceId v = 1; v <= 2; ++v)
        EXPECT_FALSE(rec().isAudible(v)) << "voice " << v;

    // Unmuting has to bring back the 0.5 set earlier, so mute must not overwrite the source's
    // volume.
    src.setMute(false);
    ASSERT_NE(rec().voice(1), nullptr);
    EXPECT_FLOAT_EQ(rec().voice(1)->gain, 0.5f);
    // The one-shot began while muted, yet it gets the source's volume once the mute is lifted.
    EXPECT_FLOAT_EQ(rec().voice(2)->gain, 0.5f);
    EXPECT_EQ(eventsOf(Kind::Mute).size(), 1u);
    EXPECT_EQ(eventsOf(Kind::Unmute).size(), 1u);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndFollowedByPlayingVoices) {
    AudioSource& src = makeSource("Music", loopClip);
    src.play();
    src.setVolume(1.7f);
    EXPECT_FLOAT_EQ(src.volume(), 1.0f);
    src.setVolume(-0.2f);
    EXPECT_FLOAT_EQ(src.volume(), 0.0f);
    src.setVolume(0.25f);
    // The voice started before the change follows it without another play.
    EXPECT_FLOAT_EQ(rec().voice(1)->gain, 0.25f);
}

TEST_F(AudioSourceTest, GlobalPauseHoldsPlayingAndNewSoundsUntilLifted) {
    AudioSource& music = makeSource("Music", loopClip);
    AudioSource& pedal = makeSource("Pedal", hit);
    music.setLoop(true);
    music.play();
    audio().setPaused(true);
    pedal.play(); // started while paused: held silent, not dropped
    pedal.playOneShot(squeak.get());
    // Far longer than the 0.3 s and 0.2 s clips, so both would have ended if their time ran on
    // under the pause.
    run(2.0f);
    EXPECT_TRUE(pedal.isPlaying()) << "a paused sound does not run out";
    EXPECT_EQ(pedal.playingOneShots(), 1);
    for (VoiceId v = 1; v <= 3; ++v)
        EXPECT_FALSE(rec().isAudible(v)) << "voice " << v;

    audio().setPaused(false);
    EXPECT_TRUE(rec().isAudible(2));
    EXPECT_FLOAT_EQ(rec().voice(2)->position, 0.0f) << "it starts where it was held: at its start";
    // Time counts again from the resume, and 0.35 s is enough to finish the 0.3 s clip.
    run(0.35f);
    EXPECT_FALSE(pedal.isPlaying());
    EXPECT_TRUE(music.isPlaying());
    // The pause is recorded once for the whole system, although three voices were held.
    EXPECT_EQ(eventsOf(Kind::Pause).size(), 1u);
    EXPECT_EQ(eventsOf(Kind::Resume).size(), 1u);
}

// A voice is audible when neither mute nor pause holds it, so the test lifts them in both orders.
TEST_F(AudioSourceTest, MuteAndPauseAreIndependent) {
    AudioSource& src = makeSource("Music", loopClip);
    src.play();
    src.setMute(true);
    audio().setPaused(true);
    audio().setPaused(false);
    EXPECT_FALSE(rec().isAudible(1)) << "lifting the pause does not unmute";
    audio().setPaused(true);
    src.setMute(false);
    EXPECT_FALSE(rec().isAudible(1)) << "unmuting does not lift the pause";
    audio().setPaused(false);
    EXPECT_TRUE(rec().isAudible(1));
}

TEST_F(AudioSourceTest, TimeScaleZeroDoesNotPauseAudio) {
    AudioSource& src = makeSource("Cue", hit);
    src.play();
    engine.time().setTimeScale(0.0f);
    // 0.5 s of unscaled time outlasts the 0.3 s clip, so it ends although game time stands still.
    run(0.5f);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceStopsAndIgnoresLaterCalls) {
    AudioSource& src = makeSource("Rider", loopClip);
    src.play();
    // Keeps the component's memory alive past destroyImmediate; without it the calls on src below
    // would use a dangling reference.
    auto keep = src.shared_from_this(); // game code may still hold it
    engine.destroyImmediate(src.object());
    EXPECT_EQ(rec().voiceCount(), 0u) << "destroying a source stops its sounds";
    // Counted after the destruction, so events from the destruction itself do not blur the check
    // on later calls.
    const std::size_t before = audio().events().size();

    src.play();
    src.playOneShot(hit.get());
    src.setMute(true);
    src.setVolume(0.1f);
    src.stop();
    src.setClip(squeak);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.playingOneShots(), 0);
    EXPECT_EQ(rec().voiceCount(), 0u);
    EXPECT_EQ(audio().events().size(), before);
    // The ignored setMute must not alter the source's state either.
    EXPECT_FALSE(src.mute());
}

TEST_F(AudioSourceTest, SourcePendingDestroyOrInactivePlaysNothing) {
    AudioSource& gone = makeSource("Duplicate", loopClip);
    // destroy frees the object later, so the source still exists here but must already refuse to
    // play.
    engine.destroy(gone.object());
    gone.play();
    AudioSource& hidden = makeSource("Hidden", loopClip);
    hidden.object().setActive(false);
    hidden.play();
    EXPECT_EQ(rec().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsItsSounds) {
    AudioSource& src = makeSource("Music", loopClip);
    src.play();
    src.object().setActive(false);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(rec().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnStartStartsAtTheFirstFrame) {
    AudioSource& src = makeSource("Music", loopClip);
    src.setPlayOnStart(true);
    EXPECT_FALSE(src.isPlaying());
    engine.advanceFrame(kFrame);
    EXPECT_TRUE(src.isPlaying());
    // Created after the fixture's frame 1, the source starts in frame 2. at() throws on an empty
    // list instead of reading past its end.
    EXPECT_EQ(eventsOf(Kind::Play).at(0).frame, 2);
}

TEST_F(AudioSourceTest, SourcesAreThoseOnActiveObjectsIncludingKeptAlive) {
    AudioSource& a = makeSource("A");
    AudioSource& kept = makeSource("Music");
    engine.keepAlive(kept.object());
    AudioSource& disabled = makeSource("Disabled");
    // Disabling the component does not drop it from the list; what counts is whether its object is
    // active.
    disabled.setEnabled(false);
    makeSource("Off").object().setActive(false);
    SceneObject& parent = engine.createObject("Parent");
    parent.setActive(false);
    // The child is active itself but sits under an inactive parent, so it is left out like "Off".
    engine.createObject("Child", &parent).addComponent<AudioSource>();

    const auto found = audio().sources();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], &a);
    EXPECT_EQ(found[1], &disabled);
    EXPECT_EQ(found[2], &kept) << "kept-alive objects come after the scene's";
}

TEST_F(AudioSourceTest, ReportListsEventsWithFrames) {
    AudioSource& src = makeSource("Bike");
    // A one-shot brings its own clip, so it plays although the source has none set.
    src.playOneShot(hit.get());
    engine.advanceFrame(kFrame);
    src.setMute(true);
    const auto j = soundEventsJson(audio().events());
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0],
              (nlohmann::json{{"frame", 1}, {"event", "oneShot"}, {"source", "Bike"}, {"clip", "tyre_hit"}}));
    // A mute entry has no clip field, and the exact comparison would fail on an extra one.
    EXPECT_EQ(j[1], (nlohmann::json{{"frame", 2}, {"event", "mute"}, {"source", "Bike"}}));
}

} // namespace
