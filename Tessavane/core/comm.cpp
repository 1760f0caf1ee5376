#include "comm.h"
#include "serverclock.h"

#include "clientinfomessagedata.h"
#include "clientmessageids.h"
#include "coreapp.h"
#include "projectsettings.h"
#include "transferlimits.h"

#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/connection/qorvexapi.h"
#include "QorvexApi/message/messageparser.h"
#include "QorvexApi/user/messages.h"
#include "widgets/kit/nestedloop.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <utility>

using namespace vorn::ruvo;
using namespace ClientMessageIds;

namespace {

Comm *s_comm = nullptr;

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

qint64 pseudoRandomTransaction()
{
    return static_cast<qint64>(QRandomGenerator::global()->generate64() >> 4);
}

// The log line of a report answer that is not shown, by why its query ended.
QString droppedReportAnswerText(ReportAnswerMatch::Fate fate)
{
    switch (fate) {
    case ReportAnswerMatch::ConnectionEnded:
        return QStringLiteral("A report answer came after its query's connection ended; dropped");
    case ReportAnswerMatch::AskerGone:
        return QStringLiteral("A report answer came after the project that asked it was unloaded; dropped");
    default:
        return QStringLiteral("A report answer came after a newer query was sent; dropped");
    }
}

} // namespace

Comm *Comm::instance(CoreApp *owner)
{
    if (!s_comm)
        s_comm = new Comm(owner);
    return s_comm;
}

