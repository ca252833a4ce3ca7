// The Wayland wire as the test proxy reads it (see wayland_wire.h).
#include "wayland_wire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wire {

namespace {

constexpr std::size_t MostFds = 28;

} // namespace

std::string SocketPath(const char* name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::string(runtime ? runtime : "/tmp") + "/" + name;
}

int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

int Listen(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0)
        return -1;
    return fd;
}

bool Receive(int fd, Stream& stream)
{
    std::uint8_t buffer[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MostFds)];
    iovec io{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    if (length <= 0)
        return false;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        const int* fds = reinterpret_cast<const int*>(CMSG_DATA(header));
        stream.fds.insert(stream.fds.end(), fds, fds + count);
    }
    stream.bytes.insert(stream.bytes.end(), buffer, buffer + length);
    return true;
}

bool Send(int fd, const std::uint8_t* bytes, std::size_t length, std::vector<int>& fds)
{
    while (length > 0) {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MostFds)];
        iovec io{const_cast<std::uint8_t*>(bytes), length};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        const std::size_t count = std::min(fds.size(), MostFds);
        if (count > 0) {
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int) * count);
            std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * count);
        }
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        for (std::size_t i = 0; i < count; ++i)
            close(fds[i]);
        fds.erase(fds.begin(), fds.begin() + static_cast<std::ptrdiff_t>(count));
        bytes += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::uint32_t Word(const std::uint8_t* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

std::string String(const std::uint8_t* at, std::size_t* words)
{
    const std::uint32_t length = Word(at);
    *words = 1 + (length + 3) / 4;
    return length ? std::string(reinterpret_cast<const char*>(at + 4), length - 1) : std::string();
}

std::vector<std::uint8_t> Message(std::uint32_t object, std::uint16_t opcode,
                                  const std::vector<std::uint32_t>& args)
{
    std::vector<std::uint32_t> words{object,
                                     static_cast<std::uint32_t>((8 + 4 * args.size()) << 16) | opcode};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

} // namespace wire
