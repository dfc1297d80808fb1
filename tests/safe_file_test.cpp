// Writing a file whole: what is found at the path while the new file is being written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/temp_folder.h"
#include "tests/tool_runner.h"
#include "tools/safe_file.h"

namespace {

namespace fs = std::filesystem;

// Something else takes the path while the new file is being written: a FIFO where there was
// nothing, or another file in the old one's place. The write is refused, what took the path stays,
// and no temporary file is left.
TEST(SafeFile, AWriteIsRefusedWhenThePathChangesUnderIt) {
    struct Case {
        const char* name;
        bool existed;
        std::function<void(const fs::path&)> swap;
        fs::file_type left;
    } cases[] = {
        {"a FIFO made where there was nothing", false, [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); },
         fs::file_type::fifo},
        {"the file replaced by another", true,
         [](const fs::path& p) {
             const fs::path other = p.string() + ".other";
             std::ofstream(other) << "theirs";
             fs::rename(other, p);
         },
         fs::file_type::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path target = temp.path() / "out.dat";
        if (c.existed) temp.write("out.dat", "mine");
        const auto error = writeFileSafely(target.string(), [&](std::FILE* file) -> std::optional<std::string> {
            c.swap(target);
            std::fputs("new", file);
            return std::nullopt;
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, target.string() + ": not written: it changed while the new file was being written");
        EXPECT_EQ(fs::symlink_status(target).type(), c.left);
        if (c.left == fs::file_type::regular) {
            EXPECT_EQ(slurp(target.string()), "theirs");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1) << "a temporary file was left";
    }
}

}  // namespace
