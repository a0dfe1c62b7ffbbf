#include "engine_sdl/sdl_input.h"

#include <algorithm>

#include "engine/keypad.h"

namespace engine {
namespace sdl {

void InputTranslator::deliver(TouchPhase phase, int id, float x, float y, HostLoop& loop) {
    loop.touches(phase, 1, &id, &x, &y);
}

void InputTranslator::hold(TouchPhase phase, int id, float x, float y, HostLoop& loop) {
    if (!held_.ids.empty() && held_.phase != phase) flush(loop);
    held_.phase = phase;
    held_.ids.push_back(id);
    held_.xs.push_back(x);
    held_.ys.push_back(y);
}

void InputTranslator::flush(HostLoop& loop) {
    if (held_.ids.empty()) return;
    Held set;
    std::swap(set, held_);
    loop.touches(set.phase, static_cast<int>(set.ids.size()), set.ids.data(), set.xs.data(),
                 set.ys.data());
}

InputTranslator::Finger* InputTranslator::finger(SDL_FingerID sdlId, bool create) {
    auto it = fingers_.find(sdlId);
    if (it != fingers_.end()) return &it->second;
    if (!create) return nullptr;
    // The smallest free id, so ids stay small however many fingers came and went.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second.id == id; })) {
        ++id;
    }
    return &(fingers_[sdlId] = Finger{id, Vec2()});
}

bool InputTranslator::handle(const SDL_Event& event, const Size& window, HostLoop& loop) {
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            const bool down = event.type == SDL_FINGERDOWN;
            Finger* known = finger(f.fingerId, down);
            if (!known) return true;  // a finger that went down before we looked
            known->at = Vec2(f.x * window.width, f.y * window.height);
            const int id = known->id;
            const Vec2 at = known->at;
            if (event.type == SDL_FINGERUP) {
                fingers_.erase(f.fingerId);
                hold(TouchPhase::Ended, id, at.x, at.y, loop);
            } else {
                hold(down ? TouchPhase::Began : TouchPhase::Moved, id, at.x, at.y, loop);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            // Touch screens also move the pointer; those events are already fingers.
            if ((event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which) ==
                SDL_TOUCH_MOUSEID) {
                return true;
            }
            flush(loop);
            if (event.type == SDL_MOUSEMOTION) {
                if (!mouseDown_) return true;
                mouse_ =
                    Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                deliver(TouchPhase::Moved, 0, mouse_.x, mouse_.y, loop);
                mouseSent_ = true;
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT) return true;
            mouse_ = Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (event.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                mouseDown_ = true;
                mouseSent_ = true;
                deliver(TouchPhase::Began, 0, mouse_.x, mouse_.y, loop);
            } else if (event.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                mouseDown_ = false;
                deliver(TouchPhase::Ended, 0, mouse_.x, mouse_.y, loop);
            }
            return true;
        case SDL_KEYDOWN: {
            if (event.key.repeat) return true;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) {
                flush(loop);
                loop.key(KeyCode::Back);
                return true;
            }
            if (key == SDLK_F1 || key == SDLK_MENU || key == SDLK_APPLICATION) {
                flush(loop);
                loop.key(KeyCode::Menu);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void InputTranslator::finishRound(HostLoop& loop) {
    flush(loop);
    if (mouseDown_ && !mouseSent_) deliver(TouchPhase::Moved, 0, mouse_.x, mouse_.y, loop);
    mouseSent_ = false;
}

void InputTranslator::cancelAll(HostLoop& loop) {
    flush(loop);
    for (const auto& entry : fingers_)
        hold(TouchPhase::Cancelled, entry.second.id, entry.second.at.x, entry.second.at.y, loop);
    fingers_.clear();
    flush(loop);
    if (mouseDown_) {
        mouseDown_ = false;
        deliver(TouchPhase::Cancelled, 0, mouse_.x, mouse_.y, loop);
    }
}

}  // namespace sdl
}  // namespace engine
