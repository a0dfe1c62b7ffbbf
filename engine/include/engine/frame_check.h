// A check of the engine's own bookkeeping after a frame, for debug and sanitizer builds: the node
// tree (every child knows its parent, children sorted by z then arrival, a running parent's
// children running, no node twice) and what the scheduler and the action manager hold (live
// targets, counts that match). The test suites switch it on for every frame
// (Director::setFrameChecks); each fault is logged as an error naming the node by class and tag.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Director;

class FrameCheck {
public:
    // Every fault found, one line each; empty when all is sound.
    static std::vector<std::string> run(const Director& director);
};

}  // namespace engine
