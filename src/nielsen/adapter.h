#ifndef WORDS_NIELSEN_ADAPTER_H
#define WORDS_NIELSEN_ADAPTER_H

// Between the word model (Words::Options) and the Nielsen method's own problem: variables and
// letters become indices, the empty-word terminal is dropped from the sides, length
// constraints become integer rows; found words become a substitution again.

#include <vector>

#include "nielsen/problem.h"
#include "words/words.h"

namespace Words {
namespace Nielsen {

struct Translation {
    Problem problem;
    std::vector<IEntry*> variables; // by variable index
    std::vector<IEntry*> letters;   // by letter index
    bool complete = true; // false: a constraint could not be translated, so no verdict holds
};

Translation translate(const Options& options);

// One entry per variable of the context; variables the problem does not use are empty.
Substitution toSubstitution(const Translation& translation, const Assignment& words);

} // namespace Nielsen
} // namespace Words

#endif
