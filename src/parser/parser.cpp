// The recursive-descent parser of problem files, over the flex scanner.
#include "parser/parser.h"

#include <cctype>
#include <limits>
#include <map>
#include <sstream>

#include "solvers/methods.h"
#include "words/linconstraint.h"

namespace Words {

using Constraints::Cmp;
using Constraints::LinConsBuilder;
using Constraints::LinearConstraintBuilder;

__extension__ typedef __int128 Wide;

int32_t narrowNumber(const std::string& digits) {
    uint32_t value = 0;
    for (char d : digits)
        value = value * 10u + static_cast<uint32_t>(d - '0');
    return static_cast<int32_t>(value);
}

std::optional<int64_t> exactNumber(bool negative, const std::string& digits) {
    // The magnitude of the most negative value, which no positive value reaches.
    constexpr uint64_t limit = uint64_t(1) << 63;
    uint64_t magnitude = 0;
    for (char d : digits) {
        const auto digit = static_cast<uint64_t>(d - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return magnitude < limit ? std::optional<int64_t>(static_cast<int64_t>(magnitude))
                                 : std::nullopt;
    return magnitude == limit ? std::numeric_limits<int64_t>::min()
                              : -static_cast<int64_t>(magnitude);
}

Parser::Parser(std::istream& in) : lexer(makeFlexer(in)) {}

Parser::~Parser() = default;

std::unique_ptr<Parser> Parser::Create(std::istream& in) {
    std::unique_ptr<Parser> parser(new Parser(in));
    parser->advance();
    return parser;
}

void Parser::advance() {
    token = static_cast<Tokens>(lexer->yylex());
    if (token == EndOfInput)
        text.clear();
    else
        text.assign(lexer->YYText(), lexer->YYLeng());
    line = static_cast<uint64_t>(lexer->getLineNumber());
    column = static_cast<uint64_t>(lexer->getColumn());
}

bool Parser::tryaccept(Tokens t) {
    if (token != t)
        return false;
    advance();
    return true;
}

bool Parser::accept(Tokens t) {
    if (!tryaccept(t))
        unexpected();
    return true;
}

bool Parser::accept(Tokens t, std::string& s) {
    if (token != t)
        unexpected();
    s = text;
    advance();
    return true;
}

bool Parser::tryacceptKeyword(Keywords k) {
    if (token != Keyword || keywords.getKeyword(text) != k)
        return false;
    advance();
    return true;
}

const Solvers::Method* Parser::tryacceptMethod() {
    if (token != Keyword || keywords.getKeyword(text) != Keywords::Method)
        return nullptr;
    const Solvers::Method* method = Solvers::findMethod(text);
    if (method)
        advance();
    return method;
}

void Parser::unexpected() {
    *out << "On " << line << "." << column << ": "
         << " unexpected " << text << std::endl;
    throw ParserException();
}

std::optional<Solvers::Clause> Parser::Parse(Options& options, std::ostream& out) {
    this->options = &options;
    this->out = &out;
    try {
        if (!parseVariablesDecl())
            return std::nullopt;
        parseTerminalsDecl();
        while (parseEquation()) {
        }
        while (parseLinConstraint()) {
        }
        return parseSolver();
    } catch (ParserException&) {
        error = true;
        return std::nullopt;
    }
}

bool Parser::parseVariablesDecl() {
    if (!tryacceptKeyword(Keywords::Variables))
        unexpected();
    accept(LeftBrace);
    if (token != Identifier)
        return false;
    std::string names = text;
    advance();
    for (char c : names)
        options->context.addVariable(c);
    accept(RightBrace);
    return true;
}

bool Parser::parseTerminalsDecl() {
    if (!tryacceptKeyword(Keywords::Terminals))
        unexpected();
    accept(LeftBrace);
    if (token == Identifier) {
        std::string names = text;
        advance();
        for (char c : names)
            options->context.addTerminal(c);
    }
    accept(RightBrace);
    return true;
}

bool Parser::parseEquation() {
    if (!tryacceptKeyword(Keywords::Equation))
        return false;
    accept(Colon);
    std::string left;
    std::string right;
    accept(Identifier, left);
    accept(Equals);
    accept(Identifier, right);

    options->equations.emplace_back();
    Equation& equation = options->equations.back();
    equation.ctx = &options->context;
    {
        WordBuilder builder(options->context, equation.lhs);
        for (char c : left)
            builder << c;
    }
    {
        WordBuilder builder(options->context, equation.rhs);
        for (char c : right)
            builder << c;
    }
    return true;
}

bool Parser::parseLinConstraint() {
    if (!tryacceptKeyword(Keywords::LinConstraint))
        return false;
    accept(Colon);
    accept(LeftBracket);

    std::unique_ptr<LinearConstraintBuilder> builder;
    Cmp comparison = Cmp::Gt;
    if (tryaccept(LessEqual))
        comparison = Cmp::LEq;
    else if (tryaccept(GreaterEqual))
        comparison = Cmp::GEq;
    else if (tryaccept(Less))
        comparison = Cmp::Lt;
    else
        accept(Greater);
    switch (comparison) {
    case Cmp::LEq:
        builder = std::make_unique<LinConsBuilder<Cmp::LEq>>();
        break;
    case Cmp::GEq:
        builder = std::make_unique<LinConsBuilder<Cmp::GEq>>();
        break;
    case Cmp::Lt:
        builder = std::make_unique<LinConsBuilder<Cmp::Lt>>();
        break;
    case Cmp::Gt:
        builder = std::make_unique<LinConsBuilder<Cmp::Gt>>();
        break;
    }

    // The builder's sums, kept wide and handed over once complete: a constraint whose normal form
    // leaves 64 bits is refused where it ends.
    std::map<IEntry*, Wide> coefficients;
    Wide constant = 0;
    auto term = [&](int sign) {
        const int64_t value = parsePMNumber();
        if (IEntry* symbol = parseVarLength())
            coefficients[symbol] += Wide(sign) * value;
        else
            constant -= Wide(sign) * value;
    };
    while (!tryaccept(Comma))
        term(+1);
    while (!tryaccept(RightBracket))
        term(-1);
    // ">=" and ">" negate the sums, "<" and ">" lower the bound by one.
    auto fits = [](Wide n) {
        return n >= std::numeric_limits<int64_t>::min() && n <= std::numeric_limits<int64_t>::max();
    };
    const bool negate = comparison == Cmp::GEq || comparison == Cmp::Gt;
    const bool strict = comparison == Cmp::Lt || comparison == Cmp::Gt;
    bool representable = fits(constant) && fits((negate ? -constant : constant) - strict);
    for (const auto& entry : coefficients)
        representable = representable && fits(entry.second) && (!negate || fits(-entry.second));
    if (!representable)
        unexpected();
    for (const auto& [symbol, coefficient] : coefficients)
        builder->addLHS(symbol, static_cast<int64_t>(coefficient));
    builder->addRHS(static_cast<int64_t>(constant));
    options->constraints.push_back(builder->makeConstraint());
    return true;
}

int64_t Parser::parsePMNumber() {
    bool negative = false;
    if (tryaccept(Minus))
        negative = true;
    else
        accept(Plus);
    if (token != Number)
        unexpected();
    // As written; a number beyond 64 bits is refused where it stands.
    const std::optional<int64_t> value = exactNumber(negative, text);
    if (!value)
        unexpected();
    advance();
    return *value;
}

IEntry* Parser::parseVarLength() {
    if (!tryaccept(Bar))
        return nullptr;
    std::string name;
    accept(Identifier, name);
    accept(Bar);
    if (name.size() == 1) {
        IEntry* symbol = options->context.findSymbol(name[0]);
        if (symbol->isVariable())
            return symbol;
        *out << " Entity " << name << "is not a variable" << std::endl;
        return nullptr;
    }
    *out << " ERROR for variable " << name << std::endl;
    return nullptr;
}

std::optional<Solvers::Clause> Parser::parseSolver() {
    const Solvers::Method* method = tryacceptMethod();
    if (!method)
        return std::nullopt;
    std::string digits;
    accept(LeftParen);
    accept(Number, digits);
    accept(RightParen);
    // Narrowed to 32 bits, then widened with sign.
    auto bound = static_cast<uint64_t>(static_cast<int64_t>(narrowNumber(digits)));
    return Solvers::Clause{method->keyword, bound};
}

std::optional<Solvers::Clause> Parser::ParseSolverClause(const std::string& clause,
                                                        std::string& problem) {
    // Characters outside the clause's tokens would be echoed by the scanner.
    for (char c : clause) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '(' ||
                             c == ')' || c == ' ' || c == '\t';
        if (!allowed) {
            problem = "malformed solver clause";
            return std::nullopt;
        }
    }
    std::istringstream in(clause);
    std::unique_ptr<Parser> parser = Create(in);
    std::ostringstream messages;
    parser->out = &messages;
    if (parser->token == Identifier || parser->token == Keyword) {
        if (!Solvers::findMethod(parser->text)) {
            problem = "unknown method '" + parser->text + "'";
            return std::nullopt;
        }
    }
    try {
        std::optional<Solvers::Clause> solver = parser->parseSolver();
        if (solver && parser->token == EndOfInput)
            return solver;
    } catch (ParserException&) {
    }
    problem = "malformed solver clause";
    return std::nullopt;
}

} // namespace Words
