/*
 * Builds the full recipe table by running five registration functions.
 */
#include "art.h"

namespace ag {

ArtTable allArt() {
    ArtTable t;
    addFruitArt(t);
    addEffectArt(t);
    addUiArt(t);
    addSceneArt(t);
    addExitArt(t);
    return t;
}

}  // namespace ag
