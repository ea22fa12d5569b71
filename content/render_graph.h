// render_graph.h: a show's render graph declared by name, and the tables the
// player reads compiled from that declaration at compile time.
//
// A show declares five lists (content/graph.h is the demo's; the fixture show
// of the tests declares its own):
//
//   strings   the StringTable, in slot order: GLSL fragments (a compacted
//             shader file or a text written out), the camera tracks' names and
//             the animated uniforms' names. Each entry has a name; programs
//             name their fragments, the keys name their tracks by it.
//   programs  each with its name and its fragments' names, in order.
//   targets   each with its name, its size (fixed, or the screen's divided by
//             a divisor), its colour attachments (RGBA32F each) and whether it
//             is drawn once before playback (precalculated) or every frame.
//   passes    each with its name, its program, its target (nullptr: the window),
//             the stage of the frame its picture belongs to and its inputs,
//             each a target's attachment.
//   lists     the pass lists a scene can play, each a name and its passes.
//
// graph::Tables<declaration> turns those into the player's index tables:
// StringTable, FragmentList, ProgramDescs, RenderTargets, PassDescs,
// PassInputs, the pass-list storage (each list a count and its pass numbers,
// then a 0), the stage ends and the camera's slots. Every name is looked up
// when the content compiles: a name that is missing or given twice, an input
// past its target's attachments, or lists whose stages end at different
// positions stop the build, the message naming the fault, the record and the
// item (graph::DeclarationFault<Fault, record, item>); a lookup by name from
// elsewhere (Tables::program("grade")) that finds nothing stops it at that call.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "player/player.h"

