// Shader programs by key. The built-in ones ("ShaderPositionTexture",
// "ShaderPositionTextureColor", "ShaderPositionColor") are what sprites, particles, colour layers
// and self-drawn nodes use; a backend may add more. Every program keeps its sources, so that all
// of them can be compiled again in a new GL context.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {
namespace gles2 {

// Fixed attribute locations, bound before linking, shared by every program.
enum Attribute : GLuint { kAttribPosition = 0, kAttribTexCoord = 1, kAttribColor = 2 };
constexpr uint32_t attributeBit(Attribute a) {
    return 1u << a;
}

struct Program {
    std::string key;
    std::string vertexSource, fragmentSource;
    uint32_t attributes = 0;  // attributeBit()s of the arrays it reads
    GLuint id = 0;
    GLint mvp = -1;                 // uniform mat4 u_mvp: design units to clip space
    GLint sampler = -1;             // uniform sampler2D u_texture; -1 for untextured programs
    uint64_t projectionSerial = 0;  // which projection u_mvp holds now (0 = none)
};

class ProgramRegistry {
public:
    ProgramRegistry();
    ~ProgramRegistry();
    ProgramRegistry(const ProgramRegistry&) = delete;
    ProgramRegistry& operator=(const ProgramRegistry&) = delete;

    // Compiles the built-in programs in the current context. False, with one log line naming the
    // program and the compiler's message, when one fails.
    bool loadBuiltIns();
    // Adds (or replaces) a program and compiles it now.
    bool add(const std::string& key, const std::string& vertexSource,
             const std::string& fragmentSource, uint32_t attributes);
    // Null when no program has the key.
    Program* find(const std::string& key);
    const Program* find(const std::string& key) const;

    // A new context is current: every program is compiled again (the old names died with the
    // old context and are not deleted).
    bool reload();
    // Deletes every program's GL object (the context is still current).
    void destroy();

private:
    static bool compile(Program& program);
    std::map<std::string, std::unique_ptr<Program>> programs_;
};

}  // namespace gles2
}  // namespace engine
