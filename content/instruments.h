// instruments.h: the song's fourteen instrument records and their pitch lists,
// constants the score is checked and packed against at compile time.
//
// Float fields are written as the shortest decimals that round-trip to the
// intended float32, so the compiler stores exactly those bits; +inf is a real
// value (an attack that opens fully at the note's second frame).
#pragma once
#include <cstdint>
#include <iterator>
#include <limits>

#include "synth/synth.h"

namespace synth {

// An attack slope that opens the note fully at its second frame.
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Instruments 0-5 feed the reverb; 6-13 are mixed after it and stay dry.
// Each row is named by its number and name in the show record
// (content/show_record.h, kInstruments), which also gives its role. The
// song's instrument count is the number of rows (content::kInstrumentCount).
inline constexpr Instrument InstrumentTable[] = {
    // layers, partials/layer, randomBase, layerSpread,
    //   decayRange, decayBase, harmonicity, spectralSlope, detune,
    //   edgeAPivot, edgeBPivot, edgeASlope, edgeBSlope, edgeAGlide, edgeBGlide,
    //   saturation, noteFrames, releaseSlope, attackSlope, volume
    // 0: riff
    {17, 27, 11, 70,
     -0.23996937f, 0.8500311f, 1.0f, -1.0f, 0.0078125f,
     48.0f, 64.0f, 0.125f, -0.03125f, 0.03125f, 0.03125f,
     8.0f, 131072, 0.0f, 0.006298544f, 2048.0f},
    // 1: stab
    {77, 12, 57, 0,
     1.0f, 0.0f, 0.0f, 0.0f, 5.0f,
     64.0f, 0.0f, 0.0078125f, 0.0f, 0.0f, 0.0f,
     3.5f, 65536, -9.1552734e-05f, kInf, 2048.0f},
    // 2: pluck
    {5, 38, 53, 45,
     0.00935106f, 0.16823095f, -0.5f, -2.7499747f, 0.0f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     64.0f, 65536, 0.0f, kInf, 2048.0f},
    // 3: crash
    {6, 50, 45, 36,
     -1.0f, 1.0f, 1.0f, -0.5f, 62.0f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     1.0000523f, 65536, -2.0f, kInf, 512.0f},
    // 4: impact
    {90, 86, 88, 87,
     0.0f, 1.0f, 0.0f, 0.0f, 32.0f,
     40.334915f, 64.0f, 2.0f, -0.0625f, 0.00048828125f, 0.00074768066f,
     0.5f, 131072, -4.2535296e+37f, kInf, 16384.0f},
    // 5: buzz
    {100, 1, 82, 100,
     0.0f, 1.0f, 1.0f, 0.0f, 0.0f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     1.0000223f, 65536, -6.0834385e+37f, 2.2675737e-05f, 128.0f},
    // 6: kick
    {100, 11, 58, 21,
     0.0f, 1.0f, 1.0f, 1.0f, 26.0f,
     120.0f, 32.5f, 0.0028342868f, -0.11056211f, 0.0f, 0.006929249f,
     1.0000976f, 65536, -4.338323e+37f, 0.05668871f, 1024.0f},
    // 7: snare
    {62, 98, 8, 79,
     0.39231122f, 0.29001182f, 0.0f, 0.25f, 48.0f,
     0.0f, 53.0f, 2.0f, -0.09716797f, 0.0f, 0.00036239624f,
     1.0f, 65536, 0.0f, kInf, 1152.0f},
    // 8: closed hat
    {14, 40, 87, 63,
     0.050021663f, 0.0f, 0.0f, -0.25f, 13.0f,
     64.0f, 0.0f, 0.03125f, 0.0f, 0.0f, 0.0f,
     1.0000935f, 65536, 0.0f, kInf, 256.0f},
    // 9: open hat
    {9, 100, 30, 41,
     -0.77942276f, 1.0f, 0.009420395f, 0.0f, 38.92383f,
     23.875f, 0.0f, 0.125f, 0.0f, 0.0f, 0.0f,
     0.5f, 65536, -2.0f, 2.0f, 8192.0f},
    // 10: metal
    {3, 100, 48, 83,
     0.100003704f, 0.0f, 0.0f, -0.125f, 8.042327f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     1.000068f, 65536, 0.0f, kInf, 2048.0f},
    // 11: swish
    {45, 64, 87, 43,
     0.3000316f, 0.080002464f, 0.7000388f, -1.25f, 33.904392f,
     60.005836f, 0.0f, 0.026988385f, 0.0f, 0.0f, 0.0f,
     59.26605f, 65536, -0.0001546379f, 0.00027422918f, 8192.0f},
    // 12: sub
    {8, 12, 6, 26,
     0.0f, 1.0f, 0.9600514f, -2.7499294f, 0.0f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     2.5f, 131072, -0.00019509927f, 0.00078457623f, 2816.0f},
    // 13: pad
    {29, 56, 48, 45,
     0.0f, 1.0f, 1.0f, -0.32743806f, 0.375f,
     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
     1.0048585f, 262144, -2.2675737e-05f, 0.0035428181f, 416.0f},
};

// Per instrument: first pitch, differences, terminator (lanes = byte - 127).
// Pitches are semitones above pitch 0 (16.3516 Hz); pitch i renders into slot i.
inline constexpr uint8_t PitchLists[] = {
    0x39, 0x03, 0x02, 0x02, 0x80,  // 0: 57, 60, 62, 64; 1 lane
    0x3F, 0x03, 0x02, 0x02, 0x03, 0x02, 0x03, 0x02, 0x01, 0x01, 0x03, 0x02, 0x03, 0x04,
    0x85,  // 1: 63, 66, 68, 70, 73, 75, 78, 80, 81, 82, 85, 87, 90, 94; 6 lanes
    0x36, 0x02, 0x02, 0x03, 0x02, 0x03, 0x02, 0x02, 0x03, 0x02, 0x03, 0x02, 0x02,
    0x80,                    // 2: 54, 56, 58, 61, 63, 66, 68, 70, 73, 75, 78, 80, 82; 1 lane
    0x00, 0x0C, 0x0C, 0x80,  // 3: 0, 12, 24; 1 lane
    0x3C, 0x80,              // 4: 60; 1 lane
    0x24, 0x80,              // 5: 36; 1 lane
    0x18, 0x80,              // 6: 24; 1 lane
    0x30, 0x80,              // 7: 48; 1 lane
    0x3C, 0x80,              // 8: 60; 1 lane
    0x54, 0x80,              // 9: 84; 1 lane
    0x45, 0x02, 0x01, 0x80,  // 10: 69, 71, 72; 1 lane
    0x39, 0x80,              // 11: 57; 1 lane
    0x05, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02,
    0x03, 0x02, 0x82,  // 12: 5, 6, 8, 9, 10, 11, 13, 15, 17, 18, 20, 21, 22, 23, 25, 27, 30, 32; 3 lanes
    0x12, 0x02, 0x02, 0x08, 0x02, 0x02, 0x08, 0x02, 0x02,
    0x82,  // 13: 18, 20, 22, 30, 32, 34, 42, 44, 46; 3 lanes
};
static_assert(sizeof(PitchLists) == 85, "the song's pitch lists take 85 bytes");

// The number of pitch lists in `bytes`, each read to its terminator as the
// song reads it.
template <size_t N>
constexpr int pitchListCount(const uint8_t (&bytes)[N]) {
  int lists = 0;
  for (PitchListReader reader{bytes}; reader.cursor < bytes + N;) {
    int pitch = 0;
    if (!reader.next(pitch)) ++lists, reader.sum = 0;
  }
  return lists;
}

}  // namespace synth

namespace content {

// The song's instruments: as many as InstrumentTable has rows.
inline constexpr int kInstrumentCount = static_cast<int>(std::size(synth::InstrumentTable));

static_assert(synth::pitchListCount(synth::PitchLists) == kInstrumentCount,
              "PitchLists (content/instruments.h) needs one pitch list per InstrumentTable row");

}  // namespace content
