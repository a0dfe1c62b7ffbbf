/*
 * Runs the actions of many nodes, keeping one entry per node that holds its action list and a
 * paused flag. The entry retains its node, and the actions in the list are retained too. update
 * steps the entries in order; because call-backs may add or remove actions meanwhile, removal
 * nulls a slot or marks the entry dead, and compact drops these later. byTarget_ and entries_
 * point at the same entries, so both must change together.
 */
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // The target is set by startWithTarget and cleared by stop, so a non-null one means the action
    // is in use, here or inside another action.
    if (action->getTarget()) {
        if (firstTime("action-running-twice"))
            logWarning("an action that is already running was started again; ignored");
        return;
    }
    Entry* entry = find(target);
    if (!entry) {
        entry = new Entry();
        entry->target = target;
        entry->paused = paused;
        target->retain();
        entries_.push_back(entry);
        byTarget_[target] = entry;
    } else if (entry->dead) {
        // The entry was emptied but not yet compacted; reviving it keeps the retain it already has
        // on the node.
        entry->dead = false;
        entry->paused = paused;
    }
    action->retain();
    // Marks where this step's additions begin: with 3 slots present freshFrom becomes 3, and
    // update leaves slot 3 and later for the next step.
    if (updating_ && entry->freshStep != step_) {
        entry->freshStep = step_;
        entry->freshFrom = entry->actions.size();
    }
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getTarget());
    if (!entry) return;
    // An action driven by a sequence or another wrapper has a target but no slot here, so the loop
    // finds nothing and leaves it running.
    for (Action*& slot : entry->actions) {
        if (slot == action) {
            slot = nullptr;
            needsCompact_ = true;
            action->stop();
            if (!updating_) compact();
            action->release();
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    // The slots are emptied before any stop is called, so code run from a stop finds no actions
    // here. The releases come last because the raw pointers in removed are used until then.
    std::vector<Action*> removed;
    for (Action*& slot : entry->actions) {
        if (slot) removed.push_back(slot);
        slot = nullptr;
    }
    entry->dead = true;
    needsCompact_ = true;
    for (Action* a : removed)
        a->stop();
    if (!updating_) compact();
    for (Action* a : removed)
        a->release();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (Entry* e : entries_) {
        if (!e->dead) targets.push_back(e->target);
    }
    for (Node* t : targets)
        removeAllActionsFromTarget(t);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return nullptr;
    for (Action* a : entry->actions) {
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<std::size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                                  [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    ++step_;
    // The count is fixed here, so nodes that gain their first entry during the step wait for the
    // next one.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i];
        if (entry->dead || entry->paused) continue;
        // Actions appended during this step (at the end of the list) wait for the next one.
        std::size_t n = entry->actions.size();
        for (std::size_t k = 0; k < n && k < entry->actions.size(); ++k) {
            if (entry->freshStep == step_ && k >= entry->freshFrom) break;
            Action* action = entry->actions[k];
            if (!action) continue;
            // A call-back inside the step may remove this action or the whole node; the action
            // stays alive until its step returns.
            action->retain();
            action->step(dt);
            // If a call-back removed the action, its slot is now null and the list's reference is
            // already released, so it must not be released again.
            const bool stillHere = k < entry->actions.size() && entry->actions[k] == action;
            if (stillHere && action->isDone()) {
                entry->actions[k] = nullptr;
                needsCompact_ = true;
                action->stop();
                action->release();
            }
            action->release();
            if (entry->dead || entry->paused) break;
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::vector<Node*> toRelease;
    for (Entry* e : entries_) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr),
                         e->actions.end());
        if (e->actions.empty()) e->dead = true;
    }
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](Entry* e) {
        if (!e->dead) return false;
        byTarget_.erase(e->target);
        toRelease.push_back(e->target);
        delete e;
        return true;
    });
    entries_.erase(keep, entries_.end());
    // Nodes are released last, as a release can destroy a node and its destructor may come back to
    // this manager, whose lists are consistent by now.
    for (Node* n : toRelease)
        n->release();
}

std::size_t ActionManager::actionCount() const {
    std::size_t n = 0;
    for (Entry* e : entries_)
        n += numberOfRunningActionsInTarget(e->target);
    return n;
}

}  // namespace engine
