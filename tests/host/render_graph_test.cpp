// The render graph's compiler (content/render_graph.h): the index tables it
// makes from names, the faults it stops a declaration for, and the names the
// demo's tables carry. That the demo's declaration compiles to the tables the
// show has always played is held by the "render graph" golden digest
// (ShowDataGoldens.RenderGraph).
#include <gtest/gtest.h>

#include "content/graph.h"
#include "content/render_graph.h"
#include "content/show_record.h"

namespace {

using graph::Fault;

// A small graph: a target of three attachments before the ones read, and two
// lists of the same stage shape.
constexpr graph::String kStrings[] = {
    graph::text("head", "#version 410\n"), graph::text("a", "a"), graph::text("b", "b"),
    graph::camera(graph::Camera::Position), graph::camera(graph::Camera::Rotation),
    graph::camera(graph::Camera::FieldOfView), graph::uniform("u"),
};
constexpr graph::Program kPrograms[] = {{"one", {"head", "a"}}, {"two", {"head", "b", "a"}}};
constexpr graph::Target kTargets[] = {
    graph::fixedTarget("maps", 64, 32, true, 3),
    graph::screenTarget("picture", 2),
    graph::screenTarget("other", 4),
};
constexpr graph::Pass kPasses[] = {
    {"maps", "one", "maps", Stage::Scene, {}},
    {"scene", "two", "picture", Stage::Scene, {{"maps", 2}, {"maps", 0}}},
    {"extra", "one", "other", Stage::Scene, {{"maps", 1}}},
    {"show", "one", nullptr, Stage::Final, {{"picture"}, {"other"}}},
};
constexpr graph::List kLists[] = {
    {"first", {"maps", "scene", "show"}},
    {"second", {"extra", "scene", "show"}},
};
constexpr graph::Declaration kSmall = graph::declare(kStrings, kPrograms, kTargets, kPasses, kLists);
using Small = graph::Tables<kSmall>;

TEST(RenderGraph, IndexTablesFromNames) {
  EXPECT_EQ(Small::kFragmentSlots, 5);
  EXPECT_EQ((std::array<int32_t, 5>{0, 1, 0, 2, 1}), Small::fragmentList);
  EXPECT_EQ(Small::programs[1].firstSlot, 2);
  EXPECT_EQ(Small::programs[1].fragmentCount, 3);
  EXPECT_EQ(Small::kTextureCount, 5);
  EXPECT_EQ(Small::targets[0].attachments, 3);
  EXPECT_EQ(Small::targets[0].precalculated, 1);
  EXPECT_EQ(Small::targets[1].divisor, 2);
  EXPECT_EQ(Small::targets[1].width, 0);
  // Passes: program number, target + 1 (0: the window); inputs by texture:
  // the attachments counted in target order.
  EXPECT_EQ(Small::passes[1].program, 1);
  EXPECT_EQ(Small::passes[1].targetPlus1, 2);
  EXPECT_EQ(Small::passes[3].targetPlus1, 0);
  EXPECT_EQ(Small::passInputs[1].count, 2);
  EXPECT_EQ(Small::passInputs[1].pairs[0][0], 2);
  EXPECT_EQ(Small::passInputs[1].pairs[1][0], 0);
  EXPECT_EQ(Small::passInputs[3].pairs[0][0], 3);
  EXPECT_EQ(Small::passInputs[3].pairs[1][0], 4);
  // The lists one after the other, each a count and its passes, then a 0.
  EXPECT_EQ((std::array<int32_t, 9>{3, 0, 1, 3, 3, 2, 1, 3, 0}), Small::passLists);
  EXPECT_EQ(Small::list("second"), 4);
  // Stage ends (1-based) of the first list; the other lists are checked to agree.
  EXPECT_EQ((std::array<int32_t, kStageCount>{2, 2, 2, 2, 3}), Small::stageEnds);
  EXPECT_EQ(Small::camera.position, 3);
  EXPECT_EQ(Small::camera.fieldOfView, 5);
  EXPECT_EQ(graph::uniformSlot(kSmall, "u", 1), 6);
  EXPECT_EQ(graph::uniformSlot(kSmall, "a", 1), -1) << "a fragment is no track";
  EXPECT_EQ(graph::uniformSlot(kSmall, "position", 8), -1) << "the camera is found by its slots";
}

// Each fault, made in a copy of the small graph, is the first one found.
constexpr graph::Program kUnknownFragment[] = {{"one", {"head", "c"}}, {"two", {"head"}}};
constexpr graph::Program kTwice[] = {{"one", {"head"}}, {"one", {"head"}}};
constexpr graph::Pass kUnknownProgram[] = {{"maps", "three", "maps", Stage::Scene, {}}};
constexpr graph::Pass kUnknownTarget[] = {{"maps", "one", "map", Stage::Scene, {}}};
constexpr graph::Pass kPastTarget[] = {{"maps", "one", nullptr, Stage::Final, {{"picture"}, {"maps", 3}}}};
constexpr graph::List kUnknownPass[] = {{"first", {"maps", "scenes", "show"}}};
constexpr graph::List kStageShapes[] = {{"first", {"maps", "scene", "show"}}, {"odd", {"maps", "show", "scene"}}};
constexpr graph::String kNoCamera[] = {graph::text("head", "#version 410\n"), graph::text("a", "a"),
                                       graph::text("b", "b"), graph::uniform("position")};

constexpr graph::Problem problemOf(const graph::Declaration& d) { return graph::firstProblem(d); }

TEST(RenderGraph, FaultsAreFoundWithTheirRecord) {
  struct Case {
    const char* what;
    graph::Problem got;
    Fault fault;
    int record, item;
  };
  const Case cases[] = {
      {"none", problemOf(kSmall), Fault::none, 0, 0},
      {"unknown fragment", problemOf(graph::declare(kStrings, kUnknownFragment, kTargets, kPasses, kLists)),
       Fault::unknownFragment, 0, 1},
      {"a name twice", problemOf(graph::declare(kStrings, kTwice, kTargets, kPasses, kLists)), Fault::nameGivenTwice,
       1, 0},
      {"unknown program", problemOf(graph::declare(kStrings, kPrograms, kTargets, kUnknownProgram, kLists)),
       Fault::unknownProgram, 0, 0},
      {"unknown target", problemOf(graph::declare(kStrings, kPrograms, kTargets, kUnknownTarget, kLists)),
       Fault::unknownTarget, 0, -1},
      {"input past its target", problemOf(graph::declare(kStrings, kPrograms, kTargets, kPastTarget, kLists)),
       Fault::inputPastTarget, 0, 1},
      {"unknown pass", problemOf(graph::declare(kStrings, kPrograms, kTargets, kPasses, kUnknownPass)),
       Fault::unknownPass, 0, 1},
      {"stage shapes differ", problemOf(graph::declare(kStrings, kPrograms, kTargets, kPasses, kStageShapes)),
       Fault::stageEndsDiffer, 1, 0},
      {"no camera", problemOf(graph::declare(kNoCamera, kPrograms, kTargets, kPasses, kLists)),
       Fault::cameraTrackMissing, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.fault, c.fault);
    EXPECT_EQ(c.got.record, c.record);
    EXPECT_EQ(c.got.item, c.item);
  }
}

// The names come with the records: each program and pass has the name it was
// declared by, and the tools' names are those.
TEST(RenderGraph, TheShowsNamesComeWithTheRecords) {
  EXPECT_STREQ(showrecord::kProgramNames[showgraph::Tables::program("grade")], "grade");
  EXPECT_EQ(showgraph::Tables::program("city scene"), 15);
  EXPECT_EQ(showgraph::Tables::pass("blur v 4 step 3"), 24);
  EXPECT_STREQ(showrecord::kPassNames[PassListStorage[kTunnelList + 5]], "copy");
  EXPECT_EQ(showgraph::Tables::target("text pages"), 2);
  EXPECT_STREQ(StringTable[kStrCameraPosition], "");
}

}  // namespace
