// The Wayland wire as the test proxy reads it by hand: a Unix socket each way, messages of 32-bit
// words (object, size and opcode, arguments), and the file descriptors that travel beside them.
// Dependencies: POSIX sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wire {

// Bytes received and not yet read as whole messages, with the descriptors that came with them.
struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
};

// NAME's path in XDG_RUNTIME_DIR.
std::string SocketPath(const char* name);
int Connect(const std::string& path);
int Listen(const std::string& path);
// Reads what is there into the stream; false once the peer is gone.
bool Receive(int fd, Stream& stream);
// Sends the bytes, and the descriptors with them (closing them here once sent).
bool Send(int fd, const std::uint8_t* bytes, std::size_t length, std::vector<int>& fds);
std::uint32_t Word(const std::uint8_t* at);
// A string argument; words: how many 32-bit words it takes.
std::string String(const std::uint8_t* at, std::size_t* words);
std::vector<std::uint8_t> Message(std::uint32_t object, std::uint16_t opcode,
                                  const std::vector<std::uint32_t>& args);

} // namespace wire
