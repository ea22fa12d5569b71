#include "content/passes.h"

const RenderTarget RenderTargets[kTargetCount] = {
    // attach width height div flag
    {1, 0, 0, 1, 1, 0},        //  0 lens dirt
    {6, 1024, 1024, 1, 1, 0},  //  1 six material maps
    {1, 400, 400, 1, 1, 0},    //  2 text pages
    {1, 0, 0, 1, 0, 0},        //  3 scene picture, later the composite
    {1, 0, 0, 1, 0, 0},        //  4 lens output, later the graded picture
    {1, 0, 0, 2, 0, 0},        //  5 bloom level 1
    {1, 0, 0, 2, 0, 0},        //  6 bloom level 1, blur partner
    {1, 0, 0, 4, 0, 0},        //  7 bloom level 2
    {1, 0, 0, 4, 0, 0},        //  8 bloom level 2, blur partner
    {1, 0, 0, 8, 0, 0},        //  9 bloom level 3
    {1, 0, 0, 8, 0, 0},        // 10 bloom level 3, blur partner
    {1, 0, 0, 16, 0, 0},       // 11 bloom level 4
    {1, 0, 0, 16, 0, 0},       // 12 bloom level 4, blur partner
};

const PassDesc PassDescs[kPassCount] = {
    {0, 1},   {1, 2},   {2, 3},   {3, 4},   {4, 5},   // 0-4: precalc, ring, lens
    {5, 6},   {6, 7},   {7, 6},   {8, 7},   {9, 6},   // 5-9: bloom level 1
    {5, 8},   {6, 9},   {7, 8},   {8, 9},   {9, 8},   // 10-14: level 2
    {5, 10},  {6, 11},  {7, 10},  {8, 11},  {9, 10},  // 15-19: level 3
    {5, 12},  {6, 13},  {7, 12},  {8, 13},  {9, 12},  // 20-24: level 4
    {10, 4},  {11, 5},  {12, 0},                      // 25-27: composite, grade, to the window
    {13, 4},  {14, 5},  {15, 4},                      // 28-30: tunnel, copy, city
};

#define IN0 {0, {}}
#define IN1(a) {1, {{a, 0}}}
const PassInputs PassInputTable[kPassCount] = {
    IN0, IN0, IN0,                                    // 0-2
    {5, {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}},    // 3 ring scene: maps 0, 1, 3, 4, 5
    {3, {{8, 0}, {3, 0}, {7, 0}}},                    // 4 lens: scene, map 2, text
    IN1(9),  IN1(10), IN1(11), IN1(10), IN1(11),      // 5-9
    IN1(10), IN1(12), IN1(13), IN1(12), IN1(13),      // 10-14
    IN1(12), IN1(14), IN1(15), IN1(14), IN1(15),      // 15-19
    IN1(14), IN1(16), IN1(17), IN1(16), IN1(17),      // 20-24
    {6, {{9, 0}, {10, 0}, {12, 0}, {14, 0}, {16, 0}, {0, 0}}},  // 25 composite, dirt last
    IN1(8),                                           // 26 grade
    IN1(9),                                           // 27 anti-aliasing
    {5, {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}},    // 28 tunnel scene
    {3, {{8, 0}, {3, 0}, {7, 0}}},                    // 29 copy
    {5, {{1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}}},    // 30 city scene
};
#undef IN0
#undef IN1
