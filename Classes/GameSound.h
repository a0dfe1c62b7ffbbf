// The game's sound rules in one place: an effect plays only while sound is on, and a screen
// starts its background track only while music is on and that track is not the one playing, and
// the music channel is paused and resumed only while music is on.
#pragma once

#include <cstdint>

// Track ids kept in playingMusic.
enum MusicTrack {
    kTrackNone = 0,
    kTrackMenu = 1,
    kTrackLevels1To10 = 2,
    kTrackLevels11To20 = 3,
    kTrackLevels21To30 = 4,
    kTrackLevels31To40 = 5,
};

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
