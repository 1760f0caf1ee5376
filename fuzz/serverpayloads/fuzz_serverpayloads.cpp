// What the server's answers carry beyond their message fields, each read where the
// client reads it: the report answer (packed XML rows), the saved report queries
// (JSON texts joined by a separator) and the information message (JSON). The first
// byte picks the payload; for the report answer its low bit says whether the rest is
// packed here first, so the XML reader is reached as well as the unpacking.
#include "core/clientinfomessagedata.h"
#include "core/clientmessageids.h"
#include "reports/engine/reportdataengine.h"
#include "reports/queries/savedqueries.h"

#include <QApplication>
#include <QStandardItemModel>

#include <cstdint>
#include <cstdlib>

namespace {

enum Payload
{
    ReportAnswer,
    SavedQueryList,
    Information,
    PayloadCount,
};

// The message id or JSON sub-id each payload comes under.
constexpr int CarriedBy[PayloadCount] = {ClientMessageIds::ReportResponseId, ClientMessageIds::ReportQueries,
                                         ClientMessageIds::InformationMessage};

ReportDataEngine *s_engine = nullptr;

void readReportAnswer(const QByteArray &bytes, bool pack)
{
    ReportDataEngine *e = s_engine;
    e->parseDataToModel(pack ? qCompress(bytes) : bytes);
    // Built on a worker and taken over from the event loop, as the report window has it.
    while (e->isParsingAnswer())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QStandardItemModel *model = e->reportModel();
    // An answer is shown whole or not at all, within its bounds, and a refused one says why.
    if (model->rowCount() > ReportDataEngine::MaxRows || model->columnCount() > ReportDataEngine::MaxColumns)
        abort();
    if (!e->answerError().isEmpty() && model->rowCount() != 0)
        abort();
}

void readSavedQueries(const QString &text)
{
    for (const QString &json : SavedQueries::splitServerList(text)) {
        const ReportQueryData query = SavedQueries::loadFilter(json);
        (void)query.toJsonString();
    }
}

} // namespace

// Set up before the first input, so that no input's time limit pays for it.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    s_engine = new ReportDataEngine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (CarriedBy[data[0] % PayloadCount]) {
    case ClientMessageIds::ReportResponseId:
        readReportAnswer(rest, data[0] & 0x10);
        break;
    case ClientMessageIds::ReportQueries:
        readSavedQueries(QString::fromUtf8(rest));
        break;
    case ClientMessageIds::InformationMessage: {
        ClientInfoMessageData info;
        info.fromJsonString(QString::fromUtf8(rest));
        break;
    }
    default:
        break;
    }
    // Deleted models and finished decodes go before the next input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