Comm::Comm(CoreApp *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_managerTimer(new QTimer(this))
    , m_stateIntake(new TagStateIntake(m_tags, this))
{
    setConState(E_CLINETSTATE_DISCONNECTED);
    connect(m_stateIntake, &TagStateIntake::frameApplied, this, &Comm::tagValuesReceived);
    // With the debug overlay on, every tag the server reports is read back (and so stays polled).
    m_stateIntake->setLines([this] { return m_owner && m_owner->debugging(); },
                            [this](const pEtiketItem_t &item) {
                                QVariant value;
                                bus_read_etiket_value(&value, item.tagId);
                                return QStringLiteral("TagID: %1 , Data: %2")
                                    .arg(item.tagId)
                                    .arg(TagValueTable::valueText(value));
                            });
    connect(m_stateIntake, &TagStateIntake::linesReady, this, [this](const QStringList &lines) {
        if (m_owner)
            m_owner->debugWinMessage(lines);
    });

    m_managerTimer->setSingleShot(true);
    connect(m_managerTimer, &QTimer::timeout, this, &Comm::comm_manager_check);
    m_managerTimer->start(1000);
    m_watchdog.setInterval(WatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &Comm::connectionLost);
    m_keepAlive.setInterval(KeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &Comm::onAliveTimeout);
    connect(&m_pendingWrites, &PendingWrites::unconfirmed, this, &Comm::writeUnconfirmed);
    connect(&m_requests, &PendingRequests::expired, this, &Comm::onRequestExpired);

    QorvexApi::initialize();
    m_connection = QorvexApi::newAmbassador();
    m_connection->addConnectionListener(this);
    m_connection->addAmbassadorErrorListener(this);
    m_connection->addMessageListener(this);

    ProjectSettings *settings = ProjectSettings::instance();
    m_remember = settings->rememberUser();
    m_port = settings->serverPort();
    m_host = settings->serverIp();
    m_userName = settings->userName();
    const int queryMs = settings->queryTimeoutSeconds() * 1000;
    const int transferMs = settings->transferTimeoutSeconds() * 1000;
    for (auto kind : {PendingRequests::TrendData, PendingRequests::QueryValue, PendingRequests::ReportQuery,
                      PendingRequests::SavedQueries})
        m_requests.setTimeout(kind, queryMs);
    m_requests.setTimeout(PendingRequests::LateTrendData, LateTrendWaits * queryMs);
    for (auto kind : {PendingRequests::FileTransfer, PendingRequests::ProjectDownload})
        m_requests.setTimeout(kind, transferMs);

    user::registerMetaTypes();
    m_newerClientPrompt = [this] {
        return NestedLoop::message(this, QMessageBox::Question, nullptr, QStringLiteral("SentrovaClient"),
                                   tr("There is a newer client version\nDo you want to download it now?"),
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
    };
}

Comm::~Comm()
{
    if (s_comm == this)
        s_comm = nullptr;
    QorvexApi::finalize();
    delete m_connection;
}

void Comm::setConState(ConnectionState state)
{
    const bool changed = state != m_conState;
    m_conState = state;
    qDebug().noquote() << "ConnectionState:" << connectionStateName(state);
    if (changed)
        emit connectionStateChanged();
}

void Comm::connectToHost(int port, const QString &host)
{
    m_port = port;
    m_host = host;
    ServerClock::instance().reset(); // another server may keep another time
    // Extra CA certificates (for instance a plant's own CA) are trusted
    // besides the system's; verification and host-name check stay on.
    // Added once per file: every reconnection of a recovery comes here, and
    // the connection keeps what it is given.
    const QString caFile = ProjectSettings::instance()->caCertificatesFile();
    if (!caFile.isEmpty() && caFile != m_trustedCaFile) {
        m_trustedCaFile = caFile;
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (certificates.isEmpty())
            qWarning().noquote() << "No CA certificate could be read from" << caFile;
        else
            m_connection->addTrustedCaCertificates(certificates);
    }
    m_connection->connectToHost(host, port);
}

void Comm::disconnectFromHost()
{
    // Ended on purpose: the socket's disconnection is no connection loss.
    m_disconnecting = true;
    m_connection->disconnectFromHost();
    m_disconnecting = false;
    m_acceptancePending = false;
    m_authPending = false;
    setConState(E_CLINETSTATE_DISCONNECTED);
}

void Comm::connectionLost()
{
    setValuesStale(true);
    emit serverConnectionLost();
}

void Comm::setValuesStale(bool stale)
{
    if (m_valuesStale == stale)
        return;
    m_valuesStale = stale;
    qDebug().noquote() << QStringLiteral("[ %1 ] Values %2 ")
                              .arg(timeStamp(), stale ? QStringLiteral("stale") : QStringLiteral("fresh"));
    emit valuesStaleChanged(stale);
}

bool Comm::isConnected() const
{
    return m_connection->isConnected();
}

QString Comm::passwordDigest(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void Comm::authRequest(const QString &userName, const QString &password)
{
    user::UserAuthRequestMessage request;
    request.setUserName(utf8(userName));
    request.setPassWord(utf8(passwordDigest(password)));
    request.setProjectID(std::to_string(ApiVersion));
    m_authPending = true;
    send(request);
    qDebug().noquote() << QStringLiteral("[ %1 ] Auth request sent ").arg(timeStamp());
}

void Comm::resetConTimer()
{
    m_watchdog.start();
}

void Comm::stopConTimer()
{
    m_watchdog.stop();
}

void Comm::startConTimer()
{
    if (!m_watchdog.isActive())
        m_watchdog.start();
}

void Comm::setWatchdogInterval(int ms)
{
    m_watchdog.setInterval(ms);
}

bool Comm::send(msg::Message &message)
{
    message.setReceiverId(QorvexApi::SERVER_ID);
    // Serialised here only for a tap, which may copy the message (a copy
    // carries the frame, not the parameters); the connection stamps sender
    // and time and serialises every frame anyway.
    if (m_tap) {
        message.writeMessage();
        m_tap(message);
    }
    // A request made while the connection is down goes nowhere. A frame with
    // a text or list too long for the wire is refused by the connection. Either
    // way the caller learns that nothing went out; the log says which.
    if (!m_connection->isConnected()) {
        qWarning() << "Message" << message.getMsgId() << "not sent: not connected to the server";
        return false;
    }
    if (!m_connection->sendMessage(message)) {
        qWarning() << "Message" << message.getMsgId() << "could not be sent";
        return false;
    }
    return true;
}

QString Comm::dropReasonText() const
{
    switch (m_connection->lastDropReason()) {
    case amb::Ambassador::DropReason::FrameTooLarge:
        return tr("The server sent a message of %1 bytes, more than the %2 bytes the client accepts.")
            .arg(m_connection->lastRefusedFrameLength())
            .arg(msg::MessageParser::MaxFrameLength);
    case amb::Ambassador::DropReason::ReceiveStoreFull:
        return tr("The server sent more data than the client can hold.");
    case amb::Ambassador::DropReason::UntrustedServer:
        return tr("The server's certificate could not be verified: %1")
            .arg(m_connection->lastCertificateErrors());
    case amb::Ambassador::DropReason::None:
        break;
    }
    return QString();
}

void Comm::onFederateConnected()
{
    // Requests of an earlier connection are answered on none.
    m_tagAnswers.restart();
    m_tagNumbersTold = false;
    m_acceptancePending = false;
    m_authPending = false;
    setConState(E_CLINETSTATE_CONNECTION_PENDING);
    // A server that takes the connection but never greets would otherwise
    // leave the client waiting for ever; silence now ends in a recovery.
    m_watchdog.start();
}

void Comm::onFederateAccepted()
{
    // The connection's own acceptance; its message follows at once.
    m_acceptancePending = true;
    setConState(E_CLINETSTATE_CONNECTION_ACCEPTED);
}

void Comm::onFederateDisconnected()
{
    m_keepAlive.stop();
    m_acceptancePending = false;
    m_authPending = false;
    const ConnectionState before = m_conState;
    // A refusal stays what the state machine sees, even when the server
    // closes right after it.
    if (before == E_CLINETSTATE_AUTH_REJECTED || before == E_CLINETSTATE_VERSION_ERROR)
        return;
    setConState(E_CLINETSTATE_DISCONNECTED);
    if (m_disconnecting || before == E_CLINETSTATE_DISCONNECTED)
        return;
    if (before == E_CLINETSTATE_AUTH_ACCEPTED) {
        // A closed socket is known at once: no need to wait for the watchdog,
        // and what the pages show is stale from now on.
        m_watchdog.stop();
        setValuesStale(true);
    }
    emit connectionEnded();
}

void Comm::handleActiveAlarms(msg::Message &message)
{
    // The server pushes its whole list every cycle, mostly as it was: the list goes on as
    // its frame, taken over without a copy, and is decoded only where it changed.
    emit activeAlarmFrameReceived(user::AlarmLogFrame::take(message));
}

void Comm::ignoreOutOfState(const msg::Message &message, const char *why)
{
    qWarning().noquote() << QStringLiteral("Message %1 ignored in state %2: %3")
                                .arg(message.getMsgId())
                                .arg(connectionStateName(m_conState), QLatin1String(why));
}

void Comm::onMessageReceived(msg::Message &message)
{
    m_watchdog.start();
    ServerClock::instance().note(message.getTime(), QDateTime::currentMSecsSinceEpoch());
    switch (message.getMsgId()) {
    case ClockUpdateId:
        handleClock(message);
        break;
    case ConnectionAcceptedId:
        handleConnectionAccepted(message);
        break;
    case TagStateId:
        handleTagStates(message);
        break;
    case UserAuthAcceptId:
        handleAuthAnswer(message);
        break;
    case ActiveAlarmsId:
        handleActiveAlarms(message);
        break;
    case DataWriteAckId: {
        const user::DataWriteAckMessage ack(message);
        m_pendingWrites.confirm(ack.getTransactionId());
        break;
    }
    case ReportResponseId: {
        // One query is waited for at a time. The answer to one superseded by a newer
        // query, cut off with its connection or asked by an unloaded project's screens
        // would stand in the table of the query asked since: dropped. One that only
        // took longer than the wait is still its query's answer.
        const user::ReportResponseMessage answer(message);
        const ReportAnswerMatch::Fate fate = m_reportAnswers.take(answer.getTransactionId());
        if (fate != ReportAnswerMatch::Shown) {
            qWarning().noquote() << droppedReportAnswerText(fate);
            break;
        }
        m_requests.take(PendingRequests::ReportQuery, 0);
        if (m_owner)
            m_owner->displayReportData(answer.getReportData());
        break;
    }
    case FileTransferId:
        handleFileTransfer(message);
        break;
    case DbqTextResponseId: {
        const user::DbqTextResponseMessage answer(message);
        // A cut answer holds no value; its request ends by its time as unanswered.
        if (!answer.isWhole()) {
            ignoreOutOfState(message, "cut short");
            break;
        }
        const double value = answer.getResponseData();
        // A query text asks under one number all its life: a late answer is
        // still its value, newer than the one it shows.
        m_requests.take(PendingRequests::QueryValue, answer.getTransactionId());
        qDebug().noquote() << QStringLiteral("Dbq received with trans no: %1, Val: %2")
                                  .arg(answer.getTransactionId())
                                  .arg(value, 0, 'g', 6);
        emit widgetValueUpdate(answer.getTransactionId(), value);
        break;
    }
    case JsonDataId:
        handleJson(message);
        break;
    default:
        break;
    }
}

void Comm::askNewerClient()
{
    // Asked from the event loop, never from inside the receive path: what
    // the connection does while the question is open (a drop, a reconnect)
    // then cannot be undone by the acceptance handled before it.
    if (m_newerClientAsked)
        return;
    m_newerClientAsked = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QPointer<Comm> alive(this);
            const bool ok = m_newerClientPrompt && m_newerClientPrompt();
            if (alive)
                m_newerClientAsked = false;
            if (ok)
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void Comm::handleConnectionAccepted(const msg::Message &message)
{
    // Only the one acceptance the connection took counts; a second or late
    // one never changes a running connection.
    if (!m_acceptancePending || m_conState != E_CLINETSTATE_CONNECTION_ACCEPTED) {
        ignoreOutOfState(message, "not the connection's acceptance");
        return;
    }
    m_acceptancePending = false;
    const user::ConnectionAcceptedMessage accepted(message);
    if (!accepted.isWhole()) {
        // The watchdog ends the wait for a proper acceptance.
        ignoreOutOfState(message, "cut short");
        setConState(E_CLINETSTATE_CONNECTION_PENDING);
        return;
    }
    m_serverVersion = accepted.getServerVersion();
    if (accepted.getVornApiVersion() != ApiVersion) {
        setConState(E_CLINETSTATE_VERSION_ERROR);
        m_watchdog.stop();
        return;
    }
    if (m_serverVersion > ClientVersion)
        askNewerClient();
    if (m_owner)
        m_owner->initPaths(accepted.getProjectName());
    m_projectName = accepted.getProjectName();
    setConState(E_CLINETSTATE_CONNECTION_ACCEPTED);
}

void Comm::handleAuthAnswer(const msg::Message &message)
{
    // One answer to the one login request of this connection; any other
    // (unasked, repeated, early) is ignored.
    if (!m_authPending || m_conState != E_CLINETSTATE_CONNECTION_ACCEPTED) {
        ignoreOutOfState(message, "no login was asked for");
        return;
    }
    const user::UserAuthAcceptMessage answer(message);
    if (!answer.isWhole()) {
        ignoreOutOfState(message, "cut short");
        return;
    }
    m_authPending = false;
    if (!answer.getAuthState()) {
        m_watchdog.stop();
        setConState(E_CLINETSTATE_AUTH_REJECTED);
        emit authenticated(false);
        return;
    }
    m_remoteProjectVersion = static_cast<qint64>(answer.getProjectVersion());
    m_rights = answer.getRights();
    m_rights2 = answer.getRights2();
    m_roles = answer.getRoles();
    m_cfaultBgColor = answer.getClientCfaultBgColor();
    m_cfaultTxtColor = answer.getClientCfaultTxtColor();
    m_accDenBgColor = answer.getClientAccDenBgColor();
    m_accDenTxtColor = answer.getClientAccDenTxtColor();
    m_cfaultTimeout = answer.getClientCfaultTimeout();
    m_alarmsIcon = answer.getClientAlarmsIcon();
    m_reportsIcon = answer.getClientReportsIcon();
    m_webviewIcon = answer.getClientWebviewIcon();
    m_disablePageSelector = answer.getDisablePageSelector();
    m_alarmsText = answer.getClientAlarmsText();
    m_reportsText = answer.getClientReportsText();
    m_webviewText = answer.getClientWebviewText();
    if (m_alarmsText.isEmpty())
        m_alarmsText = tr("Alarms");
    if (m_reportsText.isEmpty())
        m_reportsText = tr("Reports");
    if (m_webviewText.isEmpty())
        m_webviewText = tr("Webview");
    emit loginGrantsTaken();

    if (m_remoteProjectVersion != 0) {
        // The server of this login may acknowledge writes otherwise than the last.
        m_pendingWrites.startSession();
        setConState(E_CLINETSTATE_AUTH_ACCEPTED);
        m_watchdog.start();
        m_keepAlive.start();
        emit authenticated(true);
    } else {
        setConState(E_CLINETSTATE_VERSION_ERROR);
        m_watchdog.stop();
    }
}

void Comm::handleClock(const msg::Message &message)
{
    const user::ClockUpdateMessage clock(message);
    // A version read past a cut frame is no version: taken, it would unload the pages
    // and download the project again.
    if (!clock.isWhole()) {
        ignoreOutOfState(message, "cut short");
        return;
    }
    m_remoteProjectVersion = static_cast<qint64>(clock.projectVersion());
    const quint64 loaded = m_owner ? m_owner->getProjectVersion() : 0;
    if (static_cast<quint64>(m_remoteProjectVersion) != loaded) {
        qDebug().noquote()
            << QStringLiteral("[ %1 ] %2 ").arg(timeStamp(), QStringLiteral("< Project version mismatchs >"));
        emit serverProjectUpdated();
    }
}

void Comm::handleTagStates(msg::Message &message)
{
    // Every poll brings hundreds of these: read in place into one vector kept
    // from frame to frame, no copy of the frame and no allocation per state.
    user::TagStateMessage::readTagData(message, m_receivedStates);
    if (!m_tagAnswers.answered(message.getTransactionId(), m_receivedStates) && !m_tagNumbersTold) {
        m_tagNumbersTold = true;
        qWarning().noquote() << QStringLiteral(
                                    "Tag states came under number %1, which no tag request of this "
                                    "connection has; answers are matched to requests by their tags")
                                    .arg(message.getTransactionId());
    }
    if (m_conState == E_CLINETSTATE_AUTH_ACCEPTED && !m_tagAnswers.late())
        setValuesStale(false);
    // Shared: a frame handled meanwhile reads into storage of its own.
    m_stateIntake->take(m_receivedStates);
}

void Comm::handleFileTransfer(const msg::Message &message)
{
    if (!m_owner)
        return;
    user::FileTransferMessage part(message);
    const qint64 transactionNo = part.getTransactionId();
    // A part nothing waits for (its transfer refused, ended or never asked for)
    // is not unpacked: a part may unpack to 256 MB, which would hold the GUI
    // thread for seconds, stray part after stray part.
    if (!transferWaited(static_cast<int>(part.getResponseType()), transactionNo)) {
        qDebug().noquote() << "Transfer part" << part.getCurrentPartNo() << "of" << part.getTotalPartCount()
                           << "under" << transactionNo << "is waited for by no request; dropped unread";
        return;
    }
    const QByteArray data = part.getFileData();
    const int partNo = part.getCurrentPartNo();
    const int total = part.getTotalPartCount();
    const quint16 checksum = part.getChecksum();
    // A part that does not unpack is no empty part: joined as one it would
    // make a shorter, wrong transfer.
    const bool whole = part.isWhole();
    const bool corrupt =
        whole && data.isEmpty() && vorn::core::buffer::PackedData::announcedSize(part.packedFileData()) != 0;
    if (corrupt || !whole) {
        refuseTransferPart(part, corrupt);
        return;
    }
    // Each part starts the wait for the next one afresh: a transfer of any
    // size goes on as long as its parts come.
    switch (static_cast<int>(part.getResponseType())) {
    case TrendDataResponse:
        m_requests.touch(PendingRequests::TrendData, transactionNo);
        m_requests.touch(PendingRequests::LateTrendData, transactionNo);
        m_owner->getTagTrendDataPart(data, partNo, total, checksum, transactionNo);
        if (!trendWaiting(transactionNo))
            endTrendWait(transactionNo);
        break;
    case ProjectDataResponse:
        m_requests.touch(PendingRequests::ProjectDownload, 0);
        m_owner->getProjectDataPart(data, partNo, total, checksum);
        break;
    case FileDataResponse:
    case ComxDataResponse:
        m_requests.touch(PendingRequests::FileTransfer, transactionNo);
        if (part.getResponseType() == FileDataResponse)
            m_owner->getFileDataPart(data, partNo, total, checksum, transactionNo);
        else
            m_owner->getComxDataPart(data, part.getFileName(), partNo, total, checksum, transactionNo);
        if (!m_owner->fileWaiting(transactionNo))
            m_requests.take(PendingRequests::FileTransfer, transactionNo);
        break;
    default:
        break;
    }
}

void Comm::refuseTransferPart(const user::FileTransferMessage &part, bool corrupt)
{
    // Its transfer cannot be whole: whoever waits for it is told at once, and why.
    const int partNo = part.getCurrentPartNo();
    const int total = part.getTotalPartCount();
    const qint64 announced = vorn::core::buffer::PackedData::announcedSize(part.packedFileData());
    const qint64 transactionNo = part.getTransactionId();
    switch (static_cast<int>(part.getResponseType())) {
    case ProjectDataResponse:
        m_owner->rejectProjectTransfer(
            corrupt ? tr("Part %1 of %2 of the project download does not unpack to the %3 bytes its size "
                         "word announces.")
                          .arg(partNo)
                          .arg(total)
                          .arg(announced)
                    : tr("Part %1 of %2 of the project download arrived cut short.").arg(partNo).arg(total));
        return;
    case FileDataResponse:
    case ComxDataResponse: {
        QString name;
        for (const FileReceiveSlot &file : qAsConst(m_fileTransfers)) {
            if (file.transactionNo == transactionNo && !file.data.isComplete())
                name = file.fileName;
        }
        if (name.isNull())
            break; // no request of ours waits for it
        // A package part names the package; the request names it by its request form.
        if (part.getResponseType() == ComxDataResponse && !part.getFileName().isEmpty())
            name = part.getFileName();
        m_requests.take(PendingRequests::FileTransfer, transactionNo);
        m_owner->failFileRequest(
            transactionNo,
            corrupt ? tr("Part %1 of %2 of the file %3 does not unpack to the %4 bytes its size word "
                         "announces; the request was ended.")
                          .arg(partNo)
                          .arg(total)
                          .arg(name)
                          .arg(announced)
                    : tr("A part of the file %1 arrived cut short; the request was ended.").arg(name));
        return;
    }
    case TrendDataResponse: {
        const QString why =
            corrupt ? tr("Part %1 of %2 of the trend answer does not unpack to the %3 bytes its size word "
                         "announces.")
                          .arg(partNo)
                          .arg(total)
                          .arg(announced)
                    : tr("A part of the trend answer arrived cut short.");
        bool ended = false;
        for (TrendReceiveSlot &slot : m_trendTransfers) {
            if (slot.transactionNo == transactionNo && slot.refusal.isEmpty() && !slot.data.isComplete()) {
                slot.refusal = why;
                ended = true;
            }
        }
        if (!ended)
            break;
        m_requests.take(PendingRequests::TrendData, transactionNo);
        qWarning().noquote() << why;
        return;
    }
    default:
        break;
    }
    qWarning().noquote() << "Transfer part" << partNo << "of" << total << "under" << transactionNo
                         << "is corrupt and no request waits for it; dropped";
}

void Comm::handleJson(const msg::Message &message)
{
    const user::JsonDataMessage json(message);
    // A cut text is not what the server meant: half a saved-query list or message.
    if (!json.isWhole()) {
        ignoreOutOfState(message, "cut short");
        return;
    }
    const QString text = QString::fromStdString(json.jsonData());
    switch (json.jsonMsgId()) {
    case ReportQueries:
        m_requests.take(PendingRequests::SavedQueries, 0);
        qDebug().noquote() << text;
        emit savedReportQueriesReceived(text);
        break;
    case InformationMessage: {
        ClientInfoMessageData info;
        info.fromJsonString(text);
        emit informationMessageReceived(info.messageTitle, info.messageContent);
        break;
    }
    default:
        break;
    }
}

void Comm::onAliveTimeout()
{
    user::ClockUpdateMessage clock;
    send(clock);
}

// Tag value table and polling.

int Comm::bus_read_etiket_value(QVariant *value, unsigned long tagId)
{
    const int status = m_tags.read(value, tagId);
    if (status == TagValueTable::NoValueStatus)
        ++m_noValueReads;
    return status;
}

double Comm::bus_read_etiket_number(unsigned long tagId)
{
    QVariant value;
    bus_read_etiket_value(&value, tagId);
    return m_tags.numberOf(value, tagId);
}

pEtiketItem_t *Comm::bus_get_etiket(unsigned long tagId)
{
    return m_tags.slot(tagId);
}

void Comm::bus_write_etiket_value(QVariant *value, unsigned long tagId)
{
    if (value)
        writeTagValue(*value, tagId);
}

Comm::WriteResult Comm::writeTagValue(const QVariant &value, unsigned long tagId)
{
    if (!TagValueTable::isTagId(tagId))
        return WriteNoTag;
    // The bytes of a write follow the tag's type in the project's definitions;
    // for a tag the loaded project does not define (a page of another project
    // version names it) any encoding would be a guess the device might take.
    if (m_tags.isUndefined(tagId))
        return WriteUndefinedTag;
    if (m_projectBehind)
        return WriteProjectBehind;
    QByteArray raw;
    if (!m_tags.encodeWrite(value, tagId, &raw))
        return WriteDeviceLost;
    if (m_conState != E_CLINETSTATE_AUTH_ACCEPTED)
        return WriteNotLoggedIn;
    // The roles of the login answer hold from that answer on, whatever a page
    // built under an earlier login still offers.
    if (m_roles & NoWritesRole)
        return WriteBarredByRole;
    user::DataWriteRequestMessage write;
    write.setTagID(static_cast<int>(tagId));
    // The server answers a write it carried out under this number.
    write.setTransactionId(m_pendingWrites.add(static_cast<int>(tagId)));
    write.setData(raw.constData(), static_cast<short>(raw.size()));
    send(write);
    return WriteSent;
}

LoginGrants Comm::loginGrants() const
{
    LoginGrants grants;
    grants.rights = m_rights;
    grants.rights2 = m_rights2;
    grants.roles = m_roles;
    grants.tabTexts = QStringList{m_alarmsText, m_reportsText, m_webviewText};
    grants.tabIcons = QStringList{m_alarmsIcon, m_reportsIcon, m_webviewIcon};
    grants.pageSelectorDisabled = m_disablePageSelector;
    return grants;
}

bool Comm::check_etiket_disconnected(unsigned long tagId) const
{
    // Update times are the server's: compared with the server's now.
    const auto now = static_cast<quint32>(ServerClock::instance().nowMs() / 1000);
    return m_tags.isStale(tagId, now, m_cfaultTimeout);
}

void Comm::readFromBuffer(QVariant *value, unsigned int typeCode, unsigned char *raw)
{
    TagValueCodec::decode(value, typeCode, raw);
}

void Comm::writeToBuffer(QVariant *value, unsigned int typeCode, unsigned char *raw)
{
    TagValueCodec::encode(*value, typeCode, raw);
}

void Comm::append_cmd_get(unsigned long tagId)
{
    m_tags.queue(tagId);
}

void Comm::defineTag(unsigned long tagId, quint32 typeCode)
{
    m_tags.define(tagId, typeCode);
}

void Comm::forgetTagValues()
{
    m_tags.clear();
}

void Comm::on_comm_etiket_recv(pEtiketItem_t item)
{
    m_tags.apply(item);
}

void Comm::comm_manager_check()
{
    if (m_conState == E_CLINETSTATE_AUTH_ACCEPTED) {
        // A server that has stopped answering, or answers late, is seen
        // within a few polls; the watchdog that ends the connection takes far longer.
        const bool wasLate = m_tagAnswers.late();
        m_tagAnswers.nextPeriod();
        if (m_tagAnswers.late())
            setValuesStale(true);
        else if (wasLate)
            setValuesStale(false); // the answers caught up
        if (m_tags.hasPending()) {
            const QList<QList<int>> batches = m_tags.takePendingBatches();
            for (const QList<int> &ids : batches) {
                user::TagRequestMessage request;
                request.setTagIds(ids);
                // The answer repeats the number.
                request.setTransactionId(m_tagAnswers.sent(ids));
                send(request);
            }
        }
    }
    m_managerTimer->start(PollMs);
}

// Requests.

void Comm::requestReport(const ReportQueryData &query)
{
    // One report query is waited for at a time: its answer names no request.
    if (!inSession()) {
        m_requests.addUnsent(PendingRequests::ReportQuery, 0);
        return;
    }
    user::ReportRequestMessage request;
    request.setQueryData(query);
    const qint64 number = pseudoRandomTransaction();
    request.setTransactionId(number);
    send(request);
    m_reportAnswers.sent(number);
    m_requests.restart(PendingRequests::ReportQuery, 0);
}

void Comm::forgetReportQuery()
{
    m_reportAnswers.endWaiting(ReportAnswerMatch::AskerGone);
    m_requests.takeAll(PendingRequests::ReportQuery);
}

bool Comm::sendJson(int subId, const QString &text)
{
    user::JsonDataMessage json;
    json.setJsonMsgId(subId);
    json.setJsonData(utf8(text));
    json.setTransactionId(pseudoRandomTransaction());
    return send(json);
}

bool Comm::requestSaveReport(const ReportQueryData &query)
{
    return sendJson(SaveReportQuery, query.toJsonString());
}

bool Comm::requestRemoveReport(const QString &name)
{
    return sendJson(RemoveReportQuery, name);
}

bool Comm::requestGetReports()
{
    if (!sendJson(GetReportQueries, QString()))
        return false;
    m_requests.restart(PendingRequests::SavedQueries, 0);
    return true;
}

void Comm::requestTrendData(long long transactionNo, const ReportQueryData &query)
{
    TrendReceiveSlot slot;
    slot.transactionNo = transactionNo;
    slot.data.setMaxBytes(TransferLimits::TrendBytes);
    if (!inSession()) {
        // No server would answer it: its requester learns why at its next look.
        slot.refusal = tr("The trend request was not sent: the client is not logged in to the server.");
        qWarning().noquote() << slot.refusal;
        m_trendTransfers.append(slot);
        return;
    }
    m_trendTransfers.append(slot);
    user::TagTrendRequestMessage request;
    request.setQueryData(query);
    request.setTransactionId(transactionNo);
    send(request);
    m_requests.add(PendingRequests::TrendData, transactionNo);
}

bool Comm::inSession() const
{
    return !m_owner || m_owner->sessionUp();
}

bool Comm::transferWaited(int responseType, qint64 transactionNo) const
{
    switch (responseType) {
    case TrendDataResponse:
        return trendWaiting(transactionNo);
    case ProjectDataResponse:
        return m_owner && m_owner->projectTransferWaiting();
    case FileDataResponse:
    case ComxDataResponse:
        return m_owner && m_owner->fileWaiting(transactionNo);
    default:
        return false;
    }
}

bool Comm::trendWaiting(qint64 transactionNo) const
{
    for (const TrendReceiveSlot &slot : m_trendTransfers) {
        if (slot.transactionNo == transactionNo && slot.refusal.isEmpty() && !slot.data.isComplete())
            return true;
    }
    return false;
}

TrendAnswer Comm::takeTrendAnswer(qint64 transactionNo)
{
    TrendAnswer answer;
    bool waiting = false;
    for (int i = 0; i < m_trendTransfers.size(); ++i) {
        const TrendReceiveSlot &slot = m_trendTransfers.at(i);
        if (slot.transactionNo != transactionNo)
            continue;
        if (!slot.refusal.isEmpty()) {
            answer.state = TrendAnswer::Refused;
            answer.refusal = m_trendTransfers.takeAt(i).refusal;
            return answer;
        }
        if (slot.data.isComplete()) {
            answer.state = TrendAnswer::Ready;
            answer.bytes = m_trendTransfers.takeAt(i).data.data();
            return answer;
        }
        if (!slot.lateNotice.isEmpty()) {
            answer.state = TrendAnswer::Late;
            answer.refusal = std::exchange(m_trendTransfers[i].lateNotice, QString());
            return answer;
        }
        waiting = true;
    }
    if (!waiting) {
        endTrendWait(transactionNo);
        answer.state = TrendAnswer::Refused;
        answer.refusal = tr("The trend request was dropped before its answer came.");
    }
    return answer;
}

void Comm::cancelTrendData(qint64 transactionNo)
{
    for (int i = m_trendTransfers.size() - 1; i >= 0; --i) {
        if (m_trendTransfers.at(i).transactionNo == transactionNo)
            m_trendTransfers.removeAt(i);
    }
    endTrendWait(transactionNo);
}

void Comm::endTrendWait(qint64 transactionNo)
{
    m_requests.take(PendingRequests::TrendData, transactionNo);
    m_requests.take(PendingRequests::LateTrendData, transactionNo);
}

void Comm::requestFile(long long transactionNo, const QString &fileName)
{
    FileReceiveSlot slot;
    slot.transactionNo = transactionNo;
    slot.data.setMaxBytes(TransferLimits::FileBytes);
    slot.fileName = fileName;
    slot.projectSerial = m_owner ? m_owner->projectSerial() : 0;
    m_fileTransfers.append(slot);
    if (!inSession()) {
        // No server would answer it, and the next login knows nothing of it.
        m_requests.addUnsent(PendingRequests::FileTransfer, transactionNo);
        return;
    }
    user::FileRequestMessage request;
    request.setFileName(fileName);
    request.setResponseType(FileDataResponse);
    request.setTransactionId(transactionNo);
    send(request);
    m_requests.add(PendingRequests::FileTransfer, transactionNo);
    qDebug().noquote() << "File Request Send TransNo: " << transactionNo;
}

void Comm::onWidgetRequestValue(long long transactionNo, const pQueryValueRequest_t &request)
{
    if (!inSession()) {
        m_requests.addUnsent(PendingRequests::QueryValue, transactionNo);
        return;
    }
    user::DbqTextRequestMessage message;
    message.setRequest(request);
    message.setTransactionId(transactionNo);
    send(message);
    m_requests.add(PendingRequests::QueryValue, transactionNo);
    qDebug().noquote()
        << QStringLiteral("DBQ text request sent with trans no: %1, timefactor: %2 , tag : %3 , reportUnit : "
                          "%4, reportType : %5")
               .arg(transactionNo)
               .arg(request.timeFactor)
               .arg(request.reportTag)
               .arg(request.reportUnit)
               .arg(request.reportType);
}

bool Comm::sendAlarmAck(int alarmId, const QString &text, bool modifying)
{
    // As writes: only a logged-in session takes it (a lost link ends that state).
    if (m_conState != E_CLINETSTATE_AUTH_ACCEPTED)
        return false;
    user::AcknowledgeAlarmMessage ack;
    ack.setAlarmID(alarmId);
    ack.setAckMessage(utf8(text));
    ack.setIsModifying(modifying);
    send(ack);
    return true;
}

void Comm::prodatRequest()
{
    user::ProdatRequestMessage request;
    send(request);
    m_requests.restart(PendingRequests::ProjectDownload, 0);
    qDebug().noquote() << QStringLiteral("[ %1 ] Prodat request sent ").arg(timeStamp());
}

void Comm::endRequestsOfLostConnection()
{
    for (auto kind :
         {PendingRequests::TrendData, PendingRequests::LateTrendData, PendingRequests::FileTransfer,
          PendingRequests::SavedQueries, PendingRequests::ProjectDownload})
        m_requests.takeAll(kind);
    const QString why = tr("The connection ended before the answer came.");
    for (qint64 number : m_requests.takeAll(PendingRequests::QueryValue))
        emit widgetValueFailed(number, why);
    m_reportAnswers.endWaiting(ReportAnswerMatch::ConnectionEnded);
    if (!m_requests.takeAll(PendingRequests::ReportQuery).isEmpty())
        emit reportQueryUnanswered(ReportConnectionEnded);
}

void Comm::onRequestExpired(const PendingRequests::Request &request)
{
    const int seconds = (m_requests.timeout(request.kind) + 999) / 1000;
    const qint64 number = request.transactionNo;
    switch (request.kind) {
    case PendingRequests::TrendData:
    case PendingRequests::LateTrendData: {
        // The first wait over, its requester is told it is late and the transfer waits
        // on, longer, for a part; that wait over without one ends it for good and frees
        // what came of it, so no stalled transfer holds its memory or its requester
        // for the rest of the session.
        const bool last = request.kind == PendingRequests::LateTrendData;
        bool waitOn = false;
        for (TrendReceiveSlot &slot : m_trendTransfers) {
            if (slot.transactionNo != number || !slot.refusal.isEmpty() || slot.data.isComplete())
                continue;
            if (last) {
                slot.refusal = tr("The trend transfer was ended: no part of it came for %1 s.").arg(seconds);
                slot.lateNotice.clear();
                slot.data.reset();
                qWarning().noquote() << slot.refusal;
            } else {
                slot.lateNotice = tr("The server did not answer the trend request within %1 s.").arg(seconds);
                qWarning().noquote() << slot.lateNotice;
                waitOn = true;
            }
        }
        if (waitOn)
            m_requests.add(PendingRequests::LateTrendData, number);
        break;
    }
    case PendingRequests::FileTransfer: {
        if (!m_owner)
            break;
        QString name;
        for (const FileReceiveSlot &file : qAsConst(m_fileTransfers)) {
            if (file.transactionNo == number && !file.data.isComplete())
                name = file.fileName;
        }
        if (name.isNull())
            break; // ended meanwhile
        m_owner->failFileRequest(
            number,
            request.sent
                ? tr("No part of the file %1 came from the server for %2 s; the request was ended.")
                      .arg(name)
                      .arg(seconds)
                : tr("The file %1 was not requested: the client is not logged in to the server.").arg(name));
        break;
    }
    case PendingRequests::QueryValue: {
        const QString why = request.sent ? tr("No answer from the server within %1 s.").arg(seconds)
                                         : tr("Not asked: the client is not logged in to the server.");
        qWarning().noquote() << QStringLiteral("DBQ request %1: %2").arg(number).arg(why);
        emit widgetValueFailed(number, why);
        break;
    }
    case PendingRequests::ReportQuery:
        // Its answer, should it still come, is shown: only a newer query ends its claim.
        qWarning().noquote() << (request.sent
                                     ? QStringLiteral("The report query got no answer in time")
                                     : QStringLiteral("The report query was not sent: not logged in"));
        emit reportQueryUnanswered(request.sent ? ReportNoAnswerInTime : ReportNotSent);
        break;
    case PendingRequests::SavedQueries:
        qWarning().noquote()
            << QStringLiteral("The saved report queries did not come within %1 s").arg(seconds);
        break;
    case PendingRequests::ProjectDownload:
        if (m_owner)
            m_owner->rejectProjectTransfer(
                tr("No part of the project download came from the server for %1 s.").arg(seconds));
        break;
    case PendingRequests::ValueWrite: // told by the pending writes
    case PendingRequests::KindCount:
        break;
    }
}
