#pragma once

#include "QorvexApi/user/reportquerydata.h"
#include "QorvexApi/user/taglog.h"
#include "charts/plot/plottrace.h"
#include "reports/reportengine.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <memory>

class QAbstractItemModel;
class QStandardItemModel;
class QThread;
class TrendDecodeJob;
struct TrendDecodeResult;

// The report window's data side: report answers become its table model, the
// alarm-log and event-log result models are kept for export, and the plots'
// trend requests go to the server and come back as trendReady. It is the window's
// ReportEngine: the static writers it exports through stay in that class, which
// needs no charts.
class ReportDataEngine : public ReportEngine
{
    Q_OBJECT
public:
    // A report answer larger than this when unpacked is refused (empty model):
    // a table query asks for at most 10000 rows.
    static constexpr qint64 MaxAnswerSize = 64 * 1024 * 1024;
    // An answer with more rows or columns than a query can ask for is
    // refused too: building its table would hold the screen for minutes.
    static constexpr int MaxRows = 10000;
    static constexpr int MaxColumns = 1000;

    explicit ReportDataEngine(QObject *parent = nullptr);

    // Builds a new report model from a packed XML answer of "Row" elements, on a
    // worker thread: unpacking, reading and making the cells of an answer of
    // thousands of rows would hold the screen. The model is taken over, and
    // reportModelReady emitted, on this thread once it is built; the previous
    // model is deleted at the next return to the event loop. An answer handed
    // over meanwhile replaces one not yet taken over, whose model is dropped.
    void parseDataToModel(const QByteArray &answer);
    // Answers are being built that have not been taken over yet.
    bool isParsingAnswer() const { return m_answersBuilding > 0; }
    // The answer being built is not wanted any more: it will not be taken over.
    void dropAnswerInProgress() { ++m_answerGeneration; }
    // Column number of a "c<n>.<name>" header; strips the prefix from `header`.
    static int readColumnOrder(QString &header);
    // Where each column of an answer goes: moves each column to the place its
    // "c<n>." prefix names, from the last place down, and strips the prefix of
    // each one placed; a header without a prefix, or numbers that are not
    // exactly 0..n-1, stop the placing and leave the rest with their prefixed
    // headers. Returns the final column of every header.
    static QVector<int> placeColumns(QStringList &headers);
    // Why the last answer gave no table (empty when it gave one).
    QString answerError() const { return m_answerError; }

    QStandardItemModel *reportModel() const { return m_reportModel; }
    void setReportModel(QStandardItemModel *model) { m_reportModel = model; }
    void setAlarmLogsModel(QAbstractItemModel *model) { m_alarmLogsModel = model; }
    QAbstractItemModel *alarmLogsModel() const { return m_alarmLogsModel; }
    void setEventLogsModel(QAbstractItemModel *model) { m_eventLogsModel = model; }
    QAbstractItemModel *eventLogsModel() const { return m_eventLogsModel; }

    QList<TagLog> tagLogs() const { return m_tagLogs; }
    ReportQueryData queryData() const { return m_query; }
    QList<int> queryTags() const { return m_query.tagfilter.itemIdList; }
    DataRangeDef dataFilterDef() const { return m_query.datarange; }
    void setDataFilterDef(const DataRangeDef &range) { m_query.datarange = range; }
    void setReportingInterval(int reportType, int timeFactor);
    void printd(const QString &text) const;
    void populateReportModelOnQuer(const ReportQueryData &query);
    // Decodes one joined trend transfer into the samples-by-tag table, off the GUI thread
    // from the table as it stands; announced with trendReady once decoded.
    void parseTrendData(qint64 transactionNo, QByteArray *payload);
    bool isPolling() const { return m_pollTimer.isActive(); }
    // Taken trend answers are being decoded and are not announced yet.
    bool isDecodingTrend() const;
    QList<qint64> pendingTransactions() const { return m_pending; }

    // The results an export writes: the report model, and the event-log and alarm-log
    // models the window handed over.
    enum ResultKind
    {
        TagLogs,
        EventLogs,
        AlarmLogs
    };
    using ExportFormat = ReportEngine::ExportFormat;
    QAbstractItemModel *resultModel(ResultKind kind) const;

    // Writes the result of `kind` in `format` without the hidden columns; true only when
    // the whole file was written. A result that is gone writes nothing and gives false,
    // but for the alarm log's HTML and XML, which are built in memory and written whole
    // ("Report Generation Failure" while no alarm answer is at hand).
    bool writeResult(ResultKind kind, ExportFormat format, const QString &fileName,
                     const QList<int> &hidden = {});

