// The portable audio layer's rules for effects, as every backend receives them: one effect asked
// for many times in one frame starts at most twice, the second copy quieter; one played again
// shortly after varies its level a little, from the layer's own generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/audio.h"
#include "engine/host/audio_recorder.h"

using namespace engine;

namespace {

class AudioRules : public ::testing::Test {
protected:
    void SetUp() override {
        auto recorder = std::make_unique<RecordingAudio>();
        recorder_ = recorder.get();
        audio_.setBackend(std::move(recorder));
    }
    void TearDown() override { audio_.setBackend(nullptr); }

    std::vector<AudioEvent> starts(const std::string& file) const {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e : recorder_->events())
            if (e.op == "effect" && e.file == file) out.push_back(e);
        return out;
    }

    AudioEngine& audio_ = AudioEngine::getInstance();
    RecordingAudio* recorder_ = nullptr;
};

}  // namespace

TEST_F(AudioRules, IdenticalEffectsInOneFrameStartAtMostTwoCopies) {
    struct Case {
        int asked;
        size_t started;
    } cases[] = {{1, 1}, {2, 2}, {4, 2}, {8, 2}};
    for (const Case& c : cases) {
        SetUp();
        std::set<uint32_t> ids;
        for (int i = 0; i < c.asked; ++i)
            ids.insert(audio_.playEffect("sounds/cutsound3.mp3"));
        audio_.playEffect("sounds/opensword.mp3");  // another file in the same frame plays
        const std::vector<AudioEvent> cuts = starts("sounds/cutsound3.mp3");
        ASSERT_EQ(cuts.size(), c.started) << c.asked << " asked for";
        EXPECT_EQ(ids.size(), c.started) << "the extra requests answer with a started copy's id";
        EXPECT_FLOAT_EQ(cuts[0].gain, 1.0f);
        if (cuts.size() == 2) {
            EXPECT_NEAR(cuts[1].gain, AudioEngine::kSecondCopyGain,
                        AudioEngine::kSecondCopyGain * AudioEngine::kVariation);
        }
        EXPECT_EQ(starts("sounds/opensword.mp3").size(), 1u);
        audio_.endFrame(1.0 / 60);
        audio_.playEffect("sounds/cutsound3.mp3");
        EXPECT_EQ(starts("sounds/cutsound3.mp3").size(), c.started + 1) << "the next frame plays";
    }
}

TEST_F(AudioRules, AQuickReplayVariesItsLevelALittleAndALateOneDoesNot) {
    std::set<float> gains;
    for (int i = 0; i < 20; ++i) {
        audio_.playEffect("sounds/cutsound1.mp3");
        audio_.endFrame(0.1);
    }
    const std::vector<AudioEvent> quick = starts("sounds/cutsound1.mp3");
    EXPECT_FLOAT_EQ(quick[0].gain, 1.0f) << "the first play is as the file is";
    for (size_t i = 1; i < quick.size(); ++i) {
        EXPECT_NEAR(quick[i].gain, 1.0f, AudioEngine::kVariation);
        gains.insert(quick[i].gain);
    }
    EXPECT_GT(gains.size(), 15u) << "the replays are not all at one level";

    audio_.endFrame(AudioEngine::kRepeatWindow + 0.1);
    audio_.playEffect("sounds/cutsound1.mp3");
    EXPECT_FLOAT_EQ(starts("sounds/cutsound1.mp3").back().gain, 1.0f);
}

TEST_F(AudioRules, TheVariationNeitherUsesNorMovesTheGamesRandomSequence) {
    const auto run = [&](long seed) {
        SetUp();
        srand48(seed);
        const long before = lrand48();
        srand48(seed);
        std::vector<float> gains;
        for (int i = 0; i < 10; ++i) {
            audio_.playEffect("sounds/cutsound2.mp3");
            audio_.endFrame(1.0 / 60);
        }
        EXPECT_EQ(lrand48(), before) << "the game's sequence moved";
        for (const AudioEvent& e : starts("sounds/cutsound2.mp3"))
            gains.push_back(e.gain);
        return gains;
    };
    EXPECT_EQ(run(1), run(99)) << "a new backend starts the same variation whatever the seed";
}
