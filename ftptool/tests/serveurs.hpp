// The loopback FTP servers of the tests and the benchmark, Python scripts of this folder:
// pyftpdlib's (serveur_ftp.py) and the scripted misbehaving one (serveur_hostile.py).
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The system's Python, which holds the packages the project installs (pyftpdlib). A Python
// of the user's own earlier in the PATH may lack them, and a version manager's shim in front
// of it costs seconds at each start, on every server of every test.
inline const char* python_systeme() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// A script of this folder run as a server: it prints its port, which the system picked, and
// serves until it is stopped, when the object goes.
class ServeurScript {
public:
    ServeurScript(const std::filesystem::path& script, const std::vector<std::string>& arguments) {
        std::vector<const char*> argv = {python_systeme(), script.c_str()};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        int tube[2];
        if (pipe(tube) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(tube[1], 1);
            close(tube[0]);
            close(tube[1]);
            execvp(argv[0], const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(tube[1]);
        FILE* f = fdopen(tube[0], "r");
        if (f && std::fscanf(f, "%d", &port_) != 1) port_ = 0;
        if (f) std::fclose(f);
    }
    ~ServeurScript() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ServeurScript(const ServeurScript&) = delete;
    ServeurScript& operator=(const ServeurScript&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The scripted server of serveur_hostile.py, started on a scenario; what it received is in
// its journal, one command a line, as bytes.
class ServeurHostile : public ServeurScript {
public:
    ServeurHostile(const std::filesystem::path& dossier, const std::string& scenario,
                   const std::filesystem::path& journal)
        : ServeurScript(dossier / "serveur_hostile.py", {scenario, journal.string()}) {}
};
