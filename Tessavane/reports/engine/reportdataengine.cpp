#include "reportdataengine.h"
#include "projectfiles/safefilewriter.h"

#include "QorvexApi/buffer/packeddata.h"
#include "charts/plot/trenddecodejob.h"
#include "core/comm.h"

#include <QDateTime>
#include <QDebug>
#include <QFutureWatcher>
#include <QStandardItemModel>
#include <QThread>
#include <QTime>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace {

struct AnswerRows
{
    QStringList headers; // as sent, with their prefixes
    QList<QHash<int, QString>> rows;
};

// Reads the "Row" children of the root. Cells are placed by attribute name
// under the first row's columns, so rows that list their attributes in another
// order still fill the right columns; a name the first row lacks adds a column.
bool readAnswer(const QByteArray &xml, AnswerRows &out, QString *error)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return false;
    QHash<QString, int> columnOf;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Row")) {
            reader.skipCurrentElement();
            continue;
        }
        QHash<int, QString> row;
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QString name = attribute.qualifiedName().toString();
            auto it = columnOf.constFind(name);
            int column;
            if (it == columnOf.constEnd()) {
                if (out.headers.size() >= ReportDataEngine::MaxColumns) {
                    *error = QObject::tr("The report answer has more than %1 columns; refused.")
                                 .arg(ReportDataEngine::MaxColumns);
                    return false;
                }
                column = out.headers.size();
                columnOf.insert(name, column);
                out.headers.append(name);
            } else {
                column = it.value();
            }
            row.insert(column, attribute.value().toString());
        }
        if (out.rows.size() >= ReportDataEngine::MaxRows) {
            *error = QObject::tr("The report answer has more than %1 rows; refused.")
                         .arg(ReportDataEngine::MaxRows);
            return false;
        }
        out.rows.append(row);
        reader.skipCurrentElement();
    }
    return !reader.hasError();
}

const QString AnswerTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// The typed value of an answer cell: its time when it reads as the report's time text,
// its number when it reads as one, else the text itself.
QVariant cellValue(const QString &text)
{
    if (text.size() == AnswerTimeFormat.size() && text.at(2) == QLatin1Char('.') &&
        text.at(5) == QLatin1Char('.') && text.at(10) == QLatin1Char(' ')) {
        const QDateTime time = QDateTime::fromString(text, AnswerTimeFormat);
        if (time.isValid())
            return time;
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && qIsFinite(number))
        return number;
    return text;
}

// A cell shows the server's text; sorting and the spreadsheet export use its value, so
// times sort as times ("dd.MM.yyyy" text does not) and numbers as numbers.
QStandardItem *answerCell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setData(cellValue(text), ReportEngine::CellValueRole);
    return item;
}

} // namespace

ReportDataEngine::ReportDataEngine(QObject *parent)
    : ReportEngine(parent)
    , m_reportModel(new QStandardItemModel(this))
{
    qRegisterMetaType<QList<TagLog>>("QList<TagLog>");
    m_pollTimer.setInterval(1000);
    connect(&m_pollTimer, &QTimer::timeout, this, &ReportDataEngine::pollTrendData);
    m_decoder = new TrendDecodeJob(this);
    // The announcement carries every tag of the table, and the plot's lines of them:
    // gathered and made on the worker.
    m_decoder->setPrepare([](TrendDecodeResult &result) {
        for (auto it = result.table.constBegin(); it != result.table.constEnd(); ++it)
            result.gathered.append(it.value());
        result.traces = tracesOf(result.gathered);
    });
    connect(m_decoder, &TrendDecodeJob::decoded, this, &ReportDataEngine::announceTrend);
}

void ReportDataEngine::parseDataToModel(const QByteArray &answer)
{
    const quint64 generation = ++m_answerGeneration;
    QThread *home = thread();
    auto *watcher = new QFutureWatcher<BuiltReport>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        const BuiltReport built = watcher->result();
        watcher->deleteLater();
        --m_answersBuilding;
        if (generation != m_answerGeneration)
            return; // a newer answer came meanwhile
        takeReport(built);
        emit reportModelReady();
    });
    ++m_answersBuilding;
    watcher->setFuture(QtConcurrent::run([answer, home] { return buildReport(answer, home); }));
}

