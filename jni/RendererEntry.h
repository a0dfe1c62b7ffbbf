// The renderer side of the host: what the GL thread's natives (nativeInit, nativeRender, touches,
// keys, pause and resume) leave for the library's own checks and for the JVM test's support code.
#pragma once

#include <cstdint>

// The framebuffer frames are drawn into: 0 (the window's, what an Android surface gives) unless
// a host draws into one of its own. The JVM test's offscreen context has its own framebuffer
// object and names it here before each nativeInit; it takes effect at once.
void setHostFramebuffer(uint32_t framebuffer);
uint32_t hostFramebuffer();

// The time step in seconds the last nativeRender handed to the director (0 before the first).
float lastFrameStep();
