// The throwaway PostgreSQL cluster of a test run (pg_cluster.sh), made at its first use and removed
// when the test program ends.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <pqxx/pqxx>

class PostgresCluster {
public:
    // The one cluster of this test program.
    static PostgresCluster& shared() {
        static PostgresCluster cluster;
        return cluster;
    }
    ~PostgresCluster() { script("stop"); }

    const std::string& address() const { return address_; }
    // The address of a new, empty database in the cluster.
    std::string freshDatabase() {
        const std::string name = "fresh_" + std::to_string(::getpid()) + "_" + std::to_string(made_++);
        pqxx::connection connection(address_);
        pqxx::nontransaction(connection).exec("CREATE DATABASE " + name);
        std::string address = address_;
        address.replace(address.find("/postgres?"), std::string("/postgres?").size(), "/" + name + "?");
        return address;
    }
    // Stops it as a crash would, and starts it again.
    void halt() { script("halt"); }
    void resume() { script("resume"); }

private:
    PostgresCluster()
        : folder_((std::filesystem::temp_directory_path() / ("corvel-pg-" + std::to_string(::getpid()))).string()) {
        address_ = script("start");
        if (!address_.starts_with("postgresql://")) throw std::runtime_error("the PostgreSQL cluster did not start: " + address_);
    }

    std::string script(const std::string& command) const {
        const std::string line = "'" CORVEL_PG_CLUSTER "' " + command + " '" + folder_ + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), &::pclose);
        std::string out;
        std::array<char, 512> block{};
        while (pipe && std::fgets(block.data(), block.size(), pipe.get())) out += block.data();
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    std::string folder_;
    std::string address_;
    int made_ = 0;
};
