// What the player sees of a cut bomb until its fireball: the bomb held where it was cut, its fuse
// burning fast with sparks, swelling in throbs and flashing red and white-hot with a glow that
// grows into the fireball's flash. Pure presentation: it changes nothing of the level, draws on
// no random generator, and takes itself away when the fireball is due.
#pragma once

#include "engine/node.h"

class SpriteFruit;

// Shows the cut `bomb` (which the level hides) about to blow on `layer` at z `z` for `seconds`.
// Nothing is shown when its pictures are missing.
void showBombAboutToBlow(engine::Node* layer, const SpriteFruit& bomb, float seconds, int z);
