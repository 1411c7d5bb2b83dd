#ifndef WORDS_NIELSEN_ADAPTER_H
#define WORDS_NIELSEN_ADAPTER_H

// Between the word model (Words::Options) and the Nielsen method's own problem: variables and
// letters become indices, the empty-word terminal is dropped from the sides, length
// constraints become integer rows, each membership's automaton is read over the problem's
// letters; found words become a substitution again.

#include <vector>

#include "nielsen/problem.h"
#include "words/words.h"

namespace Words {
namespace Nielsen {

struct Translation {
    Problem problem;
    std::vector<IEntry*> variables; // by variable index
    std::vector<IEntry*> letters;   // by letter index
    // false: a constraint could not be translated, or a minterm of a membership has no letter of
    // the problem, so only a checked solution is a verdict.
    bool complete = true;
};

Translation translate(const Options& options);

// One entry per variable of the context; variables the problem does not use are empty.
Substitution toSubstitution(const Translation& translation, const Assignment& words);

} // namespace Nielsen
} // namespace Words

#endif
