#include "app/app.h"

#include "content/content.h"
#include "content/passes.h"
#include "player/player.h"
#include "player/timeline.h"
#include "synth/synth.h"

namespace app {

void loadContent() {
  synth::loadSong(content::song());
  player::useTables(content::showTables());
}

const char* sceneKind(int scene) {
  switch (timeline::passListOffset(scene)) {
    case kRingList: return "ring";
    case kTunnelList: return "tunnel";
    case kCityList: return "city";
  }
  return "?";
}

}  // namespace app