ReportDataEngine::BuiltReport ReportDataEngine::buildReport(const QByteArray &answer, QThread *home)
{
    BuiltReport built;
    AnswerRows rows;
    QByteArray xml;
    // A hostile answer may announce any size: unpack within a bound, and show
    // nothing of an answer that does not unpack or parse whole.
    if (!vorn::core::buffer::PackedData::unpack(answer, xml, MaxAnswerSize)) {
        built.error = tr("The report answer could not be unpacked or is larger than %1 MB; refused.")
                          .arg(MaxAnswerSize / (1024 * 1024));
        rows = AnswerRows();
    } else if (!readAnswer(xml, rows, &built.error)) {
        if (built.error.isEmpty())
            built.error = tr("The report answer could not be read.");
        rows = AnswerRows();
    }

    auto *model = new QStandardItemModel;
    model->setSortRole(ReportEngine::CellValueRole);
    if (!rows.rows.isEmpty()) {
        // Columns go straight to their places: no column is moved in the model.
        const QVector<int> place = placeColumns(rows.headers);
        model->setColumnCount(rows.headers.size());
        model->setRowCount(rows.rows.size());
        for (int c = 0; c < rows.headers.size(); ++c)
            model->setHorizontalHeaderItem(place.at(c), new QStandardItem(rows.headers.at(c)));
        for (int r = 0; r < rows.rows.size(); ++r) {
            const QHash<int, QString> &row = rows.rows.at(r);
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                model->setItem(r, place.at(it.key()), answerCell(it.value()));
        }
    }
    // Made on a worker, it goes to the engine's thread before anyone there sees it.
    if (model->thread() != home)
        model->moveToThread(home);
    built.model = std::make_shared<std::unique_ptr<QStandardItemModel>>(model);
    return built;
}

void ReportDataEngine::takeReport(const BuiltReport &built)
{
    m_answerError = built.error;
    if (!m_answerError.isEmpty())
        qWarning().noquote() << m_answerError;
    m_reportModel->deleteLater();
    m_reportModel = built.model->release(); // the engine's child from now on
    m_reportModel->setParent(this);
}

// Moves each column to the place its "c<n>." prefix names, from the last place
// down; a header without a prefix, or numbers that are not exactly 0..n-1,
// stop the placing and leave the rest with their prefixed headers.
QVector<int> ReportDataEngine::placeColumns(QStringList &headers)
{
    // The placing runs on column numbers only; the model is filled once,
    // with every column in its final place.
    const int n = headers.size();
    QVector<int> number(n); // of each header; -1 without a prefix
    QStringList stripped = headers;
    for (int c = 0; c < n; ++c)
        number[c] = readColumnOrder(stripped[c]);
    std::vector<int> order(static_cast<size_t>(n)); // original column at each position
    for (int c = 0; c < n; ++c)
        order[size_t(c)] = c;
    int m = n;
    for (int pass = 0; pass < n; ++pass) {
        bool moved = false;
        for (int i = 0; i < m; ++i) {
            const int column = order[size_t(i)];
            const int p = number.at(column);
            if (p == -1)
                break;
            if (p == m - 1) {
                order.erase(order.begin() + i);
                order.insert(order.begin() + p, column);
                headers[column] = stripped.at(column);
                m = p;
                moved = true;
            }
        }
        if (!moved)
            break; // every later pass would find the same nothing
    }
    QVector<int> place(n);
    for (int position = 0; position < n; ++position)
        place[order[size_t(position)]] = position;
    return place;
}

int ReportDataEngine::readColumnOrder(QString &header)
{
    const int dot = header.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return -1;
    const QString prefix = header.left(dot + 1);
    QString number = header.left(dot);
    number.remove(QLatin1Char('c'));
    header.remove(prefix);
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    return ok ? value : -1;
}

void ReportDataEngine::setReportingInterval(int reportType, int timeFactor)
{
    m_query.reptypedef.repTip = reportType;
    m_query.reptypedef.timeFactor = timeFactor;
}

