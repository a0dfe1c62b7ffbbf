// Recipes that paint the game's pictures, looked up by the recipe name the manifest gives.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "canvas.h"
#include "manifest.h"

namespace ag {

using ArtFn = std::function<Canvas(const Entry&)>;
using ArtTable = std::map<std::string, ArtFn>;

void addFruitArt(ArtTable& t);
void addEffectArt(ArtTable& t);
void addUiArt(ArtTable& t);
void addSceneArt(ArtTable& t);
void addExitArt(ArtTable& t);
// The title of the game drawn in entry n (1 to 10) of the more-games list: the game whose store
// page that entry opens (config/promoted_games.cfg). Null when no art is drawn for that page.
const char* promotedGameTitle(int n);
ArtTable allArt();

// Shared pieces other recipes reuse.
// A whole fruit of one kind ("watermelon", "orange", ...) filling a w x h picture.
Canvas fruitPicture(const std::string& kind, int w, int h);
// One piece of a cut fruit: the part on the `side` (+1 or -1) of a cut through the centre with
// the given normal (y down), its cut face showing the flesh. The picture is the piece's own size.
Canvas fruitPiece(const std::string& kind, int w, int h, V2 cutNormal, int side);
bool isFruitKind(const std::string& kind);
// The juice colour of a splash family ("yellow", "green", "white", "red", "juhong", "zengse").
Col juiceColour(const std::string& family);
// The gameplay background of a theme 1..4 (rendered once, shared).
const Canvas& gameBackground(int theme);
const Canvas& welcomeBackground();
// A glossy round button face (used by toggles, pause, arrows).
void roundButton(Canvas& cv, V2 c, float r, Col base, bool pressed);
Canvas bombPicture(int frame, int w, int h);

}  // namespace ag
