// Starting and stopping the server.
#include "server/serve.h"

#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigtimedwait and pthread_sigmask are POSIX
#include <sys/stat.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "server/api/server_log.h"
#include "server/storage/database.h"

namespace {

std::unique_ptr<Database> openOrSay(const std::string& where, int connections) {
    try {
        return openDatabase(where, connections);
    } catch (const std::exception& error) {
        std::cerr << "corvel-server: " << error.what() << "\n";
        return nullptr;
    }
}

// The database can be PostgreSQL's address with a password in it: logs name only the engine.
std::string databaseForLogs(const std::string& where) {
    return isPostgresAddress(where) ? "a PostgreSQL database" : "the SQLite file " + where;
}

}  // namespace

int serveGallery(const ServeOptions& options) {
    // The SQLite file and its logs hold the players' token hashes: they are the server's alone.
    ::umask(077);
    // SIGINT and SIGTERM are waited for by one thread; every other thread leaves them to it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Database> database = openOrSay(options.database, options.http.threads);
    if (!database) return 1;
    Services services(*database, options.limits);
    GalleryApi api(services);
    std::optional<HttpServer> server;
    try {
        server.emplace(api, options.http);
    } catch (const std::exception& error) {
        std::cerr << "corvel-server: " << error.what() << "\n";
        return 1;
    }
    const std::optional<int> port = server->bind();
    if (!port) {
        std::cerr << "corvel-server: cannot listen on " << options.http.host << ":" << options.http.port << "\n";
        return 1;
    }
    logLine("corvel-server: serving " + databaseForLogs(options.database) + " with " + std::to_string(options.http.threads) + " workers");
    // Tests and scripts read the address from this line, the one line on stdout.
    std::cout << "listening on http://" << (options.http.host.find(':') != std::string::npos ? "[" + options.http.host + "]" : options.http.host)
              << ":" << *port << std::endl;
    // Waits for a stop signal, looking now and then whether the server ended by itself.
    std::atomic<bool> ended{false};
    std::thread stopper([&] {
        const timespec pause{0, 200'000'000};
        while (!ended && sigtimedwait(&stopSignals, nullptr, &pause) < 0) {
        }
        server->stop();
    });
    const bool served = server->run();
    ended = true;
    stopper.join();
    logLine("corvel-server: stopped");
    return served ? 0 : 1;
}

int runAdmin(const AdminOptions& options) {
    std::unique_ptr<Database> database = openOrSay(options.database, 1);
    if (!database) return 1;
    try {
        return runAdminCommand(*database, options.command, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "corvel-server: " << error.what() << "\n";
        return 1;
    }
}
