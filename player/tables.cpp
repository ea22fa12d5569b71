/*
 * tables() returns whatever useTables last stored; the caller keeps those tables alive.
 */
#include "player/player.h"

namespace player {

namespace {
const ShowTables* current = nullptr;
}

void useTables(const ShowTables& tables) { current = &tables; }

const ShowTables& tables() { return *current; }

}  // namespace player
