/*
 * Hands the run to `run_tally`, whose return value becomes the exit status.
 */
#include "run.hpp"

int main() { return tally::run_tally("plover"); }
