#include "QorvexApi/connection/systemcacertificates.h"

#include <QSslConfiguration>

#include <future>
#include <mutex>

namespace vorn {
namespace ruvo {
namespace amb {

namespace {

std::mutex s_mutex;
SystemCaCertificates::Loader s_loader;
std::shared_future<QList<QSslCertificate>> s_read;

// With s_mutex held.
std::shared_future<QList<QSslCertificate>> startRead()
{
    if (!s_read.valid()) {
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
