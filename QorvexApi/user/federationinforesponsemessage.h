/*
 * Lists the federation's members as five parallel arrays, where index i in each describes the same
 * federate. Nothing here ties the counts together: a sender sets all five alike, and a reader
 * checks each count before pairing entries. To fill an array, set its count first and then its
 * items. Changes made through the setters or deallocate() mark the frame stale.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

// Five independent arrays, one entry per federate, each with its own count.
struct FederationInfoResponseMessageParams
{
    wire::WireArray<int> fedNodeIds;
    wire::WireArray<qint8> fedTypeIds;
    wire::WireArray<short> fedIds;
    wire::WireArray<short> fedKitIds;
    // Texts vary in length, unlike the entries of the four id arrays; fitsOnWire() covers these
    // too.
    wire::WireArray<std::string> fedIPs;
    using P = FederationInfoResponseMessageParams;
    using Wire =
        wire::FieldList<wire::F<wire::Array<int>, &P::fedNodeIds>,
                        wire::F<wire::Array<qint8>, &P::fedTypeIds>, wire::F<wire::Array<short>, &P::fedIds>,
                        wire::F<wire::Array<short>, &P::fedKitIds>,
                        wire::F<wire::Array<std::string>, &P::fedIPs>>;
};

// Id 10: the members of the federation.
class FederationInfoResponseMessage
    : public CatalogueMessage<FederationInfoResponseMessage, FederationInfoResponseMessageParams>
{
public:
    static constexpr int MessageId = 10;
    static constexpr const char *MessageName = "FederationInfoResponseMessage";
    using CatalogueMessage::CatalogueMessage;

    // An index outside 0..count-1 reads as zero or empty and is not written.
    int getFedNodeIdCount() const { return fedNodeIds.count(); }
    int getFedNodeId(int i) const { return fedNodeIds.item(i); }
    // Must come before setFedNodeId(): with a count of 2, indexes 0 and 1 can be stored, while a
    // write to index 2 is dropped.
    void setFedNodeIdCount(short c) { changeArray(fedNodeIds, c); }
    // Marks the frame stale even when the index is out of range and nothing was stored.
    void setFedNodeId(int i, int v) { changeItem(fedNodeIds, i, v); }

    int getFedTypeIdCount() const { return fedTypeIds.count(); }
    qint8 getFedTypeId(int i) const { return fedTypeIds.item(i); }
    void setFedTypeIdCount(short c) { changeArray(fedTypeIds, c); }
    void setFedTypeId(int i, qint8 v) { changeItem(fedTypeIds, i, v); }

    int getFedIdCount() const { return fedIds.count(); }
    short getFedId(int i) const { return fedIds.item(i); }
    void setFedIdCount(short c) { changeArray(fedIds, c); }
    void setFedId(int i, short v) { changeItem(fedIds, i, v); }

    int getFedKitIdCount() const { return fedKitIds.count(); }
    short getFedKitId(int i) const { return fedKitIds.item(i); }
    void setFedKitIdCount(short c) { changeArray(fedKitIds, c); }
    void setFedKitId(int i, short v) { changeItem(fedKitIds, i, v); }

    int getFedIPCount() const { return fedIPs.count(); }
    std::string getFedIP(int i) const { return fedIPs.item(i); }
    void setFedIPCount(short c) { changeArray(fedIPs, c); }
    // The text is copied into the array, so the caller's string may change afterwards.
    void setFedIP(int i, const std::string &v) { changeItem(fedIPs, i, v); }

    void deallocate()
    {
        // All five are cleared together so that no array keeps entries for federates the others
        // have dropped.
        fedNodeIds.clear();
        fedTypeIds.clear();
        fedIds.clear();
        fedKitIds.clear();
        fedIPs.clear();
        setSerialised(false);
    }

    std::string toString() const override
    {
        Describe d;
        d << "FedNodeId: {";
        // items() joins the entries with commas and passes each through Describe, so the one-byte
        // type ids also print as numbers; node ids 4 and 7 give "FedNodeId: {4,7}", and an empty
        // array gives "{}".
        d.items(fedNodeIds.items()) << "}, FedTypeId: {";
        d.items(fedTypeIds.items()) << "}, FedId: {";
        d.items(fedIds.items()) << "}, FedKitId: {";
        d.items(fedKitIds.items()) << "}, FedIP: {";
        d.items(fedIPs.items()) << "}";
        return d.str();
    }
};

} // namespace vorn::ruvo::user
