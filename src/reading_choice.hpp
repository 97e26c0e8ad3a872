// The two ways of reading the input: the AVX2 code where this build has it
// and the processor runs it, else the plain code that every machine runs and
// that the vector code is held to. A run chooses once, with fastest_reading,
// and hands its choice to the line reader and to count_matches.
#pragma once

namespace tally {

enum class Reading { plain, vector };

// Whether this build has the vector code, and whether this build and this
// processor can run it.
bool vector_reading_built();
bool vector_reading_available();

// The vector reading where it is available, else the plain one.
Reading fastest_reading();

}  // namespace tally
