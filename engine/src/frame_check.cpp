/*
 * Audits the engine's live objects and returns one sentence per broken rule, or an empty list. It
 * walks the node tree from the running scene, then compares the scheduler's timers and updates
 * with its counts, and last checks the action manager's entries against its lookup table. It
 * changes nothing it inspects. It must run between tree walks, because a null child counts as a
 * fault here.
 */
#include "engine/frame_check.h"

#include <cstdio>
#include <set>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/scheduler.h"

namespace engine {
namespace {

std::string nameOf(const Node* node) {
    // snprintf() cuts a long type name to fit, at 95 characters in all.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s (tag %d)", node->typeName(), node->getTag());
    return buffer;
}

}  // namespace

std::vector<std::string> FrameCheck::run(const Director& director) {
    std::vector<std::string> faults;
    std::set<const Node*> seen;
    // Iterative, so a deep tree cannot exhaust the stack.
    std::vector<const Node*> pending;
    // During a transition this is the transition scene itself, unlike getCurrentScene(), which
    // gives the incoming one.
    if (const Node* scene = director.getRunningScene()) pending.push_back(scene);
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        // A node met again is reported but not entered again, so even a cycle in the tree cannot
        // keep the loop going.
        if (!seen.insert(node).second) {
            faults.push_back(nameOf(node) + " is in the tree twice");
            continue;
        }
        if (node->referenceCount() == 0) faults.push_back(nameOf(node) + " is in the tree freed");
        const Node* previous = nullptr;
        for (const Node* child : node->children_) {
            if (!child) {
                faults.push_back(nameOf(node) + " has a hole in its children outside a walk");
                continue;
            }
            if (child->parent_ != node)
                faults.push_back(nameOf(child) + " does not know its parent " + nameOf(node));
            if (child->running_ != node->running_)
                faults.push_back(nameOf(child) + (child->running_ ? " runs" : " does not run") +
                                 " under " + nameOf(node));
            // Skipped while childrenDirty_ is set. Otherwise neighbours must rise by zOrder_, and
            // by arrival_ where that is equal: z 1 with arrival 5 ahead of z 1 with arrival 3 is a
            // fault.
            if (previous && !node->childrenDirty_ &&
                (previous->zOrder_ > child->zOrder_ ||
                 (previous->zOrder_ == child->zOrder_ && previous->arrival_ > child->arrival_)))
                faults.push_back("the children of " + nameOf(node) + " are out of z order");
            // A hole does not reach this line, so the children on either side of it are compared
            // with each other.
            previous = child;
            pending.push_back(child);
        }
    }

    const Scheduler& scheduler = *director.getScheduler();
    // A fresh count of the timers that are not dead, to hold against the one the scheduler keeps.
    std::unordered_map<const Ref*, int> liveTimers;
    for (const Scheduler::Timer& timer : scheduler.timers_) {
        if (timer.dead) continue;
        ++liveTimers[timer.target];
        if (timer.target->referenceCount() == 0)
            faults.push_back("a timer's target was freed while the timer is armed");
    }
    for (const auto& [target, count] : scheduler.timersPerTarget_) {
        auto it = liveTimers.find(target);
        // A target without live timers counts as 0, so a left-over entry of 0 passes while a 2
        // against one live timer is reported.
        if (count != (it == liveTimers.end() ? 0 : it->second))
            faults.push_back("the scheduler's count of a target's timers is wrong");
    }
    for (const Scheduler::Update& update : scheduler.updates_) {
        if (!update.dead && update.target->referenceCount() == 0)
            faults.push_back("a per-frame update's node was freed while it is scheduled");
    }

    const ActionManager& actions = *director.getActionManager();
    for (const ActionManager::Entry* entry : actions.entries_) {
        if (entry->dead) continue;
        if (entry->target->referenceCount() == 0) {
            faults.push_back("a node with running actions was freed");
            continue;
        }
        // The table must lead from the target back to this same entry; a different entry for the
        // node is as wrong as none.
        auto it = actions.byTarget_.find(entry->target);
        if (it == actions.byTarget_.end() || it->second != entry)
            faults.push_back("the action manager lost track of " + nameOf(entry->target));
        for (const Action* action : entry->actions) {
            // Empty slots and actions without a target are passed over; any other action must act
            // on the entry's own node.
            if (action && action->getTarget() && action->getTarget() != entry->target)
                faults.push_back("an action of " + nameOf(entry->target) + " acts on " +
                                 nameOf(action->getTarget()));
        }
    }
    return faults;
}

}  // namespace engine
