// The written form of a loop's times: the arguments of its "OT time ..." line.
//
//   start=S total=T n=N sum=U min=A mean=M max=B sd=D slowest=K squares=Q
//
// All in the trace's time unit, in decimal. start is the first event's time, total the time
// from first to last event of every execution, n the iterations counted, sum, min, max the sum
// and extremes of their durations, slowest the first longest iteration counted from 1, squares
// the sum of the squared durations; mean and sd (the population standard deviation) are
// derived, rounded to three decimals, and not read back: counts, sums and squares are exact
// integers, so that loops read back and folded together merge exactly.
#pragma once

#include "loop.h"

#include <cstddef>
#include <string>

// The arguments after "OT time ".
std::string formatLoopTimes(const LoopTimes& times);

// Reads what formatLoopTimes wrote (in any order, other words ignored) into times: first is
// start, last start + total; false, with times unchanged, when a figure is missing or
// unreadable.
bool parseLoopTimes(const char* begin, const char* end, LoopTimes& times);

// Mean and population standard deviation of the durations.
long double meanDuration(const IterationTimes& iterations);
long double durationDeviation(const IterationTimes& iterations);
