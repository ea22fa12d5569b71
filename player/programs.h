// programs.h: building the show's shader programs from their fragments.
#pragma once
#include <cstdint>

namespace programs {

// Builds program k = 0 .. programCount-1, in order, each with one glCreateShaderProgramv over
// its run of the FragmentList. Neither compile nor link status is queried.
void buildPrograms();

// GL program name of program k (0 before buildPrograms).
uint32_t programName(int k);

// Makes `name` program k's GL program from now on (the Linux player's
// developer mode swaps in programs rebuilt from the shader files). The show
// never calls it.
void setProgramName(int k, uint32_t name);

// The joined source of program k, exactly as handed to the GL (for validation).
void programSource(int k, char* out, int capacity);
int programSourceLength(int k);

}  // namespace programs
