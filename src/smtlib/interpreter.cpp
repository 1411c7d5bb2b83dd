// The command loop of an SMT-LIB script: the assertion stack with its levels, the symbol table,
// the options, and the answer of the last check-sat with its model.

#include "smtlib/interpreter.h"

#include <csignal>
#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "boolean/core.h"
#include "host/child.h"
#include "host/linux.h"
#include "host/version.h"
#include "smtlib/convert.h"
#include "smtlib/elaborate.h"
#include "smtlib/evaluate.h"
#include "smtlib/literals.h"
#include "smtlib/sexpr.h"
#include "smtlib/symbols.h"
#include "smtlib/terms.h"
#include "transducers/definition.h"
#include "transducers/roads.h"

namespace Words {
namespace Smtlib {

namespace {

// push and pop beyond this many levels are refused rather than exhaust memory on one command.
constexpr std::size_t deepestStack = 1000000;

// One asserted or assumed term, already elaborated. The term is an index into the interpreter's
// store, so an Assertion must be dropped no later than the term it names; popLevels and execute
// cut the store back by marks. When conjunctive is false, part stays empty and the whole meaning
// lies in term.
struct Assertion {
    TermId term;
    Position where;
    bool conjunctive; // a conjunction of atoms, which part holds; else for the Boolean core
    Contribution part;
    std::string text; // as written, for get-assertions
    std::string name; // given by (! t :named n) around the whole assertion, else empty
};

// One level of the assertion stack. The two marks record how far the store and the symbol table
// reached when the level was opened, so going back to them removes whatever came later. A refusal
// disappears together with its level, which is how a pop can make later checks possible again.
struct Level {
    std::deque<Assertion> assertions; // stays in place as it grows: checks point into it
    std::string refusal;              // why every check-sat answers unknown while the level stands
    TermStore::Mark terms;
    SymbolTable::Mark symbols;
};

// SMT-LIB has no negative numerals, so -5 is written as (- 5), the minus function applied to 5.
// Taking a BigInt lets getModel pass the least std::int64_t, whose negation would overflow in its
// own type.
std::string encodeInteger(const BigInt& n) {
    if (n < 0)
        return "(- " + BigInt(-n).str() + ")";
    return n.str();
}

// An answer as text and back, for a check-sat solved in a child process: the verdict, the
// reasons, then each value; words as their code points.
std::string encodeAnswer(Answer a, const std::string& reason) {
    // The text below carries a.strings and nothing of a.shared, so words that share parts have to
    // be written out in full first. The limit given is the largest possible one, which leaves the
    // length of the words uncapped here.
    Smtlib::writeOut(a, std::numeric_limits<std::uint64_t>::max());
    // Each text goes out as its length, one space and its raw characters, and each list as its
    // count and then its items. With both reasons empty, the one word ab, the integer -3 and the
    // Boolean true, the text after the verdict line is "0 0 1 2 97 98 1 -3 1 1".
    std::ostringstream out;
    out << static_cast<int>(a.verdict) << '\n'
        << a.reasonUnknown.size() << ' ' << a.reasonUnknown << reason.size() << ' ' << reason
        << a.strings.size();
    for (const std::u32string& w : a.strings) {
        out << ' ' << w.size();
        for (char32_t c : w)
            out << ' ' << static_cast<std::uint32_t>(c);
    }
    out << ' ' << a.integers.size();
    for (std::int64_t n : a.integers)
        out << ' ' << n;
    out << ' ' << a.booleans.size();
    for (bool b : a.booleans)
        out << ' ' << (b ? 1 : 0);
    return out.str();
}

// Reads what encodeAnswer wrote, in the same order, so the two functions have to change together.
// It returns false at the first item that is missing or malformed and may leave a half filled;
// decide then starts again from a fresh Answer.
bool decodeAnswer(const std::string& text, Answer& a, std::string& reason) {
    std::istringstream in(text);
    int verdict = 0;
    // The number is read with >>, which skips blanks, but the text after it is taken by count and
    // may itself begin with a blank or hold digits. So exactly one separator is consumed before
    // the n characters are read.
    auto readText = [&in](std::string& t) {
        std::size_t n = 0;
        if (!(in >> n) || in.get() != ' ')
            return false;
        t.assign(n, '\0');
        return static_cast<bool>(in.read(&t[0], static_cast<std::streamsize>(n)));
    };
    // The verdict comes in as a plain int, so its range is tested before the cast in order to keep
    // a.verdict a real enumerator. The test takes Unknown to be the last enumerator; one added
    // after it would be rejected here.
    if (!(in >> verdict) || verdict < 0 || verdict > static_cast<int>(Verdict::Unknown) ||
        in.get() != '\n' || !readText(a.reasonUnknown) || !readText(reason))
        return false;
    a.verdict = static_cast<Verdict>(verdict);
    std::size_t n = 0;
    if (!(in >> n))
        return false;
    a.strings.assign(n, std::u32string());
    for (std::u32string& w : a.strings) {
        std::size_t length = 0;
        if (!(in >> length))
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            std::uint32_t c = 0;
            if (!(in >> c))
                return false;
            w.push_back(static_cast<char32_t>(c));
        }
    }
    if (!(in >> n))
        return false;
    a.integers.assign(n, 0);
    for (std::int64_t& v : a.integers)
        if (!(in >> v))
            return false;
    if (!(in >> n))
        return false;
    a.booleans.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        int b = 0;
        if (!(in >> b))
            return false;
        a.booleans[i] = b != 0;
    }
    return true;
}

// Runs one script. The run method reads commands, execute finds each one in the table and calls
// its handler, and handlers work on the store, the symbol table and the levels. A check passes its
// assertions through decide to the solver, tests a sat answer with checkModel, and leaves model,
// modelCurrent and coreAssertions for the get- commands. Whatever changes the assertions must call
// forgetAnswer, as those results speak of the old ones.
class Interpreter {
  public:
    // The streams, the solver and the option handler are held by reference, so they must outlive
    // the interpreter; runScript keeps it only for the length of one call.
    Interpreter(std::ostream& out, std::ostream& err, const Solver& solve,
                const OptionHandler& handleOption, unsigned long long checkSatMilliseconds)
        : standardOut(out), standardErr(err), solve(solve), handleOption(handleOption),
          commandLineMilliseconds(checkSatMilliseconds) {
        // Several members have no initializer, among them the output pointers, the flags and the
        // first level, and get their first values here.
        reset();
    }

    // Returns the status of the last verdict answered, or ProblemUnusable when there was none. A
    // ScriptError ends only the command it came from, while any other exception leaves this method
    // and reaches the caller.
    Host::ExitStatus run(std::istream& in);

  private:
    using Handler = void (Interpreter::*)(const SExpr&);
    // What execute does to the assertion stack when a handler throws a ScriptError. Printing the
    // error is common to all four. The question is whether the lost command could have changed the
    // verdict: a lost assertion can, since a sat without it proves nothing, while a lost get-value
    // cannot.
    enum class OnError {
        Report,              // the problem stays as it was
        Refuse,              // the level can no longer be trusted
        RefuseUnlessOutside, // a declaration of a sort or function outside: its uses are refused
        RefuseStack          // the levels are not those the script counts on: no pop may lift it
    };
    struct Command {
        const char* name;
        Handler handler;
        OnError onError;
    };
    static const Command commands[];

    // Running commands
    void execute(const SExpr& c);
    // The endl flushes each response, so a program talking to the solver through a pipe sees the
    // answer at once. It also leaves nothing pending in a file opened as the regular channel when
    // decide starts a child process.
    void respond(const std::string& line) { *regular << line << std::endl; }
    // The assertions changed: no model or core of the last check-sat stands.
    void forgetAnswer() {
        // The last verdict and its reason stay, so get-info can still give :reason-unknown after
        // new assertions. That is why getUnsatCore tests for an empty coreAssertions as well as
        // the verdict. The pointers must also be cleared before the assertions they point to are
        // destroyed.
        modelCurrent = false;
        coreAssertions.clear();
    }
    void respondError(const ScriptError& e) { respond("(error " + quoteText(e.response()) + ")"); }
    void success();
    void refuse(const std::string& reason);
    void reset();