namespace graph {

// --- the declaration ------------------------------------------------------------

enum class Kind { ShaderFile, Text, Camera, Uniform };

struct String {
  const char* name;
  const char* text;  // what the StringTable slot holds
  Kind kind;
};

// A fragment compacted from a shader file (generated/shader_text.h).
constexpr String shaderFile(const char* name, const char* text) { return {name, text, Kind::ShaderFile}; }
// A fragment written out here.
constexpr String text(const char* name, const char* text) { return {name, text, Kind::Text}; }
// A camera track: its slot holds an empty name, so nothing is uploaded by it.
enum class Camera { Position, Rotation, FieldOfView };
constexpr String camera(Camera which) {
  return {which == Camera::Position ? "position" : which == Camera::Rotation ? "rotation" : "fov", "",
          Kind::Camera};
}
// An animated uniform: its slot holds its name.
constexpr String uniform(const char* name) { return {name, name, Kind::Uniform}; }

constexpr int kMaxFragments = 8;
struct Program {
  const char* name;
  const char* fragments[kMaxFragments];  // names of strings, in order
};

struct Target {
  const char* name;
  int32_t attachments;  // RGBA32F colour attachments, 1 to 8
  int32_t width;        // texels, 0: the screen's width
  int32_t height;       // texels, read only when width is not 0
  int32_t divisor;      // both sizes are divided by it, truncating
  bool precalculated;   // drawn once before playback (repeats), else every frame (clamps)
};

// A target of the screen's size divided by `divisor`.
constexpr Target screenTarget(const char* name, int32_t divisor, bool precalculated = false, int32_t attachments = 1) {
  return {name, attachments, 0, 0, divisor, precalculated};
}
// A target of a fixed size.
constexpr Target fixedTarget(const char* name, int32_t width, int32_t height, bool precalculated,
                             int32_t attachments = 1) {
  return {name, attachments, width, height, 1, precalculated};
}

struct Input {
  const char* target = nullptr;
  int32_t attachment = 0;
};

constexpr int kMaxInputs = 6;
struct Pass {
  const char* name;
  const char* program;
  const char* target;  // nullptr: the window
  Stage stage;         // the frame's stage its picture belongs to
  Input inputs[kMaxInputs];
};

constexpr int kMaxListPasses = 64;
struct List {
  const char* name;
  const char* passes[kMaxListPasses];
};

// A whole declaration: each list as an array.
struct Declaration {
  const String* strings;
  int stringCount;
  const Program* programs;
  int programCount;
  const Target* targets;
  int targetCount;
  const Pass* passes;
  int passCount;
  const List* lists;
  int listCount;
};

template <size_t S, size_t P, size_t T, size_t Q, size_t L>
constexpr Declaration declare(const String (&strings)[S], const Program (&programs)[P], const Target (&targets)[T],
                              const Pass (&passes)[Q], const List (&lists)[L]) {
  return {strings, int(S), programs, int(P), targets, int(T), passes, int(Q), lists, int(L)};
}

// --- lookups ------------------------------------------------------------------------
// A failed lookup calls one of these undefined functions, which no constant
// expression may call: the compiler stops there and prints the lookup's call.
void no_string_of_this_name(const char* name);
void no_program_of_this_name(const char* name);
void no_target_of_this_name(const char* name);
void no_pass_of_this_name(const char* name);
void no_list_of_this_name(const char* name);
void input_past_its_targets_attachments(const char* pass);

constexpr bool same(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  int i = 0;
  while (a[i] != 0 && a[i] == b[i]) ++i;
  return a[i] == b[i];
}

// The index of the entry named `name` among `count` records with a `name`.
template <typename Record>
constexpr int find(const Record* records, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (same(records[i].name, name)) return i;
  return -1;
}

constexpr int stringIndex(const Declaration& d, const char* name) {
  const int i = find(d.strings, d.stringCount, name);
  if (i < 0) no_string_of_this_name(name);
  return i;
}
constexpr int programIndex(const Declaration& d, const char* name) {
  const int i = find(d.programs, d.programCount, name);
  if (i < 0) no_program_of_this_name(name);
  return i;
}
constexpr int targetIndex(const Declaration& d, const char* name) {
  const int i = find(d.targets, d.targetCount, name);
  if (i < 0) no_target_of_this_name(name);
  return i;
}
constexpr int passIndex(const Declaration& d, const char* name) {
  const int i = find(d.passes, d.passCount, name);
  if (i < 0) no_pass_of_this_name(name);
  return i;
}
constexpr int listIndex(const Declaration& d, const char* name) {
  const int i = find(d.lists, d.listCount, name);
  if (i < 0) no_list_of_this_name(name);
  return i;
}

// The StringTable slot of the animated uniform named by the n characters at
// s, or -1 (the key packer's track-name lookup).
constexpr int32_t uniformSlot(const Declaration& d, const char* s, int n) {
  if (n <= 0) return -1;
  for (int32_t slot = 0; slot < d.stringCount; ++slot) {
    const String& e = d.strings[slot];
    if (e.kind != Kind::Uniform) continue;
    int i = 0;
    while (i < n && e.name[i] != 0 && e.name[i] == s[i]) ++i;
    if (i == n && e.name[i] == 0) return slot;
  }
  return -1;
}

// --- counts ---------------------------------------------------------------------------

constexpr int fragmentCount(const Program& p) {
  int n = 0;
  while (n < kMaxFragments && p.fragments[n] != nullptr) ++n;
  return n;
}
constexpr int inputCount(const Pass& p) {
  int n = 0;
  while (n < kMaxInputs && p.inputs[n].target != nullptr) ++n;
  return n;
}
constexpr int passCount(const List& l) {
  int n = 0;
  while (n < kMaxListPasses && l.passes[n] != nullptr) ++n;
  return n;
}
constexpr int fragmentSlots(const Declaration& d) {
  int n = 0;
  for (int k = 0; k < d.programCount; ++k) n += fragmentCount(d.programs[k]);
  return n;
}
constexpr int textureCount(const Declaration& d) {
  int n = 0;
  for (int r = 0; r < d.targetCount; ++r) n += d.targets[r].attachments;
  return n;
}
// The lists one after the other, each a count and its passes, then a 0.
constexpr int listStorage(const Declaration& d) {
  int n = 1;
  for (int l = 0; l < d.listCount; ++l) n += 1 + passCount(d.lists[l]);
  return n;
}
// Offset of list `l` in the pass-list storage.
constexpr int32_t listOffset(const Declaration& d, int l) {
  int32_t n = 0;
  for (int i = 0; i < l; ++i) n += 1 + passCount(d.lists[i]);
  return n;
}
constexpr int32_t listOffset(const Declaration& d, const char* name) { return listOffset(d, listIndex(d, name)); }

// Texture number of a target's attachment: the targets' attachments counted in target order.
constexpr int32_t textureOf(const Declaration& d, const char* pass, const Input& in) {
  const int target = targetIndex(d, in.target);
  if (in.attachment < 0 || in.attachment >= d.targets[target].attachments) input_past_its_targets_attachments(pass);
  int32_t n = 0;
  for (int r = 0; r < target; ++r) n += d.targets[r].attachments;
  return n + in.attachment;
}

// The position (1-based) in list `l` of the last pass of `stage` or an earlier one.
constexpr int32_t stageEnd(const Declaration& d, int l, int stage) {
  int32_t end = 0;
  const List& list = d.lists[l];
  for (int k = 0; k < passCount(list); ++k)
    if (static_cast<int>(d.passes[passIndex(d, list.passes[k])].stage) <= stage) end = k + 1;
  return end;
}

// The first fault of a declaration: what, which record (its index in its
// list: a program, a pass, a list or a string) and which item of it (a
// fragment, an input or a list's pass, 0-based).
enum class Fault {
  none,
  nameGivenTwice,      // strings, programs, targets, passes or lists: the second of a name
  unknownFragment,     // a program names no string
  unknownProgram,      // a pass names no program
  unknownTarget,       // a pass draws into, or reads, no target
  inputPastTarget,     // a pass reads an attachment its target does not have
  unknownPass,         // a list names no pass
  tooManyItems,        // a program, pass or list fills its last item slot
  stageEndsDiffer,     // a list ends a stage elsewhere than the first list (item: the stage)
  cameraTrackMissing,  // no camera entry of this name (item: position, rotation, field of view)
};
struct Problem {
  Fault fault = Fault::none;
  int record = 0;
  int item = 0;
};

template <typename Record>
constexpr int secondName(const Record* records, int count) {
  for (int i = 0; i < count; ++i)
    if (find(records, count, records[i].name) != i) return i;
  return -1;
}

constexpr Problem firstProblem(const Declaration& d) {
  for (int i : {secondName(d.strings, d.stringCount), secondName(d.programs, d.programCount),
                secondName(d.targets, d.targetCount), secondName(d.passes, d.passCount),
                secondName(d.lists, d.listCount)})
    if (i >= 0) return {Fault::nameGivenTwice, i, 0};
  for (int k = 0; k < d.programCount; ++k) {
    const Program& p = d.programs[k];
    if (p.fragments[kMaxFragments - 1] != nullptr) return {Fault::tooManyItems, k, kMaxFragments - 1};
    for (int s = 0; s < fragmentCount(p); ++s)
      if (find(d.strings, d.stringCount, p.fragments[s]) < 0) return {Fault::unknownFragment, k, s};
  }
  for (int k = 0; k < d.passCount; ++k) {
    const Pass& p = d.passes[k];
    if (find(d.programs, d.programCount, p.program) < 0) return {Fault::unknownProgram, k, 0};
    if (p.target != nullptr && find(d.targets, d.targetCount, p.target) < 0) return {Fault::unknownTarget, k, -1};
    for (int i = 0; i < inputCount(p); ++i) {
      const int target = find(d.targets, d.targetCount, p.inputs[i].target);
      if (target < 0) return {Fault::unknownTarget, k, i};
      if (p.inputs[i].attachment < 0 || p.inputs[i].attachment >= d.targets[target].attachments)
        return {Fault::inputPastTarget, k, i};
    }
  }
  for (int l = 0; l < d.listCount; ++l) {
    const List& list = d.lists[l];
    if (list.passes[kMaxListPasses - 1] != nullptr) return {Fault::tooManyItems, l, kMaxListPasses - 1};
    for (int k = 0; k < passCount(list); ++k)
      if (find(d.passes, d.passCount, list.passes[k]) < 0) return {Fault::unknownPass, l, k};
  }
  for (int l = 0; l < d.listCount; ++l)
    for (int s = 0; s < kStageCount; ++s)
      if (stageEnd(d, l, s) != stageEnd(d, 0, s)) return {Fault::stageEndsDiffer, l, s};
  int item = 0;
  for (Camera c : {Camera::Position, Camera::Rotation, Camera::FieldOfView}) {
    const int i = find(d.strings, d.stringCount, camera(c).name);
    if (i < 0 || d.strings[i].kind != Kind::Camera) return {Fault::cameraTrackMissing, 0, item};
    ++item;
  }
  return {};
}

// Instantiated with the first fault: the compiler's message names this type
// with the fault, the record and the item.
template <Fault F, int Record, int Item>
struct DeclarationFault {
  static_assert(F == Fault::none, "the render graph's declaration has a fault: see this type's arguments");
  static constexpr bool ok = F == Fault::none;
};

// --- the compiled tables -------------------------------------------------------------

template <const Declaration& D>
struct Tables {
  static constexpr Problem kProblem = firstProblem(D);
  static_assert(DeclarationFault<kProblem.fault, kProblem.record, kProblem.item>::ok);

