#pragma once
// The arithmetic evaluator behind the number cells of the grid list and the
// canvas size fields: numbers (with fraction and exponent), + - * /, unary
// signs, parentheses and blanks. Nothing else is accepted: there are no
// names, functions, strings or assignments, and the text is never run as
// code. A fault is reported as the message the user sees.

#include <QString>

namespace tessaly {

// Compile fault codes; their messages come from ErrorCodeToString.
enum EvaluatorCode : int {
    EvalSyntax = 1,          // "Syntax does not make sense."
    EvalStackOverflow = 5,   // "The parser's internal stack has overflowed."
    EvalUndefined = 11,      // "Undefined identifier."
    EvalTooFewParens = 101,  // "Too few parentheses."
    EvalTooManyParens = 102, // "Too many parentheses."
};

struct EvalOutcome
{
    enum class Kind { Value, CompileError, RuntimeError };
    Kind kind = Kind::Value;
    double value = 0;   // the value (finite) when kind is Value
    QString text;       // Str of the value, or empty after a fault
    int errorCode = 0;  // the compile fault's code
    QString message;    // the fault's message for the user

    bool ok() const { return kind == Kind::Value; }
};

// Parentheses and unary signs nested deeper than this are refused.
constexpr int MaxEvaluatorNesting = 256;

// Evaluates an arithmetic text. Faults are found from the left: the first
// one decides; a compile fault anywhere wins over a run-time one (division
// by zero, a value too large to hold).
EvalOutcome evaluate(const QString &expression);

// The message for a compile fault code, or the empty text for a code that
// has none.
QString ErrorCodeToString(int code);

} // namespace tessaly
