/*
 * Carries the answer to a login: the outcome, session id, rights, and the colours, icons and
 * captions for the client. The params struct lists the fields in wire order and ends with a
 * reserved tail, which is handled as one block by its own set of static functions. Its write() and
 * read() must agree on types and order, and span() must add up the same layout, or a frame would
 * be measured or read wrongly. The tail has no storage: it is written from constants and the web
 * view caption.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QString>
#include <QtGlobal>

namespace vorn::ruvo::user {

// Fifteen reserved fields close the login answer: five booleans, five int32
// and five strings. The sender puts true, 1 and the web view caption there; a
// reader drops them.
struct UserAuthReservedTail
{
    template <class P>
    static void write(wire::Buffer &b, const P &p)
    {
        for (int i = 0; i < 5; ++i)
            b.writeBoolean(true);
        for (int i = 0; i < 5; ++i)
            b.writeInt(1);
        // The caption goes out six times in total: once as its own field and five times here.
        for (int i = 0; i < 5; ++i)
            wire::Text::write(b, p.clientWebviewText);
    }
    // Steps offset over the tail without decoding it and tells whether the tail ends within left.
    // The offset is moved even when the result is false, so after a failure it does not mark the
    // end of the tail.
    static bool span(const wire::Buffer &b, int &offset, int left)
    {
        // Five one-byte booleans and five four-byte integers make 25 bytes: an offset of 100
        // becomes 125 before the first string.
        offset += 5 * 1 + 5 * 4;
        // The strings have no fixed size, so each is measured from the offset that the one before
        // it left.
        for (int i = 0; i < 5; ++i) {
            if (!wire::spanCounted(b, offset, left))
                return false;
        }
        return offset <= left;
    }
    // Nothing is stored, but the reads are still needed: they move the buffer past the tail, so
    // whatever reads b next starts after it.
    template <class P>
    static void read(wire::Buffer &b, P &)
    {
        for (int i = 0; i < 5; ++i)
            b.readBoolean();
        for (int i = 0; i < 5; ++i)
            b.readInt();
        std::string dropped;
        for (int i = 0; i < 5; ++i)
            b.readString(dropped);
    }
    // One check covers all five strings, as write() puts the same text in each; the booleans and
    // integers have a fixed size.
    template <class P>
    static bool fits(const P &p)
    {
        return wire::Text::fits(p.clientWebviewText);
    }
    // Answers that differ on the wire just in their tails are not told apart, since read() keeps
    // none of those values.
    template <class P>
    static bool equal(const P &, const P &)
    {
        return true; // nothing of its own
    }
};

struct UserAuthAcceptMessageParams
{
    bool authState = false;
    std::string sessionID;
    // Unsigned here, though its entry in Wire is Int64, the same as for the signed rights fields.
    quint64 projectVersion = 0;
    qint64 rights = 0;
    qint64 rights2 = 0;
    int roles = 0;
    int clientCfaultTimeout = 0; // seconds
    QString clientCfaultBgColor;
    QString clientCfaultTxtColor;
    QString clientAccDenBgColor;
    QString clientAccDenTxtColor;
    QString clientAlarmsIcon;
    QString clientReportsIcon;
    QString clientWebviewIcon;
    QString clientAlarmsText;
    QString clientReportsText;
    // Also the source of the tail's five strings, so its length counts there as well.
    QString clientWebviewText;
    bool disablePageSelector = false;
    using P = UserAuthAcceptMessageParams;
    using Wire = wire::FieldList<
        wire::F<wire::Bool, &P::authState>, wire::F<wire::String, &P::sessionID>,
        wire::F<wire::Int64, &P::projectVersion>, wire::F<wire::Int64, &P::rights>,
        wire::F<wire::Int64, &P::rights2>, wire::F<wire::Int32, &P::roles>,
        wire::F<wire::Int32, &P::clientCfaultTimeout>, wire::F<wire::Text, &P::clientCfaultBgColor>,
        wire::F<wire::Text, &P::clientCfaultTxtColor>, wire::F<wire::Text, &P::clientAccDenBgColor>,
        wire::F<wire::Text, &P::clientAccDenTxtColor>, wire::F<wire::Text, &P::clientAlarmsIcon>,
        wire::F<wire::Text, &P::clientReportsIcon>, wire::F<wire::Text, &P::clientWebviewIcon>,
        wire::F<wire::Text, &P::clientAlarmsText>, wire::F<wire::Text, &P::clientReportsText>,
        wire::F<wire::Text, &P::clientWebviewText>, wire::F<wire::Bool, &P::disablePageSelector>,
        wire::Whole<UserAuthReservedTail>>;
};

// Id 18: the login answer.
class UserAuthAcceptMessage : public CatalogueMessage<UserAuthAcceptMessage, UserAuthAcceptMessageParams>
{
public:
    static constexpr int MessageId = 18;
    static constexpr const char *MessageName = "UserAuthAcceptMessage";
    using CatalogueMessage::CatalogueMessage;

    bool getAuthState() const { return authState; }
    void setAuthState(bool v) { authState = v; }
    std::string getSessionID() const { return sessionID; }
    // Taken by value and moved in, so a caller passing a temporary causes no copy of the text.
    void setSessionID(std::string v) { sessionID = std::move(v); }
    quint64 getProjectVersion() const { return projectVersion; }
    void setProjectVersion(quint64 v) { projectVersion = v; }
    qint64 getRights() const { return rights; }
    void setRights(const qint64 &v) { rights = v; }
    qint64 getRights2() const { return rights2; }
    void setRights2(qint64 v) { rights2 = v; }
    int getRoles() const { return roles; }
    void setRoles(int v) { roles = v; }
    int getClientCfaultTimeout() const { return clientCfaultTimeout; }
    void setClientCfaultTimeout(int v) { clientCfaultTimeout = v; }
    QString getClientCfaultBgColor() const { return clientCfaultBgColor; }
    void setClientCfaultBgColor(const QString &v) { clientCfaultBgColor = v; }
    QString getClientCfaultTxtColor() const { return clientCfaultTxtColor; }
    void setClientCfaultTxtColor(const QString &v) { clientCfaultTxtColor = v; }
    QString getClientAccDenBgColor() const { return clientAccDenBgColor; }
    void setClientAccDenBgColor(const QString &v) { clientAccDenBgColor = v; }
    QString getClientAccDenTxtColor() const { return clientAccDenTxtColor; }
    void setClientAccDenTxtColor(const QString &v) { clientAccDenTxtColor = v; }
    QString getClientAlarmsIcon() const { return clientAlarmsIcon; }
    void setClientAlarmsIcon(const QString &v) { clientAlarmsIcon = v; }
    QString getClientReportsIcon() const { return clientReportsIcon; }
    void setClientReportsIcon(const QString &v) { clientReportsIcon = v; }
    QString getClientWebviewIcon() const { return clientWebviewIcon; }
    void setClientWebviewIcon(const QString &v) { clientWebviewIcon = v; }
    QString getClientAlarmsText() const { return clientAlarmsText; }
    void setClientAlarmsText(const QString &v) { clientAlarmsText = v; }
    QString getClientReportsText() const { return clientReportsText; }
    void setClientReportsText(const QString &v) { clientReportsText = v; }
    QString getClientWebviewText() const { return clientWebviewText; }
    void setClientWebviewText(const QString &v) { clientWebviewText = v; }
    bool getDisablePageSelector() const { return disablePageSelector; }
    void setDisablePageSelector(bool v) { disablePageSelector = v; }

    std::string toString() const override
    {
        // Names the first two fields; the rest of the answer does not show in the text.
        return (Describe() << "AuthState: " << authState << ", SessionID: " << sessionID).str();
    }
};

} // namespace vorn::ruvo::user