  static constexpr int kStringCount = D.stringCount;
  static constexpr int kFragmentSlots = fragmentSlots(D);
  static constexpr int kProgramCount = D.programCount;
  static constexpr int kTargetCount = D.targetCount;
  static constexpr int kTextureCount = textureCount(D);
  static constexpr int kPassCount = D.passCount;
  static constexpr int kListStorage = listStorage(D);

  static constexpr std::array<const char*, kStringCount> strings = [] {
    std::array<const char*, kStringCount> t{};
    for (int i = 0; i < kStringCount; ++i) t[i] = D.strings[i].text;
    return t;
  }();

  static constexpr std::array<int32_t, kFragmentSlots> fragmentList = [] {
    std::array<int32_t, kFragmentSlots> t{};
    int slot = 0;
    for (int k = 0; k < D.programCount; ++k)
      for (int s = 0; s < fragmentCount(D.programs[k]); ++s) t[slot++] = stringIndex(D, D.programs[k].fragments[s]);
    return t;
  }();

  static constexpr std::array<ProgramDesc, kProgramCount> programs = [] {
    std::array<ProgramDesc, kProgramCount> t{};
    int32_t slot = 0;
    for (int k = 0; k < D.programCount; ++k) {
      t[k] = {fragmentCount(D.programs[k]), slot};
      slot += fragmentCount(D.programs[k]);
    }
    return t;
  }();

