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

QList<ExpressionWire::Output> ExpressionWorker::evaluate(const QList<ExpressionWire::Input> &inputs,
                                                         int timeLimitMs)
{
    if (inputs.isEmpty())
        return {};
    QString why;
    if (!waitReady(&why))
        return failed(inputs.size(), why);
    m_process->write(ExpressionWire::request(inputs, timeLimitMs));
    // The worker ends itself before this when an expression overruns.
    const qint64 waitMs = qint64(inputs.size()) * (timeLimitMs + ExpressionWire::GraceMs) + AnswerMarginMs;
    QByteArray payload;
    QList<ExpressionWire::Output> outputs;
    bool ending = false;
    if (readFrame(&payload, waitMs, &why) && ExpressionWire::readAnswer(payload, &outputs, &ending) &&
        outputs.size() == inputs.size()) {
        if (ending) {
            // It keeps too much of its texts' garbage: the next text finds a fresh one.
            stop();
            start();
        }
        return outputs;
    }
    if (m_process) {
        m_process->waitForFinished(0);
        const QString reason = endedReason(timeLimitMs);
        if (!reason.isEmpty())
            why = reason;
    }
    qCWarning(lcWorker).noquote() << "Page expressions: the worker is started again:" << why;
    stop();
    start();
    return failed(inputs.size(), why);
}
