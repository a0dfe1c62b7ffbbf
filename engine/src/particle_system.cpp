#include "engine/particle_system.h"

#include "fast_trig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/formats/plist.h"
#include "engine/log.h"
#include "engine/node_description.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"

namespace engine {
namespace {
uint32_t gSystemsMade = 0;

// Per-system seeds spread over the 32-bit range so neighbouring systems look unrelated.
uint32_t seedFor(uint32_t n) {
    uint32_t x = n * 2654435761u + 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    // A zero seed would leave the xorshift generator stuck at 0, so that every draw came out the
    // same.
    return x ? x : 1u;
}

// The rate keeps the pool full: particles over their life. A life of 0 or less with a variance
// still gives the particles drawn above zero, so the rate then comes from the mean of the lives
// drawn, max(0, life + variance * u), which is (life + variance)^2 / (4 * variance).
float meanLife(const ParticleConfig& c) {
    if (c.particleLifespan > 0) return c.particleLifespan;
    const float spread = std::fabs(c.particleLifespanVariance);
    const float longest = c.particleLifespan + spread;
    if (longest <= 0) return std::numeric_limits<float>::infinity();  // nothing ever lives
    // For example a life of 0 with a variance of 2 gives 2 * 2 / 8 = 0.5: half the draws are cut
    // to 0 and the rest average 1. spread is above 0 here, because longest could not be positive
    // otherwise.
    return longest * longest / (4 * spread);
}
}  // namespace

// Systems made after this call get the same seeds, in the same order, as at program start;
// existing systems keep theirs.
void ParticleSystem::restartRandomSequence() {
    gSystemsMade = 0;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    const std::string path = assetPath(plistFile);
    PlistValue root;
    std::string error;
    ParticleConfig config;
    if (!loadPlistFile(path, root, error) || !parseParticleConfig(root, path, config, error)) {
        logError("%s", error.c_str());
        return nullptr;
    }
    Texture2D* texture = nullptr;
    if (config.hasEmbeddedImage) {
        texture = TextureCache::getInstance().addImage(config.embeddedImage, config.textureKey);
    } else if (!config.texturePath.empty()) {
        texture = TextureCache::getInstance().addImage(config.texturePath);
    }
    // A missing texture is only a warning: the system is still created and updated, but draw()
    // skips it. A plist that cannot be read gives nullptr instead.
    if (!texture)
        logWarning("%s: the particles have no texture and will not be drawn", path.c_str());
    ParticleSystem* system = createWithConfig(config, texture);
    if (system) system->file_ = plistFile;
    return system;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* system = new ParticleSystem();
    if (system->initWithConfig(config, texture)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    if (!Node::init()) return false;
    config_ = config;
    const int max = std::max(0, std::min(config.maxParticles, 100000));
    particles_.resize(static_cast<std::size_t>(max));
    quads_.resize(static_cast<std::size_t>(max));
    // Every particle shows the whole texture; only positions and colours change per frame.
    for (Quad& q : quads_) {
        q.bl.u = 0, q.bl.v = 1;
        q.br.u = 1, q.br.v = 1;
        q.tl.u = 0, q.tl.v = 0;
        q.tr.u = 1, q.tr.v = 0;
    }
    count_ = 0;
    duration_ = config.duration;
    // 200 particles with a mean life of 4 seconds give 50 per second. An infinite mean life gives
    // 0, and then nothing is emitted.
    emissionRate_ = max > 0 ? static_cast<float>(max) / meanLife(config) : 0.0f;
    if (!std::isfinite(emissionRate_)) emissionRate_ = 0;
    positionType_ = config.positionType;
    texture_ = texture;
    blend_ = config.effectiveBlendFunc(texture ? texture->hasPremultipliedAlpha() : true);
    seed_ = seedFor(++gSystemsMade);
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    scheduleUpdate();
    return true;
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::describe(NodeDescription& out) const {
    Node::describe(out);
    if (!file_.empty()) out.fieldString("file", file_);
    out.fieldInt("particles", static_cast<int64_t>(count_));
    out.fieldBool("active", active_);
}

void ParticleSystem::setTexture(Texture2D* texture) {
    texture_ = texture;
    // Starts from the configured pair and not from blend_, so going back to a premultiplied
    // texture restores the original blending.
    blend_ = config_.effectiveBlendFunc(texture ? texture->hasPremultipliedAlpha() : true);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
}

// Drops the live particles and starts emission over. scheduleUpdate() is needed because a finished
// system has unscheduled itself. seed_ is left alone, so the second run continues the random
// sequence and does not repeat the first.
void ParticleSystem::resetSystem() {
    scheduleUpdate();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
}

// Ends emission only: live particles carry on until their time runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

float ParticleSystem::random11() {
    // xorshift32: cheap, and each system's sequence is its own.
    uint32_t x = seed_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    seed_ = x;
    // Scales the 32-bit value to the range -1 to 1, with 2147483648 giving 0. Each call moves
    // seed_ on, so adding or removing a draw in spawnParticle() changes all the values that
    // follow.
    return static_cast<float>(x) * (2.0f / 4294967296.0f) - 1.0f;
}

// Takes the slot just after the live ones, or does nothing when the pool is full. The slot may
// still hold a dead particle's values, so every field that update() reads has to be set here.
void ParticleSystem::spawnParticle() {
    if (count_ >= particles_.size()) return;
    Particle& p = particles_[count_++];
    const ParticleConfig& c = config_;
    p.timeToLive = std::max(0.0f, c.particleLifespan + c.particleLifespanVariance * random11());
    p.pos = Vec2(c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11());
    // Free particles remember the emitter's origin in world space, the other modes its position in
    // the parent. buildQuads() subtracts the same kind of value, so the two must change together.
    p.startPos =
        positionType_ == ParticlePositionType::Free ? convertToWorldSpace(Vec2()) : position_;

    const auto clamp01 = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    const Color4F start(clamp01(c.startColor.r + c.startColorVariance.r * random11()),
                        clamp01(c.startColor.g + c.startColorVariance.g * random11()),
                        clamp01(c.startColor.b + c.startColorVariance.b * random11()),
                        clamp01(c.startColor.a + c.startColorVariance.a * random11()));
    const Color4F end(clamp01(c.finishColor.r + c.finishColorVariance.r * random11()),
                      clamp01(c.finishColor.g + c.finishColorVariance.g * random11()),
                      clamp01(c.finishColor.b + c.finishColorVariance.b * random11()),
                      clamp01(c.finishColor.a + c.finishColorVariance.a * random11()));
    // A particle with no life is removed by the next pass of update() before it is drawn; the 1
    // only prevents a division by zero below. With a life of 2, red going from 1 to 0 gives dr =
    // -0.5 per second.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.r = start.r, p.g = start.g, p.b = start.b, p.a = start.a;
    p.dr = (end.r - start.r) / life;
    p.dg = (end.g - start.g) / life;
    p.db = (end.b - start.b) / life;
    p.da = (end.a - start.a) / life;

    const float startSize =
        std::max(0.0f, c.startParticleSize + c.startParticleSizeVariance * random11());
    const float endSize =
        std::max(0.0f, c.finishParticleSize + c.finishParticleSizeVariance * random11());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) / life;
    const float startSpin = c.rotationStart + c.rotationStartVariance * random11();
    const float endSpin = c.rotationEnd + c.rotationEndVariance * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;

    const float angle = degreesToRadians(c.angle + c.angleVariance * random11());
    if (c.emitterType == EmitterType::Gravity) {
        const float speed = c.speed + c.speedVariance * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAcceleration + c.radialAccelVariance * random11();
        p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * random11();
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0;
    } else {
        const float startRadius = c.maxRadius + c.maxRadiusVariance * random11();
        const float endRadius = c.minRadius + c.minRadiusVariance * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Held in radians per second, since update() adds it straight to p.angle, which is in
        // radians.
        p.degreesPerSecond =
            degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVariance * random11());
        p.dir = Vec2();
        p.radialAccel = p.tangentialAccel = 0;
    }
}

void ParticleSystem::update(float dt) {
    const std::size_t max = particles_.size();
    if (active_) {
        if (emissionRate_ > 0) {
            const double interval = 1.0 / emissionRate_;
            // The counter stands still while the pool is full, so no backlog bursts out when slots
            // free up. At 50 per second the interval is 0.02: a step of 0.05 from an empty counter
            // spawns two and carries 0.01 over.
            if (count_ < max) emitCounter_ += dt;
            while (count_ < max && emitCounter_ > interval) {
                spawnParticle();
                emitCounter_ -= interval;
            }
        }
        // A timed system ends after its duration whatever it emits, or a one-shot effect that
        // emits nothing would never leave the scene.
        elapsed_ += dt;
        // A duration of -1 runs until stopped. A duration of 0 still gets one step of emission,
        // because spawning comes first.
        if (duration_ != -1 && elapsed_ > duration_) stopSystem();
    }

    const ParticleConfig& c = config_;
    const bool gravity = c.emitterType == EmitterType::Gravity;
    std::size_t i = 0;
    while (i < count_) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last live particle fills the hole, and i stays put so that the moved one gets
            // its own step. With 5 live and slot 1 dead, slot 4 moves to slot 1 and count_ becomes
            // 4.
            particles_[i] = particles_[count_ - 1];
            --count_;
            continue;
        }
        if (gravity) {
            Vec2 accel = c.gravity;
            if (p.radialAccel != 0 || p.tangentialAccel != 0) {
                // Positions are relative to the emitter, so r points away from it and t is r
                // turned a quarter circle anticlockwise. A particle exactly at the centre has no
                // direction, and the zero vector avoids a division by zero.
                const float len = p.pos.length();
                const Vec2 r = len > 0 ? p.pos * (1.0f / len) : Vec2();
                const Vec2 t(-r.y, r.x);
                accel += r * p.radialAccel + t * p.tangentialAccel;
            }
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            float sa, ca;
            sinCos(p.angle, &sa, &ca);
            // The minus signs put angle 0 on the left: a radius of 10 gives (-10, 0).
            p.pos = Vec2(-ca * p.radius, -sa * p.radius);
        }
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        p.size += p.deltaSize * dt;
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    buildQuads();

