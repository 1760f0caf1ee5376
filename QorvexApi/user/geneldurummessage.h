/*
 * Carries a fixed set of small numbers as one report. The params struct holds the values, its Wire
 * list fixes the width of each one on the wire, and the message class adds accessors and a
 * readable text. A new value needs a member and a Wire entry to travel, and an accessor pair and a
 * toString() part to be usable like the others. Changing the order or a width in Wire changes the
 * format, so both ends must change together.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

struct GenelDurumMessageParams
{
    // The one-byte members are signed and hold -128 to 127. A larger argument is narrowed on its
    // way into the setter: 200 arrives as -56, so callers have to keep within the range.
    qint8 zoneID = 0;
    qint8 konumX = 0;
    qint8 konumY = 0;
    qint8 aktifSilahTipi = 0;
    qint8 aktifMermiSayisi = 0;
    qint8 pilDurumu = 0;
    qint8 nabizDurumu = 0;
    qint8 saglikDurumu = 0;
    qint8 vuranKitTipi = 0;
    // The one two-byte value: ten fields of one byte and this one make the 12 bytes. In memory a
    // short is normally aligned, so after nine single bytes it sits at offset 10 and the struct is
    // larger than 12 bytes. That is why the field list, and not a raw copy of the struct, defines
    // the wire form.
    short vuranKitlID = 0;
    qint8 vurulanPanelID = 0;
    using P = GenelDurumMessageParams;
    using Wire =
        wire::FieldList<wire::F<wire::Int8, &P::zoneID>, wire::F<wire::Int8, &P::konumX>,
                        wire::F<wire::Int8, &P::konumY>, wire::F<wire::Int8, &P::aktifSilahTipi>,
                        wire::F<wire::Int8, &P::aktifMermiSayisi>, wire::F<wire::Int8, &P::pilDurumu>,
                        wire::F<wire::Int8, &P::nabizDurumu>, wire::F<wire::Int8, &P::saglikDurumu>,
                        wire::F<wire::Int8, &P::vuranKitTipi>, wire::F<wire::Int16, &P::vuranKitlID>,
                        wire::F<wire::Int8, &P::vurulanPanelID>>;
};

// Id 13: a general status report, 12 bytes of parameters.
class GenelDurumMessage : public CatalogueMessage<GenelDurumMessage, GenelDurumMessageParams>
{
public:
    static constexpr int MessageId = 13;
    static constexpr const char *MessageName = "GenelDurumMessage";
    using CatalogueMessage::CatalogueMessage;

    qint8 getZoneID() const { return zoneID; }
    // The setters here go through changeParam() instead of assigning directly; a setter added
    // later should keep to that.
    void setZoneID(qint8 v) { changeParam(zoneID, v); }
    qint8 getKonumX() const { return konumX; }
    void setKonumX(qint8 v) { changeParam(konumX, v); }
    qint8 getKonumY() const { return konumY; }
    void setKonumY(qint8 v) { changeParam(konumY, v); }
    qint8 getAktifSilahTipi() const { return aktifSilahTipi; }
    void setAktifSilahTipi(qint8 v) { changeParam(aktifSilahTipi, v); }
    qint8 getAktifMermiSayisi() const { return aktifMermiSayisi; }
    void setAktifMermiSayisi(qint8 v) { changeParam(aktifMermiSayisi, v); }
    qint8 getPilDurumu() const { return pilDurumu; }
    void setPilDurumu(qint8 v) { changeParam(pilDurumu, v); }
    qint8 getNabizDurumu() const { return nabizDurumu; }
    void setNabizDurumu(qint8 v) { changeParam(nabizDurumu, v); }
    qint8 getSaglikDurumu() const { return saglikDurumu; }
    void setSaglikDurumu(qint8 v) { changeParam(saglikDurumu, v); }
    qint8 getVuranKitTipi() const { return vuranKitTipi; }
    void setVuranKitTipi(qint8 v) { changeParam(vuranKitTipi, v); }
    short getVuranKitlID() const { return vuranKitlID; }
    void setVuranKitlID(short v) { changeParam(vuranKitlID, v); }
    qint8 getVurulanPanelID() const { return vurulanPanelID; }
    void setVurulanPanelID(qint8 v) { changeParam(vurulanPanelID, v); }

    std::string toString() const override
    {
        return (Describe() << "ZoneID: " << zoneID << ", KonumX: " << konumX << ", KonumY: " << konumY
                           << ", AktifSilahTipi: " << aktifSilahTipi
                           << ", AktifMermiSayisi: " << aktifMermiSayisi << ", PilDurumu: " << pilDurumu
                           << ", NabizDurumu: " << nabizDurumu << ", SaglikDurumu: " << saglikDurumu
                           << ", VuranKitTipi: " << vuranKitTipi << ", VuranKitlID: " << vuranKitlID
                           << ", VurulanPanelID: " << vurulanPanelID)
            .str();
    }
};

} // namespace vorn::ruvo::user