    // Command arguments: node of argument i (from 0) of command c
    static std::size_t argument(const SExpr& c, std::size_t i) { return child(c, 0, i + 1); }
    static void expectArguments(const SExpr& c, std::size_t least, std::size_t most);
    std::string newName(const SExpr& c, std::size_t node) const;
    bool booleanValue(const SExpr& c, std::size_t node) const;
    std::size_t levelCount(const SExpr& c) const;

    // The commands
    void setLogic(const SExpr& c);
    void setInfo(const SExpr& c);
    void setOption(const SExpr& c);
    void getInfo(const SExpr& c);
    void declareFun(const SExpr& c);
    void declareConst(const SExpr& c);
    void defineFun(const SExpr& c);
    void defineConst(const SExpr& c);
    void defineMacro(const SExpr& c);
    void defineRecursive(const SExpr& c);
    void assertTerm(const SExpr& c);
    void checkSat(const SExpr& c);
    void checkSatAssuming(const SExpr& c);
    void getUnsatCore(const SExpr& c);
    void getAssertions(const SExpr& c);
    void getOption(const SExpr& c);
    void getModel(const SExpr& c);
    void getValue(const SExpr& c);
    void push(const SExpr& c);
    void pop(const SExpr& c);
    void resetCommand(const SExpr& c);
    void resetAssertions(const SExpr& c);
    void echo(const SExpr& c);
    void exitCommand(const SExpr& c);
    void unsupportedCommand(const SExpr& c);
    void outsideCommand(const SExpr& c);

    // Parts of the commands
    void declareConstant(const SExpr& c, std::size_t name, std::size_t parameters,
                         std::size_t sort);
    void define(const SExpr& c, std::size_t name, std::size_t sort, std::size_t term);
    void declareNamed(const std::vector<NamedTerm>& named);
    Assertion assertion(const SExpr& c, std::size_t node, bool names,
                        const std::vector<BoundName>& bound = {});
    // A constant of the sort under the name: declared ones, and those an asserted exists binds.
    TermId addConstant(const std::string& name, Sort sort, Position where);
    bool defineRegLan(const SExpr& c, std::size_t node);
    void popLevels(std::size_t n);
    using Assertions = std::vector<const Assertion*>;
    Assertions stack() const; // every assertion on the stack
    Query query(const Assertions& active, std::size_t& size) const;
    Answer decide(const Assertions& active, Position where, std::string& reason);
    Answer decideHere(const Assertions& active, Position where, std::string& reason);
    void check(const SExpr& c, const Assertions& active);
    std::string checkModel(const Answer& answer, const Model& model,
                           const Assertions& active) const;
    void answer(Verdict verdict, const std::string& reason);
    void requireModel(const SExpr& c) const;

    std::ostream& standardOut;
    std::ostream& standardErr;
    std::ostream* regular;                             // responses: :regular-output-channel
    std::ostream* diagnostic;                          // :diagnostic-output-channel
    // The channel pointers refer to these streams. Each stream sits behind its own unique_ptr, so
    // its address holds while the vector grows, and reset leaves the files open.
    std::vector<std::unique_ptr<std::ofstream>> files; // channels opened
    const Solver& solve;
    const OptionHandler& handleOption;
    const unsigned long long commandLineMilliseconds; // -T, as CPU milliseconds; 0: none
    unsigned long long checkSatMilliseconds;          // :timeout, else -T; 0: none

    // Terms are known by their index here. A TermId is good only until the store is truncated
    // below it, so symbols, assertions and marks have to go back together.
    TermStore store;
    SymbolTable symbols;
    std::vector<Level> levels; // the first is never popped
    bool produceModels;
    bool printSuccess;
    bool globalDeclarations;
    bool produceUnsatCores;
    std::map<std::string, std::string> options;   // other options set, as written
    std::vector<const Assertion*> coreAssertions; // of the last unsat, for get-unsat-core
    // Held as a member, not as a local of the command, because coreAssertions may point into it
    // when get-unsat-core follows.
    std::vector<Assertion> assumptions;           // of the last check-sat-assuming

