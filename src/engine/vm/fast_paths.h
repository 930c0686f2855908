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

// The records of the process bound so far to a fast path: to a handler
// other than the plain one of their opcode, or holding a fused run. Counted
// from the records as bound, whatever the switch said, so 0 shows that the
// switch turned the fast paths off (the comparisons of both ways refuse a
// run "without" them that took any).
long long FastPathRecords();
void CountFastPathRecords(long long records);
