#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

namespace vorn::ruvo::user {

struct UserAuthRequestMessageParams
{
    std::string projectID;
    std::string userName;
    std::string passWord; // SHA-1 digest of the password: as secret as the password
    using P = UserAuthRequestMessageParams;
    using Wire = wire::FieldList<wire::F<wire::String, &P::projectID>, wire::F<wire::String, &P::userName>,
                                 wire::F<wire::String, &P::passWord>>;
};

// Id 17: the login. The password field works like the password itself, so no
// text this class makes ever shows it or the frame bytes that carry it.
class UserAuthRequestMessage : public CatalogueMessage<UserAuthRequestMessage, UserAuthRequestMessageParams>
{
public:
    static constexpr int MessageId = 17;
    static constexpr const char *MessageName = "UserAuthRequestMessage";
    using CatalogueMessage::CatalogueMessage;

    std::string getProjectID() const { return projectID; }
    void setProjectID(std::string v) { projectID = std::move(v); }
    std::string getUserName() const { return userName; }
    void setUserName(std::string v) { userName = std::move(v); }
    std::string getPassWord() const { return passWord; }
    void setPassWord(std::string v) { passWord = std::move(v); }

    std::string toString() const override
    {
        return (Describe() << "ProjectID: " << projectID << ", UserName: " << userName).str();
    }
    // Hides the frame dump of the base: these frame bytes carry the digest.
    std::string toBytes() { return "Bytes{hidden}"; }
};

} // namespace vorn::ruvo::user