    // The window's named exports: entries into writeResult. The Excel writers and the
    // alarm log's HTML and XML leave out `hidden`.
    bool writeTagLogsCSVOutput(const QString &file) { return writeResult(TagLogs, ModelExporter::Csv, file); }
    bool writeTagLogsHtmlOutput(const QString &file)
    {
        return writeResult(TagLogs, ModelExporter::Html, file);
    }
    bool writeTagLogsXmlOutput(const QString &file) { return writeResult(TagLogs, ModelExporter::Xml, file); }
    bool writeTagLogsExcellOutput(const QString &file, const QList<int> &hidden = {})
    {
        return writeResult(TagLogs, ModelExporter::Xlsx, file, hidden);
    }
    bool writeEventLogsCSVOutput(const QString &file)
    {
        return writeResult(EventLogs, ModelExporter::Csv, file);
    }
    bool writeEventLogsHtmlOutput(const QString &file)
    {
        return writeResult(EventLogs, ModelExporter::Html, file);
    }
    bool writeEventLogsXmlOutput(const QString &file)
    {
        return writeResult(EventLogs, ModelExporter::Xml, file);
    }
    bool writeEventLogsExcellOutput(const QString &file, const QList<int> &hidden = {})
    {
        return writeResult(EventLogs, ModelExporter::Xlsx, file, hidden);
    }
    bool writeAlarmLogsCSVOutput(const QString &file)
    {
        return writeResult(AlarmLogs, ModelExporter::Csv, file);
    }
    bool writeAlarmLogsExcellOutput(const QString &file, const QList<int> &hidden = {})
    {
        return writeResult(AlarmLogs, ModelExporter::Xlsx, file, hidden);
    }
    bool writeAlarmLogsHtmlOutput(const QString &file, const QList<int> &hidden = {})
    {
        return writeResult(AlarmLogs, ModelExporter::Html, file, hidden);
    }
    bool writeAlarmLogsXmlOutput(const QString &file, const QList<int> &hidden = {})
    {
        return writeResult(AlarmLogs, ModelExporter::Xml, file, hidden);
    }
    // Memory exports of the engine's models; "Export Error" or "Report Generation
    // Failure" without a model.
    QByteArray generateReportHtmlOutput() const;
    QByteArray generateReportXmlOutput() const;
    QByteArray generateAlarmLogsXmlOutput(const QList<int> &hidden = {}) const;
    QByteArray generateEventLogsXmlOutput() const;

signals:
    // The answer handed to parseDataToModel is the report model now.
    void reportModelReady();
    void trendReady(qint64 transactionNo, QList<TagLog> samples);
    // Follows trendReady with the plot's lines of the same samples (PlotterWidget).
    void trendTracesReady(qint64 transactionNo, PlotTraces traces);
    // The request got no usable answer (refused, broken, dropped); `reason`
    // tells the operator why.
    void trendRefused(qint64 transactionNo, const QString &reason);
    // Follows trendReady when the plot should say something over the answer
    // (one cut short shows what could be read).
    void trendNotice(qint64 transactionNo, const QString &notice);

public slots:
    void requestTrendFromServer(qint64 transactionNo, ReportQueryData query);
    // Its requester asked anew: the older transfer is ended and its slot freed.
    void withdrawTrendRequest(qint64 transactionNo);
    void pollTrendData();
    void setQueryData(const ReportQueryData &query) { m_query = query; }
    void requestTrendData(qint64 transactionNo, ReportQueryData query);

private:
    struct BuiltReport
    {
        // Held until taken over (released from here); the model of an answer not
        // wanted goes with the last copy of its result.
        std::shared_ptr<std::unique_ptr<QStandardItemModel>> model;
        QString error;
    };
    // Makes the model of an answer, to live on the `home` thread.
    static BuiltReport buildReport(const QByteArray &answer, QThread *home);
    void takeReport(const BuiltReport &built);

    void announceTrend(const TrendDecodeResult &result);
    static bool writeWhole(const QString &fileName, const QByteArray &bytes);

    QString m_answerError;
    QStandardItemModel *m_reportModel = nullptr;
    ReportQueryData m_query;
    QPointer<QAbstractItemModel> m_alarmLogsModel;
    QPointer<QAbstractItemModel> m_eventLogsModel;
    QList<TagLog> m_tagLogs;
    QList<qint64> m_pending;
    QTimer m_pollTimer;
    double m_leadingValue = 0.0;
    QHash<int, QList<TagLog>> m_samplesByTag;
    TrendDecodeJob *m_decoder = nullptr; // a child: dies with the engine
    quint64 m_answerGeneration = 0;      // of the latest answer handed over
    int m_answersBuilding = 0;
};
