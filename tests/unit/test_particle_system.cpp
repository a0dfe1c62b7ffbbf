// Particle simulation: emission counts over time, the end of emission and of the last particle,
// gravity and radial motion, and the quads left for the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/particle_system.h"
#include "engine/retained.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Runs particle systems at 60 frames a second and compares counts, positions and quads with values
// worked out by hand. burst() builds a config, a test may adjust it, and add() puts the system
// into the fixture's scene, where frames() advances it. Expected counts rest on a rate of pool
// size over life: 100 particles that live 1 s come at 100 a second. Motion and colour are checked
// against a particle's age, which is its full life less timeToLive.
ParticleConfig burst(EmitterType type, int max, float life, float duration) {
    ParticleConfig c;
    c.emitterType = type;
    c.maxParticles = max;
    c.particleLifespan = life;
    c.duration = duration;
    c.startParticleSize = 10;
    c.finishParticleSize = 2;
    c.startColor = Color4F(1, 0.5f, 0, 1);
    c.finishColor = Color4F(1, 0.5f, 0, 0);
    c.blendFunc = BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    return c;
}

class ParticleTest : public jstest::EngineTest {
protected:
    // The scene's reference keeps the system alive, so the returned pointer is good only until the
    // system leaves the scene, unless the test also holds a Retained handle.
    ParticleSystem* add(const ParticleConfig& c) {
        ParticleSystem* s = ParticleSystem::createWithConfig(c, nullptr);
        s->setPosition(640, 360);
        scene_->addChild(s);
        return s;
    }
};

struct EmissionCase {
    const char* name;
    int max;
    // A duration of -1 emits without end; a positive one stops emission after that many seconds,
    // while particles already out live on.
    float life, duration;
    int frames;
    std::size_t low, high;  // live particles after that many frames
};

TEST_F(ParticleTest, EmissionFollowsTheRateFromCountAndLife) {
    // Both bounds are inclusive, with slack for births and deaths at frame edges. In the short
    // burst, 100 a second for 0.1 s gives 10 particles. The last of them dies by 1.1 s, frame 66,
    // so frame 80 finds none.
    const std::vector<EmissionCase> cases = {
        {"half a life in", 100, 1.0f, -1, 30, 48, 50},
        {"a full pool at steady state", 100, 1.0f, -1, 120, 98, 100},
        {"a short burst", 100, 1.0f, 0.1f, 30, 9, 10},
        {"a burst long gone", 100, 1.0f, 0.1f, 80, 0, 0},
        {"a pool smaller than the rate needs", 10, 0.5f, -1, 60, 9, 10},
    };
    for (const EmissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* s = add(burst(EmitterType::Gravity, c.max, c.life, c.duration));
        frames(c.frames);
        EXPECT_GE(s->getParticleCount(), c.low);
        EXPECT_LE(s->getParticleCount(), c.high);
        s->removeFromParent();
    }
}

// Effects whose life is 0 give particles through its variance alone (those drawn above zero
// live); effects that emit nothing still end after their duration.
TEST_F(ParticleTest, ALifeOfZeroWithAVarianceStillShowsParticles) {
    const struct {
        const char* what;
        float life, variance;
    } cases[] = {{"zero, variance 1", 0, 1},
                 {"zero, negative variance", 0, -0.5f},
                 {"below zero, a wider variance", -0.2f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleConfig config = burst(EmitterType::Gravity, 60, c.life, -1);
        config.particleLifespanVariance = c.variance;
        ParticleSystem* s = add(config);
        EXPECT_GT(s->getEmissionRate(), 0);
        // Lives are random and some are short, so a single sample could catch a thin moment; the
        // peak over one second is compared instead.
        std::size_t most = 0;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            most = std::max(most, s->getParticleCount());
        }
        EXPECT_GT(most, 5u);
        s->removeFromParent();
    }
}

TEST_F(ParticleTest, ATimedSystemThatEmitsNothingEndsAfterItsDurationAndRemovesItself) {
    const struct {
        const char* what;
        int max;
        float life;
    } cases[] = {{"no particles", 0, 1}, {"no life and no variance", 50, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 0.25 s is 15 frames: after 10 the system must still be active and attached, after 20 it
        // must have ended and left the scene.
        ParticleSystem* s = add(burst(EmitterType::Gravity, c.max, c.life, 0.25f));
        const Retained<ParticleSystem> keep(s);  // removing itself must not free it here
        s->setAutoRemoveOnFinish(true);
        EXPECT_EQ(s->getEmissionRate(), 0);
        frames(10);
        EXPECT_TRUE(s->isActive());
        EXPECT_EQ(s->getParent(), scene_);
        frames(10);
        EXPECT_FALSE(s->isActive());
        EXPECT_EQ(s->getParent(), nullptr);
    }
}

TEST_F(ParticleTest, AStoppedSystemLetsItsParticlesRunOutAndCanRemoveItself) {
    // 100 a second for 20 frames gives about 33 particles, none yet at its 30-frame life. The 41
    // frames after the stop outlast even the youngest. The last check asks the scene, because the
    // system itself may be freed by then.
    ParticleSystem* s = add(burst(EmitterType::Gravity, 50, 0.5f, -1));
    s->setAutoRemoveOnFinish(true);
    frames(20);
    const std::size_t live = s->getParticleCount();
    EXPECT_GT(live, 10u);
    s->stopSystem();
    frames(1);
    EXPECT_LE(s->getParticleCount(), live);
    frames(40);
    EXPECT_EQ(scene_->getChildrenCount(), 0u) << "gone once the last particle died";
}

TEST_F(ParticleTest, ResetStartsEmittingAfresh) {
    // Emission ends at 0.2 s and the last particle dies by 0.7 s, frame 42, so the system is idle
    // well before frame 60.
    ParticleSystem* s = add(burst(EmitterType::Gravity, 50, 0.5f, 0.2f));
    frames(60);
    EXPECT_FALSE(s->isActive());
    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->getParticleCount(), 0u);
    frames(6);
    EXPECT_GT(s->getParticleCount(), 0u);
}

