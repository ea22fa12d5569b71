#include "player/shader_files.h"

#include "player/player.h"

extern const char shader_common_header[], shader_common_lighting[], shader_common_march_main[],
    shader_image_blur_header[], shader_image_blur_main[], shader_image_composite[], shader_image_copy_main[],
    shader_image_downsample[], shader_image_fxaa[], shader_image_grade[], shader_image_lens[],
    shader_image_lens_dirt[], shader_image_lens_main[], shader_image_texgen[], shader_image_text[],
    shader_scenes_city[], shader_scenes_ring[], shader_scenes_tunnel[];

namespace shader_compact {

const EmbeddedFile embeddedFiles[kEmbeddedFileCount] = {
    {"common/header.glsl", shader_common_header},
    {"common/lighting.glsl", shader_common_lighting},
    {"common/march_main.glsl", shader_common_march_main},
    {"image/blur_header.glsl", shader_image_blur_header},
    {"image/blur_main.glsl", shader_image_blur_main},
    {"image/composite.glsl", shader_image_composite},
    {"image/copy_main.glsl", shader_image_copy_main},
    {"image/downsample.glsl", shader_image_downsample},
    {"image/fxaa.glsl", shader_image_fxaa},
    {"image/grade.glsl", shader_image_grade},
    {"image/lens.glsl", shader_image_lens},
    {"image/lens_dirt.glsl", shader_image_lens_dirt},
    {"image/lens_main.glsl", shader_image_lens_main},
    {"image/texgen.glsl", shader_image_texgen},
    {"image/text.glsl", shader_image_text},
    {"scenes/city.glsl", shader_scenes_city},
    {"scenes/ring.glsl", shader_scenes_ring},
    {"scenes/tunnel.glsl", shader_scenes_tunnel},
};

const EmbeddedFile* fileForString(int index) {
  if (index < 0 || index >= kStringCount) return nullptr;
  for (const EmbeddedFile& f : embeddedFiles)
    if (f.embedded == player::tables().strings[index]) return &f;
  return nullptr;
}

}  // namespace shader_compact
