#pragma once

#include "worker/expressionwire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

// The client's side of the expression worker, the program
// "tessavane-expressions" beside the client that evaluates the expressions of
// page texts which are more than plain arithmetic. In its own process an
// expression's time and memory are bounded whatever it runs: the worker
// interrupts one past its time limit and ends itself when one it cannot
// interrupt runs on or takes more memory than it may; the client waits for no
// answer longer than the expressions' time limits allow, ends a worker that
// overruns them, and starts a fresh one. One worker serves every text of a
// thread (the page texts all run on the GUI thread), one text at a time.
// The client never waits for a worker to start: a text evaluated meanwhile is
// told so and shows what it showed before. A worker that keeps ending is
// started again later and later, so that no text makes the client start
// workers in a loop.
class ExpressionWorker : public QObject
{
    Q_OBJECT
public:
    // How long a worker may take to start and make its engine ready.
    static constexpr int StartLimitMs = 15000;
    // What the client adds to the expressions' own limits for the worker to
    // answer: the worker's own bounds end it sooner.
    static constexpr int AnswerMarginMs = 3000;
    // Workers that may end in a row and be started again at once (a text
    // whose expression ends one takes two more to learn which); past that,
    // the next start waits FirstBackOffMs, then twice as long each time, up
    // to MaxBackOffMs. A worker that lasted QuietMs wipes the count.
    static constexpr int FreeRestarts = 3;
    static constexpr int FirstBackOffMs = 250;
    static constexpr int MaxBackOffMs = 30000;
    static constexpr int QuietMs = 60000;

    // The worker of the calling thread; the application owns it, a thread
    // without an application keeps it itself.
    static ExpressionWorker *forThisThread();
    // Workers started by this process so far.
    static int started();
    // Where the worker program is: beside the client, else where the build put it.
    static QString program();

    // What a text's evaluations carry from one to the next: the expressions
    // that ended a worker (passed over at once, with why), and whether the
    // next run must learn which expression ends it.
    struct TextState
    {
        QList<int> passedOver;
        QStringList passedOverWhy;
        bool findCulprit = false;
    };
    // The values of the expressions of one text, in order. One that ends the
    // worker (it runs past its time even when interrupted, or takes too much
    // memory) gives NaN and why, and is passed over when the text runs again
    // in a fresh worker for the others. While no worker is ready (one starts,
    // or learning the culprit needs a fresh one) the text is pending: every
    // value is NaN, and the text is evaluated again on its next refresh.
    QList<ExpressionWire::Output> evaluate(const QList<ExpressionWire::Input> &inputs, int timeLimitMs,
                                           TextState *state = nullptr, bool *pending = nullptr);
    // Starts the worker when none runs and no back-off holds it (without
    // waiting for it).
    void start();
    // Whether a worker process runs (ready or starting).
    bool isRunning() const;
    // Whether a worker is ready now, without waiting.
    bool readyNow();
    // Waits until a worker is ready, starting one now whatever the back-off;
    // false (and why) when none gets ready. For tools and tests that mean
    // the engine's answers, not the start.
    bool waitReady(QString *why);
    // Whether evaluate waits for a worker to start rather than leave a text
    // pending (tools and tests that mean the engine's answers; never the client).
    void setWaitsForStart(bool waits) { m_waitsForStart = waits; }
    // How long the next start is held back, ms (0: none).
    int backOffMs() const;
    // Where the program is, for tests (empty: program()).
    static void setProgramForTests(const QString &path);
    // Ends the worker; the next evaluation starts another.
    void stop();

    ~ExpressionWorker() override;

private:
    struct Run
    {
        QList<ExpressionWire::Output> outputs; // those answered, in order
        bool complete = false;                 // the text's end came
        QString why;                           // else why not
        bool noWorker = false;                 // none could be started
        bool unanswered = false;               // it ran on past every bound
    };

    explicit ExpressionWorker(QObject *parent);
    Run runText(const QList<ExpressionWire::Input> &inputs, int timeLimitMs, const QList<int> &passedOver,
                bool eachAtOnce);
    QList<ExpressionWire::Output> evaluateOnce(const QList<ExpressionWire::Input> &inputs, int timeLimitMs,
                                               TextState *state, bool *pending);
    void startNow();
    // A worker ended or was ended without being asked to: the next start is held back.
    void noteDeath(const QString &why);
    bool readFrame(QByteArray *payload, qint64 waitMs, QString *why);
    QString endedReason(int timeLimitMs);

    QPointer<QProcess> m_process;
    QByteArray m_buffer;
    bool m_ready = false;
    bool m_everReady = false;
    bool m_waitsForStart = false;
    bool m_missingTold = false;
    int m_deaths = 0;          // in a row, since the last quiet stretch
    qint64 m_lastDeathMs = -1; // on m_clock
    qint64 m_nextStartMs = 0;  // no start before this, on m_clock
    QString m_deathWhy;        // why the last one ended
    QElapsedTimer m_clock;
};
