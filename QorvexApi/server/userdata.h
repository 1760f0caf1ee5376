#ifndef VORN_RUVO_SRVR_USERDATA_H
#define VORN_RUVO_SRVR_USERDATA_H

#include <QString>

#include <array>

namespace vorn {
namespace ruvo {
namespace srvr {

// The user record of a connection, filled by the server program. The library
// reads only the user id and the user name.
struct UserData_t
{
    int userId = 0;
    quint8 flags = 0;
    std::array<QString, 6> texts;
    std::array<qint64, 7> values{};

    static constexpr int UserNameText = 2;
    QString userName() const { return texts[UserNameText]; }
};

} // namespace srvr
} // namespace ruvo
} // namespace vorn

#endif
