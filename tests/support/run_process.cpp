/*
 * Runs a program to its end and collects its exit code and output. Input and both outputs go
 * through temporary files, not pipes, so neither side can block on a full pipe and the parent can
 * simply wait before it reads.
 */
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvel::testing {
namespace {

// A temporary file holding the given bytes, removed when it goes out of scope.
class TempFile {
public:
    explicit TempFile(const std::string& bytes = {}) {
        char name[] = "/tmp/korvel-process-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp failed");
        ::close(fd);
        path_ = name;
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before a child opens it.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
};

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
    TempFile in(input), out, err;
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    // The child never leaves this block: execv replaces it, or _exit ends it with 127 without
    // running the TempFile destructors, which would delete the parent's files.
    if (child == 0) {
        ::dup2(::open(in.path().c_str(), O_RDONLY), STDIN_FILENO);
        ::dup2(::open(out.path().c_str(), O_WRONLY | O_TRUNC), STDOUT_FILENO);
        ::dup2(::open(err.path().c_str(), O_WRONLY | O_TRUNC), STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProcessResult result;
    // A child ended by signal 11 gives 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = out.read();
    result.err = err.read();
    return result;
}

}  // namespace korvel::testing
