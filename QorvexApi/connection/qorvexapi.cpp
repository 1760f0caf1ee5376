/*
 * Keeps one process-wide record behind static functions. initialize() creates it; until then both
 * factories return null and removeAcceptor() does nothing. Connections belong to the caller and
 * are only tracked here, while the acceptor is made on first request and shared until it is
 * removed.
 */
#include "QorvexApi/connection/qorvexapi.h"

#include "QorvexApi/connection/ambassador.h"
#include "QorvexApi/server/clientacceptor.h"

#include <QList>
#include <QPointer>

namespace vorn {
namespace ruvo {

namespace {

struct LibraryData
{
    srvr::ClientAcceptor *acceptor = nullptr;
    // Guarded: the callers delete their connections without telling us.
    QList<QPointer<amb::Ambassador>> ambassadors;
    srvr::ClientAcceptor *removedAcceptor = nullptr;
};

LibraryData *libraryData = nullptr;

} // namespace

bool QorvexApi::initialize()
{
    if (libraryData)
        return false;
    libraryData = new LibraryData;
    return true;
}

void QorvexApi::finalize() {}

amb::Ambassador *QorvexApi::newAmbassador()
{
    if (!libraryData)
        return nullptr;
    auto *ambassador = new amb::Ambassador(nullptr);
    // The guarded pointers of deleted connections read as null; dropping them here keeps dead
    // entries from piling up.
    libraryData->ambassadors.removeAll(nullptr);
    libraryData->ambassadors.append(ambassador);
    return ambassador;
}

srvr::ClientAcceptor *QorvexApi::newClientAcceptor()
{
    if (!libraryData)
        return nullptr;
    if (!libraryData->acceptor)
        libraryData->acceptor = new srvr::ClientAcceptor(nullptr);
    return libraryData->acceptor;
}

void QorvexApi::removeAcceptor()
{
    if (!libraryData || !libraryData->acceptor)
        return;
    // The acceptor is set aside, not deleted; the next newClientAcceptor() call makes a new one.
    libraryData->removedAcceptor = libraryData->acceptor;
    libraryData->acceptor = nullptr;
}

} // namespace ruvo
} // namespace vorn
