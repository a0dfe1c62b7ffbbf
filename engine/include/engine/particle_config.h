// What a particle-designer property list says, as plain data: emitter kind, rates, every start
// and finish value with its variance, the blend function and the texture (a file, or a picture
// embedded in the list). The particle system simulates from it.
#pragma once

#include <string>

#include "engine/blend.h"
#include "engine/formats/image.h"
#include "engine/formats/plist.h"
#include "engine/geometry.h"

namespace engine {

enum class EmitterType { Gravity = 0, Radial = 1 };
// Where live particles are drawn when the emitter moves: free in the world, relative to the
// emitter's parent, or grouped with the emitter.
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

// "X, XVariance" pairs mean X + XVariance * u with u uniform in [-1, 1].
struct ParticleConfig {
    EmitterType emitterType = EmitterType::Gravity;
    int maxParticles = 0;
    float duration = 0;  // seconds of emission; -1 forever
    float particleLifespan = 0, particleLifespanVariance = 0;
    float angle = 0, angleVariance = 0;  // degrees
    float speed = 0, speedVariance = 0;  // gravity emitters
    Vec2 sourcePosition;                 // where the editor placed the emitter
    Vec2 sourcePositionVariance;         // the spawn box's half extents
    Vec2 gravity;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;
    // Radial emitters.
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    float startParticleSize = 0, startParticleSizeVariance = 0;
    float finishParticleSize = 0, finishParticleSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    Color4F startColor, startColorVariance, finishColor, finishColorVariance;
    // As written in the file; see effectiveBlendFunc.
    BlendFunc blendFunc{0, 0};
    ParticlePositionType positionType = ParticlePositionType::Free;
    bool yCoordFlipped = false;  // the file's value is 1
    bool absolutePosition = false;
    bool rotationIsDir = false;
    std::string configName;

    std::string textureFileName;  // as written
    // The texture: the embedded picture when the file carries one (hasEmbeddedImage), otherwise
    // the file at texturePath (textureFileName resolved relative to the property list).
    bool hasEmbeddedImage = false;
    Image embeddedImage;
    std::string texturePath;
    // A texture-cache key that names this texture uniquely: texturePath, or the property list's
    // path with "#textureImageData" for an embedded picture.
    std::string textureKey;

    // Files written for straight-alpha textures say ONE / ONE_MINUS_SRC_ALPHA; over a texture
    // that is not premultiplied that blend is drawn as SRC_ALPHA / ONE_MINUS_SRC_ALPHA. Over a
    // premultiplied one (every texture the engine loads), a source factor of SRC_ALPHA is drawn
    // as ONE: the colour is already multiplied by its alpha, and a fade keeps its colour.
    BlendFunc effectiveBlendFunc(bool texturePremultiplied) const;
};

// Fills `out` from a parsed particle property list, decoding an embedded picture (base64, maybe
// gzip, then PNG, TIFF or JPEG). False with one line naming the file and the key otherwise.
bool parseParticleConfig(const PlistValue& root, const std::string& plistPath, ParticleConfig& out,
                         std::string& error);

}  // namespace engine
