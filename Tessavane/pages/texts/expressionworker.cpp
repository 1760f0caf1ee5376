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
QString g_programForTests;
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
{
    m_clock.start();
}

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

void ExpressionWorker::setProgramForTests(const QString &path)
{
    g_programForTests = path;
}

QString ExpressionWorker::program()
{
    if (!g_programForTests.isEmpty())
        return g_programForTests;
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
    if (isRunning())
        return;
    if (m_process) {
        // It ended unasked: after its start (readyNow tells that), or later.
        if (m_ready)
            noteDeath(QStringLiteral("the expression worker ended"));
        readyNow();
        stop();
    }
    if (backOffMs() > 0)
        return;
    startNow();
}

bool ExpressionWorker::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ExpressionWorker::startNow()
{
    if (isRunning())
        return;
    stop();
    m_process = new QProcess(this);
    // What the worker reports of itself (a sanitizer's findings) goes where the client's goes.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program(), QStringList(), QIODevice::ReadWrite);
    ++g_started;
}

int ExpressionWorker::backOffMs() const
{
    return int(qMax<qint64>(0, m_nextStartMs - m_clock.elapsed()));
}

void ExpressionWorker::noteDeath(const QString &why)
{
    const qint64 now = m_clock.elapsed();
    if (m_lastDeathMs >= 0 && now - m_lastDeathMs >= QuietMs)
        m_deaths = 0;
    m_lastDeathMs = now;
    ++m_deaths;
    m_deathWhy = why;
    if (m_deaths > FreeRestarts) {
        const int doublings = qMin(m_deaths - FreeRestarts - 1, 16);
        m_nextStartMs = now + qMin<qint64>(MaxBackOffMs, qint64(FirstBackOffMs) << doublings);
    }
}

bool ExpressionWorker::readyNow()
{
    // Its output can be read before the client has taken its start: a worker
    // that said it is ready stays so until it ends (waiting for its start
    // again would take its first answer for the ready frame).
    if (m_ready)
        return m_process && m_process->state() != QProcess::NotRunning;
    if (!m_process)
        return false;
    if (m_process->state() == QProcess::NotRunning) {
        // Ended before it was ready (or never started): why is told once.
        QString why = m_process->error() == QProcess::FailedToStart
                          ? QStringLiteral("the expression worker %1 does not start: %2")
                                .arg(program(), m_process->errorString())
                          : QStringLiteral("the expression worker ended before it was ready");
        if (!m_missingTold)
            qCWarning(lcWorker).noquote() << "Page expressions:" << why;
        m_missingTold = true;
        noteDeath(why);
        stop();
        return false;
    }
    // Looks at what the worker wrote so far, without waiting for more.
    if (m_process->state() == QProcess::Running)
        m_process->waitForReadyRead(0);
    m_buffer += m_process->readAllStandardOutput();
    QByteArray payload;
    bool broken = false;
    if (!ExpressionWire::takeFrame(m_buffer, &payload, &broken)) {
        if (broken) {
            noteDeath(QStringLiteral("the expression worker's answer is broken"));
            stop();
        }
        return false;
    }
    m_ready = true;
    m_everReady = true;
    return true;
}

bool ExpressionWorker::waitReady(QString *why)
{
    if (readyNow())
        return true;
    // Who waits asks for a worker now, back-off or not.
    startNow();
    if (!m_process->waitForStarted(StartLimitMs)) {
        *why = QStringLiteral("the expression worker %1 does not start: %2")
                   .arg(program(), m_process->errorString());
        if (!m_missingTold)
            qCWarning(lcWorker).noquote() << "Page expressions:" << *why;
        m_missingTold = true;
        noteDeath(*why);
        stop();
        return false;
    }
    QByteArray payload;
    if (!readFrame(&payload, StartLimitMs, why)) {
        *why = QStringLiteral("the expression worker did not get ready: %1").arg(*why);
        noteDeath(*why);
        stop();
        return false;
    }
    m_ready = true;
    m_everReady = true;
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
            // An answer past the text's last expression: the worker is not
            // well, and answers that keep coming would hold this loop forever.
            if (run.outputs.size() >= inputs.size()) {
                run.why = QStringLiteral("the expression worker's answer is broken");
                break;
            }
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
    qCWarning(lcWorker).noquote() << "Page expressions: the worker ended:" << run.why;
    noteDeath(run.why);
    stop();
    return run;
}

QList<ExpressionWire::Output> ExpressionWorker::evaluate(const QList<ExpressionWire::Input> &inputs,
                                                         int timeLimitMs, TextState *state, bool *pending)
{
    TextState own;
    TextState &text = state ? *state : own;
    bool later = false;
    QList<ExpressionWire::Output> outputs = evaluateOnce(inputs, timeLimitMs, &text, &later);
    // Each run learns more (a worker ready, the culprit, the culprit passed over).
    for (int attempt = 0; later && m_waitsForStart && attempt <= inputs.size() + 1; ++attempt) {
        QString why;
        if (!waitReady(&why))
            return failed(inputs.size(), why);
        outputs = evaluateOnce(inputs, timeLimitMs, &text, &later);
    }
    if (pending)
        *pending = later;
    return outputs;
}

QList<ExpressionWire::Output> ExpressionWorker::evaluateOnce(const QList<ExpressionWire::Input> &inputs,
                                                             int timeLimitMs, TextState *state, bool *pending)
{
    *pending = false;
    if (inputs.isEmpty())
        return {};
    TextState &text = *state;
    const auto waitForNext = [&](const QString &why) {
        // A worker is on its way, or will be once its back-off ends: the
        // text is evaluated again on its next refresh. Without one ever
        // ready (the program is missing or broken) it shows nan.
        if (pending && (m_process || m_everReady)) {
            *pending = true;
            start();
        }
        return failed(inputs.size(), why);
    };
    if (!readyNow()) {
        start();
        return waitForNext(m_process ? QStringLiteral("the expression worker is starting") : m_deathWhy);
    }
    const Run run = runText(inputs, timeLimitMs, text.passedOver, text.findCulprit);
    if (run.complete) {
        QList<ExpressionWire::Output> outputs = run.outputs;
        for (int i = 0; i < text.passedOver.size(); ++i) {
            if (text.passedOver.at(i) >= 0 && text.passedOver.at(i) < outputs.size())
                outputs[text.passedOver.at(i)].error = text.passedOverWhy.value(i);
        }
        text.findCulprit = false;
        return outputs;
    }
    // A worker that neither answers nor ends within the bounds is not
    // waited for again: the text shows nan.
    if (run.unanswered)
        return failed(inputs.size(), run.why);
    // An expression that ends the worker is passed over from then on, and its
    // text run again without it: it costs its text only its own value. Which
    // one it is shows when each answer comes at once.
    if (!text.findCulprit) {
        text.findCulprit = true;
        return waitForNext(run.why);
    }
    const int culprit = run.outputs.size();
    if (culprit >= inputs.size() || text.passedOver.contains(culprit)) {
        text.findCulprit = false;
        return failed(inputs.size(), run.why);
    }
    text.passedOver << culprit;
    text.passedOverWhy << run.why;
    return waitForNext(run.why);
}
