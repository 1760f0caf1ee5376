#include "expressionworker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <limits>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcWorker, "tessavane.pages.expressions")

int g_started = 0;
thread_local QPointer<ExpressionWorker> t_worker;
thread_local std::unique_ptr<ExpressionWorker> t_orphan;

QList<ExpressionWire::Output> failed(int count, const QString &why)
{
    ExpressionWire::Output output;
    output.value = std::numeric_limits<double>::quiet_NaN();
    output.error = why;
    QList<ExpressionWire::Output> outputs;
    for (int i = 0; i < count; ++i)
        outputs << output;
    return outputs;
}

} // namespace

ExpressionWorker::ExpressionWorker(QObject *parent)
    : QObject(parent)
{}

ExpressionWorker::~ExpressionWorker()
{
    stop();
}

ExpressionWorker *ExpressionWorker::forThisThread()
{
    if (!t_worker) {
        QObject *app = QCoreApplication::instance();
        const bool owned = app && app->thread() == QThread::currentThread();
        auto *made = new ExpressionWorker(owned ? app : nullptr);
        if (!owned)
            t_orphan.reset(made);
        t_worker = made;
    }
    return t_worker.data();
}

int ExpressionWorker::started()
{
    return g_started;
}

QString ExpressionWorker::program()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tessavane-expressions");
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef TESSAVANE_EXPRESSION_WORKER_BUILT
    return QStringLiteral(TESSAVANE_EXPRESSION_WORKER_BUILT);
#else
    return beside;
#endif
}

void ExpressionWorker::start()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        return;
    stop();
    m_process = new QProcess(this);
    // What the worker reports of itself (a sanitizer's findings) goes where the client's goes.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program(), QStringList(), QIODevice::ReadWrite);
    ++g_started;
}

bool ExpressionWorker::waitReady(QString *why)
{
    if (m_ready && m_process && m_process->state() == QProcess::Running)
        return true;
    start();
    if (!m_process->waitForStarted(StartLimitMs)) {
        *why = QStringLiteral("the expression worker %1 does not start: %2")
                   .arg(program(), m_process->errorString());
        if (!m_missingTold)
            qCWarning(lcWorker).noquote() << "Page expressions:" << *why;
        m_missingTold = true;
        stop();
        return false;
    }
    QByteArray payload;
    if (!readFrame(&payload, StartLimitMs, why)) {
        *why = QStringLiteral("the expression worker did not get ready: %1").arg(*why);
        stop();
        return false;
    }
    m_ready = true;
    return true;
}

void ExpressionWorker::stop()
{
    m_ready = false;
    m_buffer.clear();
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    if (process->state() != QProcess::NotRunning) {
        // Its input ended, a worker leaves at once; one busy is ended.
        process->closeWriteChannel();
        if (!process->waitForFinished(500)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    delete process;
}

bool ExpressionWorker::readFrame(QByteArray *payload, qint64 waitMs, QString *why)
{
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        m_buffer += m_process->readAllStandardOutput();
        bool broken = false;
        if (ExpressionWire::takeFrame(m_buffer, payload, &broken))
            return true;
        if (broken) {
            *why = QStringLiteral("the expression worker's answer is broken");
            return false;
        }
        if (m_process->state() == QProcess::NotRunning) {
            *why = QStringLiteral("the expression worker ended");
            return false;
        }
        if (deadline.hasExpired()) {
            *why = QStringLiteral("the expression worker did not answer in time");
            return false;
        }
        // Waits for the worker's output alone: no event of the client runs meanwhile.
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QString ExpressionWorker::endedReason(int timeLimitMs)
{
    if (!m_process || m_process->state() != QProcess::NotRunning ||
        m_process->exitStatus() != QProcess::NormalExit)
        return QString();
    switch (m_process->exitCode()) {
    case ExpressionWire::ExitTimeLimit:
        return QStringLiteral("stopped after %1 ms").arg(timeLimitMs);
    case ExpressionWire::ExitMemoryLimit:
        return QStringLiteral("stopped: it took more than %1 MiB of memory")
            .arg(ExpressionWire::MemoryLimitMiB);
    default:
        return QString();
    }
}

ExpressionWorker::Run ExpressionWorker::runText(const QList<ExpressionWire::Input> &inputs, int timeLimitMs,
                                                const QList<int> &passedOver, bool eachAtOnce)
{
    Run run;
    if (!waitReady(&run.why)) {
        run.noWorker = true;
        return run;
    }
    m_process->write(ExpressionWire::request(inputs, timeLimitMs, passedOver, eachAtOnce));
    // The worker ends itself before this when an expression overruns.
    const qint64 waitMs = qint64(inputs.size()) * (timeLimitMs + ExpressionWire::GraceMs) + AnswerMarginMs;
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        QByteArray payload;
        bool done = false;
        bool ending = false;
        ExpressionWire::Output output;
        if (!readFrame(&payload, qMax<qint64>(1, deadline.remainingTime()), &run.why) ||
            !ExpressionWire::readAnswer(payload, &done, &output, &ending)) {
            break;
        }
        if (!done) {
            run.outputs << output;
            continue;
        }
        if (run.outputs.size() != inputs.size())
            break;
        run.complete = true;
        if (ending) {
            // It keeps too much of its texts' garbage: the next text finds a fresh one.
            stop();
            start();
        }
        return run;
    }
    if (m_process) {
        m_process->waitForFinished(0);
        run.unanswered = m_process->state() != QProcess::NotRunning;
        const QString reason = endedReason(timeLimitMs);
        if (!reason.isEmpty())
            run.why = reason;
    }
    qCWarning(lcWorker).noquote() << "Page expressions: the worker is started again:" << run.why;
    stop();
    start();
    return run;
}

QList<ExpressionWire::Output> ExpressionWorker::evaluate(const QList<ExpressionWire::Input> &inputs,
                                                         int timeLimitMs, QList<int> *passedOver,
                                                         QStringList *passedOverWhy)
{
    if (inputs.isEmpty())
        return {};
    QList<int> skipped = passedOver ? *passedOver : QList<int>();
    QStringList skippedWhy = passedOverWhy ? *passedOverWhy : QStringList();
    bool eachAtOnce = false;
    // An expression that ends the worker is passed over from then on, and its
    // text run again without it: it costs its text only its own value.
    for (int attempt = 0; attempt <= inputs.size() + 1; ++attempt) {
        const Run run = runText(inputs, timeLimitMs, skipped, eachAtOnce);
        if (run.complete) {
            QList<ExpressionWire::Output> outputs = run.outputs;
            for (int i = 0; i < skipped.size(); ++i) {
                if (skipped.at(i) >= 0 && skipped.at(i) < outputs.size())
                    outputs[skipped.at(i)].error = skippedWhy.value(i);
            }
            if (passedOver) {
                *passedOver = skipped;
                *passedOverWhy = skippedWhy;
            }
            return outputs;
        }
        // A worker that neither answers nor ends within the bounds is not
        // waited for again: the text shows nan at once.
        if (run.noWorker || run.unanswered)
            return failed(inputs.size(), run.why);
        if (!eachAtOnce) {
            // Which expression ended it shows when each answer comes at once.
            eachAtOnce = true;
            continue;
        }
        const int culprit = run.outputs.size();
        if (culprit >= inputs.size() || skipped.contains(culprit))
            return failed(inputs.size(), run.why);
        skipped << culprit;
        skippedWhy << run.why;
    }
    return failed(inputs.size(), QStringLiteral("the expression worker failed again and again"));
}
