#include "QorvexApi/connection/systemcacertificates.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <cstdlib>

#include <future>
#include <mutex>

namespace vorn {
namespace ruvo {
namespace amb {

namespace {

std::mutex s_mutex;
SystemCaCertificates::Loader s_loader;
std::shared_future<QList<QSslCertificate>> s_read;

// The process must not end under a read: the TLS library's own clean-up at
// exit would free what the read still uses. Registered after the library
// set up its clean-up, so it runs first.
void waitAtExit()
{
    std::shared_future<QList<QSslCertificate>> read;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        read = s_read;
    }
    if (read.valid())
        read.wait();
}

// With s_mutex held.
std::shared_future<QList<QSslCertificate>> startRead()
{
    if (!s_read.valid()) {
        // The TLS library is set up here, on the calling thread, not by the
        // read on its own thread.
        QSslSocket::supportsSsl();
        static const bool waits = std::atexit(waitAtExit) == 0;
        Q_UNUSED(waits)
        SystemCaCertificates::Loader loader = s_loader;
        if (!loader)
            loader = [] {
                return QSslConfiguration::systemCaCertificates();
            };
        s_read = std::async(std::launch::async, loader).share();
    }
    return s_read;
}

} // namespace

void SystemCaCertificates::prefetch()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    startRead();
}

QList<QSslCertificate> SystemCaCertificates::get()
{
    std::shared_future<QList<QSslCertificate>> read;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        read = startRead();
    }
    return read.get();
}

void SystemCaCertificates::setLoader(Loader loader)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_loader = std::move(loader);
    s_read = {};
}

} // namespace amb
} // namespace ruvo
} // namespace vorn