void ReportDataEngine::printd(const QString &text) const
{
    qDebug().noquote() << QStringLiteral("[%1] %2").arg(
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")), text);
}

void ReportDataEngine::populateReportModelOnQuer(const ReportQueryData &query)
{
    qDebug().noquote() << QStringLiteral("  populateReportModelOnQuer start: ")
                       << QTime::currentTime().toString(QStringLiteral("ss.zzz"));
    if (Comm *comm = Comm::instance())
        comm->requestReport(query);
    qDebug().noquote() << QStringLiteral("  populateReportModelOnQuer finish: ")
                       << QTime::currentTime().toString(QStringLiteral("ss.zzz"));
}

void ReportDataEngine::requestTrendFromServer(qint64 transactionNo, ReportQueryData query)
{
    m_pending.append(transactionNo);
    // Blocks of tags nobody asked for are not kept (a query for none takes all).
    const QList<int> &tags = query.tagfilter.itemIdList;
    m_decoder->setWantedTags(QSet<int>(tags.cbegin(), tags.cend()));
    if (Comm *comm = Comm::instance())
        comm->requestTrendData(transactionNo, query);
    m_pollTimer.start(1000);
}

void ReportDataEngine::withdrawTrendRequest(qint64 transactionNo)
{
    if (!m_pending.removeAll(transactionNo))
        return;
    if (Comm *comm = Comm::instance())
        comm->cancelTrendData(transactionNo);
    if (m_pending.isEmpty())
        m_pollTimer.stop();
}

void ReportDataEngine::requestTrendData(qint64 transactionNo, ReportQueryData query)
{
    Q_UNUSED(transactionNo)
    printd(QStringLiteral("requestTrendData %1,%2")
               .arg(query.timeinterval.startTime)
               .arg(query.timeinterval.endTime));
}

void ReportDataEngine::parseTrendData(qint64 transactionNo, QByteArray *payload)
{
    if (payload)
        m_decoder->decode(transactionNo, *payload, m_samplesByTag);
}

void ReportDataEngine::pollTrendData()
{
    Comm *comm = Comm::instance();
    if (!comm)
        return;
    // From the newest request down, as their slots stand in the list; one
    // still arriving is passed over, so it never holds up the answers of
    // other plots. Each complete answer leaves the list at once and is decoded
    // off the GUI thread, then announced by announceTrend() in the order
    // taken; a refused or dropped one (a stalled one ended for good among
    // them) ends its request with trendRefused. A late one is told as a
    // notice and waited for on.
    QList<qint64> order;
    const QList<TrendReceiveSlot> &transfers = comm->trendReceiveBuffer();
    for (int i = transfers.size() - 1; i >= 0; --i) {
        if (m_pending.contains(transfers.at(i).transactionNo) &&
            !order.contains(transfers.at(i).transactionNo))
            order.append(transfers.at(i).transactionNo);
    }
    for (qint64 number : qAsConst(m_pending)) {
        if (!order.contains(number))
            order.append(number); // no slot any more: answered as dropped
    }
    for (qint64 number : qAsConst(order)) {
        TrendAnswer answer = comm->takeTrendAnswer(number);
        if (answer.state == TrendAnswer::Late)
            emit trendNotice(number, answer.refusal);
        if (answer.state == TrendAnswer::Waiting || answer.state == TrendAnswer::Late)
            continue;
        m_pending.removeAll(number);
        if (answer.state == TrendAnswer::Refused)
            emit trendRefused(number, answer.refusal);
        else
            parseTrendData(number, &answer.bytes);
    }
    if (m_pending.isEmpty())
        m_pollTimer.stop();
}

void ReportDataEngine::announceTrend(const TrendDecodeResult &result)
{
    m_leadingValue = result.leading;
    releaseOffThread(m_samplesByTag);
    releaseOffThread(m_tagLogs);
    m_samplesByTag = result.table;
    m_tagLogs = result.gathered;
    emit trendReady(result.transaction, m_tagLogs);
    emit trendTracesReady(result.transaction, result.traces);
    if (!result.whole)
        emit trendNotice(result.transaction, TrendDecodeJob::cutShortNotice());
}

bool ReportDataEngine::isDecodingTrend() const
{
    return m_decoder->isBusy();
}

namespace {

// The results built in memory and written whole in a format, with no progress window:
// a file is written even while the result is gone, and says so.
const struct
{
    ReportDataEngine::ResultKind kind;
    ReportEngine::ExportFormat format;
} kWrittenWhole[] = {{ReportDataEngine::AlarmLogs, ModelExporter::Html},
                     {ReportDataEngine::AlarmLogs, ModelExporter::Xml}};

bool writtenWhole(ReportDataEngine::ResultKind kind, ReportEngine::ExportFormat format)
{
    for (const auto &entry : kWrittenWhole) {
        if (entry.kind == kind && entry.format == format)
            return true;
    }
    return false;
}

} // namespace

QAbstractItemModel *ReportDataEngine::resultModel(ResultKind kind) const
{
    switch (kind) {
    case TagLogs:
        return m_reportModel;
    case EventLogs:
        return m_eventLogsModel;
    case AlarmLogs:
        return m_alarmLogsModel;
    }
    return nullptr;
}

bool ReportDataEngine::writeResult(ResultKind kind, ExportFormat format, const QString &fileName,
                                   const QList<int> &hidden)
{
    QAbstractItemModel *model = resultModel(kind);
    if (writtenWhole(kind, format))
        return writeWhole(fileName, ReportEngine::generateOutput(format, model, hidden));
    return model && ReportEngine::exportModelTo(format, model, fileName, hidden);
}

bool ReportDataEngine::writeWhole(const QString &fileName, const QByteArray &bytes)
{
    // A failed write leaves any earlier file of that name as it was.
    QString error;
    if (!SafeFileWriter::writeFile(fileName, bytes, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

QByteArray ReportDataEngine::generateReportHtmlOutput() const
{
    return ReportEngine::exportModelTo(ModelExporter::Html, m_reportModel, QList<int>());
}

QByteArray ReportDataEngine::generateReportXmlOutput() const
{
    return ReportEngine::exportModelTo(ModelExporter::Xml, m_reportModel, QList<int>());
}

QByteArray ReportDataEngine::generateAlarmLogsXmlOutput(const QList<int> &hidden) const
{
    return ReportEngine::generateAlarmLogsXml(m_alarmLogsModel, hidden);
}

QByteArray ReportDataEngine::generateEventLogsXmlOutput() const
{
    return ReportEngine::generateEventLogsXml(m_eventLogsModel);
}
