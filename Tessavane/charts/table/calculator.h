#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TableItem;

// Works out the shown text of a table cell whose text begins with "=". Errors
// become the cell's text; they never leave `calculate`.
class Calculator
{
public:
    static Calculator *calculator();

    // The shown text of the cell: its text when it is no formula, else the
    // formula's value or the error text.
    QString calculate(TableItem *table, int row, int column);
    static bool isFormula(const QString &text) { return text.startsWith(QLatin1Char('=')); }

    // Parsing steps: advance `pos` past what they accept, leave it on failure.
    static bool isNumber(const QString &text, int &pos);
    static bool isVariable(const QString &text, int &pos);
    static bool isRange(const QString &text, int &pos);
    static bool isFunction(const QString &text, int &pos);
    static bool isOpenParenthesis(const QString &text, int &pos);
    static bool isCloseParenthesis(const QString &text, int &pos);
    static bool isOperator(const QString &text, int &pos);
    static void ignoreSpaces(const QString &text, int &pos);
    static int countParenthesis(const QString &text);

    // -1 valid, -2 missing parenthesis, else the error position.
    int checkSyntax(const QString &text, QString &error, int start);
    int checkFunctionSyntax(const QString &function, QString &error);
    static void deleteSpaces(QString &text);
    // The next argument of a function text; `pos` starts just after "(" and
    // ends after the delimiter; `last` tells whether ")" ended it.
    static QString getNextArgumentOfFunction(const QString &function, int &pos, bool *last = nullptr);

private:
    Calculator() = default;

    struct CellRef
    {
        TableItem *table;
        int row;
        int column;
        bool operator==(const CellRef &o) const
        {
            return table == o.table && row == o.row && column == o.column;
        }
    };

    double calculateSentences(const QString &text, int &pos);
    double calculateASentence(const QString &text, int &pos);
    double evaluateFactor(const QString &text, int &pos);
    double evaluateFunction(const QString &function);
    double valueOfCell(const QString &name);
    double shownValue(int row, int column);
    // The first tag the cell's stored text names that the loaded project does not
    // define, or -1: the cell has no value while it names one.
    static int goneTagOf(TableItem *table, int row, int column);
    QList<double> extractData(const QStringList &arguments, const QList<double> &values);
    int checkSyntaxAt(const QString &text, QString &error, int start, int depth);
    int checkFunctionSyntaxAt(const QString &function, QString &error, int depth);
    const CellRef &current() const { return m_chain.last(); }

    static double func_sin(double v);
    static double func_cos(double v);
    static double func_tan(double v);
    static double func_cot(double v);
    static double func_fabs(double v);
    static double func_log(double v);
    static double func_log10(double v);
    static double func_sqrt(double v);
    static double func_pow(double a, double b);
    double func_row() const;
    double func_column() const;
    static double func_pi();
    static double func_sum(const QList<double> &v);
    static double func_product(const QList<double> &v);
    static double func_min(const QList<double> &v);
    static double func_max(const QList<double> &v);
    static double func_average(const QList<double> &v);
    static double func_median(QList<double> v);
    static double func_mode(const QList<double> &v);

    // Cells whose evaluations are nested right now, outermost first.
    QList<CellRef> m_chain;
    int m_depth = 0; // nesting of parentheses and calls in the formula at hand
    // The gone tag that ended the last evaluation, or -1: a formula reading
    // that cell ends for the same tag.
    int m_goneTag = -1;
};
