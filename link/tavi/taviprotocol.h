#pragma once

#include "tavipacket.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QVector>

#include <optional>

// The words of the board protocol and one builder per board request. Nobody outside this folder
// writes a bare object id, command byte, operation bit or work mode: they build their requests
// here and test answers against these names.
//
// Every value item is added with automatic width (the fewest of 1 to 4 bytes that hold it), except
// the burner's address step, which always takes two bytes.
namespace TaviProtocol {

// Frame bytes around the items; an item's header (wire length, oid, reply) takes five bytes.
namespace Frame {
enum : int
{
    StartByte = 0xBB,
    EndByte = 0x55,
    ItemHeaderSize = 5,
};
} // namespace Frame

// The command byte of a request.
namespace Command {
enum : int
{
    Read = 1,           // the items are queries (handshake, register read, getItems)
    Write = 2,          // the items carry values (board operations, register write, work modes)
    CustomAddresses = 3 // one item per frame: block number as oid, packed burner addresses
};
} // namespace Command

// Object ids.
namespace Oid {
enum : int
{
    BoardState = 0x0001,   // queried in the handshake; the board is ready in states 1 to 3
    ConfigTarget = 0x0003, // ConfigTarget::Chip or ConfigTarget::Burner
    StartFlag = 0x0004,    // 1 in a Start request
    FileCrc = 0x0005,      // CRC-16 of the register image
    ChipId = 0x0007,       // the chip record's cid
    BurnConfirm = 0x0008,  // BurnConfirm values
    Operation = 0x0009,    // one Operation bit; the board's capability mask in the handshake answer
    AddressRule = 0x000A,  // AddressRule values
    AddressStep = 0x000B,  // the address step, two bytes
    WorkMode = 0x000C,     // WorkMode values
    Data = 0x000D,         // communication test data; the modulation peak in Tx Modulation
    Interval = 0x000E,     // communication test interval in milliseconds
    RssiGroups = 0x000F,   // RSSI scan group number
    RssiSamples = 0x0010,  // queried: one unsigned byte per RSSI sample
    AutoTransmit = 0x0011, // 1 when the chip repeats the data frame by itself
    Register = 0x1000,     // plus the 8-bit register address: one register
};
} // namespace Oid

// Values of Oid::ConfigTarget: who the configuration of a request is for.
namespace ConfigTarget {
enum : uint
{
    Chip = 1,  // the page's Set, Start, Burn and the register writes
    Burner = 2 // the burner's download
};
} // namespace ConfigTarget

// Operation bits: the value of Oid::Operation, the bits of the board's capability mask, of the page
// status (next to PageStatus::ConfigValid) and of the chip record's button flags.
namespace Operation {
enum : int
{
    NoOperation = 0x01, // the capability mask of a link that is down or of a board that named none
    Set = 0x02,
    Start = 0x04,
    Burn = 0x08,
    Download = 0x10,
};
} // namespace Operation

// The page status carries the operation bits that are enabled and this one.
namespace PageStatus {
enum : int
{
    ConfigValid = 0x01
};
} // namespace PageStatus

// Values of Oid::BurnConfirm.
namespace BurnConfirm {
enum : uint
{
    Burn = 1,
    BurnAgain = 2,   // the chip is already burned and the user asked to burn it once more
    BurnerClose = 3, // the burner's closing request after a download
};
} // namespace BurnConfirm

// Values of Oid::AddressRule: how the burner changes the address from one chip to the next.
namespace AddressRule {
enum : uint
{
    NoChange = 1,
    Step = 2,
    Custom = 3
};
} // namespace AddressRule

// Values of Oid::WorkMode. The bench tests' Rx is Receive; the communication test's "Rx" button
// sends Rx. Value 7 is not used.
namespace WorkMode {
enum : uint
{
    ShutDown = 1,
    Reset = 2,
    Sleep = 3,
    Idle = 4,
    PllTx = 5,
    PllRx = 6,
    Rx = 8,
    Wor = 9,
    TxCarrier = 10,
    TxModulation = 11,
    TxData = 12,
    Receive = 13,
    RssiScan = 14,
};
} // namespace WorkMode

// Oid::Data in Tx Modulation: which peak of the FM deviation is measured.
namespace ModulationPeak {
enum : quint8
{
    Minus = 0x00,
    Plus = 0xFF
};
} // namespace ModulationPeak

// An item's reply: the board's result code (TaviPacket::resultText gives the texts).
namespace Result {
enum : int
{
    Ok = 0,
    Fail = 1,
    Timeout = 2,
    NotSupported = 3,
    NotConnected = 4,
    AlreadyBurned = 5,
    ChipMismatch = 6,
    Request = 255, // the reply byte of every item the program sends
};
} // namespace Result

// Board states of Oid::BoardState in which the board takes requests.
constexpr bool isReadyState(uint state)
{
    return state >= 1 && state <= 3;
}

constexpr int registerOid(quint8 address)
{
    return Oid::Register | address;
}

constexpr bool isRegisterOid(int oid)
{
    return (oid & Oid::Register) != 0;
}

// The register's address of a register item.
constexpr quint8 registerAddress(int oid)
{
    return static_cast<quint8>(oid & 0xFF);
}

// The oid without its register bit: the register number that names an answered item.
constexpr int registerNumber(int oid)
{
    return oid & 0xFFFF & ~Oid::Register;
}

// Handshake: queries of the board state and of its capability mask.
TaviPacket handshakeRequest();

// The page's Set: chip, target chip, operation Set, File CRC, then the registers in ascending order.
TaviPacket setRequest(int chipId, quint16 fileCrc, const QMap<quint8, quint8>& registers);
// The page's Start: chip, target chip, operation Start, start flag.
TaviPacket startRequest(int chipId);
// The first request of the page's Burn: Set's items with the operation Burn.
TaviPacket burnRequest(int chipId, quint16 fileCrc, const QMap<quint8, quint8>& registers);
// The second request of Burn; `again` burns a chip the board reports as already burned.
TaviPacket burnConfirmation(bool again);

// The burner's register frame: chip, target burner, operation Download, File CRC, registers.
TaviPacket downloadRequest(int chipId, quint16 fileCrc, const QMap<quint8, quint8>& registers);
// The same from a header file, whose addresses and values are 32-bit: each goes out as its low 8
// bits, so two addresses with the same low byte give two items of the same oid.
TaviPacket downloadRequest(int chipId, quint16 fileCrc, const QMap<quint32, quint32>& registers);
// The burner's address rule: an AddressRule value and the step (two bytes), each only when given.
TaviPacket addressRuleRequest(std::optional<uint> rule, std::optional<quint16> step);
// One block of custom addresses, each four bytes big-endian, numbered from 0.
TaviPacket customAddressFrame(int blockNumber, const QVector<quint32>& addresses);
// The burner's closing request after every download.
TaviPacket burnerClosingRequest();

// Register read: one query per address, in the given order.
TaviPacket registerReadRequest(const QList<quint8>& addresses);
// Register write: chip, target chip, operation Set, the registers in ascending order and last the
// CRC-16 of the written values.
TaviPacket registerWriteRequest(int chipId, const QMap<quint8, quint8>& registers);

// Bench tests: register values, one item each in the given order (duplicates kept), without the
// chip, operation and CRC items of registerWriteRequest.
TaviPacket registerValuesRequest(const QVector<QPair<quint8, quint8>>& writes);
// Bench tests: one work mode.
TaviPacket workModeRequest(uint mode);
// The FM deviation's Tx Modulation with the peak to measure (ModulationPeak).
TaviPacket txModulationRequest(quint8 peak);

// Communication test, sent with SerialManager::setItems / getItems.
TaviItemList workModeItems(uint mode);
// Transmit data: the chip sends `data` once per request, or by itself every `intervalMs` when
// `autoTransmit` is set (the interval goes out only then).
TaviItemList transmitDataItems(const QByteArray& data, bool autoTransmit, uint intervalMs);
TaviItemList receivedDataQuery();
TaviItemList rssiScanItems(uint groups, uint intervalMs);
TaviItemList rssiSamplesQuery();

// Whether `answer`, a decoded answer frame, answers `request`, the frame that was sent: the same
// command and at least one item, whose oids are the request's in their order. The board may leave
// an item out (a handshake answer without oid 9), never add one it was not asked for.
bool answersRequest(const TaviPacket& request, const TaviPacket& answer);

} // namespace TaviProtocol
