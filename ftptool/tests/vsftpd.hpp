// Debian's vsftpd started by a test or a benchmark on a free loopback port, with a
// configuration of its own (never the system service).
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite/textfile.hpp"

namespace fs = std::filesystem;

// A free port of the loopback address, as the system hands it out.
inline int port_libre() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline int connecter(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    return -1;
}

struct OptionsVsftpd {
    bool prison = true;           // the account shut in its root (chroot), Debian's default off
    int delai_login = 0;          // seconds before the 230
    bool noms_groupes = false;    // listings name owner and group ("ftp ftp") rather than numbers
    std::string en_plus;          // more lines of configuration
    bool racine_ouverte = false;  // the sessions may write the served root itself
    bool utf8 = true;             // UTF-8 announced (utf8_filesystem); off in the stock setup
};

// Debian's vsftpd on a free loopback port with a configuration of its own (never the
// system service), serving `racine` to anonymous logins. Without root it runs as the
// user who starts it, which cannot shut the account in its root: `pourquoi_pas` then says
// why it is not started.
class ServeurVsftpd {
public:
    ServeurVsftpd(const fs::path& racine, const fs::path& travail, const OptionsVsftpd& o) {
        const char* programme = "/usr/sbin/vsftpd";
        const bool root = geteuid() == 0;
        if (!fs::exists(programme))
            pourquoi_pas = "vsftpd is not installed (./do deps installs it)";
        else if (o.prison && !root)
            pourquoi_pas = "vsftpd shuts an account in its root (chroot) only when started by root";
        else if (o.prison && !getpwnam("ftp"))
            pourquoi_pas = "no 'ftp' system user for vsftpd's anonymous sessions";
        if (!pourquoi_pas.empty()) return;
        // Sessions run as 'ftp' when jailed: the served tree must be theirs to write.
        for (const auto& e : fs::recursive_directory_iterator(racine))
            fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666));
        fs::permissions(racine, o.racine_ouverte ? fs::perms::all : fs::perms(0755));
        fs::create_directories(travail / "vide");
        fs::permissions(travail / "vide", fs::perms(0755));
        port_ = port_libre();
        const fs::path conf = travail / "vsftpd.conf";
        // Jailed, its sessions would each get a network namespace of their own: the kernel
        // makes and drops those under one lock, and on a loaded machine a login waited on it
        // for over a minute. The client sees the same protocol either way.
        std::ofstream(conf) << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                            << "listen_port=" << port_ << "\nbackground=NO\n"
                            << "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=NO\n"
                            << "anon_root=" << racine.string() << "\n"
                            << "write_enable=YES\nanon_upload_enable=YES\n"
                            << "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                            << "anon_umask=022\nanon_world_readable_only=NO\n"
                            << "seccomp_sandbox=NO\nxferlog_enable=NO\n"
                            << "utf8_filesystem=" << (o.utf8 ? "YES" : "NO") << "\n"
                            << "connect_from_port_20=NO\n"
                            << "secure_chroot_dir=" << (travail / "vide").string() << "\n"
                            << "hide_ids=" << (o.noms_groupes ? "YES" : "NO") << "\n"
                            << "delay_successful_login=" << o.delai_login << "\n"
                            << (o.prison ? "allow_writeable_chroot=YES\nisolate_network=NO\n"
                                         : "run_as_launching_user=YES\n")
                            << o.en_plus;
        journal_ = travail / "vsftpd.log";
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int fd = open(journal_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(programme, programme, conf.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            const int c = connecter(port_);
            if (c >= 0) {
                close(c);
                return;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            usleep(50000);
        }
        pourquoi_pas = "vsftpd did not start: " + suite::read_file(journal_).value_or("");
    }
    ~ServeurVsftpd() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    std::string pourquoi_pas;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    fs::path journal_;
};
