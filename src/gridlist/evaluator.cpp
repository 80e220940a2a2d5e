/*
 * Evaluates the arithmetic typed into a cell by recursive descent: sums call products, products
 * call signed operands, and those call numbers or bracketed sums. The parser functions share one
 * read position, return the value through a reference and return false once a syntax fault is set,
 * which ends the whole run. Division by zero is noted instead and parsing goes on, so a syntax
 * fault later in the text takes precedence over it. A fault's code is turned into its message
 * through a table that is looked up by code.
 */
#include "gridlist/evaluator.h"

#include "core/platform.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tessaly {

namespace {

// Plain constants, so the table can be built at compile time; ErrorCodeToString converts the texts
// to QString on its first call.
struct CodeMessage
{
    int code;
    const char *message;
};

// Every compile fault code the program has a message for, in code order.
constexpr CodeMessage errorTable[] = {
    {1, "Syntax does not make sense."},
    {2, "Type mismatch."},
    {5, "The parser's internal stack has overflowed."},
    {6, "Too many parameters for this function."},
    {7, "Not enough parameters for this function call."},
    {8, "Wrong number of parameters for this function call."},
    {9, "Parameters are incompatible with this function."},
    {10, "Assignment of an incompatible data type."},
    {11, "Undefined identifier."},
    {12, "Undefined operator."},
    {13, "Logic operations require Boolean operands."},
    {14, "Array bounds must be integers."},
    {15, "Can't call a non-function."},
    {16, "Can't get an element from something that isn't an array."},
    {17, "Not enough subscripts for this array's dimensions."},
    {18, "Too many subscripts for this array's dimensions."},
    {19, "Can't assign an entire array."},
    {20, "Can't use an entire array in an expression."},
    {21, "Can't pass an expression as a ByRef parameter."},
    {22, "Duplicate identifier."},
    {23, "The backend code generator failed."},
    {24, "Ambiguous call to overloaded method."},
    {25, "Multiple inheritance is not allowed."},
    {26, "Cannot create an instance of an interface."},
    {27, "Cannot implement a class as though it were an interface."},
    {28, "Cannot inherit from something that is not a class."},
    {29, "This class does not fully implement the specified interface."},
    {30, "Event handlers cannot live outside of a class."},
    {31, "It is not legal to ignore the result of a function call."},
    {32, "Can't use \"Self\" keyword outside of a class."},
    {33, "Can't use \"Me\" keyword outside of a class."},
    {34, "Can't return a value from a Sub."},
    {35, "An exception object required here."},
    {36, "The function declares a different return type than the interface function it is implementing."},
    {37, "The function declares a different return type than the function in its superclass that it's overriding."},
    {38, "The method uses the \"Handles\" clause to specify that it is an event handler, but the method cannot handle events. For example, the method may not be in a class or may be a shared method."},
    {39, "The method uses the \"Handles\" clause but specifies an event that does not exist."},
    {40, "Destructors can't have parameters."},
    {41, "Can't use \"Super\" keyword outside of a class."},
    {42, "Can't use \"Super\" keyword in a class that has no parent."},
    {43, "This #else does not have a matching #if preceding it."},
    {44, "This #endif does not have a matching #if preceding it."},
    {45, "Only Boolean constants can be used with #if."},
    {46, "Only Boolean constants can be used with #if."},
    {47, "The variable specified after the Next statement does not match the loop's counter variable. For example, if you declare the For loop as using \"i\" as its counter, the loop must end in \"Next\" or \"Next i\"."},
    {48, "The size of an array must be a constant or number."},
    {49, "You can't pass an array to an external function."},
    {50, "External functions cannot use objects as parameters."},
    {51, "External functions cannot use ordinary strings as parameters. Use CString, PString, WString, or CFStringRef instead."},
    {52, "This kind of array can not be sorted."},
    {53, "This property is protected. It can only be used from within its class."},
    {54, "This method is protected. It can only be called from within its class."},
    {55, "This local variable or constant has the same name as a Declare in this method. You must resolve this conflict."},
    {56, "This global variable has the same name as a global function. You must resolve this conflict."},
    {57, "This property has the same name as a method. You must resolve this conflict."},
    {58, "This property has the same name as an event. You must resolve this conflict."},
    {59, "This global variable has the same name as a class. You must resolve this conflict."},
    {60, "This global variable has the same name as a module. You must change one of them."},
    {61, "This local variable or parameter has the same name as a constant. You must resolve this conflict."},
    {62, "This identifier is reserved and can't be used as a variable or property name."},
    {63, "There is no class with this name."},
    {64, "The library name must be a string constant."},
    {65, "This Declare Function statement is missing its return type."},
    {66, "You can't use the New operator with this class."},
    {67, "This method doesn't return a value."},
    {68, "End quote missing."},
    {69, "A class cannot be its own superclass."},
    {70, "Cannot assign a value to this property."},
    {71, "Cannot get this property's value."},
    {72, "The If statement is missing its condition."},
    {73, "The current function must return a value, but this Return statement does not specify any value."},
    {74, "A method parameter has options that are mutually exclusive. For example, the \"ByRef\" and \"ByVal\" options cannot be used together."},
    {75, "This parameter option has already been specified. For example, this occurs if you declare a parameter as \"ByRef ByRef i As Integer\"."},
    {76, "A parameter passed by reference cannot have a default value."},
    {77, "A ParamArray cannot have a default value."},
    {78, "An Assigns parameter cannot have a default value."},
    {79, "An Extends parameter cannot have a default value."},
    {80, "Only the first parameter may use the Extends option."},
    {81, "Only the last parameter may use the Assigns option."},
    {82, "An ordinary parameter cannot follow a ParamArray."},
    {83, "Only one parameter may use the Assigns option."},
    {84, "Only one parameter may use the ParamArray option."},
    {85, "A ParamArray cannot have more than one dimension."},
    {86, "The keyword \"Then\" is expected after this If statement's condition."},
    {88, "Constants must be defined with constant values."},
    {89, "Illegal use of the Call keyword."},
    {90, "No cases may follow the Else block."},
    {91, "A computed property can only contain \"Get\" and \"Set\" blocks"},
    {92, "A computed property getter or setter block ends with the wrong \"end\" line. For example, if you start the block with \"Get\", it must end with \"End Get\"."},
    {93, "Duplicate method definition."},
    {94, "The library name for this declaration is blank."},
    {95, "This If statement is missing an End If statement."},
    {96, "This Select Case statement is missing an End Select statement."},
    {97, "This For loop is missing its Next statement."},
    {98, "This While loop is missing its Wend statement."},
    {99, "This Try statement is missing an End Try statement."},
    {100, "This Do loop is missing its Loop statement."},
    {101, "Too few parentheses."},
    {102, "Too many parentheses."},
    {103, "The Continue statement only works inside a loop."},
    {104, "There is no (%1) block to (%2) here."},
    {105, "Shared methods cannot access instance properties."},
    {106, "Shared methods cannot access instance methods."},
    {107, "Shared computed property accessors cannot access instance properties."},
    {108, "Shared computed property accessors cannot access instance methods."},
    {109, "The Constructor of this class is protected, and can only be called from within this class."},
    {110, "This String field needs to specify its length."},
    {111, "Structures cannot contain fields of this type."},
    {112, "Structures cannot contain multidimensional arrays."},
    {113, "Enumerated types can only contain integers."},
    {114, "An enumerations cannot be defined in terms of another enumeration."},
    {115, "This is a constant; its value can't be changed."},
    {116, "A String field must be at least 1 byte long."},
    {117, "The storage size specifier only applies to String fields."},
    {118, "A Structure cannot contain itself."},
    {119, "A structure is not a class, and cannot be instantiated with New."},
    {120, "An enumeration is not a class, and cannot be instantiated with New."},
    {121, "This type is private, and can only be used within its module."},
    {122, "Class members cannot be global."},
    {123, "Module members must be public or private; they cannot be protected."},
    {124, "Members of inner modules cannot be global."},
    {125, "A Dim statement creates only one new object at a time."},
    {126, "A constant was expected here, but this is some other kind of expression."},
    {127, "This module is private, and can only be used within its containing module."},
    {128, "Duplicate property definition."},
    {129, "This datatype cannot be used as an array element."},
    {130, "Delegate parameters cannot be optional."},
    {131, "Delegates cannot use Extends, Assigns, or ParamArray."},
    {132, "Declare statements are not allowed in scripts."},
    {133, "Pointers cannot be dereferenced in scripts."},
    {134, "Delegates cannot be created from pointers in scripts."},
    {135, "Delegate constant definition."},
    {136, "Ambiguous interface method implementation."},
    {137, "Illegal explicit interface method implementation. The class does not claim to implement this interface."},
    {138, "The interface does not declare this method."},
    {139, "This method contains a #If without a closing #endif statement."},
    {140, "This interface contains a cyclical interface aggregation."},
    {141, "The Extends modifier cannot be used on a class method."},
    {142, "You cannot assign a non-value type to a value."},
    {143, "Duplicate attribute name."},
    {144, "Delegates cannot return structures."},
    {145, "You cannot use AddressOf on this method. Possible causes include using AddressOf on event declarations or soft declares."},
    {146, "You cannot use an Operator_Convert method to perform a convert-to operation on an interface."},
    {147, "The ElseIf statement is missing its condition."},
    {148, "This type cannot be used as an explicit constant type."},
    {149, "Recursive constant declaration error."},
    {150, "Custom error created using \"Error\" pragma."},
    {151, "The second operand to the \"Unused\" pragma must be a local variable or parameter."},
    {152, "The maximum units in last position parameter must be a constant."},
    {153, "The maximum units in last position parameter is out of range."},
    {154, "The StructureAlignment attribute's value must be of the following: 1, 2, 4, 8, 16, 32, 64, or 128."},
    {155, "Pairs cannot be created with the \":\" operator in scripts."},
    {156, "GetTypeInfo cannot be used in scripts."},
    {157, "The For statement is missing its condition."},
    {158, "The While statement is missing its condition."},
    {159, "Unsigned integer used in negative step loops can cause an infinite loop."},
    {160, "Only objects can be used with the Is operator"},
    {161, "Only objects can be used with AddHandler and RemoveHandler."},
    {162, "The object you are passing to AddHandler does not have the specified event"},
    {163, "Delegates cannot be converted to pointers in scripts."},
    {164, "WeakAddressOf can only be used on instance methods."},
    {165, "Declares directly into the runtime via Lib \"\" are no longer allowed."},
    {166, "A Declare into the object messaging runtime needs at least one parameter, the target of the message."},
    {167, "The property being declared has a different type than the property it is shadowing."},
    {168, "A GoTo statement is trying to jump to a non-existent label."},
    {169, "'#pragma warning' requires a warning message."},
    {170, "'#pragma error' requires an error message."},
    {171, "Duplicate label."},
};

// The codes run from 1 to 171 without 3, 4 and 87, which leaves 168. Adding or removing a row
// means changing this number too; the check counts rows and does not notice a code entered twice.
static_assert(sizeof(errorTable) / sizeof(errorTable[0]) == 168);

// Parses one text once: position, fault code and runtime message are never reset, so each
// evaluation needs a new object. The nesting depth is passed as an argument rather than kept as a
// member, so it falls back by itself when a bracket or sign is done, and "(1)+(2)" never goes
// deeper than one level.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
    {
    }

