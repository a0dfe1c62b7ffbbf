// The pool that holds one pending release for every autoreleased object. The director drains it
// at the end of every frame; code outside the frame loop (tools, tests) may drain it by hand.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    // What is still waiting at exit is released then, so nothing autoreleased outlives the run.
    ~AutoreleasePool();

    void add(Ref* object);
    // Releases every object added so far (objects autoreleased while draining wait for the next
    // drain).
    void drain();
    std::size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
    bool draining_ = false;
};

}  // namespace engine
