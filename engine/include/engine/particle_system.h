// Particle systems from particle-designer property lists: gravity and radial emitters with their
// variances, stepped by the scheduler while the system runs. Each step leaves one quad per live
// particle in the system's own space, ready for the renderer.
#pragma once

#include <string>
#include <vector>

#include "engine/blend.h"
#include "engine/node.h"
#include "engine/particle_config.h"
#include "engine/quad.h"
#include "engine/retained.h"
#include "engine/texture.h"

namespace engine {

struct Particle {
    Vec2 pos;       // relative to the emitter's origin when it was emitted
    Vec2 startPos;  // the emitter's position (in its parent) when it was emitted
    float r, g, b, a;
    float dr, dg, db, da;
    float size, deltaSize;
    float rotation, deltaRotation;
    float timeToLive;
    // Gravity mode.
    Vec2 dir;
    float radialAccel, tangentialAccel;
    // Radial mode.
    float angle, degreesPerSecond, radius, deltaRadius;
};

class ParticleSystem : public Node {
public:
    // From a property-list file (an asset name or a path); null, with one log line, when it
    // cannot be read.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture);
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);
    // Systems draw their own random numbers, apart from the game's generator, from a sequence
    // that restarts here (the headless platform restarts it for every run).
    static void restartRandomSequence();
    ~ParticleSystem() override;
    const char* typeName() const override { return "ParticleSystem"; }
    void describe(NodeDescription& out) const override;

    // Starts emitting afresh (the elapsed time and the live particles are cleared).
    void resetSystem();
    // Stops emitting; live particles run out on their own.
    void stopSystem();
    bool isActive() const { return active_; }
    // Removes itself from its parent once it has stopped and its last particle has gone.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(ParticlePositionType type) { positionType_ = type; }
    ParticlePositionType getPositionType() const { return positionType_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture);
    const std::string& getSourceFile() const { return file_; }

    std::size_t getParticleCount() const { return count_; }
    std::size_t getTotalParticles() const { return particles_.size(); }
    const Particle& particle(std::size_t i) const { return particles_[i]; }
    double getElapsed() const { return elapsed_; }
    float getDuration() const { return duration_; }
    float getEmissionRate() const { return emissionRate_; }

    // Quads of the live particles after the last step, in the system's own space.
    const Quad* quads() const { return quads_.data(); }
    std::size_t quadCount() const { return count_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    void spawnParticle();
    void buildQuads();
    float random11();  // uniform in [-1, 1]

    uint32_t seed_ = 1;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    std::size_t count_ = 0;
    ParticleConfig config_;
    Retained<Texture2D> texture_;
    std::string file_;
    BlendFunc blend_;
    ParticlePositionType positionType_ = ParticlePositionType::Free;
    bool active_ = true;
    bool autoRemove_ = false;
    double elapsed_ = 0;
    double emitCounter_ = 0;
    float emissionRate_ = 0;
    float duration_ = -1;
};

}  // namespace engine
