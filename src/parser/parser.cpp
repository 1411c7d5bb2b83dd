// The recursive-descent parser of problem files, over the flex scanner.
#include "parser/parser.h"

#include <cctype>
#include <sstream>

#include "solvers/methods.h"
#include "words/linconstraint.h"

namespace Words {

using Constraints::Cmp;
using Constraints::LinConsBuilder;
using Constraints::LinearConstraintBuilder;

int32_t narrowNumber(const std::string& digits) {
    uint32_t value = 0;
    for (char d : digits)
        value = value * 10u + static_cast<uint32_t>(d - '0');
    return static_cast<int32_t>(value);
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
    if (tryaccept(LessEqual))
        builder = std::make_unique<LinConsBuilder<Cmp::LEq>>();
    else if (tryaccept(GreaterEqual))
        builder = std::make_unique<LinConsBuilder<Cmp::GEq>>();
    else if (tryaccept(Less))
        builder = std::make_unique<LinConsBuilder<Cmp::Lt>>();
    else if (accept(Greater))
        builder = std::make_unique<LinConsBuilder<Cmp::Gt>>();

    while (!tryaccept(Comma)) {
        int64_t value = parsePMNumber();
        if (IEntry* symbol = parseVarLength())
            builder->addLHS(symbol, value);
        else
            builder->addLHS(value);
    }
    while (!tryaccept(RightBracket)) {
        int64_t value = parsePMNumber();
        if (IEntry* symbol = parseVarLength())
            builder->addRHS(symbol, value);
        else
            builder->addRHS(value);
    }
    options->constraints.push_back(builder->makeConstraint());
    return true;
}

int64_t Parser::parsePMNumber() {
    bool negative = false;
    if (tryaccept(Minus))
        negative = true;
    else
        accept(Plus);
    std::string digits;
    accept(Number, digits);
    // Negated modulo 2^32 too, so that every signed 32-bit value, -2147483648 included, reads
    // back as written.
    uint32_t value = static_cast<uint32_t>(narrowNumber(digits));
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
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
