// The game's sound rules in one place: an effect plays only while sound is on, and a screen
// starts its background track only while music is on and that track is not the one playing, and
// the music channel is paused and resumed only while music is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/MusicTracks.h"
#include "services/GameAssets.h"

// Plays an effect when sound is on; the effect's id, or 0 when nothing played.
uint32_t playSound(const char* file);
// Starts track `id` looping when music is on and it is not already the playing track.
void playMusicTrack(int id);
const char* musicTrackFile(int id);
// Pause and resume the music channel when music is on; with music off it is left alone.
void pauseMusic();
void resumeMusic();
// Stops every effect playing (whatever the sound switch).
void stopAllSounds();

// The effects each kind of screen plays (asset names): the title, help and menu screens play their
// buttons' few; a level with its pause menu and result screens plays them all. A decoded effect
// holds its samples at the device's rate, some 6 MB for them all, so a screen keeps only its own.
std::vector<std::string> effectsPlayedBy(ScreenSheets screen);
// Has the sound thread decode the effects of a screen ahead of their first play, when sound is
// on (the sound switch calls it again as it turns sound on).
void preloadEffectsFor(ScreenSheets screen);
// Frees the effects the screen does not play; one still sounding is freed when it ends.
void unloadEffectsNotPlayedBy(ScreenSheets screen);
