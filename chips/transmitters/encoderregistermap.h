#pragma once

#include "encodermodel.h"

#include <QVector>

#include <optional>

class EncoderRegisterContext;

// The register conversion of the encoder transmitters: the radio items by the basic transmitters'
// rules (TxRegisterMap), then the option, frame and key items into registers 4 to 62.
class EncoderRegisterMap
{
public:
    // One export comment line: under label (the item's database name when null), showing the text
    // and unit of item eid. Labels marked translated pass through the page's translation.
    struct ExportLine
    {
        const char* label = nullptr;
        int eid = 0;
        bool translated = true;
    };

    explicit EncoderRegisterMap(const EncoderModel& model);

    // The export lines of a converted item (possibly none); nothing when the model does not
    // convert the Eid and the page's base operation takes it.
    std::optional<QVector<ExportLine>> convert(int eid, EncoderRegisterContext& ctx) const;

    // The low length bits of value in reverse order (bit j becomes bit length - 1 - j); a length
    // above 32 counts as 32.
    static quint32 reverseLowBits(quint32 value, quint32 length);
    // trunc(value / crystal * 16384 + 0.5): the division and the scaling in float, the rounding in
    // double; none for a crystal of 0 or a word that no integer holds.
    static std::optional<qint64> roundedRatioWord(float value, float crystalMHz);

private:
    bool convertFrameItem(int eid, EncoderRegisterContext& ctx) const;
    void nMinusOne(EncoderRegisterContext& ctx, int eid, quint8 addr) const;
    void hexByte(EncoderRegisterContext& ctx, int eid, quint8 addr) const;
    void frameValueWord(EncoderRegisterContext& ctx, int eid, int orderEid, int lengthEid) const;
    void keyType(EncoderRegisterContext& ctx) const;
    void filterByModeNumber(EncoderRegisterContext& ctx) const;

    const EncoderModel& model;
};
