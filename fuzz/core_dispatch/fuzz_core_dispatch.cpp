// Hostile frames into the client core's dispatch: the first byte picks one of
// the message ids the core handles, the rest become that message's
// parameters. Nothing may crash, hang or write outside the project folder.
#include "core/clientmessageids.h"
#include "core/comm.h"
#include "core/coreapp.h"
#include "core/credentialstore.h"
#include "core/projectsettings.h"

#include "QorvexApi/connection/systemcacertificates.h"
#include "QorvexApi/message/message.h"
#include "QorvexApi/user/messages.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

using namespace vorn::ruvo;

namespace {

// One the dispatch does not handle (the greeting, 1), then every id it handles.
int idAt(int pick)
{
    constexpr int Count = int(sizeof(ClientMessageIds::Received) / sizeof(ClientMessageIds::Received[0]));
    pick %= Count + 1;
    return pick == 0 ? 1 : ClientMessageIds::Received[pick - 1];
}

struct Client
{
    QTemporaryDir dir;
    CoreApp *core = nullptr;
    Comm *comm = nullptr;
};

Client *s_client = nullptr;

// Made before the first input, so that no input's time limit pays for it.
Client *makeClient(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    auto *made = new Client;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, made->dir.path() + "/config");
    qputenv("XDG_DATA_HOME", made->dir.path().toUtf8() + "/data");
    ProjectSettings::useCredentialStore(new MemoryCredentialStore);
    made->core = CoreApp::instance();
    made->core->setStepInterval(3600 * 1000);
    made->comm = Comm::instance();
    made->comm->setNewerClientPrompt([] { return false; });
    // No dialogs: only what reaches them matters here.
    QObject::disconnect(made->comm, &Comm::informationMessageReceived, made->core, nullptr);
    // The one read of the system's CA certificates, which the first connection attempt
    // would otherwise wait for (seconds on a busy machine).
    amb::SystemCaCertificates::get();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    s_client = makeClient(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    Client *c = s_client;
    const int id = idAt(data[0]);

    // A frame with a real header of that id and the fuzz bytes as parameters.
    user::ClockUpdateMessage header;
    header.setMsgId(id);
    header.setTransactionId(data[0] & 1 ? 7 : 0);
    const QByteArray base(header.getBuffer(), msg::Message::ParameterOffset);
    QByteArray frame = base + QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));
    frame.append(char(msg::Message::EndOfMessageCell));
    const qint32 length = frame.size() - msg::Message::SizeOfMsgFrame;
    std::memcpy(frame.data() + msg::Message::LengthOffset, &length, sizeof length);

    // A pending file and trend transfer give the parts somewhere to go.
    if (c->comm->fileReceiveBuffer().size() < 4)
        c->comm->requestFile(7, QStringLiteral("pages/fuzz.sca"));
    if (c->comm->trendReceiveBuffer().size() < 4)
        c->comm->requestTrendData(7, ReportQueryData());

    msg::Message in;
    in.setBuffer(frame.constData(), frame.size());
    c->comm->onMessageReceived(in);
    c->core->checkState();
    return 0;
}
