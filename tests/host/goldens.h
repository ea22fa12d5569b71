// goldens.h: the golden digests of the synthesizer, kept in one file
// (tests/goldens/synth.txt, lines "key: digest").
//
// Renewal: with DEMO_UPDATE_GOLDENS=1 in the environment the tests write the
// digests they compute into the file instead of comparing (and pass);
// scripts/update-goldens.sh runs them so and shows the diff to review.
#pragma once
#include <string>

namespace goldens {

// The digest stored under `key`, or "" when the file has none.
std::string stored(const std::string& key);

// Expects `actual` to equal the stored digest, or stores it when renewing.
void expectDigest(const std::string& key, const std::string& actual);

}  // namespace goldens
