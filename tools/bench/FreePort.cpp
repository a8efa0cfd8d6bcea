// The port is the one the kernel gives a socket bound to port 0.
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/common/ToolCommandLine.h"

// No plain arguments are accepted, so the tool only ever prints one port.
int main(int argc, char** argv) {
    ToolCommandLine(argc, argv, {""},
                    "Prints a TCP port of the loopback address that nothing holds at this moment; the bench\n"
                    "scripts start their servers on it.")
        .ExpectPlain(0, 0);
    // Binding to port 0 on the zero-filled loopback address lets the kernel choose an unused port;
    // getsockname then reads the chosen port back into address.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Reached when any of socket, bind or getsockname fails; fd < 0 short-circuits, so bind
        // and getsockname never see a bad descriptor.
        std::perror("orbelle_free_port");
        return 1;
    }
    // Closing before printing frees the port again, so it is only free at this moment and another
    // process may still take it before a bench server binds it.
    close(fd);
    std::printf("%d\n", ntohs(address.sin_port));
    return 0;
}
