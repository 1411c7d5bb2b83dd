#ifndef WORDS_LINCONSTRAINT_H
#define WORDS_LINCONSTRAINT_H

// Linear length constraints: the normal form, sum of coefficient times length at most a bound,
// and the builders the parser fills.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "words/words.h"

namespace Words {
namespace Constraints {

// The comparison written in the problem file.
enum class Cmp { Lt = 0, LEq = 1, GEq = 2, Gt = 3 };

// One term of the normal form: number times the length of entry.
struct VarMultiplicity {
    VarMultiplicity(IEntry* entry, int64_t number) : entry(entry), number(number) {}
    IEntry* entry;
    int64_t number;
};

class LinearConstraint;

class Constraint {
  public:
    virtual ~Constraint() = default;
    virtual bool isLinear() { return false; }
    virtual LinearConstraint* getLinconstraint() { return nullptr; } // null for other kinds
    virtual std::ostream& output(std::ostream& os) const = 0;
};

// The normal form: the sum over lhs of (number times length) is at most rhs.
class LinearConstraint : public Constraint {
  public:
    LinearConstraint(std::vector<VarMultiplicity>&& lhs, int64_t rhs)
        : lhs(std::move(lhs)), rhs(rhs) {}
    bool isLinear() override { return true; }
    LinearConstraint* getLinconstraint() override { return this; }
    std::ostream& output(std::ostream& os) const override;

    std::vector<VarMultiplicity> lhs; // in declaration order, no zero coefficients
    int64_t rhs;
};

class LinearConstraintBuilder {
  public:
    virtual ~LinearConstraintBuilder() = default;
    virtual std::shared_ptr<Constraint> makeConstraint() = 0; // from everything added so far
    virtual void addLHS(IEntry* entry, long n) = 0;           // n times the length of entry
    virtual void addLHS(long n) = 0;                          // the constant n
    virtual void addRHS(IEntry* entry, long n) = 0;
    virtual void addRHS(long n) = 0;
};

// Orders symbols by kind, then by declaration, so that constraints print the same in every run
// (symbol addresses differ from run to run).
struct DeclarationOrder {
    bool operator()(const IEntry* a, const IEntry* b) const {
        if (a->isVariable() != b->isVariable())
            return a->isVariable();
        return a->index < b->index;
    }
};

// The collected terms moved to one side: sum of coefficients times lengths, compared by C with
// constant.
template <Cmp C> struct Helper {
    std::shared_ptr<Constraint> makeConstraint() const;

    std::map<IEntry*, int64_t, DeclarationOrder> coefficients; // left minus right, per variable
    int64_t constant = 0; // right constants minus left constants
};

template <Cmp C> class LinConsBuilder : public LinearConstraintBuilder {
  public:
    std::shared_ptr<Constraint> makeConstraint() override { return helper.makeConstraint(); }
    void addLHS(IEntry* entry, long n) override { helper.coefficients[entry] += n; }
    void addLHS(long n) override { helper.constant -= n; }
    void addRHS(IEntry* entry, long n) override { helper.coefficients[entry] -= n; }
    void addRHS(long n) override { helper.constant += n; }

  private:
    Helper<C> helper;
};

} // namespace Constraints
} // namespace Words

#endif