    // Checks the outcome in order of precedence: a syntax fault, text left over, a noted runtime
    // error, then a result that is not finite. Only a value that passes them all is turned into
    // text.
    EvalOutcome run()
    {
        EvalOutcome out;
        double value = 0;
        if (!expression(value, 0))
            return fault();
        skipBlanks();
        // expression() succeeds as soon as it meets a character it cannot use, so the leftover
        // must be judged here. "3)" has a bracket too many, "3x" holds an unknown name, and "3 4"
        // is plain bad syntax.
        if (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            setFault(c == QLatin1Char(')') ? EvalTooManyParens : isNameStart(c) ? EvalUndefined : EvalSyntax);
            return fault();
        }
        // This has to come after the test for leftover text: "1/0)" is reported for its bracket,
        // "1/0" for the division.
        if (!m_runtime.isEmpty()) {
            out.kind = EvalOutcome::Kind::RuntimeError;
            out.message = m_runtime;
            return out;
        }
        // Multiplying 1e308 by 10 overflows to infinity, and subtracting one infinity from another
        // gives NaN; neither may reach a cell as text.
        if (!std::isfinite(value)) {
            out.kind = EvalOutcome::Kind::RuntimeError;
            out.message = QStringLiteral("The value is too large to be used.");
            return out;
        }
        // Negative zero compares equal to 0, so the assignment also replaces the -0 that "0*-5"
        // produces.
        if (value == 0)
            value = 0; // no "-0"
        out.value = value;
        out.text = Str(value);
        return out;
    }

private:
    // Letters of any script count as the start of a name. The choice affects only which fault is
    // reported, since names have no value in this grammar.
    static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    // Only the ASCII digits count. QChar::isDigit would also accept digits of other scripts, which
    // the conversion in number() cannot read.
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    // Only spaces and tabs are skipped; a line feed or a no-break space stays in place and ends as
    // a syntax fault.
    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char(' ') || m_text.at(m_pos) == QLatin1Char('\t')))
            ++m_pos;
    }

    // The first fault wins, so a code set deep in the recursion cannot be replaced on the way out.
    void setFault(int code)
    {
        if (m_code == 0)
            m_code = code;
    }

    // Must be called only after setFault, because it reports m_code as it stands.
    EvalOutcome fault() const
    {
        EvalOutcome out;
        out.kind = EvalOutcome::Kind::CompileError;
        out.errorCode = m_code;
        out.message = ErrorCodeToString(m_code);
        return out;
    }

    // expression := term (('+' | '-') term)*
    bool expression(double &value, int depth)
    {
        if (!term(value, depth))
            return false;
        // Looping instead of recursing on the right keeps operators of equal rank going from left
        // to right: "10-4-3" gives 3, not 9. It also means that a long sum uses no extra stack.
        for (;;) {
            skipBlanks();
            if (m_pos >= m_text.size())
                return true;
            const QChar op = m_text.at(m_pos);
            // An unknown character is no fault at this level, because it may be the ')' that
            // primary() waits for. It stays unread for the caller to judge.
            if (op != QLatin1Char('+') && op != QLatin1Char('-'))
                return true;
            ++m_pos;
            double rhs = 0;
            // The right side is a whole term, so a product is finished before it is added: "2+3*4"
            // becomes 2 + 12.
            if (!term(rhs, depth))
                return false;
            value = op == QLatin1Char('+') ? value + rhs : value - rhs;
        }
    }

    // term := unary (('*' | '/') unary)*
    bool term(double &value, int depth)
    {
        if (!unary(value, depth))
            return false;
        // Works like the loop in expression(), so "100/5/2" gives 10. A '+' or '-' ends the term
        // and is left for expression().
        for (;;) {
            skipBlanks();
            if (m_pos >= m_text.size())
                return true;
            const QChar op = m_text.at(m_pos);
            if (op != QLatin1Char('*') && op != QLatin1Char('/'))
                return true;
            ++m_pos;
            double rhs = 0;
            if (!unary(rhs, depth))
                return false;
            if (op == QLatin1Char('*')) {
                value *= rhs;
            } else if (rhs == 0) {
                // The first division by zero supplies the message. The test is on the evaluated
                // divisor, so "5/(2-2)" is caught as well as "5/0".
                if (m_runtime.isEmpty())
                    m_runtime = QStringLiteral("Division by zero.");
                value = 0;
            } else {
                value /= rhs;
            }
        }
    }

    // unary := ('+' | '-') unary | primary
    bool unary(double &value, int depth)
    {
        skipBlanks();
        // The sign belongs to the operand that follows, so "2*-3" gives -6 and "--5" gives 5.
        if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('+') || m_text.at(m_pos) == QLatin1Char('-'))) {
            // Each sign is one more recursive call, so signs use up the same depth allowance as
            // brackets. Without the limit a long row of minus signs could exhaust the call stack.
            if (depth + 1 > MaxEvaluatorNesting) {
                setFault(EvalStackOverflow);
                return false;
            }
            const bool negate = m_text.at(m_pos) == QLatin1Char('-');
            ++m_pos;
            // Negation has to wait until the operand has been read, since value holds nothing
            // useful before that.
            if (!unary(value, depth + 1))
                return false;
            if (negate)
                value = -value;
            return true;
        }
        return primary(value, depth);
    }

    // primary := number | '(' expression ')'
    bool primary(double &value, int depth)
    {
        skipBlanks();
        // The text ended where an operand was due, as in "5+" or an empty cell.
        if (m_pos >= m_text.size()) {
            setFault(EvalSyntax);
            return false;
        }
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('(')) {
            // Tested before the bracket is consumed and before the recursion starts, so the depth
            // never exceeds the limit. Brackets that stand side by side do not add up.
            if (depth + 1 > MaxEvaluatorNesting) {
                setFault(EvalStackOverflow);
                return false;
            }
            ++m_pos;
            // The inner expression stops at the first character it cannot use, which should be the
            // closing bracket; the tests below decide what it means when it is not.
            if (!expression(value, depth + 1))
                return false;
            skipBlanks();
            // "(1+2" ends here: the expression was complete but the text ran out before its
            // bracket.
            if (m_pos >= m_text.size()) {
                setFault(EvalTooFewParens);
                return false;
            }
            // "(2x)" is reported as an unknown name and "(2 3)" as bad syntax, the same
            // distinction that run() makes for leftover text.
            if (m_text.at(m_pos) != QLatin1Char(')')) {
                setFault(isNameStart(m_text.at(m_pos)) ? EvalUndefined : EvalSyntax);
                return false;
            }
            ++m_pos;
            return true;
        }
        // No sign is accepted here because unary() has already taken it, so number() starts at a
        // digit or a point.
        if (isDigit(c) || c == QLatin1Char('.'))
            return number(value);
        if (c == QLatin1Char(')')) {
            // An operand is missing here; a ')' with no '(' before it is a
            // stray one.
            setFault(depth == 0 ? EvalTooManyParens : EvalSyntax);
            return false;
        }
        setFault(isNameStart(c) ? EvalUndefined : EvalSyntax);
        return false;
    }

    // number := digits ['.' digits] [('e' | 'E') ['+' | '-'] digits], or '.' digits
    bool number(double &value)
    {
        const qsizetype start = m_pos;
        // Counts the digits on both sides of the point together, so "5." and ".5" are both numbers
        // while a lone "." is not.
        qsizetype digits = 0;
        while (m_pos < m_text.size() && isDigit(m_text.at(m_pos))) {
            ++m_pos;
            ++digits;
        }
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            while (m_pos < m_text.size() && isDigit(m_text.at(m_pos))) {
                ++m_pos;
                ++digits;
            }
        }
        if (digits == 0) {
            setFault(EvalSyntax);
            return false;
        }
        if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            // A separate position looks ahead, and m_pos moves only once a digit of the exponent
            // is found. "2e3" is read whole as 2000; for "2e+" the number ends after the 2, and
            // the remaining "e" is then reported as an unknown name.
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text.at(p) == QLatin1Char('+') || m_text.at(p) == QLatin1Char('-')))
                ++p;
            if (p < m_text.size() && isDigit(m_text.at(p))) {
                while (p < m_text.size() && isDigit(m_text.at(p)))
                    ++p;
                m_pos = p;
            }
            // Otherwise the letter is left for the caller: a name.
        }
        // Read with the point as decimal separator whatever the user's
        // locale says: the C library's strtod would stop at the '.' under a
        // comma-decimal locale.
        const QByteArray literal = m_text.mid(start, m_pos - start).toLatin1();
        const std::string_view digitsText(literal.constData(), size_t(literal.size()));
        const auto read = std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), value);
        // from_chars leaves value unchanged when the literal is out of range, so it has to be set
        // here. "1e999" becomes infinity and "1e-999" becomes 0.
        if (read.ec == std::errc::result_out_of_range)
            value = beyondLargest(digitsText) ? std::numeric_limits<double>::infinity() : 0.0;
        return true;
    }

    // For a literal outside the range of a double: whether it is too large
    // (rather than too small, which reads as 0). Its first significant digit
    // stands for a power of ten above 0 exactly when the literal is beyond 1.
    static bool beyondLargest(std::string_view literal)
    {
        // Splits the literal by hand, since the failed conversion does not say in which direction
        // it was out of range. Only the position of the first significant digit and the exponent
        // matter; the other digits are never looked at.
        const size_t e = literal.find_first_of("eE");
        qint64 exponent = 0;
        if (e != std::string_view::npos) {
            size_t i = e + 1;
            const bool negative = i < literal.size() && literal[i] == '-';
            if (i < literal.size() && (literal[i] == '-' || literal[i] == '+'))
                ++i;
            // Stopping once the exponent has reached a thousand million keeps it within 64 bits
            // however many digits were typed. The digits left out could not change the sign of the
            // sums below for any text of ordinary length.
            for (; i < literal.size() && exponent < 1'000'000'000; ++i)
                exponent = exponent * 10 + (literal[i] - '0');
            if (negative)
                exponent = -exponent;
        }
        // Without an exponent e is npos, and substr then takes the whole literal; the same holds
        // for point two lines on.
        const std::string_view mantissa = literal.substr(0, e);
        const size_t point = mantissa.find('.');
        const std::string_view whole = mantissa.substr(0, point);
        // Leading zeros do not count towards the size. For "12e400" the sum below is 2 + 400, so
        // the literal is too large; for "12e-400" it is 2 - 400, so it is too small.
        const size_t firstWhole = whole.find_first_not_of('0');
        if (firstWhole != std::string_view::npos)
            return qint64(whole.size() - firstWhole) + exponent > 0;
        // Reached when the whole part is empty or all zeros. "0.001e-400" has two zeros before its
        // first significant digit, giving -400 - 2, so it reads as 0. A significant digit is sure
        // to be found, because a literal equal to zero is within range and never gets here.
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
        return exponent - qint64(fraction.find_first_not_of('0')) > 0;
    }

    // A reference, not a copy: the text must outlive the parser. evaluate() meets this by using a
    // temporary parser that is gone before its argument is.
    const QString &m_text;
    qsizetype m_pos = 0;
    // 0 means that no fault has been set, which is why setFault tests for it and why the table has
    // no entry 0.
    int m_code = 0;
    // Kept apart from m_code because a runtime error does not stop the parsing; empty means there
    // was none.
    QString m_runtime;
};

} // namespace

EvalOutcome evaluate(const QString &expression)
{
    // A non-numeric result, which the original scripting could give back
    // as text, cannot occur: this grammar yields numbers only.
    return Parser(expression).run();
}

// A code without an entry, such as 0 or 87, gives an empty text rather than a fault.
QString ErrorCodeToString(int code)
{
    // Built on the first call and kept for the rest of the run; C++ guarantees that a local static
    // is initialised once even when several threads arrive together.
    static const QHash<int, QString> errors = [] {
        QHash<int, QString> h;
        h.reserve(int(std::size(errorTable)));
        for (const CodeMessage &e : errorTable)
            h.insert(e.code, QString::fromUtf8(e.message));
        return h;
    }();
    return errors.value(code);
}

} // namespace tessaly