// One particle a frame (a pool of 120 that lives 2 s); particle 0 is the oldest.
ParticleConfig steady(EmitterType type) {
    return burst(type, 120, 2.0f, -1);
}

TEST_F(ParticleTest, GravityParticlesFlyAndFall) {
    ParticleConfig c = steady(EmitterType::Gravity);
    c.angle = 90;
    c.speed = 100;
    c.gravity = Vec2(0, -100);
    ParticleSystem* s = add(c);
    frames(32);
    ASSERT_GT(s->getParticleCount(), 0u);
    const Particle& p = s->particle(0);
    const float age = 2.0f - p.timeToLive;
    EXPECT_NEAR(age, 0.5f, 0.04f);
    // pos is measured from the emitter, so x stays near 0 although the system stands at 640.
    EXPECT_NEAR(p.pos.x, 0.0f, 1e-3f);
    // Closed form of the fall: at age 0.5 the height is 50 - 12.5 = 37.5 and the upward speed is
    // 50. The tolerance leaves room for motion added up in frame steps.
    EXPECT_NEAR(p.pos.y, 100 * age - 50 * age * age, 1.5f);
    EXPECT_NEAR(p.dir.y, 100 - 100 * age, 0.5f);
}

TEST_F(ParticleTest, RadialParticlesCloseInFromTheirStartRadius) {
    ParticleConfig c = steady(EmitterType::Radial);
    c.maxRadius = 100;
    c.minRadius = 0;
    ParticleSystem* s = add(c);
    frames(62);
    ASSERT_GT(s->getParticleCount(), 1u);
    const Particle& oldest = s->particle(0);
    const float age = 2.0f - oldest.timeToLive;
    // Shrinking from 100 to 0 over 2 s is 50 a second, so at age 1 the radius is 50. The newest
    // particle loses under 1 a frame, hence its wider tolerance.
    EXPECT_NEAR(oldest.pos.length(), 100.0f - 50.0f * age, 0.5f);
    const Particle& newest = s->particle(s->getParticleCount() - 1);
    EXPECT_NEAR(newest.pos.length(), 100.0f, 1.0f);
}

TEST_F(ParticleTest, QuadsCoverEachParticleWithItsSizeAndFadingColour) {
    ParticleSystem* s = add(burst(EmitterType::Gravity, 120, 1.0f, -1));
    frames(32);
    ASSERT_GT(s->quadCount(), 0u);
    const Quad& q = s->quads()[0];
    const Particle& p = s->particle(0);
    const float age = 1.0f - p.timeToLive;
    // The corner difference equals the size only while the quad is not rotated, and this config
    // sets no spin.
    EXPECT_NEAR(q.tr.x - q.bl.x, p.size, 1e-3f);
    EXPECT_NEAR(p.size, 10.0f - 8.0f * age, 0.05f);
    EXPECT_NEAR(q.bl.a, 255 * (1 - age), 2);
    // Red starts at full strength and does not fade by itself, so without the multiplication it
    // would stay at 255 while alpha drops to about 127.
    EXPECT_LE(q.bl.r, q.bl.a) << "colour is premultiplied";
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereEmittedWhenTheSystemMoves) {
    ParticleSystem* s = add(steady(EmitterType::Gravity));
    frames(3);
    ASSERT_GT(s->quadCount(), 0u);
    // Fetches the quad anew at each call, since a frame may rewrite it, and turns its middle into
    // world coordinates.
    const auto centre = [&] {
        const Quad& q = s->quads()[0];
        return s->convertToWorldSpace(Vec2((q.bl.x + q.tr.x) / 2, (q.bl.y + q.tr.y) / 2));
    };
    // No speed or gravity is set and particle 0 lives 2 s, so the same quad should stay put. If it
    // followed the system, x would shift by 540.
    const Vec2 before = centre();
    s->setPosition(100, 100);
    frames(1);
    const Vec2 after = centre();
    EXPECT_NEAR(before.x, after.x, 1e-2f);
    EXPECT_NEAR(before.y, after.y, 1e-2f);
}

}  // namespace
