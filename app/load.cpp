/*
 * Keeps the program's single song render object, loads the content's song into it and hands the
 * player the content's show tables.
 */
#include "app/app.h"

#include "content/content.h"
#include "content/show_record.h"
#include "content/song_size.h"
#include "player/player.h"
#include "player/timeline.h"
#include "synth/song_render.h"

namespace app {

namespace {
content::SongRenderObject TheSong;
}

synth::SongRender& songRender() { return TheSong; }

void loadContent() {
  TheSong.load(content::song());
  player::useTables(content::showTables());
}

const char* sceneKind(int scene) {
  // Any out-of-range scene, negative ones included, gets "?" instead of indexing kScenes.
  if (scene < 0 || scene >= showrecord::kSceneCount) return "?";
  return showrecord::worldName(showrecord::kScenes[scene].world);
}

}  // namespace app