  static constexpr std::array<RenderTarget, kTargetCount> targets = [] {
    std::array<RenderTarget, kTargetCount> t{};
    for (int r = 0; r < D.targetCount; ++r) {
      const Target& g = D.targets[r];
      t[r] = {g.attachments, g.width, g.height, g.divisor, g.precalculated ? 1 : 0, 0};
    }
    return t;
  }();

  static constexpr std::array<PassDesc, kPassCount> passes = [] {
    std::array<PassDesc, kPassCount> t{};
    for (int k = 0; k < D.passCount; ++k) {
      const Pass& p = D.passes[k];
      t[k] = {programIndex(D, p.program), p.target == nullptr ? 0 : targetIndex(D, p.target) + 1};
    }
    return t;
  }();

  static constexpr std::array<PassInputs, kPassCount> passInputs = [] {
    std::array<PassInputs, kPassCount> t{};
    for (int k = 0; k < D.passCount; ++k) {
      const Pass& p = D.passes[k];
      t[k].count = inputCount(p);
      for (int i = 0; i < inputCount(p); ++i) t[k].pairs[i][0] = textureOf(D, p.name, p.inputs[i]);
    }
    return t;
  }();

  static constexpr std::array<int32_t, kListStorage> passLists = [] {
    std::array<int32_t, kListStorage> t{};
    int n = 0;
    for (int l = 0; l < D.listCount; ++l) {
      const List& list = D.lists[l];
      t[n++] = passCount(list);
      for (int k = 0; k < passCount(list); ++k) t[n++] = passIndex(D, list.passes[k]);
    }
    t[n] = 0;  // an empty list ends the storage
    return t;
  }();

  static constexpr std::array<int32_t, kStageCount> stageEnds = [] {
    std::array<int32_t, kStageCount> t{};
    for (int s = 0; s < kStageCount; ++s) t[s] = D.listCount > 0 ? stageEnd(D, 0, s) : 0;
    return t;
  }();

  static constexpr CameraSlots camera{stringIndex(D, graph::camera(Camera::Position).name),
                                      stringIndex(D, graph::camera(Camera::Rotation).name),
                                      stringIndex(D, graph::camera(Camera::FieldOfView).name)};

  // What each program and each pass is called, by number.
  static constexpr std::array<const char*, kProgramCount> programNames = [] {
    std::array<const char*, kProgramCount> t{};
    for (int k = 0; k < kProgramCount; ++k) t[k] = D.programs[k].name;
    return t;
  }();
  static constexpr std::array<const char*, kPassCount> passNames = [] {
    std::array<const char*, kPassCount> t{};
    for (int k = 0; k < kPassCount; ++k) t[k] = D.passes[k].name;
    return t;
  }();
  static constexpr std::array<const char*, kTargetCount> targetNames = [] {
    std::array<const char*, kTargetCount> t{};
    for (int r = 0; r < kTargetCount; ++r) t[r] = D.targets[r].name;
    return t;
  }();

  static constexpr int32_t program(const char* name) { return programIndex(D, name); }
  static constexpr int32_t target(const char* name) { return targetIndex(D, name); }
  static constexpr int32_t pass(const char* name) { return passIndex(D, name); }
  static constexpr int32_t list(const char* name) { return listOffset(D, name); }
  static constexpr int32_t slot(const char* name) { return stringIndex(D, name); }
};

// Fills the tables' part of a ShowTables record (the scenes, tracks, keys,
// font and text words and the storage are the caller's).
template <const Declaration& D>
constexpr void fill(ShowTables& t) {
  using G = Tables<D>;
  t.stringCount = G::kStringCount;
  t.fragmentSlotCount = G::kFragmentSlots;
  t.programCount = G::kProgramCount;
  t.targetCount = G::kTargetCount;
  t.textureCount = G::kTextureCount;
  t.passCount = G::kPassCount;
  t.camera = G::camera;
  t.strings = G::strings.data();
  t.fragmentListEntries = G::fragmentList.data();
  t.programs = G::programs.data();
  t.targets = G::targets.data();
  t.passes = G::passes.data();
  t.passInputs = G::passInputs.data();
  t.passLists = G::passLists.data();
  t.stageEnds = G::stageEnds.data();
}

}  // namespace graph
