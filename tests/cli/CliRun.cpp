// SPDX-License-Identifier: MIT
#include "CliRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/TempDir.h"

namespace zorvik::test {

// Starts a program as a child process and gathers its exit status and output through files in a
// temporary folder. RunCli only puts the path of the built program in front of the arguments;
// RunProgram prepares the arrays, forks, redirects, waits and reads the files back. Since the
// child writes to files and not to pipes, the parent can wait first and read afterwards, and no
// amount of output blocks the child.
CliResult RunCli(const std::vector<std::string>& args, const std::string& workFolder,
                 const std::vector<std::string>& env, const std::string* input) {
    std::vector<std::string> argv{ZORVIK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, workFolder, env, input);
}

CliResult RunProgram(const std::vector<std::string>& programArgs, const std::string& workFolder,
                     const std::vector<std::string>& env, const std::string* input) {
    std::vector<std::string> argv = programArgs;
    TempDir capture;
    const std::string outName = capture.File("out");
    const std::string errName = capture.File("err");
    std::string inName = "/dev/null";
    if (input != nullptr) {
        inName = capture.File("in");
        WriteFileText(inName, *input);
    }
    // These pointers point into the strings of argv, so argv must not change from here on; exec
    // needs the closing null.
    std::vector<char*> argvPointers;
    for (auto& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envPointers;
    for (auto& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        int in = open(inName.c_str(), O_RDONLY);
        int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!workFolder.empty() && chdir(workFolder.c_str()) != 0) _exit(127);
        // Other names are searched for in PATH. The folder has changed by now, so a relative path
        // with a slash starts from workFolder.
        if (argvPointers[0][0] == '/') {
            execve(argvPointers[0], argvPointers.data(), envPointers.data());
        } else {
            execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
        }
        // Reached only when exec fails; _exit keeps the copied process from running the parent's
        // exit handlers.
        _exit(127);
    }
    int wstatus = 0;
    // A signal can interrupt the wait, so it is repeated.
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    CliResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = ReadFileText(outName);
    result.err = ReadFileText(errName);
    return result;
}

}  // namespace zorvik::test
