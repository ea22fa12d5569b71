// content.h: the show and the song as the engines read them.
//
// The entry sequence hands these records to the player (player::useTables)
// and the synthesizer (synth::loadSong) before start-up.
#pragma once
#include "player/player.h"
#include "synth/synth.h"

namespace content {

const ShowTables& showTables();
const synth::SongData& song();

}  // namespace content
