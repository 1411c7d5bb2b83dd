#ifndef WORDS_LIA_ISLIB_H
#define WORDS_LIA_ISLIB_H

// The one place that speaks to the integer set library (ISL); nothing else includes its headers.
// Only src/lia/set.cpp includes this file: the rest of the system sees Words::Lia::Set.

#include <isl/aff.h>
#include <isl/constraint.h>
#include <isl/ctx.h>
#include <isl/ilp.h>
#include <isl/local_space.h>
#include <isl/map.h>
#include <isl/mat.h>
#include <isl/options.h>
#include <isl/point.h>
#include <isl/set.h>
#include <isl/space.h>
#include <isl/val.h>

#endif
