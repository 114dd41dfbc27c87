// A small HTTP server on 127.0.0.1 for browser tests: it serves the files of one directory
// the way a plain web server does (pages as "text/html" without a character set) and keeps
// the request targets it was sent, so a test can see what a browser asked for.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/TestSupport.h"

namespace wptest {

// One thread accepts and each connection gets a thread of its own. They share FStop, which ends
// their waits, and FRequests, which is guarded by FMutex.
class TLocalHttpServer {
public:
    // The thread starts last, when the socket and port are set. On a failure no thread runs,
    // FListen is -1 and FPort stays 0, which the destructor can handle.
    explicit TLocalHttpServer(std::string root) : FRoot(std::move(root)) {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        if (FListen < 0) return;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;   // any free port
        socklen_t len = sizeof addr;
        // getsockname comes after bind because it overwrites addr with the port the system picked.
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FListen, 16) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(FListen);
            FListen = -1;
            return;
        }
        FPort = ntohs(addr.sin_port);
        FAcceptor = std::thread([this] { AcceptLoop(); });
    }
    // The acceptor is joined first: after that FClients can no longer grow while it is being
    // walked. The listening socket is closed when no thread polls it any more.
    ~TLocalHttpServer() {
        FStop = true;
        if (FAcceptor.joinable()) FAcceptor.join();
        for (auto& t : FClients) t.join();
        if (FListen >= 0) ::close(FListen);
    }
    // The threads hold this object's address, so it cannot be copied.
    TLocalHttpServer(const TLocalHttpServer&) = delete;
    TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

    // 0 when the server could not listen.
    int Port() const { return FPort; }
    // The target comes without its leading slash and already percent-encoded; it is put in as
    // given.
    std::string Url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + "/" + target;
    }
    // Returns a copy, as client threads may still be adding. The targets are as received,
    // undecoded and with their query.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(FMutex);
        return FRequests;
    }

private:
    void AcceptLoop() {
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            // The 50 ms limit lets the loop look at FStop; a blocking accept would keep the
            // destructor waiting.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(FListen, nullptr, nullptr);
            if (fd >= 0) FClients.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // One request per connection. A connection the browser opens ahead and never uses is
    // given up after a few seconds or when the server stops.
    void Serve(int fd) {
        std::string request;
        // Only idle polls count towards the limit: 100 empty ones of 50 ms make 5000. Arriving
        // data does not add to it.
        for (int waited = 0; !FStop && waited < 5000 && request.find("\r\n\r\n") == std::string::npos;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                waited += 50;
                continue;
            }
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        const std::size_t sp1 = request.find(' ');
        // "GET /p.htm HTTP/1.1" has its spaces at 3 and 10, which gives six characters from 4.
        // Without a first space the search is skipped, since npos + 1 would wrap to 0.
        const std::size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) {
            const std::string target = request.substr(sp1 + 1, sp2 - sp1 - 1);
            {
                // Recorded before the answer is sent, so a request is listed by the time its page
                // arrives. The lock is released before the slower file and socket work.
                std::lock_guard lock(FMutex);
                FRequests.push_back(target);
            }
            Respond(fd, target);
        }
        ::close(fd);
    }

    static std::string Decode(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Both digits must lie within the string; a cut-off or malformed escape such as "%2"
            // is kept as it stands.
            if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    }

    void Respond(int fd, const std::string& target) {
        // The query is cut before decoding, so an encoded question mark stays part of the name:
        // "/a%3Fb.bmp?x" becomes "/a?b.bmp".
        std::string path = target.substr(0, target.find_first_of("?#"));
        path = Decode(path);
        std::string body, head;
        // Tested on the decoded path, so an encoded ".." is seen too. A path that fails gets the
        // 404 answer.
        const bool inside = !path.empty() && path[0] == '/' && path.find("/..") == std::string::npos &&
                            path.find('\0') == std::string::npos;
        std::string file = FRoot + path;
        bool found = false;
        if (inside) {
            try {
                body = readFile(file);
                found = true;
            } catch (...) {
            }
        }
        if (found) {
            // The comparison is case-sensitive, and an extension not listed is sent as plain
            // bytes.
            const std::string ext = file.substr(file.find_last_of('.') + 1);
            const std::string type = ext == "htm" || ext == "html" ? "text/html"
                                     : ext == "bmp"                ? "image/bmp"
                                     : ext == "jpg"                ? "image/jpeg"
                                                                   : "application/octet-stream";
            head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n";
        } else {
            body = "not found";
            head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n";
        }
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        const std::string all = head + body;
        for (std::size_t sent = 0; sent < all.size();) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the browser into an error return instead of a signal that ends the
            // process.
            const ssize_t n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::string FRoot;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FAcceptor;
    std::vector<std::thread> FClients;   // touched by the acceptor only, joined after it
    mutable std::mutex FMutex;
    std::vector<std::string> FRequests;
};

}  // namespace wptest
