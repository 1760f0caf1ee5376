#pragma once

#include "worker/expressionwire.h"

#include <QByteArray>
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
class ExpressionWorker : public QObject
{
    Q_OBJECT
public:
    // How long a worker may take to start and make its engine ready.
    static constexpr int StartLimitMs = 15000;
    // What the client adds to the expressions' own limits for the worker to
    // answer: the worker's own bounds end it sooner.
    static constexpr int AnswerMarginMs = 3000;

    // The worker of the calling thread; the application owns it, a thread
    // without an application keeps it itself.
    static ExpressionWorker *forThisThread();
    // Workers started by this process so far.
    static int started();
    // Where the worker program is: beside the client, else where the build put it.
    static QString program();

    // The values of the expressions of one text, in order. One that ends the
    // worker (it runs past its time even when interrupted, or takes too much
    // memory) gives NaN and why, and is passed over when the text runs again
    // in a fresh worker for the others. passedOver (and why) come in as the
    // expressions to pass over at once, and go out with those found so.
    QList<ExpressionWire::Output> evaluate(const QList<ExpressionWire::Input> &inputs, int timeLimitMs,
                                           QList<int> *passedOver = nullptr,
                                           QStringList *passedOverWhy = nullptr);
    // Starts the worker when none runs (without waiting for it).
    void start();
    // Waits until a started worker is ready; false (and why) when it is not.
    bool waitReady(QString *why);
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
    bool readFrame(QByteArray *payload, qint64 waitMs, QString *why);
    QString endedReason(int timeLimitMs);

    QPointer<QProcess> m_process;
    QByteArray m_buffer;
    bool m_ready = false;
    bool m_missingTold = false;
};
