#ifndef VORN_RUVO_AMB_SYSTEMCACERTIFICATES_H
#define VORN_RUVO_AMB_SYSTEMCACERTIFICATES_H

#include <QList>
#include <QSslCertificate>

#include <functional>

namespace vorn {
namespace ruvo {
namespace amb {

// The operating system's trusted CA certificates, which every connection
// trusts besides its own extra ones. Reading them parses every file of the
// system's certificate folder, long enough to stall the GUI thread; so they
// are read once per process, on a thread of their own, from the first
// Ambassador on.
class SystemCaCertificates
{
public:
    using Loader = std::function<QList<QSslCertificate>()>;

    // Starts the read unless it has started.
    static void prefetch();
    // The certificates; waits for the read while it runs.
    static QList<QSslCertificate> get();
    // Tests: reads with this loader from now on, as if nothing had been read
    // (an empty loader: the system's own).
    static void setLoader(Loader loader);
};

} // namespace amb
} // namespace ruvo
} // namespace vorn

#endif
