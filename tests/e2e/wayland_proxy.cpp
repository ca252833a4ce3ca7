// Sits between one Wayland client and the real compositor and passes every message both ways, with
// the file descriptors that go with them. On a command it adds an event of its own that the
// compositor cannot be made to send here: sway 1.7's headless outputs cannot be unplugged, and
// nothing there closes a layer surface alone. Commands, one a line, on the named pipe:
//   remove N   the Nth wl_output global (from 1, in the order offered) is removed (global_remove)
//   close N    the layer surface on the Nth wl_output is closed (zwlr_layer_surface_v1.closed)
//   hangup     the client's connection is closed, as a locker that stops its saver does
// The compositor never hears of these: to it, the client just destroys what it was told went away.
// Usage: wayland_proxy SOCKET_NAME COMMAND_PIPE   (the socket goes into XDG_RUNTIME_DIR; "ready" on
// stdout once it listens). Dependencies: POSIX sockets only; the wire format is read by hand.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MostFds = 28;

struct Stream {
    std::vector<std::uint8_t> bytes; // not yet read as whole messages
    std::vector<int> fds;            // received, not yet passed on
};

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

// Reads what is there into the stream; false once the peer is gone.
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

// What the proxy learns from the two streams.
struct Objects {
    std::vector<std::uint32_t> registries;                // client ids of wl_registry objects
    std::vector<std::uint32_t> output_globals;            // names of wl_output globals, in order
    std::map<std::uint32_t, std::string> interfaces;      // client object id -> interface bound
    std::map<std::uint32_t, std::uint32_t> bound_globals; // client object id -> global name
    std::map<std::uint32_t, std::uint32_t> layer_outputs; // layer surface id -> its wl_output's id
};

void ReadRequest(Objects& objects, const std::uint8_t* message)
{
    const std::uint32_t object = Word(message);
    const std::uint32_t opcode = Word(message + 4) & 0xFFFF;
    const std::uint8_t* args = message + 8;
    if (object == 1 && opcode == 1) { // wl_display.get_registry
        objects.registries.push_back(Word(args));
        return;
    }
    for (std::uint32_t registry : objects.registries) {
        if (object == registry && opcode == 0) { // wl_registry.bind(name, interface, version, id)
            std::size_t words = 0;
            const std::string interface = String(args + 4, &words);
            const std::uint32_t id = Word(args + 4 + 4 * words + 4);
            objects.interfaces[id] = interface;
            objects.bound_globals[id] = Word(args);
            return;
        }
    }
    const auto known = objects.interfaces.find(object);
    if (known != objects.interfaces.end() && known->second == "zwlr_layer_shell_v1" && opcode == 0)
        objects.layer_outputs[Word(args)] = Word(args + 8); // get_layer_surface(id, surface, output, ...)
}

void ReadEvent(Objects& objects, const std::uint8_t* message)
{
    const std::uint32_t object = Word(message);
    const std::uint32_t opcode = Word(message + 4) & 0xFFFF;
    for (std::uint32_t registry : objects.registries) {
        if (object == registry && opcode == 0) { // wl_registry.global(name, interface, version)
            std::size_t words = 0;
            if (String(message + 12, &words) == "wl_output")
                objects.output_globals.push_back(Word(message + 8));
            return;
        }
    }
}

// Passes on every whole message of the stream, reading each; keeps a partial one back.
bool Pass(Stream& stream, int to, Objects& objects, void (*read)(Objects&, const std::uint8_t*))
{
    std::size_t whole = 0;
    while (stream.bytes.size() - whole >= 8) {
        const std::size_t size = Word(stream.bytes.data() + whole + 4) >> 16;
        if (size < 8 || stream.bytes.size() - whole < size)
            break;
        read(objects, stream.bytes.data() + whole);
        whole += size;
    }
    // Descriptors travel with bytes only; they go with the next whole message.
    if (whole == 0)
        return true;
    const bool sent = Send(to, stream.bytes.data(), whole, stream.fds);
    stream.bytes.erase(stream.bytes.begin(), stream.bytes.begin() + static_cast<std::ptrdiff_t>(whole));
    return sent;
}

// Carries out one command; the events go to the client between whole messages.
void Command(const std::string& line, Objects& objects, int client, bool& hang_up)
{
    std::istringstream words(line);
    std::string verb;
    std::size_t index = 0;
    words >> verb >> index;
    std::vector<int> no_fds;
    if (verb == "hangup") {
        hang_up = true;
        return;
    }
    if (index < 1 || index > objects.output_globals.size()) {
        std::fprintf(stderr, "wayland_proxy: no output %zu\n", index);
        return;
    }
    const std::uint32_t name = objects.output_globals[index - 1];
    if (verb == "remove") {
        for (std::uint32_t registry : objects.registries) {
            const auto event = Message(registry, 1, {name});
            Send(client, event.data(), event.size(), no_fds);
        }
    } else if (verb == "close") {
        for (const auto& [surface, output] : objects.layer_outputs) {
            if (objects.bound_globals.count(output) && objects.bound_globals[output] == name) {
                const auto event = Message(surface, 1, {});
                Send(client, event.data(), event.size(), no_fds);
            }
        }
    }
    std::printf("done %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland_proxy SOCKET_NAME COMMAND_PIPE\n");
        return 2;
    }
    const char* upstream = std::getenv("WAYLAND_DISPLAY");
    const int listener = Listen(SocketPath(argv[1]));
    const int commands = open(argv[2], O_RDWR | O_CLOEXEC);
    if (!upstream || listener < 0 || commands < 0) {
        std::fprintf(stderr, "wayland_proxy: cannot listen, reach WAYLAND_DISPLAY or read %s\n", argv[2]);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = Connect(SocketPath(upstream));
    if (client < 0 || server < 0) {
        std::fprintf(stderr, "wayland_proxy: cannot connect the client to the compositor\n");
        return 1;
    }
    Objects objects;
    Stream from_client, from_server;
    std::string pending_command;
    bool hang_up = false;
    while (!hang_up) {
        pollfd watched[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {commands, POLLIN, 0}};
        if (poll(watched, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents) {
            if (!Receive(client, from_client) || !Pass(from_client, server, objects, ReadRequest))
                break;
        }
        if (watched[1].revents) {
            if (!Receive(server, from_server) || !Pass(from_server, client, objects, ReadEvent))
                break;
        }
        if (watched[2].revents) {
            char buffer[256];
            const ssize_t length = read(commands, buffer, sizeof buffer);
            if (length > 0)
                pending_command.append(buffer, static_cast<std::size_t>(length));
            std::size_t end;
            while ((end = pending_command.find('\n')) != std::string::npos) {
                Command(pending_command.substr(0, end), objects, client, hang_up);
                pending_command.erase(0, end + 1);
            }
        }
    }
    close(client);
    close(server);
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}
