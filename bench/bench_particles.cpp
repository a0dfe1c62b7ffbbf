// One particle system of 2,000 live particles stepped for one frame: the simulation and the quads
// the renderer draws, per particle.
#include <benchmark/benchmark.h>

#include "engine/particle_system.h"
#include "engine_headless/headless.h"

using namespace engine;

// The two arguments pick the emitter type and whether particles turn; all other settings are
// shared, so timing differences between runs come from those two choices.
static void BM_ParticleStep(benchmark::State& state) {
    headless::Platform platform(1280, 720);
    const bool radial = state.range(0) == 1;
    const bool spin = state.range(1) == 1;
    ParticleConfig c;
    c.emitterType = radial ? EmitterType::Radial : EmitterType::Gravity;
    c.maxParticles = 2000;
    c.particleLifespan = 5.0f;  // with 400 born a second the pool stays full
    c.duration = -1;
    c.angle = 90, c.angleVariance = 60;
    c.speed = 200, c.speedVariance = 80;
    c.gravity = Vec2(0, -300);
    c.radialAcceleration = -20, c.tangentialAcceleration = 15;
    c.maxRadius = 200, c.minRadius = 10, c.rotatePerSecond = 90;
    c.startParticleSize = 24, c.startParticleSizeVariance = 8, c.finishParticleSize = 4;
    // Equal start and end angles give the runs without spin no rotation to apply.
    c.rotationStart = 0, c.rotationEnd = spin ? 180.0f : 0.0f;
    c.startColor = Color4F(1, 0.6f, 0.1f, 1), c.finishColor = Color4F(1, 0.2f, 0, 0);
    Retained<ParticleSystem> system(ParticleSystem::createWithConfig(c, nullptr));
    // Fill the pool.
    for (int i = 0; i < 6 * 60; ++i)
        system->update(1.0f / 60.0f);
    // The 360 untimed steps cover 6 s; at 400 births a second the 2,000 places fill in 5 s, so
    // timing starts on a full pool.
    for (auto _ : state) {
        system->update(1.0f / 60.0f);
        // Asking for the quads inside the loop keeps their cost in the measured time.
        benchmark::DoNotOptimize(system->quads());
    }
    // The inverted rate is elapsed time over frames times particles: 20 microseconds a frame for
    // 2,000 particles reads as 10 ns.
    state.counters["ns_per_particle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(system->getParticleCount()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["particles"] = static_cast<double>(system->getParticleCount());
}
BENCHMARK(BM_ParticleStep)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"radial", "spin"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