    // Set by any check that gets as far as looking at the stack, even one that is refused; run
    // uses it to complain about a script that never asked anything.
    bool checkSatRead = false;
    bool modelCurrent;      // the last check-sat said sat and nothing has changed since
    Model model;            // of that check-sat
    Verdict lastVerdict;    //
    bool answered;          // some check-sat was answered since the start or the last reset
    std::string lastReason; // of the last unknown
    // Each answered check overwrites this, so a script with several checks exits with the status
    // of its last one.
    Host::ExitStatus status = Host::ExitStatus::ProblemUnusable;
    bool exiting = false;
    // Neither pop nor reset clears this. A true that is out of date only costs defineRegLan its
    // symbol lookups.
    bool regLanConstantsDeclared = false; // ever: until then no assertion can define one
};

// The OnError column decides soundness when a command fails. Commands that only print or set
// options use Report. So do the definitions outside the fragment, since a later assert that fails
// over such a name refuses the level itself, and check-sat-assuming, whose failed assumption
// spoils only its own check.
const Interpreter::Command Interpreter::commands[] = {
    {"set-logic", &Interpreter::setLogic, OnError::Report},
    {"set-info", &Interpreter::setInfo, OnError::Report},
    {"set-option", &Interpreter::setOption, OnError::Report},
    {"get-info", &Interpreter::getInfo, OnError::Report},
    {"declare-fun", &Interpreter::declareFun, OnError::RefuseUnlessOutside},
    {"declare-const", &Interpreter::declareConst, OnError::RefuseUnlessOutside},
    {"define-fun", &Interpreter::defineFun, OnError::RefuseUnlessOutside},
    {"define-const", &Interpreter::defineConst, OnError::Refuse},
    {"assert", &Interpreter::assertTerm, OnError::Refuse},
    {"check-sat", &Interpreter::checkSat, OnError::Report},
    {"get-model", &Interpreter::getModel, OnError::Report},
    {"get-value", &Interpreter::getValue, OnError::Report},
    {"push", &Interpreter::push, OnError::RefuseStack},
    {"pop", &Interpreter::pop, OnError::RefuseStack},
    {"reset", &Interpreter::resetCommand, OnError::Report},
    {"reset-assertions", &Interpreter::resetAssertions, OnError::Report},
    {"echo", &Interpreter::echo, OnError::Report},
    {"exit", &Interpreter::exitCommand, OnError::Report},
    {"get-assertions", &Interpreter::getAssertions, OnError::Report},
    {"get-assignment", &Interpreter::unsupportedCommand, OnError::Report},
    {"get-option", &Interpreter::getOption, OnError::Report},
    {"get-proof", &Interpreter::unsupportedCommand, OnError::Report},
    {"get-unsat-assumptions", &Interpreter::unsupportedCommand, OnError::Report},
    {"get-unsat-core", &Interpreter::getUnsatCore, OnError::Report},
    {"check-sat-assuming", &Interpreter::checkSatAssuming, OnError::Report},
    {"declare-datatype", &Interpreter::outsideCommand, OnError::Report},
    {"declare-datatypes", &Interpreter::outsideCommand, OnError::Report},
    {"declare-sort", &Interpreter::outsideCommand, OnError::Report},
    {"define-fun-rec", &Interpreter::defineRecursive, OnError::Report},
    {"define-funs-rec", &Interpreter::defineRecursive, OnError::Report},
    {"define-sort", &Interpreter::outsideCommand, OnError::Report},
};

// Reading and executing have separate handlers: an error while reading may end the input, which
// the reader is asked about, whereas an error while executing leaves the reader ready for the next
// command.
Host::ExitStatus Interpreter::run(std::istream& in) {
    Reader reader(in);
    SExpr command;
    bool anything = false; // a command, or something in place of one
    bool brokeOff = false; // reading ended at an error
    while (!exiting) {
        try {
            if (!reader.readCommand(command))
                break;
        } catch (const ScriptError& e) {
            // Text that could not be read still counts as content, so the script is not called
            // empty afterwards.
            anything = true;
            respondError(e);
            // If the input ended at the error, the missing check-sat may be a consequence of it,
            // and the second message below is held back.
            brokeOff = reader.ended();
            if (brokeOff)
                break;
            continue;
        }
        anything = true;
        try {
            execute(command);
        } catch (const ScriptError& e) {
            respondError(e);
        }
    }
    // These complaints are printed after an exit command too. They leave status alone, which is
    // still ProblemUnusable because no check was answered.
    if (!anything)
        respondError(ScriptError::malformed(reader.position(), "the script is empty"));
    else if (!checkSatRead && !brokeOff)
        respondError(ScriptError::malformed(reader.position(), "the script has no check-sat"));
    return status;
}

// Looks up the command by name and runs its handler, undoing the terms of a failed one. Errors are
// thrown on to run, which prints them, so each failure gives one error response.
void Interpreter::execute(const SExpr& c) {
    std::size_t head = firstChild(0);
    // The children of the list lie between its own node and its end, so a first child at or past
    // the end means an empty list. The level is refused before throwing, since a command that
    // cannot be read might have been an assertion.
    if (head >= c[0].end || c[head].kind != Token::Kind::Symbol) {
        refuse(describe(c[0].where) + ": a command that could not be read");
        throw ScriptError::malformed(c[0].where, "a command starts with its name");
    }
    // Built once, at the first command. The keys only view the names in the static table and the
    // values point into it, so both stay valid for the whole run.
    static const std::unordered_map<std::string_view, const Command*> byName = [] {
        std::unordered_map<std::string_view, const Command*> map;
        for (const Command& k : commands)
            map.emplace(k.name, &k);
        return map;
    }();
    auto known = byName.find(c[head].text);
    const Command* command = known == byName.end() ? nullptr : known->second;
    if (!command) {
        refuse(describe(c[0].where) + ": the unknown command " + c[head].text);
        throw ScriptError::malformed(c[head].where, "unknown command " + c[head].text);
    }
    // A failed handler's terms are dropped by going back to this mark. Symbols are not rolled
    // back, which declareConstant relies on: it records a name of an outside sort and then throws.
    // Other handlers therefore do their checks before they declare a name.
    TermStore::Mark mark = store.mark();
    try {
        (this->*(command->handler))(c);
    } catch (const ScriptError& e) {
        store.truncate(mark);
        if (command->onError == OnError::Refuse ||
            (command->onError == OnError::RefuseUnlessOutside &&
             e.kind != ScriptError::Kind::Outside))
            refuse(e.response());
        // The refusal goes to the first level because that one is never popped. After a failed
        // push, for instance, a later pop would remove a different level than the script means, so
        // no pop may clear the doubt. Only reset and reset-assertions lift it.
        if (command->onError == OnError::RefuseStack && levels.front().refusal.empty())
            levels.front().refusal = e.response();
        throw;
    }
}

void Interpreter::success() {
    if (printSuccess)
        respond("success");
}

// The first reason is kept, since later errors on the same level are often consequences of it.
void Interpreter::refuse(const std::string& reason) {
    if (levels.back().refusal.empty())
        levels.back().refusal = reason;
}

// Puts back the state of a new interpreter as far as the script can see it. The exit status,
// checkSatRead and the opened files are left alone, as they belong to the whole run.
void Interpreter::reset() {
    store = TermStore();
    symbols = SymbolTable();
    // The marks must be taken after the store and the symbol table are replaced: resetAssertions
    // later goes back to them and expects to find both empty.
    levels.assign(1, Level{{}, {}, store.mark(), symbols.mark()});
    produceModels = true;
    printSuccess = false;
    globalDeclarations = false;
    produceUnsatCores = false;
    checkSatMilliseconds = commandLineMilliseconds;
    options.clear();
    coreAssertions.clear();
    assumptions.clear();
    regular = &standardOut;
    diagnostic = &standardErr;
    forgetAnswer();
    lastVerdict = Verdict::Unknown;
    answered = false;
    lastReason.clear();
}

// Counts the children of the command less its name. With bounds 0 and 1 the message reads "push
// takes 0 to 1 argument", and with 2 and 2 "set-option takes 2 arguments".
void Interpreter::expectArguments(const SExpr& c, std::size_t least, std::size_t most) {
    std::size_t n = childCount(c, 0) - 1;
    if (n >= least && n <= most)
        return;
    std::string expected = least == most ? std::to_string(least)
                                         : std::to_string(least) + " to " + std::to_string(most);
    throw ScriptError::malformed(c[0].where, c[1].text + " takes " + expected +
                                                 (most == 1 ? " argument" : " arguments"));
}

// Checks that a symbol may be declared and returns its name. Declarations of every level are
// searched, so an inner level cannot shadow an outer name.
std::string Interpreter::newName(const SExpr& c, std::size_t node) const {
    if (!isSymbol(c, node))
        throw ScriptError::malformed(c[node].where, c[node].text + " is no symbol");
    std::string n = name(c, node);
    // Only a plain symbol token is held against the reserved words, because in SMT-LIB the quoted
    // |let| is an ordinary symbol while let is reserved.
    if (c[node].kind == Token::Kind::Symbol && isReservedWord(n))
        throw ScriptError::malformed(c[node].where,
                                     "the reserved word " + n + " cannot be declared");
    if (isTheorySymbol(n))
        throw ScriptError::malformed(c[node].where, n + " is a symbol of the theories");
    if (const Declaration* d = symbols.find(n))
        throw ScriptError::malformed(c[node].where, c[node].text + " is declared already, at " +
                                                        describe(d->where));
    return n;
}

bool Interpreter::booleanValue(const SExpr& c, std::size_t node) const {
    if (isWord(c, node, "true"))
        return true;
    if (isWord(c, node, "false"))
        return false;
    throw ScriptError::malformed(c[node].where, "expected true or false");
}

// The optional numeral of push and pop; 1 when it is left out.
std::size_t Interpreter::levelCount(const SExpr& c) const {
    expectArguments(c, 0, 1);
    if (childCount(c, 0) == 1)
        return 1;
    const Node& n = c[argument(c, 0)];
    if (n.kind != Token::Kind::Numeral)
        throw ScriptError::malformed(n.where, c[1].text + " takes a numeral");
    // The length is tested first, so std::stoul only sees numerals of at most seven digits and
    // cannot overflow. The limit 1000000 has seven digits itself: 1000001 passes the first test
    // and is refused by the second.
    if (n.text.size() > 7 || std::stoul(n.text) > deepestStack)
        throw ScriptError(ScriptError::Kind::TooLarge, n.where,
                          "more than " + std::to_string(deepestStack) + " levels");
    return std::stoul(n.text);
}

// The logic name is checked for its form and otherwise ignored; the fragment accepted is the same
// under each logic.
void Interpreter::setLogic(const SExpr& c) {
    expectArguments(c, 1, 1);
    if (!isSymbol(c, argument(c, 0)))
        throw ScriptError::malformed(c[argument(c, 0)].where, "set-logic takes a logic name");
    success();
}

// The attribute is dropped after the check. A :status in the script, for example, is not compared
// with the verdict.
void Interpreter::setInfo(const SExpr& c) {
    expectArguments(c, 1, 2);
    if (c[argument(c, 0)].kind != Token::Kind::Keyword)
        throw ScriptError::malformed(c[argument(c, 0)].where, "set-info takes a keyword");
    success();
}

void Interpreter::setOption(const SExpr& c) {
    expectArguments(c, 2, 2);
    const Node& option = c[argument(c, 0)];
    if (option.kind != Token::Kind::Keyword)
        throw ScriptError::malformed(option.where, "set-option takes a keyword");
    const std::string ownPrefix = ":kelvane.";
    // Options with the solver's own prefix go to the handler without that prefix. If no handler
    // was given, they fall through to the end of the chain and are answered as unsupported.
    if (handleOption && option.text.compare(0, ownPrefix.size(), ownPrefix) == 0) {
        const Node& value = c[argument(c, 1)];
        std::string text = value.text;
        if (value.kind == Token::Kind::String) {
            text.clear();
            // Strips the outer quotes and undoes the doubled ones. For the token "a""b" the loop
            // starts at a, takes the first inner quote, skips the second, takes b and stops before
            // the closing quote, giving a"b.
            for (std::size_t i = 1; i + 1 < value.text.size(); ++i) {
                text += value.text[i];
                if (value.text[i] == '"')
                    ++i; // a doubled quote stands for one
            }
        } else if (isList(c, argument(c, 1))) {
            throw ScriptError::malformed(value.where, "the option takes a single value");
        }
        const std::optional<std::string> why =
            handleOption(option.text.substr(ownPrefix.size()), text);
        // The handler's result has three meanings: no value is an option it does not know, an
        // empty string is success, and any other text is the reason the value was rejected.
        if (!why) {
            respond("unsupported");
            return;
        }
        if (!why->empty())
            throw ScriptError::malformed(value.where, *why);
        success();
        return;
    }
    // These four options steer the interpreter itself and live in members, so getOption reads them
    // from there and not from the options map.
    bool* flag = option.text == ":produce-models"        ? &produceModels
                 : option.text == ":print-success"       ? &printSuccess
                 : option.text == ":global-declarations" ? &globalDeclarations
                 : option.text == ":produce-unsat-cores" ? &produceUnsatCores
                                                         : nullptr;
    const Node& value = c[argument(c, 1)];
    if (flag) {
        *flag = booleanValue(c, argument(c, 1));
    } else if (option.text == ":diagnostic-output-channel" ||
               option.text == ":regular-output-channel") {
        if (value.kind != Token::Kind::String)
            throw ScriptError::malformed(value.where, option.text + " takes a string");
        std::string channel = value.text.substr(1, value.text.size() - 2);
        std::ostream* stream = channel == "stdout"   ? &standardOut
                               : channel == "stderr" ? &standardErr
                                                     : nullptr;
        if (!stream) {
            // Opened for appending, so what the file already holds is kept. The pointer is
            // switched only after the stream proved usable; on failure the earlier channel stays
            // in force and receives the error.
            auto file = std::make_unique<std::ofstream>(channel, std::ios::app);
            if (!*file)
                throw ScriptError::malformed(value.where, "cannot write to " + channel);
            stream = file.get();
            files.push_back(std::move(file));
        }
        (option.text == ":regular-output-channel" ? regular : diagnostic) = stream;
        options[option.text] = value.text;
    } else if (option.text == ":produce-unsat-assumptions" ||
               option.text == ":produce-assignments" || option.text == ":produce-proofs" ||
               option.text == ":interactive-mode" || option.text == ":produce-assertions") {
        // Called only for its check, which throws on anything but true or false. The value is
        // recorded for get-option and has no other effect.
        booleanValue(c, argument(c, 1));
        options[option.text] = value.text;
    } else if (option.text == ":timeout") {
        if (value.kind != Token::Kind::Numeral)
            throw ScriptError::malformed(value.where, ":timeout takes a numeral (milliseconds)");
        // A :timeout of 0 removes the cap, even one given on the command line, since decide takes
        // 0 to mean none. A numeral too large for the type ends up the same way, while get-option
        // still shows it as written.
        try {
            checkSatMilliseconds = std::stoull(value.text);
        } catch (const std::out_of_range&) {
            checkSatMilliseconds = 0; // beyond any CPU time this process can have: no cap
        }
        options[option.text] = value.text;
    } else if (option.text == ":random-seed" || option.text == ":verbosity" ||
               option.text == ":reproducible-resource-limit") {
        if (value.kind != Token::Kind::Numeral)
            throw ScriptError::malformed(value.where, option.text + " takes a numeral");
        options[option.text] = value.text;
    } else {
        respond("unsupported");
        return;
    }
    // The option is already in force here: setting :print-success to true is itself answered with
    // success, and a new regular channel receives the response to its own setting.
    success();
}

void Interpreter::getInfo(const SExpr& c) {
    expectArguments(c, 1, 1);
    const Node& flag = c[argument(c, 0)];
    if (flag.kind != Token::Kind::Keyword)
        throw ScriptError::malformed(flag.where, "get-info takes a keyword");
    // The test of answered is needed because lastVerdict starts out as Unknown, so the verdict
    // alone would claim an answer before the first check.
    if (flag.text == ":reason-unknown") {
        if (!answered || lastVerdict != Verdict::Unknown)
            throw ScriptError::malformed(c[0].where, "the last check-sat did not answer unknown");
        respond("(:reason-unknown " + quoteText(lastReason) + ")");
    } else if (flag.text == ":version") {
        respond(std::string("(:version \"") + Host::version + "\")");
    } else if (flag.text == ":all-statistics") {
        respond("(:all-statistics ())");
    } else if (flag.text == ":name") {
        respond("(:name \"kelvane\")");
    } else if (flag.text == ":authors") {
        respond("(:authors \"the kelvane developers\")");
    } else if (flag.text == ":error-behavior") {
        respond("(:error-behavior continued-execution)");
    } else if (flag.text == ":assertion-stack-levels") {
        // The first level exists without any push and is not counted.
        respond("(:assertion-stack-levels " + std::to_string(levels.size() - 1) + ")");
    } else {
        respond("unsupported");
    }
}

void Interpreter::declareFun(const SExpr& c) {
    expectArguments(c, 3, 3);
    declareConstant(c, argument(c, 0), argument(c, 1), argument(c, 2));
}

void Interpreter::declareConst(const SExpr& c) {
    expectArguments(c, 2, 2);
    declareConstant(c, argument(c, 0), 0, argument(c, 1));
}

// parameters: the node of the parameter sorts, 0 for declare-const. A constant of another sort
// and a function are recorded, so that their uses are refused as outside the fragment.
void Interpreter::declareConstant(const SExpr& c, std::size_t nameNode, std::size_t parameters,
                                  std::size_t sortNode) {
    std::string n = newName(c, nameNode);
    Position where = c[nameNode].where;
    forgetAnswer();
    if (parameters != 0 && !isList(c, parameters))
        throw ScriptError::malformed(c[parameters].where, "declare-fun takes a list of sorts");
    // The name is declared before throwing, with the text to report when it is used. As the error
    // is of kind Outside, execute does not refuse the level: a script that declares such a
    // function but never uses it can still be answered.
    if (parameters != 0 && childCount(c, parameters) > 0) {
        symbols.declare(n, {Declaration::Kind::Unsupported, 0, where, "the function " + n, {}});
        throw ScriptError::outside(c[parameters].where, "a function with arguments");
    }
    // A RegLan constant gets no term yet, hence the 0, and carries a message for any use before
    // its definition. The defineRegLan method may later replace this declaration.
    if (isWord(c, sortNode, "RegLan")) {
        regLanConstantsDeclared = true;
        symbols.declare(n, {Declaration::Kind::RegLanConstant,
                            0,
                            where,
                            "the RegLan constant " + n + " where no equality defines it",
                            {}});
        success();
        return;
    }
    Sort sort;
    try {
        sort = readSort(c, sortNode, true);
    } catch (const ScriptError& e) {
        // Only a sort outside the fragment leaves a declaration behind. For a malformed sort the
        // name stays unknown, and execute refuses the level.
        if (e.kind == ScriptError::Kind::Outside)
            symbols.declare(n, {Declaration::Kind::Unsupported,
                                0,
                                where,
                                "the constant " + n + " of sort " + written(c, sortNode),
                                {}});
        throw;
    }
    addConstant(n, sort, where);
    success();
}

void Interpreter::defineFun(const SExpr& c) {
    expectArguments(c, 4, 4);
    std::size_t parameters = argument(c, 1);
    if (!isList(c, parameters))
        throw ScriptError::malformed(c[parameters].where, "define-fun takes a list of parameters");
    // With parameters the definition becomes a macro; without them it is simply a name for a term,
    // as define-const makes.
    if (childCount(c, parameters) > 0) {
        defineMacro(c);
        return;
    }
    define(c, argument(c, 0), argument(c, 2), argument(c, 3));
}

// The body is elaborated over parameter terms, which each use replaces by its arguments.
void Interpreter::defineMacro(const SExpr& c) {
    std::size_t nameNode = argument(c, 0), parameters = argument(c, 1);
    std::string n = newName(c, nameNode);
    std::vector<BoundName> bound;
    std::vector<TermId> terms;
    std::set<std::string> seen;
    for (std::size_t p = firstChild(parameters); p < c[parameters].end; p = nextSibling(c, p)) {
        if (!isList(c, p) || childCount(c, p) != 2 || !isSymbol(c, firstChild(p)))
            throw ScriptError::malformed(c[p].where, "a parameter is (name sort)");
        std::string parameter = name(c, firstChild(p));
        if (!seen.insert(parameter).second)
            throw ScriptError::malformed(c[p].where, "the parameter " + parameter + " is twice");
        Sort sort = readSort(c, nextSibling(c, firstChild(p)), true);
        // The payload is the parameter's position, by which a use finds its argument. In
        // (define-fun f ((x String) (n Int)) ...) x gets 0 and n gets 1, and terms holds the two
        // in that order.
        TermId t = store.add(Op::Parameter, sort, false, c[p].where,
                             static_cast<std::uint32_t>(terms.size()));
        terms.push_back(t);
        bound.emplace_back(parameter, t);
    }
    Sort sort = readSort(c, argument(c, 2), true);
    std::vector<NamedTerm> named;
    TermId body = elaborate(c, argument(c, 3), store, symbols, named, bound);
    if (store[body].sort != sort)
        throw ScriptError::malformed(c[argument(c, 3)].where, std::string("the term is ") +
                                                                  sortName(store[body].sort) +
                                                                  ", not " + sortName(sort));
    // A name inside the body would stand for a term over the parameters, which has no value of its
    // own outside a use of the macro.
    if (!named.empty())
        throw ScriptError::malformed(named.front().where, "a macro body names no terms");
    // Declared last, so that a failed definition leaves no name behind and the body cannot refer
    // to the macro itself.
    symbols.declare(n, {Declaration::Kind::Macro, body, c[nameNode].where, "", terms});
    forgetAnswer();
    success();
}

// Recursive definitions are taken only in the shape of a transducer (transducers/definition.h);
// any other stays outside, and its names undeclared.
void Interpreter::defineRecursive(const SExpr& c) {
    std::optional<Transducers::Group> group = Transducers::recognise(c);
    if (!group)
        throw ScriptError::outside(c[0].where, "the command " + c[1].text);
    std::vector<std::string> names;
    std::set<std::string> seen;
    // Transducers::recognise returns the predicates by name without their place in the command, so
    // the first symbol spelled that way is looked up again, for newName to check and to point at
    // in an error.
    for (const Transducers::Predicate& p : group->predicates) {
        std::size_t node = 0;
        for (std::size_t k = 0; k < c[0].end; ++k) {
            if (isSymbol(c, k) && name(c, k) == p.name) {
                node = k;
                break;
            }
        }
        names.push_back(newName(c, node));
    }
    // All the names have been checked by now, so either the whole group is declared or none of it.
    // Its predicates share one stored group, and each declaration holds the index of that group
    // and its own position in it.
    std::size_t index = store.addGroup(std::make_shared<const Transducers::Group>(*group));
    for (std::size_t p = 0; p < names.size(); ++p) {
        Declaration d{Declaration::Kind::Transducer, 0, c[0].where, "", {}};
        d.group = index;
        d.predicate = p;
        symbols.declare(names[p], d);
    }
    forgetAnswer();
    success();
}

void Interpreter::defineConst(const SExpr& c) {
    expectArguments(c, 3, 3);
    define(c, argument(c, 0), argument(c, 1), argument(c, 2));
}

void Interpreter::define(const SExpr& c, std::size_t nameNode, std::size_t sortNode,
                         std::size_t termNode) {
    // The new name is declared only after the term is elaborated, so a definition cannot mention
    // itself. The sort written in the script must match that of the term exactly; nothing is
    // converted.
    std::string n = newName(c, nameNode);
    Sort sort = readSort(c, sortNode, true, true);
    std::vector<NamedTerm> named;
    TermId t = elaborate(c, termNode, store, symbols, named);
    if (store[t].sort != sort)
        throw ScriptError::malformed(c[termNode].where, std::string("the term is ") +
                                                            sortName(store[t].sort) + ", not " +
                                                            sortName(sort));
    declareNamed(named);
    symbols.declare(n, {Declaration::Kind::Defined, t, c[nameNode].where, "", {}});
    forgetAnswer();
    success();
}

// Declares the terms named with :named. The first loop checks every name before the second
// declares any, so an error leaves none of them behind. The set catches a name used twice within
// one command, as in (and (! a :named p) (! b :named p)), which the symbol table cannot know yet.
void Interpreter::declareNamed(const std::vector<NamedTerm>& named) {
    std::set<std::string> fresh;
    for (const NamedTerm& m : named) {
        if (isTheorySymbol(m.name) || symbols.find(m.name) || !fresh.insert(m.name).second)
            throw ScriptError::malformed(m.where, "the name " + m.name + " is taken already");
    }
    for (const NamedTerm& m : named)
        symbols.declare(m.name, {Declaration::Kind::Defined, m.term, m.where, "", {}});
}

// (assert (= r T)) for a RegLan constant r of this level not defined yet, T not naming r:
// r stands for T from here on, as if defined by define-fun. The constant is free otherwise,
// so the script has a model exactly when it has one with r the language of T.
bool Interpreter::defineRegLan(const SExpr& c, std::size_t node) {
    // Most scripts have no RegLan constants, and this spares each of their assertions the
    // inspection below.
    if (!regLanConstantsDeclared)
        return false;
    if (!isList(c, node) || childCount(c, node) != 3 || !isWord(c, firstChild(node), "="))
        return false;
    // The constant may stand on either side of the equality; the left side is tried first.
    for (std::size_t side : {child(c, node, 1), child(c, node, 2)}) {
        if (!isSymbol(c, side))
            continue;
        const Declaration* d = symbols.find(name(c, side));
        if (!d || d->kind != Declaration::Kind::RegLanConstant)
            continue;
        std::size_t other = side == child(c, node, 1) ? child(c, node, 2) : child(c, node, 1);
        std::vector<NamedTerm> named;
        // T is elaborated while r is still undefined, so a T that names r meets the undefined
        // constant and not a definition that goes round in a circle.
        TermId t = elaborate(c, other, store, symbols, named);
        if (store[t].sort != Sort::RegLan)
            throw ScriptError::malformed(c[other].where, std::string("the term is ") +
                                                             sortName(store[t].sort) +
                                                             ", not RegLan");
        // The mark limits this to constants declared on the current level: after a pop, one from
        // an outer level would have to be undefined again, which restoring the table by marks does
        // not do. The field that held the message for uses now holds T as written, for getModel to
        // print.
        if (!symbols.redeclare(name(c, side),
                               {Declaration::Kind::Defined, t, d->where, written(c, other), {}},
                               levels.back().symbols))
            throw ScriptError::outside(c[node].where,
                                       "an equality defining a RegLan constant of an outer level");
        declareNamed(named);
        return true;
    }
    return false;
}

void Interpreter::assertTerm(const SExpr& c) {
    expectArguments(c, 1, 1);
    forgetAnswer();
    // An assertion (exists ((v S) ...) body) holds exactly when body holds for some values: the
    // variables become constants of their own, under names no symbol can have (they hold a bar),
    // which get-model leaves out.
    std::size_t node = argument(c, 0);
    // Such an equality leaves no Assertion on the stack. Its effect lives in the symbol table and
    // goes when the level's symbols go.
    if (defineRegLan(c, node)) {
        success();
        return;
    }
    std::vector<BoundName> bound;
    // Peels off exists after exists, so (exists ((x String)) (exists ((n Int)) body)) turns both
    // variables into constants. Only quantifiers at the very top qualify, because under a not, for
    // example, exists no longer means that some value can be picked freely.
    while (isList(c, node) && childCount(c, node) == 3 && isWord(c, firstChild(node), "exists") &&
           isList(c, child(c, node, 1))) {
        std::size_t variables = child(c, node, 1);
        for (std::size_t v = firstChild(variables); v < c[variables].end; v = nextSibling(c, v)) {
            if (!isList(c, v) || childCount(c, v) != 2 || !isSymbol(c, firstChild(v)))
                throw ScriptError::malformed(c[v].where, "a quantified variable is (name sort)");
            Sort sort = readSort(c, nextSibling(c, firstChild(v)), true);
            std::string variable = name(c, firstChild(v));
            // The size of the symbol table makes the name unique, as each constant added makes the
            // table grow. With 4 symbols declared, x becomes "|exists x 4" and the next variable n
            // becomes "|exists n 5".
            bound.emplace_back(
                variable, addConstant("|exists " + variable + " " + std::to_string(symbols.size()),
                                      sort, c[v].where));
        }
        node = child(c, node, 2);
    }
    // The assertion joins the level only once it is complete, so an error above leaves the list of
    // assertions as it was.
    Assertion a = assertion(c, node, true, bound);
    levels.back().assertions.push_back(std::move(a));
    success();
}

// The payload of a constant's term is its index among the constants of its sort, and so also its
// place in the model: the third String constant gets 2 and its value is word 2. The count must
// therefore be read before the constant is declared. Any sort but Bool and String ends in the
// integer branch, so RegLan has to be dealt with earlier, as declareConstant does.
TermId Interpreter::addConstant(const std::string& n, Sort sort, Position where) {
    if (sort == Sort::Bool) {
        TermId t = store.add(Op::BoolConstant, sort, false, where,
                             static_cast<std::uint32_t>(symbols.booleanConstants().size()));
        symbols.declare(n, {Declaration::Kind::BooleanConstant, t, where, "", {}});
        return t;
    }
    bool isString = sort == Sort::String;
    std::size_t index =
        isString ? symbols.stringConstants().size() : symbols.integerConstants().size();
    TermId t = store.add(isString ? Op::StringConstant : Op::IntegerConstant, sort, false, where,
                         static_cast<std::uint32_t>(index));
    symbols.declare(
        n, {isString ? Declaration::Kind::StringConstant : Declaration::Kind::IntegerConstant,
            t,
            where,
            "",
            {}});
    return t;
}

// The Bool term at node as an assertion; its names are declared when names is set.
Assertion Interpreter::assertion(const SExpr& c, std::size_t node, bool names,
                                 const std::vector<BoundName>& bound) {
    std::vector<NamedTerm> named;
    TermId t = elaborate(c, node, store, symbols, named, bound);
    if (store[t].sort != Sort::Bool)
        throw ScriptError::malformed(c[node].where, std::string("an assertion is Bool, not ") +
                                                        sortName(store[t].sort));
    Assertion a{t, c[node].where, true, {}, written(c, node), ""};
    try {
        // The conversion is tried at once, so that later checks can reuse the part. Outside only
        // means here that the term is no plain conjunction of atoms, which the Boolean core can
        // take; other errors, such as one of size, make the command fail.
        a.part = convert(store, t);
    } catch (const ScriptError& e) {
        if (e.kind != ScriptError::Kind::Outside)
            throw;
        a.conjunctive = false;
    }
    // For check-sat-assuming names is false: its :named terms stay undeclared and its assertions
    // nameless, so they do not show up in an unsat core.
    if (names) {
        declareNamed(named);
        // A name belongs to the assertion only if it was given to the whole term, which the equal
        // TermId shows. Names of inner terms are declared but not recorded here. If the whole term
        // has several names, the first is used.
        for (const NamedTerm& n : named) {
            if (n.term == t && a.name.empty())
                a.name = n.name;
        }
    }
    return a;
}

// Joins the converted parts of the active assertions into one query, and adds up their sizes for
// the limit in decideHere. An assertion that is not conjunctive contributes nothing, so the query
// means the whole problem only if all of them are.
Query Interpreter::query(const Assertions& active, std::size_t& size) const {
    Query q;
    // All the constants are passed, even those no assertion mentions, so that the positions in the
    // answer agree with the payloads of the terms.
    q.stringConstants = symbols.stringConstants();
    q.integerConstants = symbols.integerConstants();
    std::set<char32_t> letters;
    size = 0;
    {
        for (const Assertion* a : active) {
            const Contribution& part = a->part;
            q.equations.insert(q.equations.end(), part.equations.begin(), part.equations.end());
            q.constraints.insert(q.constraints.end(), part.constraints.begin(),
                                 part.constraints.end());
            q.memberships.insert(q.memberships.end(), part.memberships.begin(),
                                 part.memberships.end());
            q.containsFalse = q.containsFalse || part.containsFalse;
            letters.insert(part.letters.begin(), part.letters.end());
            size += part.size;
        }
    }
    // A script may hold no letter at all, as with the single assertion (= (str.len x) 3), and x
    // still needs a letter to be made of. The letter chosen does not matter.
    if (letters.empty())
        letters.insert('a');
    q.alphabet.assign(letters.begin(), letters.end());
    return q;
}

// The outermost level comes first, each in the order asserted, and get-assertions and
// get-unsat-core print in that order. The pointers hold until the assertions are popped or
// cleared.
Interpreter::Assertions Interpreter::stack() const {
    Assertions all;
    for (const Level& level : levels)
        for (const Assertion& a : level.assertions)
            all.push_back(&a);
    return all;
}

// Empty when the model passes; else what is wrong with it.
std::string Interpreter::checkModel(const Answer& a, const Model& m,
                                    const Assertions& active) const {
    const std::size_t strings = a.shared.empty() ? a.strings.size() : a.shared.size();
    // The counts come first because everything after this reads values by index, where a missing
    // value would shift or lose the meaning of the rest.
    if (strings != symbols.stringConstants().size() ||
        a.integers.size() != symbols.integerConstants().size() ||
        a.booleans.size() != symbols.booleanConstants().size())
        return "the model has " + std::to_string(strings) + " strings and " +
               std::to_string(a.integers.size()) + " integers for " +
               std::to_string(symbols.stringConstants().size()) + " and " +
               std::to_string(symbols.integerConstants().size()) + " constants";
    for (std::size_t i = 0; i < a.strings.size(); ++i) {
        for (char32_t ch : a.strings[i]) {
            if (ch > largestCharacter)
                return "the value of " + symbols.stringConstants()[i] +
                       " holds a character beyond \\u{2ffff}";
        }
    }
    // A part shared by many words is looked at once per node rather than once per word. The price
    // is that the message cannot say which constant holds the character.
    bool beyond = false; // a letter of a shared word, each part read once
    Shared::forEachNode(a.shared, [&](const Shared::RopeNode<char32_t>& node) {
        for (const Shared::RopePart<char32_t>& part : node.parts)
            for (char32_t ch : part.run)
                beyond = beyond || ch > largestCharacter;
    });
    if (beyond)
        return "the value of a string constant holds a character beyond \\u{2ffff}";
    // Each active assertion is evaluated from its original term, also where the solver worked from
    // a converted or rewritten form. A model too large to evaluate raises a ScriptError, which
    // counts as a failed check and so leads to unknown, not to an unverified sat.
    try {
        Evaluator evaluator(store, m);
        for (const Assertion* assertion : active) {
            if (!evaluator.truth(assertion->term))
                return "the model falsifies the assertion at " + describe(assertion->where);
        }
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

// The one place where a verdict is printed, so the exit status and what get-info reports cannot
// drift apart from the response.
void Interpreter::answer(Verdict verdict, const std::string& reason) {
    answered = true;
    lastVerdict = verdict;
    lastReason = reason;
    switch (verdict) {
    case Verdict::Sat:
        respond("sat");
        status = Host::ExitStatus::SolutionFound;
        break;
    case Verdict::Unsat:
        respond("unsat");
        status = Host::ExitStatus::NoSolution;
        break;
    case Verdict::Unknown:
        respond("unknown");
        status = Host::ExitStatus::Undecided;
        break;
    }
}

void Interpreter::checkSat(const SExpr& c) {
    expectArguments(c, 0, 0);
    check(c, stack());
}

// check-sat with the terms as further assertions. The literal-only grammar of the standard is
// widened to any Bool terms, as z3 and cvc5 accept them.
void Interpreter::checkSatAssuming(const SExpr& c) {
    expectArguments(c, 1, 1);
    std::size_t terms = argument(c, 0);
    if (!isList(c, terms))
        throw ScriptError::malformed(c[terms].where, "check-sat-assuming takes a list of terms");
    assumptions.clear();
    for (std::size_t node = firstChild(terms); node < c[terms].end; node = nextSibling(c, node))
        assumptions.push_back(assertion(c, node, false));
    Assertions active = stack();
    // The pointers are taken only now that assumptions has stopped growing, because push_back on a
    // vector may move its elements.
    for (const Assertion& a : assumptions)
        active.push_back(&a);
    check(c, active);
}

// The verdict on the active assertions; reason says why when it is unknown and printed an
// error. Under a per-check-sat cap the solving runs in a child process, so that reaching the cap
// answers unknown and the script goes on; what the child found comes back as text.
Answer Interpreter::decide(const Assertions& active, Position where, std::string& reason) {
    if (checkSatMilliseconds == 0)
        return decideHere(active, where, reason);
    // A child process starts with a copy of the output buffers. Text still pending in them could
    // otherwise be printed twice, once by each process.
    standardOut.flush();
    standardErr.flush();
    diagnostic->flush();
    // The child works on its own copy of the interpreter, so terms it adds to the store are gone
    // with it. Only the encoded text comes back, which is why both the answer and the reason have
    // to be in it.
    const Host::ChildOutcome outcome = Host::runInChild(checkSatMilliseconds, [&] {
        std::string why;
        const Answer a = decideHere(active, where, why);
        // The child's buffer is its own, so what the solver wrote to it is sent out before the
        // child ends.
        diagnostic->flush();
        return encodeAnswer(a, why);
    });
    Answer a;
    switch (outcome.end) {
    case Host::ChildEnd::Finished:
        if (decodeAnswer(outcome.output, a, reason))
            return a;
        // A partly decoded answer could carry a verdict with values missing, so it is thrown away
        // whole. This path and those below rely on a fresh Answer being Unknown and only add the
        // reason.
        a = Answer();
        a.reasonUnknown = "the solver's answer could not be read back";
        return a;
    case Host::ChildEnd::TimedOut:
        a.reasonUnknown = "timeout";
        return a;
    case Host::ChildEnd::ProcessLimitReached:
        Host::cpu_limit_reached_in_script(SIGXCPU); // the process's own cap, as if it were hit
        break;
    case Host::ChildEnd::OutOfMemory:
        // Memory running out in the child is treated as if it had run out here. It is no
        // ScriptError, so it passes through run and ends the script.
        throw std::bad_alloc();
    case Host::ChildEnd::Failed:
        break;
    }
    a.reasonUnknown = "the solver's process ended without an answer";
    return a;
}

// Decides in this process, by one of two ways: the solver alone for a conjunction of atoms,
// otherwise the Boolean core, which calls the solver itself. A text in reason tells check that an
// error is to be printed.
Answer Interpreter::decideHere(const Assertions& active, Position where, std::string& reason) {
    std::size_t size = 0;
    Query q = query(active, size);
    Answer a;
    // The size is known once the parts are joined, and the limit is tested before any solving
    // starts.
    if (size > largestQuery) {
        ScriptError e(ScriptError::Kind::TooLarge, where,
                      "the assertions expand to more than " + std::to_string(largestQuery) +
                          " symbols and terms");
        reason = e.response();
        return a;
    }
    // A single assertion that needs the Boolean core sends all of them there, as terms; the query
    // built above then serves only for its size.
    bool conjunctive = true;
    for (const Assertion* assertion : active)
        conjunctive = conjunctive && assertion->conjunctive;
    if (conjunctive) {
        a = solve(q);
        // A query has no Boolean constants, so the solver gives them no value. They are set to
        // false to make up the count checkModel asks for, and the check then judges the completed
        // model like any other.
        a.booleans.assign(symbols.booleanConstants().size(), false);
        return a;
    }
    std::vector<TermId> terms;
    for (const Assertion* assertion : active)
        terms.push_back(assertion->term);
    // Rewriting and the Boolean core may add terms to the store that only matter for this check.
    // Each way out below goes back to this mark, so the caller finds the store as it was.
    const TermStore::Mark mark = store.mark();
    try {
        // Transducer atoms give way to memberships first; the words they free get their values
        // back from the model of the rest.
        std::optional<Transducers::Rewritten> rewritten;
        if (Transducers::mentioned(store, terms)) {
            rewritten = Transducers::rewrite(store, terms);
            if (!rewritten->refusal.empty()) {
                store.truncate(mark);
                a.reasonUnknown = rewritten->refusal;
                return a;
            }
            terms = rewritten->assertions;
        }
        a = Boolean::decide({store, terms, symbols.stringConstants(), symbols.integerConstants(),
                             symbols.booleanConstants().size()},
                            solve);
        // The rewritten problem no longer contains the transducers, so its model lacks the words
        // that were freed, and complete has to find them while the store still holds the rewritten
        // terms. Failing to find one within the budget does not prove there is none, hence unknown
        // and not unsat.
        if (rewritten && a.verdict == Verdict::Sat &&
            !Transducers::complete(store, *rewritten, a)) {
            a = Answer();
            a.reasonUnknown = "no partner word for a transducer was found in its budget";
        }
        store.truncate(mark);
        return a;
    } catch (const ScriptError& e) {
        reason = e.response();
    }
    store.truncate(mark);
    return Answer();
}

// Carries a check from the assertions to the printed verdict. Sat is answered only for a model
// that passed checkModel, and a refused level or a printed error ends in unknown.
void Interpreter::check(const SExpr& c, const Assertions& active) {
    checkSatRead = true;
    forgetAnswer();
    coreAssertions.clear();
    // One refused level is enough, since the assertions of all levels count together. Nothing is
    // solved in that case, and the outermost reason is given.
    for (const Level& level : levels) {
        if (!level.refusal.empty()) {
            answer(Verdict::Unknown, level.refusal);
            return;
        }
    }
    std::string error;
    Answer a = decide(active, c[0].where, error);
    // The error is followed by a verdict, so a program that waits for the answer to its check-sat
    // still gets one.
    if (!error.empty()) {
        respond("(error " + quoteText(error) + ")");
        answer(Verdict::Unknown, error);
        return;
    }
    // The whole set is kept as a first core. It is made smaller only when get-unsat-core asks, as
    // each reduction costs another solver run.
    if (a.verdict == Verdict::Unsat)
        coreAssertions = active;
    if (a.verdict != Verdict::Sat) {
        answer(a.verdict, a.reasonUnknown.empty() ? "incomplete" : a.reasonUnknown);
        return;
    }
    Model m{a.strings, a.integers, a.booleans, a.shared};
    // A failure here means that the solver and the evaluator disagree or the model was too large
    // to evaluate. The details go to the diagnostic channel, and the script hears unknown with the
    // same reason.
    std::string failure = checkModel(a, m, active);
    if (!failure.empty()) {
        *diagnostic << "kelvane: the check-sat at " << describe(c[0].where)
                    << " answers unknown, as the solver's model fails the check: " << failure
                    << std::endl;
        answer(Verdict::Unknown, "the model failed its check: " + failure);
        return;
    }
    // Stored only after the check, so get-model and get-value read a model that satisfied the
    // assertions.
    model = std::move(m);
    modelCurrent = true;
    answer(Verdict::Sat, "");
}

// The names of named assertions that are unsat together with the unnamed ones: all of them,
// less each one whose absence the solver still proves unsat (deletion; only proofs drop one).
void Interpreter::getUnsatCore(const SExpr& c) {
    expectArguments(c, 0, 0);
    if (!produceUnsatCores)
        throw ScriptError::malformed(c[0].where,
                                     "unsat cores are off (set :produce-unsat-cores to true)");
    // The verdict outlives a change of the assertions but the core does not, so an empty core also
    // stands for an answer that is out of date.
    if (!answered || lastVerdict != Verdict::Unsat || coreAssertions.empty())
        throw ScriptError::malformed(c[0].where, "the last check-sat did not answer unsat");
    Assertions kept = coreAssertions;
    // With p, q and r named and q contradictory by itself: dropping p is still unsat, so kept
    // becomes q, r and i stays 0; dropping q is not, so i becomes 1; dropping r is, which leaves
    // q. The index moves on only when an assertion stays, because a removal brings the next one to
    // the same place.
    for (std::size_t i = 0; i < kept.size();) {
        if (kept[i]->name.empty()) {
            ++i;
            continue;
        }
        Assertions rest = kept;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        std::string error;
        // Unknown or an error counts as not proved, so the assertion stays. The core may thus be
        // larger than necessary but is still unsat. Each trial is a solver run with a time cap of
        // its own.
        if (decide(rest, c[0].where, error).verdict == Verdict::Unsat && error.empty())
            kept = std::move(rest);
        else
            ++i;
    }
    std::string text = "(";
    for (const Assertion* a : kept) {
        if (!a->name.empty())
            text += (text.size() > 1 ? " " : "") + encodeSymbol(a->name);
    }
    respond(text + ")");
}

void Interpreter::getAssertions(const SExpr& c) {
    expectArguments(c, 0, 0);
    std::string text = "(";
    // The texts are those kept when the terms were asserted, not printed back from the store, so
    // macros and definitions appear as the script used them.
    for (const Assertion* a : stack())
        text += (text.size() > 1 ? "\n " : "") + a->text;
    respond(text + ")");
}

void Interpreter::getOption(const SExpr& c) {
    expectArguments(c, 1, 1);
    const Node& option = c[argument(c, 0)];
    if (option.kind != Token::Kind::Keyword)
        throw ScriptError::malformed(option.where, "get-option takes a keyword");
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // An option kept in the map is known only after the script set it. The four flags have a value
    // from the start, so they are answered even if they were never set.
    auto recorded = options.find(option.text);
    if (option.text == ":produce-models")
        respond(flag(produceModels));
    else if (option.text == ":print-success")
        respond(flag(printSuccess));
    else if (option.text == ":global-declarations")
        respond(flag(globalDeclarations));
    else if (option.text == ":produce-unsat-cores")
        respond(flag(produceUnsatCores));
    else if (recorded != options.end())
        respond(recorded->second);
    else
        respond("unsupported");
}

// Both get-model and get-value pass through here. Turning :produce-models off only blocks these
// commands; check still builds and tests its model.
void Interpreter::requireModel(const SExpr& c) const {
    if (!produceModels)
        throw ScriptError::malformed(c[0].where, "models are off (:produce-models false)");
    if (!modelCurrent)
        throw ScriptError::malformed(c[0].where, "there is no model: the last check-sat did not "
                                                 "answer sat, or the assertions changed since");
}

void Interpreter::getModel(const SExpr& c) {
    expectArguments(c, 0, 0);
    requireModel(c);
    std::string text = "(";
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const std::string& n = symbols.name(i);
        if (n.find('|') != std::string::npos)
            continue; // the variable of an existential assertion
        // Constants are printed with the value at their payload. Of the definitions only a RegLan
        // constant fixed by an equality is listed: it alone has a text in unsupported, while
        // define-fun leaves that field empty, since the script already knows what it defined.
        const Declaration* d = &symbols.declaration(i);
        if (d->kind == Declaration::Kind::StringConstant)
            text += "\n  (define-fun " + encodeSymbol(n) + " () String " +
                    encodeLiteral(model.word(store[d->term].payload)) + ")";
        else if (d->kind == Declaration::Kind::IntegerConstant)
            text += "\n  (define-fun " + encodeSymbol(n) + " () Int " +
                    encodeInteger(model.integers[store[d->term].payload]) + ")";
        else if (d->kind == Declaration::Kind::BooleanConstant)
            text += "\n  (define-fun " + encodeSymbol(n) + " () Bool " +
                    (model.booleans[store[d->term].payload] ? "true" : "false") + ")";
        else if (d->kind == Declaration::Kind::Defined && store[d->term].sort == Sort::RegLan &&
                 !d->unsupported.empty())
            text += "\n  (define-fun " + encodeSymbol(n) + " () RegLan " + d->unsupported + ")";
    }
    respond(text + (text.size() > 1 ? "\n)" : ")"));
}

void Interpreter::getValue(const SExpr& c) {
    expectArguments(c, 1, 1);
    requireModel(c);
    std::size_t terms = argument(c, 0);
    if (!isList(c, terms) || childCount(c, terms) == 0)
        throw ScriptError::malformed(c[terms].where, "get-value takes a list of terms");
    // The terms are only read: they leave the store as they came.
    TermStore::Mark mark = store.mark();
    // One evaluator serves all the terms, so a part they share is computed once. It refers to the
    // store, and can therefore follow the terms that elaborate adds after this line.
    Evaluator evaluator(store, model);
    // Names given inside these terms are collected because elaborate asks for the list, but they
    // are not declared.
    std::vector<NamedTerm> named;
    std::string text = "(";
    for (std::size_t node = firstChild(terms); node < c[terms].end; node = nextSibling(c, node)) {
        TermId t = elaborate(c, node, store, symbols, named);
        std::string value;
        switch (store[t].sort) {
        case Sort::Bool:
            value = evaluator.truth(t) ? "true" : "false";
            break;
        case Sort::Int:
            value = encodeInteger(evaluator.integer(t));
            break;
        case Sort::String:
            value = encodeLiteral(evaluator.string(t));
            break;
        case Sort::RegLan:
            throw ScriptError::outside(c[node].where, "the value of a regular language");
        }
        text += (text.size() > 1 ? " (" : "(") + written(c, node) + " " + value + ")";
    }
    // If a term fails, the exception skips this line and execute goes back to its own mark
    // instead. The response is written in one piece at the end, so a failing list prints its error
    // and no partial values.
    store.truncate(mark);
    respond(text + ")");
}

void Interpreter::push(const SExpr& c) {
    std::size_t n = levelCount(c);
    // The first level is not counted. Both numbers are at most deepestStack, so the sum cannot
    // overflow.
    if (levels.size() - 1 + n > deepestStack)
        throw ScriptError(ScriptError::Kind::TooLarge, c[0].where,
                          "more than " + std::to_string(deepestStack) + " levels");
    forgetAnswer();
    // All the new levels start with the same marks, as nothing is declared between them. A push of
    // 0 adds no level but still drops the last model.
    for (std::size_t i = 0; i < n; ++i)
        levels.push_back(Level{{}, {}, store.mark(), symbols.mark()});
    success();
}

void Interpreter::pop(const SExpr& c) {
    std::size_t n = levelCount(c);
    // A pop that asks for too much removes nothing at all. The exception then makes execute refuse
    // the whole stack.
    if (n > levels.size() - 1)
        throw ScriptError::malformed(c[0].where, "pop " + std::to_string(n) + " with only " +
                                                     std::to_string(levels.size() - 1) +
                                                     " levels pushed");
    popLevels(n);
    success();
}

// With global declarations the names outlive their level, and so must their terms.
void Interpreter::popLevels(std::size_t n) {
    // This has to come before the levels go, as coreAssertions may point into them.
    forgetAnswer();
    for (std::size_t i = 0; i < n; ++i) {
        // A declaration refers to a term by index, so the symbols and the store go back together
        // or not at all.
        if (!globalDeclarations) {
            symbols.restore(levels.back().symbols);
            store.truncate(levels.back().terms);
        }
        levels.pop_back();
    }
}

void Interpreter::resetCommand(const SExpr& c) {
    expectArguments(c, 0, 0);
    reset();
    success();
}

void Interpreter::resetAssertions(const SExpr& c) {
    expectArguments(c, 0, 0);
    // Leaves the first level, which cannot be popped and is emptied by hand below. This also lifts
    // a refusal that a failed push or pop put there. Options keep their values, unlike with reset.
    popLevels(levels.size() - 1);
    levels.back().assertions.clear();
    levels.back().refusal.clear();
    if (!globalDeclarations) {
        symbols.restore(levels.back().symbols);
        store.truncate(levels.back().terms);
    }
    success();
}

void Interpreter::echo(const SExpr& c) {
    expectArguments(c, 1, 1);
    if (c[argument(c, 0)].kind != Token::Kind::String)
        throw ScriptError::malformed(c[argument(c, 0)].where, "echo takes a string literal");
    // The token is printed as written, with its quotes, as the standard asks of echo.
    respond(c[argument(c, 0)].text);
}

void Interpreter::exitCommand(const SExpr& c) {
    expectArguments(c, 0, 0);
    // The loop in run tests this before it reads the next command, so anything after exit is left
    // unread.
    exiting = true;
    success();
}

void Interpreter::unsupportedCommand(const SExpr&) {
    respond("unsupported");
}

void Interpreter::outsideCommand(const SExpr& c) {
    // The names such a command would have introduced stay undeclared, and the level is not
    // refused: a script that does not use them is unaffected.
    throw ScriptError::outside(c[0].where, "the command " + c[1].text);
}

} // namespace

// Each call gets a new interpreter, so nothing carries over from one script to the next. A limit
// of 0 milliseconds means no cap per check.
Host::ExitStatus runScript(std::istream& in, std::ostream& out, std::ostream& err,
                           const Solver& solve, const OptionHandler& setOption,
                           unsigned long long checkSatMilliseconds) {
    return Interpreter(out, err, solve, setOption, checkSatMilliseconds).run(in);
}

} // namespace Smtlib
} // namespace Words
