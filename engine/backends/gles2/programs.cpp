/*
 * Keeps shader programs by key, together with the sources they were built from, so that they can
 * be built again later. Built-in and added programs take the same path: add stores an entry and
 * compile turns its sources into a linked GL program with its uniform locations looked up. An id
 * of 0 marks an entry that has no usable program, whether because building failed or because
 * destroy has run. Building and destroying issue GL calls, so they need a current context.
 */
#include "engine_gles2/programs.h"

#include <vector>

#include "engine/log.h"
#include "engine/renderer.h"

namespace engine {
namespace gles2 {

namespace {

const char* const kTexturedVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_texCoord = a_texCoord;
}
)";

// GLSL ES gives fragment shaders no default float precision, so it has to be declared here.
const char* const kTexturedFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const kTexturedColorVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// The vertex colour scales all four channels, so with premultiplied input the result stays
// premultiplied.
const char* const kTexturedColorFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

const char* const kColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
}
)";

const char* const kColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Returns 0 on failure and fills error only then. The shader object is deleted on that path, so
// the caller owns a shader only when the result is nonzero.
GLuint compileShader(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so the log reads as an empty string when the driver reports no
    // text.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

ProgramRegistry::ProgramRegistry() = default;
// Does not call destroy; GL programs have to be released explicitly while the context is still
// current.
ProgramRegistry::~ProgramRegistry() = default;

bool ProgramRegistry::loadBuiltIns() {
    const uint32_t pos = attributeBit(kAttribPosition), tex = attributeBit(kAttribTexCoord),
                   col = attributeBit(kAttribColor);
    bool ok = add(ProgramKey::PositionTexture, kTexturedVertex, kTexturedFragment, pos | tex);
    // add stands left of && so that it runs even after an earlier failure; one broken program does
    // not keep the others from being built.
    ok = add(ProgramKey::PositionTextureColor, kTexturedColorVertex, kTexturedColorFragment,
             pos | tex | col) &&
         ok;
    ok = add(ProgramKey::PositionColor, kColorVertex, kColorFragment, pos | col) && ok;
    return ok;
}

// Stores the entry even when compile fails, so find can return a program whose id is 0 and reload
// can try it again. The attribute mask is taken as given and not compared with the shader source.
bool ProgramRegistry::add(const std::string& key, const std::string& vertexSource,
                          const std::string& fragmentSource, uint32_t attributes) {
    auto program = std::make_unique<Program>();
    program->key = key;
    program->vertexSource = vertexSource;
    program->fragmentSource = fragmentSource;
    program->attributes = attributes;
    const bool ok = compile(*program);
    auto it = programs_.find(key);
    // Replacing an entry frees the old Program object, so its GL program is deleted first, and
    // pointers that find returned for this key become invalid.
    if (it != programs_.end() && it->second->id != 0) glDeleteProgram(it->second->id);
    programs_[key] = std::move(program);
    return ok;
}

Program* ProgramRegistry::find(const std::string& key) {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

const Program* ProgramRegistry::find(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

// Rebuilds each entry from its stored sources and carries on after a failure. Old ids are
// overwritten without being deleted, which fits a lost context or a preceding destroy.
bool ProgramRegistry::reload() {
    bool ok = true;
    for (auto& entry : programs_)
        ok = compile(*entry.second) && ok;
    return ok;
}

// Entries and their sources stay in the map, so reload can bring the programs back, and a second
// call finds only zero ids and deletes nothing.
void ProgramRegistry::destroy() {
    for (auto& entry : programs_) {
        if (entry.second->id != 0) glDeleteProgram(entry.second->id);
        entry.second->id = 0;
        entry.second->projectionSerial = 0;
    }
}

// Resets the GL state of the entry first, so each failure path leaves id 0 and no stale uniform
// location behind.
bool ProgramRegistry::compile(Program& program) {
    program.id = 0;
    program.mvp = program.sampler = -1;
    program.projectionSerial = 0;
    std::string error;
    GLuint vs = compileShader(GL_VERTEX_SHADER, program.vertexSource, error);
    if (!vs) {
        logError("shader program %s: the vertex shader does not compile: %s", program.key.c_str(),
                 error.c_str());
        return false;
    }
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, program.fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        logError("shader program %s: the fragment shader does not compile: %s", program.key.c_str(),
                 error.c_str());
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    // Locations take effect only at link time, so they must be bound before glLinkProgram. Fixed
    // indices let the same vertex attribute setup serve different programs; names a shader does
    // not use are ignored.
    glBindAttribLocation(id, kAttribPosition, "a_position");
    glBindAttribLocation(id, kAttribTexCoord, "a_texCoord");
    glBindAttribLocation(id, kAttribColor, "a_color");
    glLinkProgram(id);
    // Attached shaders are only flagged for deletion here; GL frees them once the program itself
    // is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        logError("shader program %s does not link: %s", program.key.c_str(), log.data());
        glDeleteProgram(id);
        return false;
    }
    program.id = id;
    program.mvp = glGetUniformLocation(id, "u_mvp");
    // Gives -1 for programs without an active u_texture, such as the colour-only one, which then
    // skip the sampler setup.
    program.sampler = glGetUniformLocation(id, "u_texture");
    if (program.sampler >= 0) {
        // The sampler reads texture unit 0 for good; setting it needs the program bound, so the
        // caller's binding is put back.
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(id);
        glUniform1i(program.sampler, 0);
        glUseProgram(static_cast<GLuint>(previous));
    }
    return true;
}

}  // namespace gles2
}  // namespace engine
