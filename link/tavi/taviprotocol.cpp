/*
 * Builds each board request as a TaviPacket or a bare item list, and checks whether a decoded
 * answer matches the request it answers. Every builder starts from request(), which sets only the
 * command byte. The Write requests for page and burner operations share operationRequest's chip,
 * target and operation items, and imageRequest then adds the file CRC and the registers. The map
 * overloads send register items in ascending key order, each with oid registerOid(address).
 * Nothing here touches the link: callers encode and send the packets.
 */
#include "taviprotocol.h"

namespace TaviProtocol {

namespace {

// Width 0 asks the item list for the automatic width, the fewest bytes that hold the value.
constexpr ushort kAutoWidth = 0;
// The burner's address step always takes two bytes, so a step of 5 goes out as 00 05.
constexpr ushort kStepWidth = 2;

// Only the command byte is set; the caller adds every item.
TaviPacket request(int command)
{
    TaviPacket packet;
    packet.setCmd(command);
    return packet;
}

// The leading items of the page operations, the register write and the burner's register frame.
TaviPacket operationRequest(int chipId, uint target, int operation)
{
    TaviPacket packet = request(Command::Write);
    packet.addItem(Oid::ChipId, uint(chipId), kAutoWidth);
    packet.addItem(Oid::ConfigTarget, target, kAutoWidth);
    packet.addItem(Oid::Operation, uint(operation), kAutoWidth);
    return packet;
}

// QMap iterates in ascending key order, so registers 0x12 and 0x05 go out as oids 0x1005 then
// 0x1012.
void addRegisters(TaviPacket& packet, const QMap<quint8, quint8>& registers)
{
    for (auto it = registers.cbegin(); it != registers.cend(); ++it)
        packet.addItem(registerOid(it.key()), it.value(), kAutoWidth);
}

// Set, Burn and the byte-keyed Download differ only in the target and operation passed here; the
// item order is always chip, target, operation, file CRC, registers.
TaviPacket imageRequest(int chipId, uint target, int operation, quint16 fileCrc,
                        const QMap<quint8, quint8>& registers)
{
    TaviPacket packet = operationRequest(chipId, target, operation);
    packet.addItem(Oid::FileCrc, fileCrc, kAutoWidth);
    addRegisters(packet, registers);
    return packet;
}

} // namespace

TaviPacket handshakeRequest()
{
    TaviPacket packet = request(Command::Read);
    packet.addItem(Oid::BoardState);
    packet.addItem(Oid::Operation);
    return packet;
}

TaviPacket setRequest(int chipId, quint16 fileCrc, const QMap<quint8, quint8>& registers)
{
    return imageRequest(chipId, ConfigTarget::Chip, Operation::Set, fileCrc, registers);
}

TaviPacket startRequest(int chipId)
{
    TaviPacket packet = operationRequest(chipId, ConfigTarget::Chip, Operation::Start);
    packet.addItem(Oid::StartFlag, 1, kAutoWidth);
    return packet;
}

TaviPacket burnRequest(int chipId, quint16 fileCrc, const QMap<quint8, quint8>& registers)
{
    return imageRequest(chipId, ConfigTarget::Chip, Operation::Burn, fileCrc, registers);
}

TaviPacket burnConfirmation(bool again)
{
    TaviPacket packet = request(Command::Write);
    packet.addItem(Oid::BurnConfirm, again ? BurnConfirm::BurnAgain : BurnConfirm::Burn, kAutoWidth);
    return packet;
}

TaviPacket downloadRequest(int chipId, quint16 fileCrc, const QMap<quint8, quint8>& registers)
{
    return imageRequest(chipId, ConfigTarget::Burner, Operation::Download, fileCrc, registers);
}

TaviPacket downloadRequest(int chipId, quint16 fileCrc, const QMap<quint32, quint32>& registers)
{
    // Each key and value is cut to its low byte: key 0x1234 with value 0x1FF becomes oid 0x1034
    // with value 0xFF.
    TaviPacket packet = operationRequest(chipId, ConfigTarget::Burner, Operation::Download);
    packet.addItem(Oid::FileCrc, fileCrc, kAutoWidth);
    for (auto it = registers.cbegin(); it != registers.cend(); ++it)
        packet.addItem(registerOid(quint8(it.key() & 0xFF)), it.value() & 0xFF, kAutoWidth);
    return packet;
}

// With neither argument given, the packet has a command but no items, and encodeFrame then returns
// false.
TaviPacket addressRuleRequest(std::optional<uint> rule, std::optional<quint16> step)
{
    TaviPacket packet = request(Command::Write);
    if (rule)
        packet.addItem(Oid::AddressRule, *rule, kAutoWidth);
    if (step)
        packet.addItem(Oid::AddressStep, *step, kStepWidth);
    return packet;
}

TaviPacket customAddressFrame(int blockNumber, const QVector<quint32>& addresses)
{
    QByteArray block;
    block.reserve(addresses.size() * 4);
    // Each address is packed big-endian: 0x0A0B0C0D becomes bytes 0A 0B 0C 0D, so n addresses make
    // a 4n-byte data item.
    for (quint32 address : addresses) {
        block.append(char((address >> 24) & 0xFF));
        block.append(char((address >> 16) & 0xFF));
        block.append(char((address >> 8) & 0xFF));
        block.append(char(address & 0xFF));
    }
    TaviPacket packet = request(Command::CustomAddresses);
    // The block number takes the oid's place, and the whole block is a single data item.
    packet.addItem(blockNumber, block);
    return packet;
}

TaviPacket burnerClosingRequest()
{
    TaviPacket packet = request(Command::Write);
    packet.addItem(Oid::BurnConfirm, BurnConfirm::BurnerClose, kAutoWidth);
    return packet;
}

TaviPacket registerReadRequest(const QList<quint8>& addresses)
{
    TaviPacket packet = request(Command::Read);
    // Each address becomes a value-less query item, so the answer names its registers by oid.
    for (quint8 address : addresses)
        packet.addItem(registerOid(address));
    return packet;
}

TaviPacket registerWriteRequest(int chipId, const QMap<quint8, quint8>& registers)
{
    TaviPacket packet = operationRequest(chipId, ConfigTarget::Chip, Operation::Set);
    addRegisters(packet, registers);
    QByteArray values;
    values.reserve(registers.size());
    for (auto it = registers.cbegin(); it != registers.cend(); ++it)
        values.append(char(it.value()));
    // The CRC starts from 0xFFFF and covers only the values, in ascending address order. It goes
    // after the registers, whereas setRequest puts FileCrc before them.
    packet.addItem(Oid::FileCrc, TaviPacket::crc16(values.constData(), values.size(), 0xFFFF), kAutoWidth);
    return packet;
}

TaviPacket registerValuesRequest(const QVector<QPair<quint8, quint8>>& writes)
{
    TaviPacket packet = request(Command::Write);
    // The vector keeps its order and duplicates, so writing register 0x10 twice sends two items.
    for (const QPair<quint8, quint8>& write : writes)
        packet.addItem(registerOid(write.first), write.second, kAutoWidth);
    return packet;
}

TaviPacket workModeRequest(uint mode)
{
    TaviPacket packet = request(Command::Write);
    packet.addItem(Oid::WorkMode, mode, kAutoWidth);
    return packet;
}

TaviPacket txModulationRequest(quint8 peak)
{
    TaviPacket packet = workModeRequest(WorkMode::TxModulation);
    packet.addItem(Oid::Data, peak, kAutoWidth);
    return packet;
}

TaviItemList workModeItems(uint mode)
{
    return TaviItemList(Oid::WorkMode, mode, kAutoWidth);
}

TaviItemList transmitDataItems(const QByteArray& data, bool autoTransmit, uint intervalMs)
{
    // The work mode goes first, then the auto flag as 0 or 1, then the interval only in auto mode,
    // and the data last.
    TaviItemList items(Oid::WorkMode, WorkMode::TxData, kAutoWidth);
    items.addItem(Oid::AutoTransmit, autoTransmit ? 1 : 0, kAutoWidth);
    if (autoTransmit)
        items.addItem(Oid::Interval, intervalMs, kAutoWidth);
    items.addItem(Oid::Data, data);
    return items;
}

TaviItemList receivedDataQuery()
{
    return TaviItemList(Oid::Data);
}

TaviItemList rssiScanItems(uint groups, uint intervalMs)
{
    TaviItemList items(Oid::WorkMode, WorkMode::RssiScan, kAutoWidth);
    items.addItem(Oid::RssiGroups, groups, kAutoWidth);
    items.addItem(Oid::Interval, intervalMs, kAutoWidth);
    return items;
}

TaviItemList rssiSamplesQuery()
{
    return TaviItemList(Oid::RssiSamples);
}

bool answersRequest(const TaviPacket& request, const TaviPacket& answer)
{
    const TaviItemList asked = request.items();
    const TaviItemList given = answer.items();
    if (answer.cmd() != request.cmd() || given.size() == 0)
        return false;
    // A greedy forward walk: each given oid must appear in asked after the previous match. For
    // example, asked [1, 9] and given [1] gives true, while given [9, 1] gives false because 1 is
    // not found after 9.
    int next = 0; // the first asked item not yet matched
    for (int i = 0; i < given.size(); ++i) {
        while (next < asked.size() && asked.at(next).oid != given.at(i).oid)
            ++next;
        // The asked list ran out before this given oid was found, so the answer either has an item
        // out of order or an item that was never asked for.
        if (next == asked.size())
            return false;
        ++next;
    }
    return true;
}

} // namespace TaviProtocol
