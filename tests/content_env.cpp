// Hands the content to the engines before any test runs, as every front end's
// entry does.
#include <gtest/gtest.h>

#include "app/app.h"

namespace {

class ContentEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app::loadContent(); }
};

const ::testing::Environment* const kContent = ::testing::AddGlobalTestEnvironment(new ContentEnvironment);

}  // namespace
