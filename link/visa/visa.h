#pragma once

// The instrument I/O calls the power supply and the signal generator use, in the IVI C shape:
// sessions are 32-bit handles (0 = none), every call returns a status (0 = success, negative =
// error, positive = success with a remark). Behind the calls sit several backends:
//   - backends registered in-process (tests register a fake instrument here),
//   - the system's VISA shared library, loaded at run time when one is installed,
//   - built in: TCPIP[n]::host::port::SOCKET over TCP and USB[n]::vid::pid::serial::INSTR through
//     the Linux usbtmc driver.
// GPIB and every other resource kind are reachable only through a system library.
//
// The functions are C++ (not extern "C") on purpose: their mangled names never collide with the
// plain C symbols of a system library loaded into the same process.

#include <QString>

#include <cstdint>
#include <memory>

using ViStatus = std::int32_t;
using ViUInt32 = std::uint32_t;
using ViSession = ViUInt32;
using ViObject = ViUInt32;
using ViFindList = ViSession;
using ViAttr = ViUInt32;
using ViAttrState = std::uint64_t;
using ViAccessMode = ViUInt32;
using ViChar = char;
using ViByte = unsigned char;

constexpr ViUInt32 VI_NULL = 0;
constexpr int VI_FIND_BUFLEN = 256;

// Statuses (the standard's values).
constexpr ViStatus VI_SUCCESS = 0;
constexpr ViStatus VI_SUCCESS_MAX_CNT = 0x3FFF0006;
constexpr ViStatus VI_ERROR_SYSTEM_ERROR = static_cast<ViStatus>(0xBFFF0000u);
constexpr ViStatus VI_ERROR_INV_OBJECT = static_cast<ViStatus>(0xBFFF000Eu);
constexpr ViStatus VI_ERROR_INV_SESSION = VI_ERROR_INV_OBJECT;
constexpr ViStatus VI_ERROR_INV_EXPR = static_cast<ViStatus>(0xBFFF0010u);
constexpr ViStatus VI_ERROR_RSRC_NFOUND = static_cast<ViStatus>(0xBFFF0011u);
constexpr ViStatus VI_ERROR_INV_RSRC_NAME = static_cast<ViStatus>(0xBFFF0012u);
constexpr ViStatus VI_ERROR_TMO = static_cast<ViStatus>(0xBFFF0015u);
constexpr ViStatus VI_ERROR_NSUP_ATTR = static_cast<ViStatus>(0xBFFF001Du);
constexpr ViStatus VI_ERROR_NSUP_ATTR_STATE = static_cast<ViStatus>(0xBFFF001Eu);
constexpr ViStatus VI_ERROR_IO = static_cast<ViStatus>(0xBFFF003Eu);
constexpr ViStatus VI_ERROR_USER_BUF = static_cast<ViStatus>(0xBFFF0071u);
constexpr ViStatus VI_ERROR_LIBRARY_NFOUND = static_cast<ViStatus>(0xBFFF009Eu);
constexpr ViStatus VI_ERROR_CONN_LOST = static_cast<ViStatus>(0xBFFF00A6u);

// Attributes.
constexpr ViAttr VI_ATTR_TMO_VALUE = 0x3FFF001A;

// Time-out of a fresh instrument session, in milliseconds.
constexpr ViUInt32 kVisaDefaultTimeout = 2000;

ViStatus viOpenDefaultRM(ViSession* rm);
ViStatus viOpen(ViSession rm, const ViChar* resource, ViAccessMode mode, ViUInt32 openTimeout, ViSession* vi);
ViStatus viSetAttribute(ViObject vi, ViAttr attribute, ViAttrState value);
ViStatus viWrite(ViSession vi, const ViByte* buffer, ViUInt32 count, ViUInt32* returned);
ViStatus viRead(ViSession vi, ViByte* buffer, ViUInt32 count, ViUInt32* returned);
ViStatus viClose(ViObject object);
// `description` must hold VI_FIND_BUFLEN bytes; it receives at most 255 bytes and a NUL.
ViStatus viFindRsrc(ViSession rm, const ViChar* expression, ViFindList* list, ViUInt32* count, ViChar* description);
ViStatus viFindNext(ViFindList list, ViChar* description);

// A readable text for a status, for messages to the user and the debug dock.
QString visaStatusText(ViStatus status);

class VisaBackend;

// In-process backends are asked before the system library and the built-in ones.
void visaRegisterBackend(const std::shared_ptr<VisaBackend>& backend);
void visaUnregisterBackend(const std::shared_ptr<VisaBackend>& backend);
