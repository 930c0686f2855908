#pragma once
// The machine's fast paths: fused runs of records, loops and regions run in
// registers, and the operators' and element accesses' paths for typed
// elements and numbers of other kinds. Each gives what the plain records
// give through the general variant routines; turned off, every script runs
// on the plain records alone, so the two ways can be compared.
//
// The environment variable VORN_FAST_PATHS=0 (read once, at the first use)
// turns them off for the process; SetFastPaths changes that for code bound
// afterwards (a program's records are bound once, at their first run).

// Whether records bound now take the fast paths.
bool FastPaths();
void SetFastPaths(bool on);
