#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class ScadaObject;

// The four value arrays of a process object, named as the macro language
// names them: i (tag values read), o (what is shown), s (value about to be
// set) and w (value written).
struct MacroValues
{
    static constexpr int SlotCount = 18;
    double i[SlotCount] = {};
    double o[SlotCount] = {};
    double s[SlotCount] = {};
    double w[SlotCount] = {};
};

// One parsed operand: its letter (0 for a plain number) and its number.
struct pMacroOp_t
{
    char letter = 0;
    double number = 0;
};

// Interpreter of one process object's macro text. The text is parsed afresh
// on every run; the registers v0..v49 keep their values between runs.
class ScaMacro : public QObject
{
    Q_OBJECT
public:
    static constexpr int RegisterCount = 50;
    // A run that has not ended after this many instructions ends as at the
    // end of the text, so a backward jump cannot hang the GUI thread.
    static constexpr int MaxInstructionsPerRun = 10000;

    using TagReader = std::function<double(int tagId)>;

    explicit ScaMacro(ScadaObject *object);
    // An interpreter over the given arrays; tags are read from the protocol
    // client unless a reader is set.
    ScaMacro(const QString &macroText, MacroValues *values);
    ~ScaMacro() override;

    void setTagReader(TagReader reader) { m_readTag = std::move(reader); }

    void execute_macro();
    // 1 to go on, 0 at the end of the run, -1 on a syntax error.
    int macro_run_instruction();
    double macro_get_value_operand(pMacroOp_t *op);
    static double macro_get_etiket_statics(double a, double b);

    bool hasText() const { return !m_text.isEmpty(); }
    double registerValue(int index) const;
    // Instructions the last run executed (the bound above included).
    int lastRunSteps() const { return m_steps; }

private:
    void setText(const QString &macroText);
    void skipSpaces();
    void skipBlank();
    bool atEnd() const { return m_pc >= m_text.size(); }
    char current() const { return atEnd() ? '\0' : m_text.at(m_pc); }
    double readNumber();
    pMacroOp_t readOperand();
    double *destination(const pMacroOp_t &op);
    int nextInstruction(int from);
    int jump(int from, int count);
    static bool compute(char op, double a, double b, double *result);

    MacroValues *m_values;
    TagReader m_readTag;
    QByteArray m_text;
    int m_pc = 0;
    int m_steps = 0;
    double m_registers[RegisterCount] = {};
};
