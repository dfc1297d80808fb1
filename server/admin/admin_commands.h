// corvel-server admin: moderation from the server's own machine, straight on the database.
#pragma once

#include <iosfwd>
#include <string>

class Database;

enum class AdminAction { Reported, Hide, Unhide, Delete, Ban, Unban };

struct AdminCommand {
    AdminAction action = AdminAction::Reported;
    std::string target;  // the level's or player's id; none for Reported
};

// Carries out the command, printing what it did (or the reported levels) on `out`; the exit status:
// 0 done, 1 when there is no such level or player.
int runAdminCommand(Database& database, const AdminCommand& command, std::ostream& out, std::ostream& err);