    if (!active_ && count_ == 0) {
        // Finished: nothing moves until it is reset, so it stops costing a step every frame.
        unscheduleUpdate();
        // This must stay the last statement: leaving the parent can destroy the system, so no
        // member may be touched afterwards.
        if (autoRemove_ && parent_) removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::buildQuads() {
    // Free particles stay where they were emitted: undo the emitter's movement since then.
    Vec2 now;
    if (positionType_ == ParticlePositionType::Free) now = convertToWorldSpace(Vec2());
    if (positionType_ == ParticlePositionType::Relative) now = position_;
    const bool shifted = positionType_ != ParticlePositionType::Grouped;
    const auto byte = [](float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    };
    for (std::size_t i = 0; i < count_; ++i) {
        const Particle& p = particles_[i];
        Vec2 centre = p.pos;
        // If a particle was emitted with the emitter at x 100 and the emitter is now at 130, this
        // adds -30 and cancels the movement.
        if (shifted) centre += p.startPos - now;
        const float half = (p.size > 0 ? p.size : 0) * 0.5f;
        Quad& q = quads_[i];
        if (p.rotation == 0) {
            q.bl.x = centre.x - half, q.bl.y = centre.y - half;
            q.br.x = centre.x + half, q.br.y = centre.y - half;
            q.tl.x = centre.x - half, q.tl.y = centre.y + half;
            q.tr.x = centre.x + half, q.tr.y = centre.y + half;
        } else {
            float sn, cs;
            // At a rotation of 90, cs is 0 and sn is -1, so the bottom-left corner lands at
            // centre.x - half, centre.y + half, where the top-left one was.
            sinCos(-degreesToRadians(p.rotation), &sn, &cs);  // clockwise
            const float cr = cs * half, sr = sn * half;
            q.bl.x = centre.x - cr + sr, q.bl.y = centre.y - sr - cr;
            q.br.x = centre.x + cr + sr, q.br.y = centre.y + sr - cr;
            q.tl.x = centre.x - cr - sr, q.tl.y = centre.y - sr + cr;
            q.tr.x = centre.x + cr - sr, q.tr.y = centre.y + sr + cr;
        }
        const float a = p.a < 0 ? 0 : (p.a > 1 ? 1 : p.a);
        // Colours are multiplied by alpha before packing: red 1 at alpha 0.5 becomes 0.5 * 255 +
        // 0.5, which is stored as 128.
        const uint8_t r = byte(p.r * a), g = byte(p.g * a), b = byte(p.b * a), a8 = byte(a);
        q.bl.r = q.br.r = q.tl.r = q.tr.r = r;
        q.bl.g = q.br.g = q.tl.g = q.tr.g = g;
        q.bl.b = q.br.b = q.tl.b = q.tr.b = b;
        q.bl.a = q.br.a = q.tl.a = q.tr.a = a8;
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (count_ == 0 || !texture_) return;
    renderer.drawParticles(*this, transform);
}

}  // namespace engine
