// The generator's byte protocol, named once: the command bytes the computer
// sends, the bytes the generator answers with, the stop sequence, the frame
// header and the sizes of the records; and the sending of repeated-byte
// commands such as the stop sequence. No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/link_result.h"

struct serDevice;

// Commands, as the computer sends them.
constexpr unsigned char POLL_COMMAND = 0x01;          // answered by a status reply
constexpr unsigned char STOP_BYTE = 0x02;             // the stop sequence is made of it
constexpr unsigned char SYNTAX_ERROR_COMMAND = 0x03;  // answered by the syntax-error record
constexpr unsigned char CONTROL_4_COMMAND = 0x04;     // run controls, repeated
constexpr unsigned char CONTROL_6_COMMAND = 0x06;
constexpr unsigned char CONTROL_7_COMMAND = 0x07;
constexpr unsigned char INFO_COMMAND = 0x05;  // after attention; the 62-byte information reply
constexpr unsigned char ATTENTION_BYTE = 0x08;
constexpr unsigned char START_MONITORED_COMMAND = 0x0B;
constexpr unsigned char DELETE_AUTORUN_COMMAND = 0x0C;  // after attention, repeated
constexpr unsigned char PROGRAM_BLOCK_COMMAND = 0x0D;   // first byte of the program block
constexpr unsigned char STORE_NAME_COMMAND = 0x0E;      // first byte of the store-name record
constexpr unsigned char KEYPAD_COMMAND = 0x0F;          // after attention; the key pad record
constexpr unsigned char START_STAND_ALONE_COMMAND = 0x10;
constexpr unsigned char UPDATE_FILE_SYSTEM_COMMAND = 0x11;
constexpr unsigned char FIRMWARE_COMMAND = 0x55;  // first byte of the firmware frame

// The generator's answers.
constexpr unsigned char ATTENTION_REPLY = 0x4C;  // 'L', to the attention byte
constexpr unsigned char ACK_BYTE = 0x4B;         // 'K': accepted
constexpr unsigned char REFUSE_BYTE = 0x6B;      // 'k': refused

// Sent after every opening of the line; the generator needs it before it listens.
constexpr unsigned char WAKE_UP_SEQUENCE[] = {0x00, 0x15, 0x16, 0x17, 0x18};

// Repeated-byte commands (the stop sequence, the run controls, the deletion
// of the autorun program) are this many copies of their byte in one write.
constexpr std::size_t REPEATED_COMMAND_LENGTH = 10;
constexpr std::size_t STOP_SEQUENCE_LENGTH = REPEATED_COMMAND_LENGTH;
// Run stops the generator with seven stop bytes before it queries it.
constexpr std::size_t RUN_STOP_LENGTH = 7;

// The program block and the firmware frame: command, length and CRC (both
// 32 bits, least significant byte first), then the body.
constexpr std::size_t FRAME_HEADER_SIZE = 9;

// Records the generator sends.
constexpr std::size_t INFO_REPLY_SIZE = 62;          // answer to INFO_COMMAND
constexpr std::size_t DEVICE_INFO_SIZE = 36;         // its first bytes, the device information
constexpr std::size_t KEYPAD_STATUS_SIZE = 100;      // answer to KEYPAD_COMMAND
constexpr std::size_t STATUS_REPLY_SHORT = 62;       // answer to POLL_COMMAND, firmware 17 or less
constexpr std::size_t STATUS_REPLY_LONG = 92;        // ... newer firmware
constexpr std::size_t SYNTAX_ERROR_REPLY_SIZE = 62;  // answer to SYNTAX_ERROR_COMMAND
// Records the computer sends.
constexpr std::size_t STORE_NAME_RECORD_SIZE = 62;

// Writes count copies of code in one write. WriteFailed (errorText says so)
// when the write failed; Ok on a closed record, which sends nothing.
LinkResult writeRepeated(serDevice& device, unsigned char code,
                         std::size_t count = REPEATED_COMMAND_LENGTH);

// The stop sequence: count stop bytes in one write, as writeRepeated.
LinkResult sendStopSequence(serDevice& device, std::size_t count = STOP_SEQUENCE_LENGTH);

// Puts value into the four bytes at `at`, least significant byte first.
void putLittleEndian32(unsigned char* at, std::uint32_t value);
