// The arithmetic evaluator: values, the faults with their messages, and the
// fault message table.
#include "core/platform.h"
#include "gridlist/evaluator.h"

#include <QTest>

using namespace tessaly;

// Feeds expressions to evaluate() and checks the text of good ones, the kind and wording of the
// fault in bad ones, and the refusal of input nested too deeply. resultsReadBack() sends the text
// through Val() and compares it with the numeric value of the same outcome. ErrorCodeToString() is
// tested over its whole range of codes, and faults() also uses it to tie the code of a compile
// fault to the message shown.
class TestEvaluator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the _data function first and then runs the test of the same name once for each
    // row it added.
    void values_data();
    void values();
    void faults_data();
    void faults();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
    void resultsReadBack_data();
    void resultsReadBack();
    void errorCodeToString_data();
    void errorCodeToString();
    void errorTableHasEveryCode();
};

void TestEvaluator::values_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain number") << "84" << "84";
    QTest::newRow("blanks around") << "  1920 " << "1920";
    QTest::newRow("product") << "4*21" << "84";
    QTest::newRow("times binds tighter than plus") << "2+3*4" << "14";
    QTest::newRow("division binds tighter than minus") << "10-6/2" << "7";
    // (100/10)/5 = 2; grouping from the right would give 50.
    QTest::newRow("left to right") << "100/10/5" << "2";
    QTest::newRow("minus is left associative") << "10-4-3" << "3";
    QTest::newRow("parentheses") << "(2+3)*4" << "20";
    QTest::newRow("nested parentheses") << "((1+1)*(2+2))" << "8";
    QTest::newRow("unary minus") << "-5+2" << "-3";
    QTest::newRow("double unary") << "--5" << "5";
    QTest::newRow("unary plus") << "+7" << "7";
    QTest::newRow("unary after operator") << "3*-2" << "-6";
    QTest::newRow("half ends in .5") << "5/2" << "2.5";
    QTest::newRow("half of a large count") << "31/2" << "15.5";
    // The half is kept although the text then has eight digits; a third, further down, is cut to
    // seven.
    QTest::newRow("half of seven digits") << "2469135/2" << "1234567.5";
    QTest::newRow("negative half") << "-1/2" << "-0.5";
    QTest::newRow("fraction literal") << "0.25*4" << "1";
    QTest::newRow("half literal") << "2.5" << "2.5";
    QTest::newRow("halves add up") << "84.5+0.5" << "85";
    QTest::newRow("fraction in a product") << "4*480.5" << "1922";
    QTest::newRow("leading point") << ".5" << "0.5";
    QTest::newRow("trailing point") << "3." << "3";
    QTest::newRow("exponent") << "1.5e3" << "1500";
    QTest::newRow("negative exponent") << "25e-1" << "2.5";
    QTest::newRow("canvas width") << "4*480" << "1920";
    QTest::newRow("tiles") << "4*30" << "120";
    QTest::newRow("third") << "1/3" << "0.3333333";
    // Negating 0 gives a negative zero in floating point, and its sign must not reach the text.
    QTest::newRow("zero is not negative") << "-0" << "0";
    QTest::newRow("tab as blank") << "1\t+\t1" << "2";
    // A value too small for a double becomes 0 without a fault, while one too large is a fault, as
    // faults_data() shows.
    QTest::newRow("literal below the smallest double") << "1e-400" << "0";
    QTest::newRow("fraction below the smallest double") << "0.001e-330*7" << "0";
}

void TestEvaluator::values()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    const EvalOutcome out = evaluate(expression);
    QVERIFY2(out.ok(), qPrintable(out.message));
    QCOMPARE(out.text, text);
    QVERIFY(out.message.isEmpty());
}

void TestEvaluator::faults_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("runtime");
    QTest::addColumn<QString>("message");
    const QString syntax = QStringLiteral("Syntax does not make sense.");
    const QString name = QStringLiteral("Undefined identifier.");
    const QString few = QStringLiteral("Too few parentheses.");
    const QString many = QStringLiteral("Too many parentheses.");
    QTest::newRow("empty") << "" << false << syntax;
    QTest::newRow("blanks only") << "   " << false << syntax;
    QTest::newRow("two numbers") << "1 2" << false << syntax;
    QTest::newRow("operator at the end") << "4*" << false << syntax;
    QTest::newRow("two operators") << "4**2" << false << syntax;
    QTest::newRow("empty parentheses") << "()" << false << syntax;
    QTest::newRow("quote") << "\"12\"" << false << syntax;
    QTest::newRow("assignment") << "1=1" << false << syntax;
    QTest::newRow("lone point") << "." << false << syntax;
    QTest::newRow("letter") << "abc" << false << name;
    QTest::newRow("function call") << "Sqrt(4)" << false << name;
    // evaluate() knows no unit letters: the t is an unknown name here.
    QTest::newRow("letter after number") << "3t" << false << name;
    // An e without digits after it is not taken as an exponent, so it is reported as a name and
    // not as bad syntax.
    QTest::newRow("exponent without digits") << "2e" << false << name;
    QTest::newRow("unclosed") << "(1+2" << false << few;
    QTest::newRow("stray closing") << "1+2)" << false << many;
    QTest::newRow("closing first") << ")" << false << many;
    // The first fault from the left decides.
    QTest::newRow("letter before unclosed") << "(a+1" << false << name;
    QTest::newRow("unclosed before nothing else") << "((2)" << false << few;
    QTest::newRow("syntax before letter") << "1 2 a" << false << syntax;
    // The division by zero stands further left, but it appears only when the expression is
    // calculated, and a compile fault ends the work before that.
    QTest::newRow("compile fault wins over division by zero") << "1/0+x" << false << name;
    QTest::newRow("division by zero") << "1/0" << true << "Division by zero.";
    QTest::newRow("division by a zero expression") << "5/(2-2)" << true << "Division by zero.";
    // The result would be 1e309, while the largest double is about 1.8e308.
    QTest::newRow("too large") << "1e308*10" << true << "The value is too large to be used.";
    QTest::newRow("too large literal") << "1e999" << true << "The value is too large to be used.";
    // The literal is judged as a whole: 0.00001e320 is 1e315, although its digits before the
    // exponent are small.
    QTest::newRow("too large fraction literal") << "0.00001e320" << true << "The value is too large to be used.";
    QTest::newRow("too many digits") << QString(400, QLatin1Char('9')) << true << "The value is too large to be used.";
}

