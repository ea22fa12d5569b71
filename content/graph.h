// graph.h: the show's render graph, declared by name: the StringTable's
// entries, the programs with their fragments, the render targets with their
// sizes, the passes with their programs, inputs and targets, and the pass
// lists the scenes play. The player's index tables are compiled from these
// rows (content/render_graph.h); adding a pass, a target or a program is an
// edit of this file alone (a program's new shader file comes with it under
// shaders/, where the build finds it).
//
// The frame, as every list draws it: three precalculated textures (the lens
// dirt, the six material maps, the text pages), the scene picture, the lens
// (or a plain copy), four bloom levels each downsampled and blurred twice in
// both directions, the bloom composite, the grade, and the anti-aliasing onto
// the window.
#pragma once
#include <cstdint>

#include "content/render_graph.h"

// Fragment texts compacted from shaders/**/*.glsl at build time: one
// shader_<group>_<name> array per file, declared by the generated header.
#include "generated/shader_text.h"

namespace showgraph {

using graph::Camera;
using graph::shaderFile;
using graph::text;
using graph::uniform;

// The StringTable, in slot order. The keys name tracks by these names: the
// camera's and the animated uniforms'.
// clang-format off
inline constexpr graph::String kStrings[] = {
    shaderFile("common header",          shader_common_header),        //  0
    shaderFile("lens dirt main",         shader_image_lens_dirt),      //  1
    shaderFile("texture generator main", shader_image_texgen),         //  2
    shaderFile("text rasteriser",        shader_image_text),           //  3 complete
    text("far distance, open",           "float ap=400;\n\n"),         //  4
    shaderFile("lighting",               shader_common_lighting),      //  5
    text("fog curve, identity",          "float aU(float a){return a;}\n\n"),
    shaderFile("ring",                   shader_scenes_ring),          //  7
    shaderFile("ray-march main",         shader_common_march_main),    //  8
    shaderFile("lens",                   shader_image_lens),           //  9
    shaderFile("lens main",              shader_image_lens_main),      // 10
    shaderFile("downsample",             shader_image_downsample),     // 11 complete
    shaderFile("blur header",            shader_image_blur_header),    // 12
    text("blur horizontal",              "vec2 g=vec2(1,0);\n\n"),     // 13
    text("blur step 2",                  "float f=2;\n\n"),            // 14
    shaderFile("blur main",              shader_image_blur_main),      // 15
    text("blur vertical",                "vec2 g=vec2(0,1);\n\n"),     // 16
    text("blur step 3",                  "float f=3;\n\n"),            // 17
    shaderFile("bloom composite",        shader_image_composite),      // 18 complete
    shaderFile("grade",                  shader_image_grade),          // 19
    shaderFile("anti-aliasing",          shader_image_fxaa),           // 20 complete
    graph::camera(Camera::Position),                                   // 21
    graph::camera(Camera::Rotation),                                   // 22
    graph::camera(Camera::FieldOfView),                                // 23
    uniform("AC"), uniform("AD"), uniform("AO"), uniform("AT"), uniform("AP"),  // 24-28
    text("far distance, tunnel",         "float ap=80;\n\n"),          // 29
    text("fog curve, square root",       "float aU(float a){return sqrt(a);}\n\n"),
    shaderFile("tunnel",                 shader_scenes_tunnel),        // 31
    shaderFile("copy main",              shader_image_copy_main),      // 32
    uniform("AR"), uniform("AH"), uniform("AM"), uniform("AS"), uniform("AK"),  // 33-37
    shaderFile("city",                   shader_scenes_city),          // 38
    uniform("AJ"), uniform("AQ"), uniform("AG"), uniform("AN"), uniform("AI"),  // 39-43
};

inline constexpr graph::Program kPrograms[] = {
    {"lens dirt",         {"common header", "lens dirt main"}},
    {"texture generator", {"common header", "texture generator main"}},
    {"text",              {"text rasteriser"}},
    {"ring scene",        {"common header", "far distance, open", "lighting", "fog curve, identity", "ring", "ray-march main"}},
    {"lens",              {"common header", "far distance, open", "lens", "lens main"}},
    {"downsample",        {"downsample"}},
    {"blur h step 2",     {"blur header", "blur horizontal", "blur step 2", "blur main"}},
    {"blur v step 2",     {"blur header", "blur vertical", "blur step 2", "blur main"}},
    {"blur h step 3",     {"blur header", "blur horizontal", "blur step 3", "blur main"}},
    {"blur v step 3",     {"blur header", "blur vertical", "blur step 3", "blur main"}},
    {"bloom composite",   {"bloom composite"}},
    {"grade",             {"common header", "grade"}},
    {"anti-aliasing",     {"anti-aliasing"}},
    {"tunnel scene",      {"common header", "far distance, tunnel", "lighting", "fog curve, square root", "tunnel", "ray-march main"}},
    {"copy",              {"common header", "far distance, tunnel", "lens", "copy main"}},
    {"city scene",        {"common header", "far distance, open", "lighting", "fog curve, identity", "city", "ray-march main"}},
};

using graph::fixedTarget;
using graph::screenTarget;
inline constexpr graph::Target kTargets[] = {
    screenTarget("lens dirt", 1, true),
    fixedTarget("material maps", 1024, 1024, true, 6),
    fixedTarget("text pages", 400, 400, true),
    screenTarget("scene picture", 1),     // later the bloom composite
    screenTarget("lens picture", 1),      // later the graded picture
    screenTarget("bloom 1", 2),
    screenTarget("bloom 1 partner", 2),   // the horizontal blurs' output
    screenTarget("bloom 2", 4),
    screenTarget("bloom 2 partner", 4),
    screenTarget("bloom 3", 8),
    screenTarget("bloom 3 partner", 8),
    screenTarget("bloom 4", 16),
    screenTarget("bloom 4 partner", 16),
};

// The scene programs read these material maps (attachment 2 goes to the lens).
#define MAPS {"material maps", 0}, {"material maps", 1}, {"material maps", 3}, {"material maps", 4}, {"material maps", 5}
// The lens and the copy read the scene, material map 2 and the text pages.
#define LENS_INPUTS {"scene picture"}, {"material maps", 2}, {"text pages"}
#define BLOOM_LEVEL(n, from)                                                                                 \
  {"downsample " #n, "downsample", "bloom " #n, Stage::Composite, {{from}}},                                 \
  {"blur h " #n " step 2", "blur h step 2", "bloom " #n " partner", Stage::Composite, {{"bloom " #n}}},        \
  {"blur v " #n " step 2", "blur v step 2", "bloom " #n, Stage::Composite, {{"bloom " #n " partner"}}},        \
  {"blur h " #n " step 3", "blur h step 3", "bloom " #n " partner", Stage::Composite, {{"bloom " #n}}},        \
  {"blur v " #n " step 3", "blur v step 3", "bloom " #n, Stage::Composite, {{"bloom " #n " partner"}}}
inline constexpr graph::Pass kPasses[] = {
    // name               program              target (nullptr: the window)  stage  inputs
    {"lens dirt",         "lens dirt",         "lens dirt",      Stage::Scene, {}},
    {"material maps",     "texture generator", "material maps",  Stage::Scene, {}},
    {"text pages",        "text",              "text pages",     Stage::Scene, {}},
    {"ring scene",        "ring scene",        "scene picture",  Stage::Scene, {MAPS}},
    {"lens",              "lens",              "lens picture",   Stage::Lens,  {LENS_INPUTS}},
    BLOOM_LEVEL(1, "lens picture"),
    BLOOM_LEVEL(2, "bloom 1"),
    BLOOM_LEVEL(3, "bloom 2"),
    BLOOM_LEVEL(4, "bloom 3"),
    {"bloom composite",   "bloom composite",   "scene picture",  Stage::Composite,
     {{"lens picture"}, {"bloom 1"}, {"bloom 2"}, {"bloom 3"}, {"bloom 4"}, {"lens dirt"}}},
    {"grade",             "grade",             "lens picture",   Stage::Grade, {{"scene picture"}}},
    {"anti-aliasing",     "anti-aliasing",     nullptr,          Stage::Final, {{"lens picture"}}},
    {"tunnel scene",      "tunnel scene",      "scene picture",  Stage::Scene, {MAPS}},
    {"copy",              "copy",              "lens picture",   Stage::Lens,  {LENS_INPUTS}},
    {"city scene",        "city scene",        "scene picture",  Stage::Scene, {MAPS}},
};

// The bloom passes in the order every list plays them.
#define BLOOM_NAMES(n) "downsample " #n, "blur h " #n " step 2", "blur v " #n " step 2", "blur h " #n " step 3", \
                       "blur v " #n " step 3"
inline constexpr const char* kBloomPasses[] = {BLOOM_NAMES(1), BLOOM_NAMES(2), BLOOM_NAMES(3), BLOOM_NAMES(4)};
#undef BLOOM_NAMES
#undef MAPS
#undef LENS_INPUTS
#undef BLOOM_LEVEL
// clang-format on

// A world's frame: the precalculation, its scene and lens passes, the bloom,
// the composite, the grade and the window.
constexpr graph::List frameOf(const char* world, const char* scene, const char* lens) {
  graph::List list{world, {}};
  int n = 0;
  for (const char* pass : {"lens dirt", "material maps", "text pages"}) list.passes[n++] = pass;
  list.passes[n++] = scene;
  list.passes[n++] = lens;
  for (const char* pass : kBloomPasses) list.passes[n++] = pass;
  for (const char* pass : {"bloom composite", "grade", "anti-aliasing"}) list.passes[n++] = pass;
  return list;
}

// The pass lists, one per world, named as the scenes' worlds are.
inline constexpr graph::List kLists[] = {
    frameOf("ring", "ring scene", "lens"),
    frameOf("tunnel", "tunnel scene", "copy"),
    frameOf("city", "city scene", "lens"),
};

inline constexpr graph::Declaration kGraph = graph::declare(kStrings, kPrograms, kTargets, kPasses, kLists);
using Tables = graph::Tables<kGraph>;

}  // namespace showgraph

// --- The compiled tables, by the names the engines' callers use ------------------

constexpr int kStringCount = showgraph::Tables::kStringCount;
constexpr int kFragmentSlots = showgraph::Tables::kFragmentSlots;
constexpr int kProgramCount = showgraph::Tables::kProgramCount;
constexpr int kTargetCount = showgraph::Tables::kTargetCount;
constexpr int kTextureCount = showgraph::Tables::kTextureCount;
constexpr int kPassCount = showgraph::Tables::kPassCount;
constexpr int kPassListStorage = showgraph::Tables::kListStorage;

inline constexpr const auto& StringTable = showgraph::Tables::strings;
inline constexpr const auto& FragmentListEntries = showgraph::Tables::fragmentList;
inline constexpr const auto& ProgramDescs = showgraph::Tables::programs;
inline constexpr const auto& RenderTargets = showgraph::Tables::targets;
inline constexpr const auto& PassDescs = showgraph::Tables::passes;
inline constexpr const auto& PassInputTable = showgraph::Tables::passInputs;
inline constexpr const auto& PassListStorage = showgraph::Tables::passLists;
inline constexpr const auto& StageEnds = showgraph::Tables::stageEnds;

// The camera tracks' StringTable slots.
constexpr int32_t kStrCameraPosition = showgraph::Tables::camera.position;
constexpr int32_t kStrCameraRotation = showgraph::Tables::camera.rotation;
constexpr int32_t kStrFieldOfView = showgraph::Tables::camera.fieldOfView;

// StringTable slot of the animated uniform named by the n characters at s, or -1.
constexpr int32_t uniformSlot(const char* s, int n) { return graph::uniformSlot(showgraph::kGraph, s, n); }

// Offsets of the three worlds' pass lists in the PassList storage.
constexpr int kRingList = showgraph::Tables::list("ring");
constexpr int kTunnelList = showgraph::Tables::list("tunnel");
constexpr int kCityList = showgraph::Tables::list("city");
