#include "app/app.h"

#include "content/content.h"
#include "player/player.h"

namespace app {

// In a file of its own: the programs that load the song too (loadContent)
// do not link it.
void loadShow() { player::useTables(content::showTables()); }

}  // namespace app