void TestEvaluator::faults()
{
    QFETCH(QString, expression);
    QFETCH(bool, runtime);
    QFETCH(QString, message);
    const EvalOutcome out = evaluate(expression);
    QVERIFY(!out.ok());
    QCOMPARE(out.kind, runtime ? EvalOutcome::Kind::RuntimeError : EvalOutcome::Kind::CompileError);
    QCOMPARE(out.message, message);
    QVERIFY(out.text.isEmpty());
    // Only compile faults are looked up by code; for runtime faults the message alone is compared.
    if (!runtime)
        QCOMPARE(ErrorCodeToString(out.errorCode), message);
}

void TestEvaluator::deepNestingIsRefused_data()
{
    QTest::addColumn<QString>("expression");
    // Each of these goes far past the cap. Signs count as nesting just as parentheses do, and the
    // unclosed row must report the depth, not the missing parentheses.
    QTest::newRow("10000 parentheses") << QString(10000, QLatin1Char('(')) + "1" + QString(10000, QLatin1Char(')'));
    QTest::newRow("10000 unclosed parentheses") << QString(10000, QLatin1Char('('));
    QTest::newRow("10000 minus signs") << QString(10000, QLatin1Char('-')) + "1";
    QTest::newRow("signs and parentheses") << QString("-(").repeated(5000) + "1" + QString(5000, QLatin1Char(')'));
}

void TestEvaluator::deepNestingIsRefused()
{
    QFETCH(QString, expression);
    const EvalOutcome out = evaluate(expression);
    QCOMPARE(out.kind, EvalOutcome::Kind::CompileError);
    QCOMPARE(out.message, QStringLiteral("The parser's internal stack has overflowed."));
    // Nesting within the cap is fine.
    const int n = MaxEvaluatorNesting;
    // Exactly the cap is still accepted, so the limit includes its own value.
    const EvalOutcome within = evaluate(QString(n, QLatin1Char('(')) + "2" + QString(n, QLatin1Char(')')));
    QCOMPARE(within.text, QStringLiteral("2"));
}

void TestEvaluator::resultsReadBack_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("large") << "123456789*1000";
    QTest::newRow("huge") << "1e300*3";
    // The exponent belongs to the literal: 1 / 3000000000, about 3.3e-10.
    QTest::newRow("tiny") << "1/3e9";
    QTest::newRow("fraction") << "2/7";
    QTest::newRow("negative fraction") << "-22/7";
    QTest::newRow("large half") << "123456789+0.5";
}

void TestEvaluator::resultsReadBack()
{
    QFETCH(QString, expression);
    const EvalOutcome out = evaluate(expression);
    QVERIFY(out.ok());
    const double back = Val(out.text);
    // The text holds fewer digits than the value, so the allowed difference grows with it: about
    // 0.12 at 123456789.5. The fixed 1e-7 keeps the bound above zero for tiny values.
    QVERIFY2(std::fabs(back - out.value) <= std::fabs(out.value) * 1e-6 + 1e-7,
             qPrintable(out.text + " reads back as " + QString::number(back)));
}

void TestEvaluator::errorCodeToString_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << 1 << "Syntax does not make sense.";
    QTest::newRow("45") << 45 << "Only Boolean constants can be used with #if.";
    QTest::newRow("46") << 46 << "Only Boolean constants can be used with #if.";
    // The placeholders come back unfilled; the look-up puts nothing in their place.
    QTest::newRow("104 keeps its placeholders") << 104 << "There is no (%1) block to (%2) here.";
    QTest::newRow("32 keeps its quotes") << 32 << "Can't use \"Self\" keyword outside of a class.";
    QTest::newRow("171") << 171 << "Duplicate label.";
    // 3, 4 and 87 are gaps inside the range and give an empty text, as do 0, -1 and 172 outside
    // it.
    QTest::newRow("3") << 3 << "";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("87") << 87 << "";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("172") << 172 << "";
}

void TestEvaluator::errorCodeToString()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QCOMPARE(ErrorCodeToString(code), message);
    // The table is built once; a second look-up gives the same text.
    QCOMPARE(ErrorCodeToString(code), message);
}

void TestEvaluator::errorTableHasEveryCode()
{
    int count = 0;
    for (int code = 1; code <= 171; ++code) {
        const bool expected = code != 3 && code != 4 && code != 87;
        QCOMPARE(!ErrorCodeToString(code).isEmpty(), expected);
        // The bool adds 1 for each code with a text: 171 codes less the three gaps make 168.
        count += expected;
    }
    QCOMPARE(count, 168);
}

QTEST_GUILESS_MAIN(TestEvaluator)
#include "tst_evaluator.moc"
